// The judges of a second connection's writes: its update, delete or insert
// on the table and its shadow alike, and the host's modify of a record the
// second connection changed or deleted since it was read, which must find
// the row where the name the driver gives it still holds and refuse it
// (user error 13) where it does not.
#include <algorithm>

#include "tests/differential/diff_case_run.h"

namespace diff {

bool CaseRun::bForeignBeforeFirstRead(const std::string& sKind)
{
    if (!m_c.query || m_bReadSinceRun)
        return false;
    CountSkip(sKind + ": before the query's first read, which its execution's rows serve");
    return true;
}

bool CaseRun::bForeign(const Step& s)
{
    if (bForeignBeforeFirstRead(OpName(s.op)))
        return true;
    const Column& col = m_c.columns[static_cast<size_t>(s.column)];
    std::string sColumns = "rid";
    // The row copied is the first by every column's bytes: the same in the
    // table and its shadow, where a write may have changed either of twins.
    std::string sBytes = "rid";
    for (const Column& c : m_c.columns)
        if (c.generated.empty()) {
            sColumns += ", " + c.name;
            sBytes += ", CAST(" + c.name + " AS BINARY)";
        }
    const bool bDone = bForeignOnBoth([&](const std::string& sTable) {
        if (s.foreign == 0)
            return "UPDATE IGNORE " + sTable + " SET " + col.name + " = " + col.values[static_cast<size_t>(s.value)] +
                   " WHERE rid = " + std::to_string(s.rid);
        if (s.foreign == 1)
            return "DELETE FROM " + sTable + " WHERE rid = " + std::to_string(s.rid);
        return "INSERT IGNORE INTO " + sTable + " (" + sColumns + ") SELECT " + std::to_string(s.rid) +
               sColumns.substr(3) + " FROM " + sTable + " ORDER BY " + sBytes + " LIMIT 1";
    });
    if (!bDone)
        return false;
    m_nCurrent = -1;
    m_bForeignUnread = true;
    return bTablesAgree("the second connection's write");
}

bool CaseRun::bForeignOnBoth(const std::function<std::string(const std::string& sTable)>& statementOn)
{
    if (!bKeepRunRows())
        return false;
    // NULL written into a TIMESTAMP that takes no NULL stores the server's
    // clock, which two statements would read apart: the session's clock
    // is held still for both, then let go.
    if (!m_client.bExecute("SET timestamp = UNIX_TIMESTAMP(NOW(6))"))
        return bFail("the oracle's SQL fails: " + m_client.sError());
    std::string sFailed;
    for (const std::string& sTable : {m_sTable, m_sShadow}) {
        const std::string sSql = statementOn(sTable);
        if (!m_client.bExecute(sSql)) {
            sFailed = m_client.sError() + " in " + sSql;
            break;
        }
    }
    if (!m_client.bExecute("SET timestamp = DEFAULT") && sFailed.empty())
        sFailed = m_client.sError();
    return sFailed.empty() || bFail("the second connection's write fails: " + sFailed);
}

std::vector<std::vector<int>> CaseRun::NamingKeys() const
{
    // A unique key names the row (the primary key first); through a query
    // one it selects, named as a table's row is (docs/behaviour.md, which
    // row a write changes): a key a row may leave NULL counts as none only
    // where the query leaves a column out (user error 100), and names a
    // row that holds it.
    std::vector<std::vector<int>> primary, unique;
    // Through a view the driver knows no key.
    if (m_c.view)
        return primary;
    const std::vector<int> items = SourceItemColumns();
    for (const Key& key : m_c.keys) {
        if (key.shape == Key::Index || key.prefix > 0)
            continue;
        bool bUsable = true;
        for (int n : key.columns)
            bUsable = bUsable && (!m_c.query || std::find(items.begin(), items.end(), n) != items.end());
        if (bUsable)
            (key.shape == Key::Primary ? primary : unique).push_back(key.columns);
    }
    primary.insert(primary.end(), unique.begin(), unique.end());
    return primary;
}

bool CaseRun::bFindingAfterUpdate(const std::string& sBefore, int nRid, Finding* pFinding)
{
    // Each key's state: whether the row as read holds it (no NULL part),
    // whether the server's = still takes the row now for it, and whether
    // its bytes are the same.
    const std::vector<std::vector<int>> keys = NamingKeys();
    std::string sSql = "SELECT TRUE";
    for (const Column& col : m_c.columns)
        if (col.generated.empty())
            sSql += " AND CAST(b." + col.name + " AS BINARY) <=> CAST(a." + col.name + " AS BINARY)";
    for (const std::vector<int>& key : keys) {
        std::string sHeld = "TRUE", sEqual = "TRUE", sSame = "TRUE";
        for (int n : key) {
            const std::string& sName = m_c.columns[static_cast<size_t>(n)].name;
            sHeld += " AND b." + sName + " IS NOT NULL";
            sEqual += " AND b." + sName + " = a." + sName;
            sSame += " AND CAST(b." + sName + " AS BINARY) <=> CAST(a." + sName + " AS BINARY)";
        }
        sSql += ", " + sHeld + ", IFNULL(" + sEqual + ", FALSE), " + sSame;
    }
    const auto rows = m_client.Query(sSql + " FROM " + sBefore + " b JOIN " + m_sTable +
                                     " a ON a.rid = b.rid WHERE b.rid = " + std::to_string(nRid));
    if (!rows)
        return bFail("the oracle's SQL fails: " + m_client.sError());
    if (rows->size() != 1) {
        *pFinding = Finding::Lost;
        return true;
    }
    const auto& row = (*rows)[0];
    auto bTrue = [&](size_t n) { return n < row.size() && row[n] && *row[n] == "1"; };
    if (bTrue(0)) {
        *pFinding = Finding::Found;
        return true;
    }
    // A key that takes no NULL names the row, the primary key first; a
    // unique key that a row may leave NULL may or may not (the driver takes
    // it for a table's row that holds it, and counts it as none in some
    // queries' rows): where its answer differs, either passes.
    if (keys.empty()) {
        // The driver names such a row byte for byte: a byte changed loses
        // it, whatever the column's collation holds equal.
        *pFinding = Finding::Lost;
        return true;
    }
    Finding definite = Finding::Lost;
    bool bDefinite = false;
    std::vector<Finding> maybe = {Finding::Lost};
    for (size_t k = 0; k < keys.size(); ++k) {
        const size_t n = 1 + 3 * k;
        if (!bTrue(n))
            continue;
        const Finding finding = bTrue(n + 2) ? Finding::Found : bTrue(n + 1) ? Finding::Either : Finding::Lost;
        const bool bNullable = std::any_of(keys[k].begin(), keys[k].end(), [&](int nColumn) {
            return m_c.columns[static_cast<size_t>(nColumn)].nullable;
        });
        const bool bPrimary = std::any_of(m_c.keys.begin(), m_c.keys.end(), [&](const Key& key) {
            return key.shape == Key::Primary && key.columns == keys[k];
        });
        if (bNullable) {
            maybe.push_back(finding);
        } else if (!bDefinite || bPrimary) {
            definite = finding;
            bDefinite = true;
        } else if (definite != finding) {
            definite = Finding::Either;
        }
    }
    if (bDefinite)
        maybe[0] = definite;
    *pFinding = maybe[0];
    for (const Finding finding : maybe)
        if (finding != *pFinding)
            *pFinding = Finding::Either;
    return true;
}

bool CaseRun::bForeignWrite(const Step& s, int nRid)
{
    const Column& col = m_c.columns[static_cast<size_t>(s.column)];
    const std::string sWhere = " WHERE rid = " + std::to_string(nRid);
    // A value the record already holds is no change: nothing is sent. The
    // item holds a time cut to milliseconds, and a text by its characters
    // (a case or accent apart is a change the collation would not see).
    // A trailing blank is a change too: the item holds it, and a VARCHAR
    // or a TEXT stores it, where a PAD SPACE collation takes 'a ' for 'a'.
    const bool bFraction = col.fraction > 3 && (col.family == Family::DateTime ||
                                                col.family == Family::Timestamp || col.family == Family::Time);
    const bool bTextFamily = col.family == Family::Char || col.family == Family::Text;
    const bool bText = bTextFamily && !col.eightBit && m_c.connection.unicode;
    const std::string sLiteral = WriteLiteral(s.column, s.value);
    std::string sHeld = bFraction ? MillisCut(col.name) + " <=> " + sLiteral
                        : bText ? "CONVERT(" + col.name + " USING utf8mb4) COLLATE utf8mb4_bin <=> CONVERT(" +
                                      sLiteral + " USING utf8mb4) COLLATE utf8mb4_bin"
                                : col.name + " <=> " + sLiteral;
    if (bTextFamily)
        sHeld = "(" + sHeld + ") AND CHAR_LENGTH(" + col.name + ") <=> CHAR_LENGTH(" + sLiteral + ")";
    long nSame = 0;
    if (!bServerInt("SELECT COUNT(*) FROM " + m_sShadow + sWhere + " AND " + sHeld, &nSame))
        return false;
    // The row as read, kept aside to tell what the second connection's
    // update changed of the name the driver gives it.
    const std::string sBefore = m_sShadow + "b";
    if (!m_client.bExecute("DROP TEMPORARY TABLE IF EXISTS " + sBefore) ||
        !m_client.bExecute("CREATE TEMPORARY TABLE " + sBefore + " AS SELECT * FROM " + m_sShadow + sWhere))
        return bFail("the oracle's SQL fails: " + m_client.sError());
    const bool bWritten = bForeignOnBoth([&](const std::string& sTable) {
        return s.foreign == 1 ? "DELETE FROM " + sTable + sWhere
                              : "UPDATE IGNORE " + sTable + " SET " + col.name + " = " +
                                    col.values[static_cast<size_t>(s.value2)] + sWhere;
    });
    Finding finding = Finding::Lost;
    if (!bWritten || (s.foreign != 1 && !bFindingAfterUpdate(sBefore, nRid, &finding)))
        return false;
    // Named by a value its item holds less exactly than the server, read
    // through a text held whole, the row is named by none: user error 96.
    const bool bLostName = bRowNamedByLostText(sBefore, nRid);
    (void)m_client.bExecute("DROP TEMPORARY TABLE IF EXISTS " + sBefore);
    const std::string& sValue = col.hostValues[static_cast<size_t>(s.value)];
    bool bChanged = true;
    if (!bSetItem(HostItem(s.column), sValue, &bChanged))
        return false;
    CountSent(s.op);
    NoteHostQueries();
    const int bDone = m_host.Modify();
    m_nCurrent = -1;
    m_bForeignUnread = true;
    // A modify done through a query, even one that sent nothing, is a
    // write through it: the next read from an end reads its text again.
    if (m_c.query)
        m_bStale = true;
    m_bHeldWritten = m_bHeldWritten || bDone == 1;
    static const char* const kFindings[] = {"still found", "no longer found", "found or not"};
    const std::string sWhat = "modify of rid " + std::to_string(nRid) + " after the second connection " +
                              (s.foreign == 1 ? "deleted it" : "updated it") + " (" +
                              kFindings[static_cast<int>(finding)] + "), " + col.name + " = '" + sValue + "'";
    // Gone, or its name changed, the row is not found: user error 13, and
    // nothing changed; a success there is a lost write, unless the value was
    // the one the record held, which sends nothing.
    unsigned nId = 0;
    std::string sError;
    const bool bRefused = bDone == 0 && m_host.bError(&nId, &sError);
    if (bRefused && nId == 96 && bLostName)
        return bTablesAgree(sWhat + ", refused: its name holds a value its item holds less exactly");
    const bool bNotFound = bRefused && nId == 13;
    if (bNotFound && (finding != Finding::Found || nSame > 0))
        return bTablesAgree(sWhat + ", refused as not found");
    if (bNotFound)
        return bFail(sWhat + " fails with user error 13 (" + sError +
                     "), where the name the row is read by still holds");
    if ((nSame > 0 || !bChanged) && bDone == 1)
        return bTablesAgree(sWhat + ", the value it held");
    if (finding == Finding::Lost && bDone == 1)
        return bFail(sWhat + " answers success: the row is no longer found, a write lost");
    return bJudgeWrite(bDone, ClockOrValueSql(col, s.column, s.value, sWhere), sWhat, Op::Modify, nRid);
}

}  // namespace diff
