// The judge of values: every item of each record the host reads against
// the server's row, in the form the type table of docs/behaviour.md gives
// the item's kind (an integer's digits, a DATE8's AAAAMMJJ, a date-time's
// seventeen digits to the millisecond, a binary item's bytes, a text as
// its item holds it).
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "tests/differential/diff_case_run.h"

namespace diff {

namespace {

bool bTextFamily(Family family)
{
    return family == Family::Char || family == Family::Text || family == Family::Enum || family == Family::Set ||
           family == Family::Json;
}

std::string Unhex(const std::string& s)
{
    std::string out;
    auto Digit = [](char c) { return c <= '9' ? c - '0' : (c & ~0x20) - 'A' + 10; };
    for (size_t i = 0; i + 1 < s.size(); i += 2)
        out += static_cast<char>(Digit(s[i]) * 16 + Digit(s[i + 1]));
    return out;
}

// A decimal's digits without the zeros its scale adds.
std::string DecimalDigits(std::string s)
{
    if (s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0')
            s.pop_back();
        if (!s.empty() && s.back() == '.')
            s.pop_back();
    }
    return s == "-0" ? "0" : s;
}

bool bNumber(const std::string& s, double* pd)
{
    if (s.empty())
        return false;
    char* pszEnd = nullptr;
    *pd = std::strtod(s.c_str(), &pszEnd);
    return *pszEnd == '\0';
}

bool bAlternative(const CaseRun::Alternatives* pAlso, const std::string& sItem, const std::string& sValue)
{
    if (pAlso == nullptr)
        return false;
    const auto it = pAlso->find(sItem);
    return it != pAlso->end() && std::find(it->second.begin(), it->second.end(), sValue) != it->second.end();
}

}  // namespace

std::vector<std::string> CaseRun::SourceItems() const
{
    if (m_c.query)
        return QueryItems(m_c);
    std::vector<std::string> items = {"rid"};
    for (const Column& col : m_c.columns)
        items.push_back(col.name);
    return items;
}

std::vector<int> CaseRun::SourceItemColumns() const
{
    if (m_c.query)
        return QueryItemColumns(m_c);
    std::vector<int> columns = {-1};
    for (size_t n = 0; n < m_c.columns.size(); ++n)
        columns.push_back(static_cast<int>(n));
    return columns;
}

bool CaseRun::bLoadEightBit()
{
    if (m_bEightBitKnown)
        return true;
    const auto rows = m_client.Query(
        "SELECT c.COLUMN_NAME FROM information_schema.COLUMNS c JOIN information_schema.CHARACTER_SETS s ON "
        "s.CHARACTER_SET_NAME = c.CHARACTER_SET_NAME WHERE c.TABLE_SCHEMA = DATABASE() AND c.TABLE_NAME = '" +
        m_sTable + "' AND s.MAXLEN = 1");
    if (!rows)
        return bFail("the oracle's SQL fails: " + m_client.sError());
    // The items of a WITH read by its own name are typed from the result,
    // a text as the connection sends it: none is an 8-bit item.
    const bool bFromResult = m_c.query && m_c.spec.withName;
    for (const auto& row : *rows)
        for (size_t n = 0; n < m_c.columns.size() && !bFromResult; ++n)
            if (row[0] && *row[0] == m_c.columns[n].name)
                m_eightBitColumns.insert(static_cast<int>(n));
    m_bEightBitKnown = true;
    return true;
}

std::string CaseRun::ServerForm(int nColumn, const std::string& e) const
{
    if (nColumn < 0)
        return "CAST(" + e + " AS CHAR)";
    const Column& col = m_c.columns[static_cast<size_t>(nColumn)];
    // Milliseconds, cut: the item holds no more.
    const std::string sMillis = "LPAD(MICROSECOND(" + e + ") DIV 1000, 3, '0')";
    switch (col.family) {
    case Family::Integer:
    case Family::Decimal:
        return "CAST(" + e + " AS CHAR)";
    case Family::Float:
    case Family::Double:
        return e;
    case Family::Date:
        return "DATE_FORMAT(" + e + ", '%Y%m%d')";
    case Family::DateTime:
    case Family::Timestamp:
        // The zero date-time is no value for the item.
        return "IF(" + e + " = '0000-00-00 00:00:00', NULL, CONCAT(DATE_FORMAT(" + e + ", '%Y%m%d%H%i%s'), " +
               sMillis + "))";
    case Family::Time:
        return "CONCAT(TIME_FORMAT(" + e + ", '%H%i%s'), " + sMillis + ")";
    case Family::Year:
        return "IF(" + e + " = 0, '00000000', CONCAT(" + e + ", '0101'))";
    case Family::Bit: {
        const size_t nOpen = col.type.find('(');
        const int nBits = nOpen == std::string::npos ? 1 : std::atoi(col.type.c_str() + nOpen + 1);
        return "LPAD(HEX(" + e + "), " + std::to_string((nBits + 7) / 8 * 2) + ", '0')";
    }
    case Family::Binary:
    case Family::Blob:
        return "HEX(" + e + ")";
    default:
        break;
    }
    // A text: as the connection carries it, latin1 without Unicode.
    if (!m_c.connection.unicode)
        return "HEX(CONVERT(CONVERT(" + e + " USING latin1) USING utf8mb4))";
    return "HEX(CONVERT(" + e + " USING utf8mb4))";
}

std::string CaseRun::HostForm(int nColumn, const std::optional<std::string>& cell) const
{
    if (!cell)
        return "NULL";
    if (nColumn < 0)
        return *cell;
    const Column& col = m_c.columns[static_cast<size_t>(nColumn)];
    if (!bTextFamily(col.family))
        return *cell;
    const std::string s = Unhex(*cell);
    // An 8-bit item holds '?' for what code page 1252 lacks; without
    // Unicode the text came as latin1 already.
    return m_c.connection.unicode && m_eightBitColumns.count(nColumn) != 0 ? Narrowed(s) : s;
}

bool bRealDecimal(const Column& col)
{
    const size_t nOpen = col.type.find('(');
    return col.family == Family::Decimal && nOpen != std::string::npos &&
           std::atoi(col.type.c_str() + nOpen + 1) > 38;
}

// The real nearest the digits, as the runtime gives a real's text: the
// shortest that reads back as the same real (1.234567890123457e+34), which
// the server stores as those digits, the rest of the column's lost
// (docs/behaviour.md, the DECIMAL row of the type table).
std::string RealLiteral(const std::string& sDigits)
{
    double d = 0;
    (void)std::from_chars(sDigits.data(), sDigits.data() + sDigits.size(), d);
    char sz[64];
    const auto result = std::to_chars(sz, sz + sizeof sz, d);
    return std::string(sz, result.ptr);
}

bool CaseRun::bSameValue(int nColumn, const std::string& sHost, const std::string& sServer) const
{
    if (sHost == sServer)
        return true;
    double dHost = 0, dServer = 0;
    // A computed item (a window function's DECIMAL) by its number: the
    // host's item drops the zeros of its scale.
    if (nColumn < 0)
        return bNumber(sHost, &dHost) && bNumber(sServer, &dServer) && dHost == dServer;
    if (sHost == "NULL" || sServer == "NULL")
        return false;
    const Column& col = m_c.columns[static_cast<size_t>(nColumn)];
    const Family family = col.family;
    if (family == Family::Decimal) {
        if (DecimalDigits(sHost) == DecimalDigits(sServer))
            return true;
        // A DECIMAL of more than 38 digits is an 8-byte real item: the
        // server's value to the double nearest it.
        return bRealDecimal(col) && bNumber(sHost, &dHost) && bNumber(sServer, &dServer) &&
               std::fabs(dHost - dServer) <= 1e-15 * std::max(std::fabs(dHost), std::fabs(dServer));
    }
    // A BINARY(n) the host has written since its last read holds the bytes
    // written, without the zeros the server pads them with (as a CHAR keeps
    // the blanks written).
    if (family == Family::Binary && col.type.rfind("BINARY(", 0) == 0 && sServer.size() > sHost.size() &&
        sServer.compare(0, sHost.size(), sHost) == 0 &&
        sServer.find_first_not_of('0', sHost.size()) == std::string::npos)
        return true;
    if ((family == Family::Float || family == Family::Double) && bNumber(sHost, &dHost) &&
        bNumber(sServer, &dServer))
        return family == Family::Float ? static_cast<float>(dHost) == static_cast<float>(dServer) : dHost == dServer;
    return false;
}

bool CaseRun::bLoadServerRows()
{
    if (m_bServerRowsValid)
        return true;
    if (!bLoadEightBit())
        return false;
    m_serverRows.clear();
    const std::vector<std::string> items = SourceItems();
    const std::vector<int> columns = SourceItemColumns();
    std::string sSql = "SELECT ";
    // After a write through a query its result is the table's rows as
    // they now are (a computed item is not judged then).
    const bool bFromTable = !m_c.query || m_bStale;
    for (size_t i = 0; i < items.size(); ++i) {
        std::string sExpr;
        if (m_c.query && m_bStale)
            sExpr = columns[i] >= 0 ? ServerForm(columns[i], m_c.columns[static_cast<size_t>(columns[i])].name)
                    : items[i] == "rid" ? "CAST(rid AS CHAR)"
                                        : "NULL";
        else
            sExpr = ServerForm(columns[i], (bFromTable ? "" : "q.") + items[i]);
        sSql += (i == 0 ? "" : ", ") + sExpr;
    }
    Case whole = m_c;
    if (m_bRowsWithoutLimit)
        whole.spec.limit = whole.spec.offset = -1;
    const std::string sRowsTable = m_sRowsTable.empty() ? m_sTable : m_sRowsTable;
    sSql += bFromTable ? " FROM " + sRowsTable : " FROM (" + QueryText(whole, sRowsTable, m_bChanged) + ") q";
    const auto rows = m_client.Query(sSql);
    if (!rows)
        return bFail("the oracle's SQL fails: " + m_client.sError() + " in " + sSql);
    for (const auto& row : *rows) {
        std::vector<std::string> values;
        for (size_t i = 0; i < row.size() && i < columns.size(); ++i)
            values.push_back(m_c.query && m_bStale && columns[i] < 0 && items[i] != "rid"
                                 ? "(not judged)"
                                 : HostForm(columns[i], row[i]));
        const int nRid = m_bGrouped || values.empty() ? 0 : std::atoi(values[0].c_str());
        m_serverRows.emplace(nRid, std::move(values));
    }
    // A user variable numbering the rows gives each the place the run read
    // it at: judged over a whole read (bRead), not row by row.
    const auto itRn = std::find(items.begin(), items.end(), "rn");
    if (m_c.query && m_c.spec.userVariable && itRn != items.end())
        for (auto& [nRid, values] : m_serverRows)
            if (static_cast<size_t>(itRn - items.begin()) < values.size())
                values[static_cast<size_t>(itRn - items.begin())] = "(not judged)";
    m_windowAlternatives.clear();
    const QuerySpec& q = m_c.spec;
    const auto itW = std::find(items.begin(), items.end(), "w");
    if (m_c.query && !m_bStale && !m_bGrouped && (q.window == 2 || q.window == 3) && itW != items.end()) {
        // A window ordered by rid numbers twins (rows sharing a rid) in any
        // order, run by run: a twin's ROW_NUMBER is any of its rid's, and
        // the LAG of a twin, or of the row after twins, is any of theirs.
        const size_t nW = static_cast<size_t>(itW - items.begin());
        int nBefore = -1;
        bool bBeforeShared = false;
        for (auto it = m_serverRows.begin(); it != m_serverRows.end();) {
            const int nRid = it->first;
            const auto range = m_serverRows.equal_range(nRid);
            const bool bShared = std::distance(range.first, range.second) > 1;
            for (auto at = range.first; at != range.second; ++at) {
                if (at->second.size() <= nW)
                    continue;
                if (q.window == 3 && bShared)
                    m_windowAlternatives[std::to_string(nRid)].push_back(at->second[nW]);
                else if (q.window == 2 && (bShared || (bBeforeShared && nBefore >= 0)))
                    at->second[nW] = "(not judged)";
            }
            nBefore = nRid;
            bBeforeShared = bShared;
            it = range.second;
        }
    }
    m_bServerRowsValid = true;
    return true;
}

bool CaseRun::bNamedByKey(const std::vector<std::string>& values, bool bKeptByServer) const
{
    // Through a view the driver knows no key.
    if (m_c.view)
        return false;
    const std::vector<int> columns = SourceItemColumns();
    for (const Key& key : m_c.keys) {
        if (key.shape == Key::Index ||
            (bKeptByServer && std::any_of(key.columns.begin(), key.columns.end(),
                                          [&](int n) { return bServerMaySet(n); })))
            continue;
        bool bHeld = true;
        for (int nColumn : key.columns) {
            const auto it = std::find(columns.begin(), columns.end(), nColumn);
            bHeld = bHeld && it != columns.end() &&
                    values[static_cast<size_t>(it - columns.begin())] != "NULL";
        }
        if (bHeld)
            return true;
    }
    return false;
}

bool CaseRun::bJudgeRecord(const std::string& sWhat, const Alternatives* pAlso)
{
    const std::vector<std::string> items = SourceItems();
    std::vector<std::string> values;
    if (!m_host.bValues(items, &values))
        return bFail(sWhat + ": the record buffer cannot be read");
    if (m_bGrouped) {
        m_groupRows.push_back(values);
        return true;
    }
    // A table held whole shows another connection's change once read from
    // an end.
    if (m_bForeignUnread)
        return true;
    if (!bLoadServerRows())
        return false;
    const std::vector<int> columns = SourceItemColumns();
    if (m_c.query && m_c.spec.userVariable && !values.empty())
        m_numbersRead.emplace_back(std::atoi(values[0].c_str()), std::atol(values.back().c_str()));
    const int nRid = values.empty() ? 0 : std::atoi(values[0].c_str());
    const auto range = m_serverRows.equal_range(nRid);
    if (range.first == range.second)
        return bFail(sWhat + ": the host's record is rid " + (values.empty() ? "?" : values[0]) +
                     ", a row the server does not hold");
    std::string sFirst;
    for (auto it = range.first; it != range.second; ++it) {
        std::string sWhy;
        for (size_t i = 0; i < items.size() && i < it->second.size(); ++i)
            if (it->second[i] != "(not judged)" && !bSameValue(columns[i], values[i], it->second[i]) &&
                !bAlternative(pAlso, items[i], values[i]) &&
                !(items[i] == "w" && bAlternative(&m_windowAlternatives, std::to_string(nRid), values[i])))
                sWhy += "\n      " + items[i] + ": the host reads '" + values[i] + "', the server's row holds '" +
                        it->second[i] + "'";
        if (sWhy.empty()) {
            if (m_pCoverage != nullptr)
                m_pCoverage->nValues += static_cast<long>(items.size());
            return true;
        }
        if (sFirst.empty())
            sFirst = sWhy;
    }
    return bFail(sWhat + ": the values of rid " + std::to_string(nRid) + " differ:" + sFirst);
}

bool CaseRun::bEqualInColumn(int nColumn, const std::string& sHost, const std::string& sServer)
{
    // A group stands for rows its column's collation holds equal: the
    // server shows any of their values ('a' or 'ä' under a _ci collation).
    const Column& col = m_c.columns[static_cast<size_t>(nColumn)];
    if (!bTextFamily(col.family) || sHost == "NULL" || sServer == "NULL")
        return false;
    const auto collation = m_client.Value(
        "SELECT CONCAT(CHARACTER_SET_NAME, ' ', COLLATION_NAME) FROM information_schema.COLUMNS WHERE "
        "TABLE_SCHEMA = DATABASE() AND TABLE_NAME = '" + m_sTable + "' AND COLUMN_NAME = '" + col.name + "'");
    if (!collation || collation->find(' ') == std::string::npos)
        return false;
    const std::string sSet = collation->substr(0, collation->find(' '));
    const std::string sCollation = collation->substr(collation->find(' ') + 1);
    auto Literal = [&](const std::string& s) {
        return "CONVERT(_utf8mb4 X'" + Hex(s) + "' USING " + sSet + ") COLLATE " + sCollation;
    };
    const auto same = m_client.Value("SELECT " + Literal(sHost) + " = " + Literal(sServer));
    return same && *same == "1";
}

bool CaseRun::bJudgeGroups(const std::string& sWhat)
{
    std::vector<std::vector<std::string>> host;
    host.swap(m_groupRows);
    if (m_bStale || m_bForeignUnread)
        return true;
    m_bServerRowsValid = false;
    if (!bLoadServerRows())
        return false;
    std::vector<std::vector<std::string>> server;
    for (const auto& [nRid, values] : m_serverRows)
        server.push_back(values);
    m_bServerRowsValid = false;
    const std::vector<int> columns = SourceItemColumns();
    // Each row the host read matches one of the server's, once.
    std::vector<bool> used(server.size(), false);
    for (const auto& row : host) {
        bool bFound = false;
        for (size_t n = 0; n < server.size() && !bFound; ++n) {
            if (used[n])
                continue;
            bool bSame = true;
            for (size_t i = 0; i < row.size() && i < server[n].size() && bSame; ++i)
                bSame = bSameValue(columns[i], row[i], server[n][i]) ||
                        (columns[i] >= 0 && bEqualInColumn(columns[i], row[i], server[n][i]));
            if (bSame)
                used[n] = bFound = true;
        }
        std::string sRow;
        for (const std::string& s : row)
            sRow += (sRow.empty() ? "'" : ", '") + s + "'";
        if (!bFound)
            return bFail(sWhat + ": the host reads the row (" + sRow + "), which the server's rows lack or hold fewer times");
        if (m_pCoverage != nullptr)
            m_pCoverage->nValues += static_cast<long>(row.size());
    }
    if (host.size() != server.size())
        return bFail(sWhat + ": the host reads " + std::to_string(host.size()) + " rows, the server's are " +
                     std::to_string(server.size()));
    return true;
}

}  // namespace diff
