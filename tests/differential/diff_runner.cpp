// The run of one case: set-up, the host's steps with the oracle's answer
// to each, and the teardown.
#include "tests/differential/diff_case_run.h"
#include "tests/support/client_wrapper.h"

#include <algorithm>
#include <limits>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>
#include <strings.h>

namespace diff {

const std::set<unsigned> kDocumentedRefusals = {8, 35, 96, 100, 101};

bool bServerReturnsRows()
{
    static const bool bReturns = [] {
        const std::string sVersion = vxtest::WrappedServerVersion();
        if (sVersion.empty())
            return true;
        int nMajor = 0, nMinor = 0;
        if (std::sscanf(sVersion.c_str(), "%d.%d", &nMajor, &nMinor) != 2)
            return true;
        return sVersion.find("MariaDB") != std::string::npos && (nMajor > 10 || (nMajor == 10 && nMinor >= 5));
    }();
    return bReturns;
}

namespace {

// The characters of code page 1252 beyond Latin-1's printable ones.
bool bIn1252(wchar_t c)
{
    static const std::wstring kExtra = L"\u20ac\u201a\u0192\u201e\u2026\u2020\u2021\u02c6\u2030\u0160\u2039\u0152"
                                       L"\u017d\u2018\u2019\u201c\u201d\u2022\u2013\u2014\u02dc\u2122\u0161\u203a"
                                       L"\u0153\u017e\u0178";
    return c < 0x80 || (c >= 0xA0 && c <= 0xFF) || kExtra.find(c) != std::wstring::npos;
}

}  // namespace

std::string Hex(const std::string& s)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        out += kDigits[c >> 4];
        out += kDigits[c & 15];
    }
    return out;
}

// A text as an 8-bit item (or a connection without Unicode) holds it.
std::string Narrowed(const std::string& sUtf8)
{
    std::wstring w = Wide(sUtf8);
    for (wchar_t& c : w)
        if (!bIn1252(c))
            c = L'?';
    return Utf8(w);
}

std::string Join(const std::vector<int>& rids)
{
    std::string s;
    // Appended: g++ 12 takes a literal put in front of a temporary string
    // for an overlapping copy at -O2 (-Wrestrict).
    for (int n : rids)
        s.append(s.empty() ? "" : " ").append(std::to_string(n));
    return "[" + s + "]";
}

std::string CaseRun::HostItem(int nItem) const
{
    if (nItem == -1)
        return "";
    if (nItem == -3)
        return "rid";
    if (m_c.query) {
        const std::vector<int> cols = QueryItemColumns(m_c);
        const std::vector<std::string> names = QueryItems(m_c);
        for (size_t i = 0; i < cols.size(); ++i)
            if (cols[i] == nItem)
                return names[i];
        // A column the query does not select whose name another item bears
        // as its alias: the host's item of that name is that other item, so
        // the column has none (a step on it reaches no driver).
        const std::string sName = ItemName(m_c, nItem);
        for (const std::string& sOutput : names)
            if (strcasecmp(sOutput.c_str(), sName.c_str()) == 0)
                return "(" + sName + ", not selected)";
        return sName;
    }
    return ItemName(m_c, nItem);
}

std::string CaseRun::OrderSql(int nItem) const
{
    // Through a view the driver knows no key: a read by no item has no order.
    if (nItem == -1 && m_c.view)
        return "";
    if (nItem == -1) {
        for (const Key& key : m_c.keys)
            if (key.shape == Key::Primary)
                return ItemOrder(m_c, -100 - static_cast<int>(&key - m_c.keys.data()));
        return "";
    }
    return ItemOrder(m_c, nItem);
}

std::string CaseRun::QueryItemValue(int nItem) const
{
    const std::string sItem = "q." + HostItem(nItem);
    if (nItem < 0)
        return sItem;
    const Column& col = m_c.columns[static_cast<size_t>(nItem)];
    // A date-time item holds milliseconds: rows in memory that differ past
    // them are equal there.
    if (col.fraction > 3 &&
        (col.family == Family::DateTime || col.family == Family::Timestamp || col.family == Family::Time))
        return MillisCut(sItem);
    if (!bHeldInMemory())
        return sItem;
    // Held in memory, a text that reached a connection without Unicode is
    // compared as it came, with '?' for what latin1 lacks, in the column's
    // collation.
    if ((col.family == Family::Char || col.family == Family::Text) && !m_c.connection.unicode) {
        const std::string sAfterSet = col.type.substr(col.type.find("CHARACTER SET ") + 14);
        const std::string sSet = sAfterSet.substr(0, sAfterSet.find(' '));
        const std::string sCollation = sAfterSet.substr(sAfterSet.find("COLLATE ") + 8);
        return "CONVERT(CONVERT(" + sItem + " USING latin1) USING " + sSet + ") COLLATE " + sCollation;
    }
    return sItem;
}

std::string CaseRun::QueryItemOrder(int nItem) const
{
    const std::string sItem = QueryItemValue(nItem);
    const QuerySpec& q = m_c.spec;
    if (nItem < 0)
        return sItem;
    if (bHeldInMemory()) {
        // Sorted in memory by the value the item holds: a DECIMAL wider
        // than 38 digits by its 8-byte real, so rows apart only in the
        // digits the real loses (an added copy of a row) are ties there.
        if (bRealDecimal(m_c.columns[static_cast<size_t>(nItem)]))
            return "CAST(" + sItem + " AS DOUBLE)";
        return sItem;
    }
    for (const QuerySpec::Order& o : q.order) {
        if (o.column != nItem)
            continue;
        if (o.form == QuerySpec::Order::Name || o.form == QuerySpec::Order::Position)
            return sItem + (o.desc ? " DESC" : "");
        // The item's own collation: the COLLATE orders the query's rows,
        // not a browse by the item; its direction stays.
        if (o.form == QuerySpec::Order::Collate)
            return sItem + (o.desc ? " DESC" : "");
    }
    return sItem;
}

std::string CaseRun::SearchLiteral(int nColumn, int nValue) const
{
    const Column& col = m_c.columns[static_cast<size_t>(nColumn)];
    // A memo's search value, too, goes out in the host's code page on a
    // connection without Unicode: what it lacks is '?'.
    if ((col.family != Family::Char && col.family != Family::Text) || bHostNull(col, nValue))
        return HostLiteral(col, nValue);
    const std::string& s = col.hostValues[static_cast<size_t>(nValue)];
    return "_utf8mb4 X'" + Hex(m_c.connection.unicode ? s : Narrowed(s)) + "'";
}

std::string CaseRun::SearchedLiteral(int nColumn, int nValue) const
{
    const std::string sLiteral = SearchLiteral(nColumn, nValue);
    const Column& col = m_c.columns[static_cast<size_t>(nColumn)];
    const bool bTime = col.family == Family::Time;
    if ((!bTime && col.family != Family::DateTime && col.family != Family::Timestamp) || col.fraction >= 3 ||
        bHostNull(col, nValue))
        return sLiteral;
    // The driver searches what a write of the value stores (cut to the
    // column's digits under the server's default sql_mode), as it names a
    // written row: the server's own = with the literal finds those rows only
    // where its plan reads them by the column's index.
    return "CAST(" + sLiteral + (bTime ? " AS TIME(" : " AS DATETIME(") + std::to_string(col.fraction) + "))";
}

std::string CaseRun::WriteLiteral(int nColumn, int nValue) const
{
    const Column& col = m_c.columns[static_cast<size_t>(nColumn)];
    if ((col.family != Family::Char && col.family != Family::Text) || bHostNull(col, nValue))
        return HostLiteral(col, nValue);
    // As the host wrote it: a text that its item, or the connection,
    // cannot hold reaches the column as written or is refused (bLossyText).
    return "_utf8mb4 X'" + Hex(CutText(nColumn, col.hostValues[static_cast<size_t>(nValue)])) + "'";
}

bool CaseRun::bLossyText(int nColumn, int nValue) const
{
    const Column& col = m_c.columns[static_cast<size_t>(nColumn)];
    // An 8-bit CHAR or VARCHAR item holds code page 1252, and a connection
    // without Unicode carries latin1; a memo of a single-byte set keeps the
    // host's text whole on a Unicode connection (docs/behaviour.md).
    const bool bNarrowing = (col.family == Family::Char && col.eightBit) ||
                            ((col.family == Family::Char || col.family == Family::Text) && !m_c.connection.unicode);
    if (!bNarrowing || bHostNull(col, nValue))
        return false;
    const std::string& sValue = col.hostValues[static_cast<size_t>(nValue)];
    return Narrowed(sValue) != sValue;
}

std::string CaseRun::CutText(int nColumn, const std::string& sValue) const
{
    const Column& col = m_c.columns[static_cast<size_t>(nColumn)];
    const size_t nOpen = col.type.find('(');
    if (col.family != Family::Char || !col.eightBit || nOpen == std::string::npos)
        return sValue;
    std::wstring w = Wide(sValue);
    const long nRoom = std::atol(col.type.c_str() + nOpen + 1);
    if (nRoom > 0 && w.size() > static_cast<size_t>(nRoom))
        w.resize(static_cast<size_t>(nRoom));
    return Utf8(w);
}

std::string CaseRun::HeldText(int nColumn, const std::string& sValue) const
{
    // An 8-bit CHAR(n) or VARCHAR(n) item is a text of n bytes of code page
    // 1252 (docs/behaviour.md, the type table): the host's record keeps the
    // first n characters of a longer text, with '?' for what the code page
    // lacks, and the driver writes what the item holds. A Unicode item has
    // room for more than n characters: the server refuses a longer text
    // whole or cut alike.
    const Column& col = m_c.columns[static_cast<size_t>(nColumn)];
    return col.family == Family::Char && col.eightBit ? Narrowed(CutText(nColumn, sValue)) : sValue;
}

bool CaseRun::bDocumentedRefusal(unsigned nId, Op op) const
{
    if (kDocumentedRefusals.count(nId) == 0)
        return false;
    // A query's row names no row of its table when it stands for several
    // (DISTINCT, GROUP BY: every write), or, for a modify or a delete, when
    // its items leave out what names its table's rows; sent as written it
    // is never written.
    const QuerySpec& q = m_c.spec;
    if (nId == 100)
        return m_c.query && (q.grouping != QuerySpec::None || (op != Op::Add && !bQueryNamesRows()));
    if (nId == 35)
        return m_c.query && q.way == QuerySpec::AsWritten;
    // A row read without the exact form of an item that names it: a
    // browse with DISTINCT; a text held whole, whose naming text reached
    // a connection without Unicode with '?' for a letter (or a '?' of its
    // own, which the driver cannot tell from one), or whose naming value
    // its item holds less exactly than the server.
    if (nId == 96)
        return m_c.query && (q.grouping == QuerySpec::Distinct || (op != Op::Add && bNamedByLostText()));
    // A record just added through a query (whose add never has the stored
    // row returned), or on a server that cannot return it, without a unique
    // key of known value, names no row until it is read again.
    if (nId == 101)
        return (m_bJustAdded && op != Op::Add && m_bAddedUnnamed) ||
               (m_bUnnamed && (op == Op::Modify || op == Op::Write || op == Op::Delete));
    if (nId == 8)
        return m_c.query && q.join;
    return false;
}

bool CaseRun::bQueryNamesRows() const
{
    const QuerySpec& q = m_c.spec;
    auto bSelected = [&](int n) { return std::find(q.columns.begin(), q.columns.end(), n) != q.columns.end(); };
    // A unique key none of whose columns takes NULL names the rows where the
    // query selects it whole; one a row may leave NULL counts as none.
    bool bNamingKey = false;
    const Key* pChosen = nullptr;
    for (const Key& key : m_c.keys) {
        if (key.shape == Key::Index || key.prefix > 0 ||
            std::any_of(key.columns.begin(), key.columns.end(),
                        [&](int n) { return m_c.columns[static_cast<size_t>(n)].nullable; }))
            continue;
        bNamingKey = true;
        if (std::all_of(key.columns.begin(), key.columns.end(), bSelected))
            return true;
        if (pChosen == nullptr || (key.shape == Key::Primary && pChosen->shape != Key::Primary))
            pChosen = &key;
    }
    // A query the host runs to modify its table (mode 8) that leaves out
    // the table's key (the primary first) selects it beside its items where
    // each of its columns is an integer the query leaves out.
    if (pChosen != nullptr && q.way == QuerySpec::Modify8)
        return std::none_of(pChosen->columns.begin(), pChosen->columns.end(), bSelected) &&
               std::all_of(pChosen->columns.begin(), pChosen->columns.end(), [&](int n) {
                   return m_c.columns[static_cast<size_t>(n)].family == Family::Integer;
               });
    if (bNamingKey)
        return false;
    // Without one, every column but a generated one.
    for (size_t n = 0; n < m_c.columns.size(); ++n)
        if (m_c.columns[n].generated.empty() && !bSelected(static_cast<int>(n)))
            return false;
    return true;
}

bool CaseRun::bNamedByLostText() const
{
    return bRowNamedByLostText(m_sTable, m_nCurrent);
}

bool CaseRun::bRowNamedByLostText(const std::string& sRows, int nRid) const
{
    const QuerySpec& q = m_c.spec;
    if (!m_c.query || !bHeldInMemory() || q.way == QuerySpec::AsWritten || nRid < 0)
        return false;
    auto bSelected = [&](int n) { return std::find(q.columns.begin(), q.columns.end(), n) != q.columns.end(); };
    // The columns that name the row: a unique key that takes no NULL,
    // selected whole; without one, every column.
    std::vector<int> naming;
    for (const Key& key : m_c.keys) {
        if (key.shape == Key::Index || key.prefix > 0 ||
            std::any_of(key.columns.begin(), key.columns.end(),
                        [&](int n) { return m_c.columns[static_cast<size_t>(n)].nullable; }) ||
            !std::all_of(key.columns.begin(), key.columns.end(), bSelected))
            continue;
        naming = key.columns;
        break;
    }
    if (naming.empty())
        naming = q.columns;
    for (const int n : naming) {
        const Column& col = m_c.columns[static_cast<size_t>(n)];
        // An item that holds less than the server sends: a fraction past
        // the millisecond, a decimal past 38 digits, a FLOAT's six digits.
        // Its value read names no row where the text brings none beside it.
        const bool bLessExact = ((col.family == Family::DateTime || col.family == Family::Timestamp ||
                                  col.family == Family::Time) &&
                                 col.fraction > 3) ||
                                (col.family == Family::Decimal && col.type.rfind("DECIMAL(65", 0) == 0) ||
                                col.family == Family::Float;
        if (bLessExact) {
            const auto rows = m_client.Query("SELECT " + col.name + " IS NOT NULL FROM " + sRows +
                                             " WHERE rid = " + std::to_string(nRid));
            for (const auto& row : rows.value_or(vxtest::RawRows{}))
                if (!row.empty() && row[0] == std::optional<std::string>("1"))
                    return true;
            continue;
        }
        // A text read with a '?' on a connection without Unicode (an 8-bit
        // item, or any text there): the '?' may stand for a letter it lost.
        // On a Unicode connection the server's text is the row's name.
        if (!bNarrowed(n) || m_c.connection.unicode)
            continue;
        const auto rows = m_client.Query("SELECT CONVERT(" + col.name + " USING utf8mb4) FROM " + sRows +
                                         " WHERE rid = " + std::to_string(nRid));
        for (const auto& row : rows.value_or(vxtest::RawRows{}))
            if (!row.empty() && row[0].has_value() && Narrowed(*row[0]).find('?') != std::string::npos)
                return true;
    }
    return false;
}

bool CaseRun::bNarrowed(int nColumn) const
{
    const Column& col = m_c.columns[static_cast<size_t>(nColumn)];
    return (col.family == Family::Char || col.family == Family::Text) && (col.eightBit || !m_c.connection.unicode);
}

std::string CaseRun::RowsSql(const std::string& sTable) const
{
    std::string s = "SELECT rid";
    for (const Column& col : m_c.columns)
        s += ", " + col.name;
    return s + " FROM " + sTable;
}

bool CaseRun::bSetUp(std::string* psWhy)
{
    const std::string sCreate = CreateSql(m_c, m_sTable);
    // The oracle ranks texts by their whole value: beyond the server's
    // default sort length (1024 bytes of weight) texts alike that far
    // would tie.
    if (!m_client.bExecute("SET SESSION max_sort_length = 65536") ||
        !m_client.bExecute("SET SESSION sort_buffer_size = 33554432") ||
        !m_client.bExecute("SET SESSION sql_mode = ''") ||
        !m_client.bExecute("DROP VIEW IF EXISTS " + m_sTable + "v") ||
        !m_client.bExecute("DROP TABLE IF EXISTS " + m_sTable + ", " + m_sShadow) ||
        !m_client.bExecute(sCreate) || !m_client.bExecute(CreateSql(m_c, m_sShadow)) ||
        (m_c.view && !m_client.bExecute("CREATE VIEW " + m_sTable + "v AS SELECT * FROM " + m_sTable)) ||
        !bExecuteAll(m_client, BeforeRowsSqls(m_c, m_sTable)) ||
        !bExecuteAll(m_client, BeforeRowsSqls(m_c, m_sShadow))) {
        *psWhy = "the server refuses the table: " + m_client.sError() + " in " + sCreate;
        return false;
    }
    for (const std::string& s : InsertSqls(m_c, m_sTable))
        if (!m_client.bExecute(s)) {
            *psWhy = "the server refuses a row: " + m_client.sError() + " in " + s;
            return false;
        }
    std::string sColumns = "rid";
    for (const Column& col : m_c.columns)
        if (col.generated.empty())
            sColumns += ", " + col.name;
    if (!m_client.bExecute("INSERT INTO " + m_sShadow + " (" + sColumns + ") SELECT " + sColumns + " FROM " +
                           m_sTable) ||
        !m_client.bExecute("SET SESSION sql_mode = DEFAULT")) {
        *psWhy = "the shadow: " + m_client.sError();
        return false;
    }
    return true;
}

void CaseRun::TearDown()
{
    m_host.Close();
    (void)m_client.bExecute("ROLLBACK");
    ReleaseClock();
    (void)m_client.bExecute("DROP VIEW IF EXISTS " + m_sTable + "v");
    (void)m_client.bExecute("DROP TABLE IF EXISTS " + m_sTable + ", " + m_sShadow);
}

bool CaseRun::bAnswer(int bDone, const std::string& sCall)
{
    if (bDone == 1)
        return true;
    unsigned nId = 0;
    std::string sError;
    const bool bReadable = m_host.bError(&nId, &sError);
    if (bDone != 0)
        return bFail(sCall + " answers " + std::to_string(bDone));
    if (!bReadable || nId == 0)
        return bFail(sCall + " answers 0 without an error the host can read (" + std::to_string(nId) + ": " +
                     sError + ")");
    return bFail(sCall + " fails: error " + std::to_string(nId) + ": " + sError);
}

bool CaseRun::bDriverAnswer(int bDone, const std::string& sCall)
{
    if (bDone == 1)
        return true;
    unsigned nId = 0;
    std::string sError;
    const bool bReadable = m_host.bDriverError(&nId, &sError);
    if (bDone != 0)
        return bFail(sCall + " answers " + std::to_string(bDone));
    if (!bReadable || nId == 0)
        return bFail(sCall + " answers 0 without an error the host can read (" + std::to_string(nId) + ": " +
                     sError + ")");
    return bFail(sCall + " fails: error " + std::to_string(nId) + ": " + sError);
}

bool CaseRun::bRanked(const std::string& sSql, Ranked* pRanked, bool bWithRanks)
{
    auto rows = m_client.Query(sSql);
    if (!rows)
        return bFail("the oracle's SQL fails: " + m_client.sError() + " in " + sSql);
    try {
        for (const auto& row : *rows) {
            const int nRid = row[0] ? std::stoi(*row[0]) : -1;
            pRanked->rids.push_back(nRid);
            pRanked->ranks.push_back(bWithRanks && row.size() > 1 && row[1] ? std::stol(*row[1]) : 0);
        }
    } catch (const std::exception&) {
        return bFail("the oracle's SQL gives no numbers: " + sSql);
    }
    return true;
}

bool CaseRun::bServerInt(const std::string& sSql, long* pn)
{
    const auto value = m_client.Value(sSql);
    if (!value)
        return bFail("the oracle's SQL fails: " + m_client.sError() + " in " + sSql);
    try {
        *pn = std::stol(*value);
    } catch (const std::exception&) {
        return bFail("the oracle's SQL gives no number: " + sSql);
    }
    return true;
}

bool CaseRun::bCheckRows(const std::vector<int>& host, const Ranked& server, bool bOrdered, bool bBackward,
                         const std::string& sWhat)
{
    const std::string sWhy = RowsDisagree(host, server, bOrdered, bBackward);
    return sWhy.empty() || bFail(sWhat + ": " + sWhy);
}

std::string CaseRun::RowsDisagree(const std::vector<int>& host, const Ranked& server, bool bOrdered, bool bBackward)
{
    std::vector<int> a = host, b = server.rids;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    if (a != b)
        return "the host reads rids " + Join(host) + ", the server's rows are " + Join(server.rids);
    if (!bOrdered)
        return {};
    // Each rid the host read stands for one of the server's rows of that
    // rid (twins share one), taken so that the ranks never go back: the
    // lowest rank that does not (the highest, backwards).
    std::map<int, std::multiset<long>> remaining;
    for (size_t i = 0; i < server.rids.size(); ++i)
        remaining[server.rids[i]].insert(server.ranks[i]);
    long nBefore = bBackward ? std::numeric_limits<long>::max() : std::numeric_limits<long>::min();
    for (int nRid : host) {
        std::multiset<long>& ranks = remaining[nRid];
        auto it = bBackward ? ranks.upper_bound(nBefore) : ranks.lower_bound(nBefore);
        if (bBackward) {
            if (it == ranks.begin())
                it = ranks.end();
            else
                --it;
        }
        if (it == ranks.end())
            return "the host reads rids " + Join(host) + " out of the server's order " + Join(server.rids);
        nBefore = *it;
        ranks.erase(it);
    }
    return {};
}

bool CaseRun::bTablesSame()
{
    auto table = m_client.Query(RowsSql(m_sTable));
    auto shadow = m_client.Query(RowsSql(m_sShadow));
    if (!table || !shadow)
        return false;
    std::sort(table->begin(), table->end());
    std::sort(shadow->begin(), shadow->end());
    return *table == *shadow;
}

bool CaseRun::bRowsSame(int nRid, bool* pbSame)
{
    const std::string sWhere = " WHERE rid = " + std::to_string(nRid);
    auto table = m_client.Query(RowsSql(m_sTable) + sWhere);
    auto shadow = m_client.Query(RowsSql(m_sShadow) + sWhere);
    if (!table || !shadow)
        return bFail("the oracle's SQL fails: " + m_client.sError());
    std::sort(table->begin(), table->end());
    std::sort(shadow->begin(), shadow->end());
    *pbSame = *table == *shadow;
    return true;
}

bool CaseRun::bTwinConditions(int nRid, std::vector<std::string>* pConditions, const std::string& sFrom)
{
    pConditions->clear();
    std::string sColumns;
    for (const Column& col : m_c.columns)
        sColumns += (sColumns.empty() ? "" : ", ") + ("HEX(CONCAT(" + col.name + "))");
    if (sColumns.empty())
        return true;
    const auto rows = m_client.Query("SELECT DISTINCT " + sColumns + " FROM " + (sFrom.empty() ? m_sShadow : sFrom) +
                                     " WHERE rid = " + std::to_string(nRid));
    if (!rows)
        return bFail("the oracle's SQL fails: " + m_client.sError());
    if (rows->size() < 2)
        return true;
    for (const auto& row : *rows) {
        std::string sWhere = " WHERE rid = " + std::to_string(nRid);
        for (size_t i = 0; i < m_c.columns.size() && i < row.size(); ++i)
            sWhere += " AND HEX(CONCAT(" + m_c.columns[i].name + ")) <=> " + (row[i] ? "'" + *row[i] + "'" : "NULL");
        pConditions->push_back(sWhere + " LIMIT 1");
    }
    return true;
}

bool CaseRun::bTablesAgree(const std::string& sAfter)
{
    auto table = m_client.Query(RowsSql(m_sTable));
    auto shadow = m_client.Query(RowsSql(m_sShadow));
    if (!table || !shadow)
        return bFail("the oracle's SQL fails: " + m_client.sError());
    auto Rows = [](const vxtest::RawRows& rows) {
        std::vector<std::string> out;
        for (const auto& row : rows) {
            std::string s;
            for (const auto& cell : row)
                s.append(s.empty() ? "" : "|").append(cell ? Hex(*cell) : std::string("NULL"));
            out.push_back(s);
        }
        std::sort(out.begin(), out.end());
        return out;
    };
    const std::vector<std::string> a = Rows(*table), b = Rows(*shadow);
    if (a == b)
        return true;
    std::string s = sAfter + ": the table holds what the write must not leave (rows as hex, rid first)\n";
    for (const std::string& row : a)
        if (std::find(b.begin(), b.end(), row) == b.end())
            s += "      table only:  " + row + "\n";
    for (const std::string& row : b)
        if (std::find(a.begin(), a.end(), row) == a.end())
            s += "      expected only: " + row + "\n";
    return bFail(s);
}

bool CaseRun::bCurrentRid(int* pnRid)
{
    // Rows of a grouped query stand for no row: they are only counted.
    if (m_bGrouped) {
        *pnRid = 0;
        return true;
    }
    if (!m_host.bRid(pnRid))
        return bFail("the record buffer cannot be read");
    return true;
}

bool CaseRun::bLoop(int nStart, const std::string& sItem, bool bBackward, bool bWhileFound, std::vector<int>* pRids,
                    const std::string& sWhat)
{
    Reread();
    if (!bAnswer(nStart, sWhat))
        return false;
    for (;;) {
        bool bOut = true, bFound = true;
        if (!m_host.bOut(sItem, &bOut))
            return bAnswer(0, "bHEnDehors after " + sWhat);
        if (bWhileFound && !bOut && !m_host.bFound(sItem, &bFound))
            return bAnswer(0, "bEvalHTrouve after " + sWhat);
        if (bOut || !bFound) {
            m_nCurrent = -1;
            return true;
        }
        int nRid = -1;
        if (!bCurrentRid(&nRid))
            return false;
        pRids->push_back(nRid);
        m_nCurrent = nRid;
        if (!bJudgeRecord(sWhat))
            return false;
        if (pRids->size() > m_nMostReads)
            return bFail(sWhat + ": the browse does not end: " + Join(*pRids));
        if (!bAnswer(m_host.Read(sItem, bBackward ? 3 : 2), sWhat + ", then next"))
            return false;
    }
}

bool CaseRun::bStep(size_t nStep, const Step& s)
{
    (void)nStep;
    m_bServerRowsValid = false;
    m_groupRows.clear();
    switch (s.op) {
    case Op::Browse: return bRead(s);
    case Op::Walk: return bWalk(s);
    case Op::Search: return bSearch(s);
    case Op::Filter: return bFilter(s);
    case Op::Count: return bCount();
    case Op::Modify:
    case Op::Write:
    case Op::Delete:
    case Op::Add: return bWrite(s);
    case Op::Foreign: return bForeign(s);
    case Op::RecordNumber: return bRecordNumber();
    case Op::Position: return bPosition(s);
    case Op::ForeignWrite:
    case Op::Transaction: {
        CountDrawn(s.op);
        int nRid = -1;
        if (!bStandToModify(s, &nRid))
            return false;
        if (nRid < 0)
            return true;
        return s.op == Op::ForeignWrite ? bForeignWrite(s, nRid) : bTransaction(s, nRid);
    }
    case Op::DeleteAdd: CountDrawn(s.op); return bDeleteAdd(s);
    case Op::DeleteByNumber: CountDrawn(s.op); return bDeleteByNumber(s);
    case Op::FilterSearch: return bFilterSearch(s);
    case Op::Execute: return bExecuteAgain();
    case Op::RecordState: return bRecordState(s);
    case Op::Level: return bLevel(s);
    case Op::SavedAdd: CountDrawn(s.op); return bSavedAdd(s);
    case Op::Shape: return bShape(s);
    }
    return true;
}

Outcome CaseRun::Run()
{
    Outcome outcome;
    std::string sWhy;
    if (!bSetUp(&sWhy)) {
        TearDown();
        outcome.bSkipped = true;
        outcome.sWhy = sWhy;
        return outcome;
    }
    if (!m_host.bOpen(m_c.connection, &sWhy)) {
        TearDown();
        outcome.bFailed = true;
        outcome.sWhy = sWhy;
        return outcome;
    }
    m_bGrouped = m_c.query && m_c.spec.grouping != QuerySpec::None;
    const bool bOpened = m_c.query ? m_host.bRunQuery(HostQueryText(m_c, m_sTable), m_c.spec.way, Parameters(), &sWhy)
                                   : m_host.bOpenTable(m_c.view ? m_sTable + "v" : m_sTable, &sWhy);
    if (!bOpened) {
        TearDown();
        outcome.bFailed = sWhy.find("stand-in parser") == std::string::npos;
        outcome.bSkipped = !outcome.bFailed;
        outcome.sWhy = (m_c.query ? "the query cannot be run: " : "the table cannot be opened: ") + sWhy;
        return outcome;
    }
    for (size_t n = 0; n < m_c.steps.size(); ++n) {
        if (!bStep(n, m_c.steps[n])) {
            outcome.bFailed = true;
            outcome.nStep = static_cast<int>(n);
            outcome.sWhy = "step " + std::to_string(n + 1) + ": " + m_sFailure;
            break;
        }
        if (m_pCoverage != nullptr)
            ++m_pCoverage->ops[OpName(m_c.steps[n].op)];
    }
    TearDown();
    return outcome;
}

Outcome Runner::Run(const Case& c, Coverage* pCoverage)
{
    CaseRun run(m_host, m_client, m_pTcpClient, c, ++m_nTables, pCoverage);
    const Outcome outcome = run.Run();
    if (pCoverage != nullptr && !outcome.bSkipped) {
        ++pCoverage->nCases;
        for (const Column& col : c.columns)
            ++pCoverage->kinds[col.kindName];
        static const char* const kWays[] = {"query by slot 16", "query by the execution object",
                                            "query sent as written", "query by slot 16 in mode 8"};
        ++pCoverage->sources[c.query ? kWays[c.spec.way] : "table"];
        const QuerySpec& q = c.spec;
        static const char* const kWindows[] = {"", "ROUND(AVG(c) OVER (), 2)", "IFNULL(LAG(c) OVER (...), 0)",
                                               "(ROW_NUMBER() OVER (...))", "COALESCE(SUM(c) OVER (), 0)"};
        if (c.query && q.window > 0)
            ++pCoverage->sources[std::string("query text with ") + kWindows[q.window]];
        if (c.query && q.with)
            ++pCoverage->sources["query text behind WITH"];
        if (c.query && q.parenthesised)
            ++pCoverage->sources["query text in parentheses"];
        if (c.query && q.semicolon)
            ++pCoverage->sources["query text ending in ';'"];
        ++pCoverage->connections[std::string(c.connection.tcp ? "TCP" : "socket") +
                                 (c.connection.unicode ? ", Unicode" : ", without Unicode") + ", cache size " +
                                 (c.connection.cacheSize ? std::to_string(c.connection.cacheSize) : "default")];
    } else if (pCoverage != nullptr) {
        ++pCoverage->nSkipped;
    }
    return outcome;
}

}  // namespace diff
