// The shadow's statement of an add: the record as the host's record holds
// it written back under a new rid (the add of a record read, and the put
// back of a record the host deleted), with what the item of each column
// holds (date-times cut to milliseconds, an 8-bit text with '?' but for a
// memo's text the host wrote, which it keeps whole, a DECIMAL
// wider than 38 digits as its real, a default of the server's where the
// record held NULL, the clock for a TIMESTAMP that takes no NULL written
// NULL). A result held in memory gives the rows of its run past the second
// connection's writes: the add copies the record from a copy of them.
#include <algorithm>

#include "tests/differential/diff_case_run.h"

namespace diff {

bool bNullableMemo(const Column& col)
{
    const bool bMemo = col.family == Family::Text || col.family == Family::Blob || col.family == Family::Json ||
                       col.family == Family::Enum || col.family == Family::Set;
    return bMemo && col.nullable;
}

const std::string* CaseRun::WrittenWhole(int nColumn) const
{
    // A memo of a single-byte set keeps the text the host wrote into it
    // whole until the record is read again (docs/behaviour.md), on a
    // Unicode connection: its copy writes that text, not the row's as the
    // item holds it after a read.
    const Column& col = m_c.columns[static_cast<size_t>(nColumn)];
    if (col.family != Family::Text || !col.eightBit || !m_c.connection.unicode)
        return nullptr;
    const auto it = m_written.find(HostItem(nColumn));
    if (it == m_written.end() || it->second.empty() || it->second.back() == "NULL" || it->second.back().empty())
        return nullptr;
    return &it->second.back();
}

bool CaseRun::bKeepRunRows()
{
    // Taken before the second connection's first write since the result
    // was read: the shadow then holds the rows the host's records hold.
    if (!bHeldInMemory() || m_bRunKept)
        return true;
    if (!m_client.bExecute("DROP TEMPORARY TABLE IF EXISTS " + RunRows()) ||
        !m_client.bExecute("CREATE TEMPORARY TABLE " + RunRows() + " ENGINE=MyISAM AS SELECT * FROM " + m_sShadow))
        return bFail("the oracle's SQL fails: " + m_client.sError());
    m_bRunKept = true;
    return true;
}

bool CaseRun::bRunRowAgain(int nRid)
{
    // The record now holds the row as the server does (read by record
    // number 0, or added).
    if (!m_bRunKept)
        return true;
    const std::string sWhere = " WHERE rid = " + std::to_string(nRid);
    if (!m_client.bExecute("DELETE FROM " + RunRows() + sWhere) ||
        !m_client.bExecute("INSERT INTO " + RunRows() + " SELECT * FROM " + m_sShadow + sWhere))
        return bFail("the oracle's SQL fails: " + m_client.sError());
    return true;
}

bool CaseRun::bCopySql(const std::string& sSource, int nNewRid, int nColumn, int nValue,
                       const std::vector<std::string>& before, bool bUnnamed, std::string* pSql,
                       std::vector<std::string>* pClocks)
{
    const std::vector<int> recordColumns = SourceItemColumns();
    // Whether the add writes NULL into the column: the host set it, or its
    // item holds NULL.
    auto bHeldNull = [&](int n) {
        if (n == nColumn)
            return WriteLiteral(n, nValue) == "NULL";
        const auto it = std::find(recordColumns.begin(), recordColumns.end(), n);
        return it != recordColumns.end() && static_cast<size_t>(it - recordColumns.begin()) < before.size() &&
               before[static_cast<size_t>(it - recordColumns.begin())] == "NULL";
    };
    std::vector<int> itemColumns;
    if (m_c.query)
        itemColumns = QueryItemColumns(m_c);
    pClocks->clear();
    std::string sColumns = "rid", sValues = std::to_string(nNewRid);
    std::vector<std::string> values{std::to_string(nNewRid)};
    bool bLeftOut = false;
    for (size_t i = 0; i < m_c.columns.size(); ++i) {
        const Column& col = m_c.columns[i];
        const int n = static_cast<int>(i);
        if (!col.generated.empty())
            continue;
        if (m_c.query && std::find(itemColumns.begin(), itemColumns.end(), n) == itemColumns.end()) {
            // Left to the server: the first TIMESTAMP that takes no NULL
            // defaults to the clock.
            if (col.family == Family::Timestamp && !col.nullable)
                pClocks->push_back(col.name);
            bLeftOut = true;
            continue;
        }
        std::string e = col.name;
        if (col.autoIncrement && m_nCopyAuto != 0) {
            const std::string sAuto =
                m_nCopyAuto == 1 ? "NULL" : "(SELECT IFNULL(MAX(" + col.name + "), 0) + 1 FROM " + m_sShadow + ")";
            sColumns += ", " + col.name;
            sValues += ", " + sAuto;
            values.push_back(sAuto);
            continue;
        }
        const auto itHeld = std::find(recordColumns.begin(), recordColumns.end(), n);
        const size_t nHeld = static_cast<size_t>(itHeld - recordColumns.begin());
        if (bUnnamed && n != nColumn && bServerSets(n) && nHeld < before.size()) {
            // The record may keep what it held before the server
            // changed the row: the add writes what it holds.
            e = HeldLiteral(n, before[nHeld]);
        } else if (col.family == Family::Timestamp && !col.nullable && bHeldNull(n)) {
            e = "NOW(6)";
            pClocks->push_back(col.name);
        } else if (col.family == Family::DateTime && !col.nullable && bHeldNull(n)) {
            // The zero date-time the second connection's NULL left, which
            // the item holds as NULL: the add writes NULL, which the server
            // refuses in strict mode.
            e = "NULL";
        } else if (n == nColumn)
            e = WriteLiteral(n, nValue);
        else if (col.fraction > 3 && (col.family == Family::DateTime || col.family == Family::Timestamp ||
                                      col.family == Family::Time))
            e = MillisCut(col.name);
        else if (bRealDecimal(col)) {
            const auto digits = m_client.Query("SELECT " + col.name + " FROM " + sSource);
            if (!digits)
                return bFail("the oracle's SQL fails: " + m_client.sError());
            e = digits->empty() || !(*digits)[0][0] ? "NULL" : RealLiteral(*(*digits)[0][0]);
        } else if (const std::string* psWhole = WrittenWhole(n)) {
            e = "_utf8mb4 X'" + Hex(*psWhole) + "'";
        } else if ((col.family == Family::Char || col.family == Family::Text) &&
                   (col.eightBit || !m_c.connection.unicode)) {
            // As the host's item holds it: what code page 1252 lacks as
            // '?'. The server's SELECT converts what its strict INSERT would
            // refuse.
            const std::string cs = col.type.substr(col.type.find("CHARACTER SET ") + 14);
            const std::string sSet = cs.substr(0, cs.find(' '));
            const auto narrowed = m_client.Query("SELECT HEX(CONVERT(CONVERT(" + col.name +
                                                 " USING latin1) USING " + sSet + ")) FROM " + sSource);
            if (!narrowed)
                return bFail("the oracle's SQL fails: " + m_client.sError());
            e = narrowed->empty() || !(*narrowed)[0][0] ? "NULL" : "_" + sSet + " X'" + *(*narrowed)[0][0] + "'";
        }
        if (n == nColumn && bNullableMemo(col) && col.hostValues[static_cast<size_t>(nValue)].empty())
            e = "IF(" + col.name + " IS NULL, NULL, '')";
        if (!col.serverDefault.empty() && n != nColumn)
            e = "IF(" + col.name + " IS NULL, DEFAULT(" + col.name + "), " + e + ")";
        sColumns += ", " + col.name;
        sValues += ", " + e;
        values.push_back(e);
    }
    *pSql = "INSERT INTO " + m_sShadow + " (" + sColumns + ") SELECT " + sValues + " FROM " + sSource;
    if ((m_c.triggerColumn >= 0 || m_c.updateTriggerColumn >= 0) && bLeftOut) {
        // The add's own form, INSERT ... VALUES: on a table with any
        // trigger (before its inserts or its updates) the server answers
        // a column left out that has no default otherwise there (1048
        // after a trigger before inserts, or 1364 where INSERT ... SELECT
        // takes the implicit default of an ENUM). Each value is read
        // through a derived table, which the server lets an INSERT read
        // its own table by.
        std::string sRow;
        for (size_t n = 0; n < values.size(); ++n)
            sRow += (n > 0 ? ", " : "") + values[n] + " AS v" + std::to_string(n);
        *pSql = "INSERT INTO " + m_sShadow + " (" + sColumns + ") VALUES (";
        for (size_t n = 0; n < values.size(); ++n)
            *pSql += (n > 0 ? ", (SELECT v" : "(SELECT v") + std::to_string(n) + " FROM (SELECT " + sRow +
                     " FROM " + sSource + ") AS d)";
        *pSql += ")";
    }
    return true;
}

}  // namespace diff
