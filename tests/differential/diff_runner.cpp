// The run of one case: set-up, the host's steps with the oracle's answer
// to each, and the teardown.
#include "tests/differential/diff_runner.h"

#include <algorithm>
#include <limits>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>

namespace diff {
namespace {

// What the driver documents as refused before anything is sent: a write
// through a join (8), through a query sent as written (35), a row read
// without the exact form it needs (96), a row that stands for no single row
// of its table (100), an added row that names none yet (101).
const std::set<unsigned> kDocumentedRefusals = {8, 35, 96, 100, 101};
constexpr size_t kMostReads = 64;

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

// The characters of code page 1252 beyond Latin-1's printable ones.
bool bIn1252(wchar_t c)
{
    static const std::wstring kExtra = L"\u20ac\u201a\u0192\u201e\u2026\u2020\u2021\u02c6\u2030\u0160\u2039\u0152"
                                       L"\u017d\u2018\u2019\u201c\u201d\u2022\u2013\u2014\u02dc\u2122\u0161\u203a"
                                       L"\u0153\u017e\u0178";
    return c < 0x80 || (c >= 0xA0 && c <= 0xFF) || kExtra.find(c) != std::wstring::npos;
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

struct Ranked
{
    std::vector<int> rids;    // in the server's order
    std::vector<long> ranks;  // each row's rank (rows whose rid repeats may differ once written)
};

// Whether a query orders by a text expression (a COLLATE, LOWER()).
bool bTextExpressionOrder(const QuerySpec& q)
{
    return std::any_of(q.order.begin(), q.order.end(), [](const QuerySpec::Order& o) {
        return o.form == QuerySpec::Order::Collate || o.form == QuerySpec::Order::CollateExpr ||
               o.form == QuerySpec::Order::Lower;
    });
}

}  // namespace

namespace {

class CaseRun
{
public:
    CaseRun(Host& host, vxtest::RawClient& client, const Case& c, long nTable, Coverage* pCoverage)
        : m_host(host), m_client(client), m_c(c), m_pCoverage(pCoverage)
    {
        m_sTable = "d" + std::to_string(nTable);
        m_sShadow = m_sTable + "s";
    }
    Outcome Run();

private:
    bool bSetUp(std::string* psWhy);
    void TearDown();
    bool bStep(size_t nStep, const Step& s);
    bool bFail(const std::string& sWhy)
    {
        if (m_sFailure.empty())
            m_sFailure = sWhy;
        return false;
    }
    // A call's answer: 1, or 0 with an error the host can read.
    bool bAnswer(int bDone, const std::string& sCall);

    // The server's rows of a query (rid, rank).
    bool bRanked(const std::string& sSql, Ranked* pRanked, bool bWithRanks = true);
    bool bCheckRows(const std::vector<int>& host, const Ranked& server, bool bOrdered, bool bBackward,
                    const std::string& sWhat);
    // Why the host's rids are not the server's rows in their ranks' order
    // (empty when they are).
    static std::string RowsDisagree(const std::vector<int>& host, const Ranked& server, bool bOrdered,
                                    bool bBackward);
    bool bTablesAgree(const std::string& sAfter);
    // Whether the table and its shadow hold the same rows, byte for byte.
    bool bTablesSame();
    // The conditions naming each distinct row of the shadow that shares
    // the rid, when twins a write has since told apart share it; none
    // while its rows are alike.
    bool bTwinConditions(int nRid, std::vector<std::string>* pConditions);
    bool bServerInt(const std::string& sSql, long* pn);

    // Reading loops through the host: rids until out (or not found).
    bool bLoop(int nStart, const std::string& sItem, bool bBackward, bool bWhileFound, std::vector<int>* pRids,
               const std::string& sWhat);
    bool bCurrentRid(int* pnRid);

    // The host's item of a step's item, and the server's SQL of its order.
    std::string HostItem(int nItem) const;
    std::string OrderSql(int nItem) const;
    // The server's order of a browse by a query's item, over the query's
    // rows as q: the item's ascending order, or, unless the query is held
    // whole, its ORDER BY element where one names the item (with its
    // COLLATE and direction).
    std::string QueryItemOrder(int nItem) const;
    // The value of a query's item as the host's item holds it, over the
    // query's rows as q.
    std::string QueryItemValue(int nItem) const;
    // Literals of a column's value: as the host's search sends it, and as
    // the host's item writes it.
    std::string SearchLiteral(int nColumn, int nValue) const;
    std::string WriteLiteral(int nColumn, int nValue) const;
    // Whether the driver documents this refusal of a write for the case.
    bool bDocumentedRefusal(unsigned nId) const;
    // Whether the column's item holds what code page 1252 lacks as '?'.
    bool bNarrowed(int nColumn) const;
    std::string RowsSql(const std::string& sTable) const;
    std::string QueryBase() const { return QueryText(m_c, m_sTable); }

    bool bRead(const Step& s);
    bool bWalk(const Step& s);
    bool bSearch(const Step& s);
    bool bFilter(const Step& s);
    bool bCount();
    bool bWrite(const Step& s);
    bool bForeign(const Step& s);
    bool bRecordNumber();

    Host& m_host;
    vxtest::RawClient& m_client;
    const Case& m_c;
    Coverage* m_pCoverage;
    std::string m_sTable, m_sShadow;
    std::string m_sFailure;
    std::string m_sStep;
    int m_nCurrent = -1;   // the rid the host stands on, -1 unknown
    bool m_bStale = false; // a query written: its result no longer the server's
    bool m_bGrouped = false;
    // A second connection wrote since the last read from an end: a table
    // held whole counts the rows it holds.
    bool m_bForeignUnread = false;
};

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
        return ItemName(m_c, nItem);
    }
    return ItemName(m_c, nItem);
}

std::string CaseRun::OrderSql(int nItem) const
{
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
        return "(" + sItem + " - INTERVAL (MICROSECOND(" + sItem + ") % 1000) MICROSECOND)";
    const QuerySpec& q = m_c.spec;
    if (q.way != QuerySpec::AsWritten && q.limit < 0)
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
    if (nItem < 0 || q.way == QuerySpec::AsWritten || q.limit >= 0)
        return sItem;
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
    if (col.family != Family::Char)
        return col.values[static_cast<size_t>(nValue)];
    const std::string& s = col.hostValues[static_cast<size_t>(nValue)];
    return "_utf8mb4 X'" + Hex(m_c.connection.unicode ? s : Narrowed(s)) + "'";
}

std::string CaseRun::WriteLiteral(int nColumn, int nValue) const
{
    const Column& col = m_c.columns[static_cast<size_t>(nColumn)];
    if (col.family != Family::Char && col.family != Family::Text)
        return col.values[static_cast<size_t>(nValue)];
    const std::string& s = col.hostValues[static_cast<size_t>(nValue)];
    return "_utf8mb4 X'" + Hex(bNarrowed(nColumn) ? Narrowed(s) : s) + "'";
}

bool CaseRun::bDocumentedRefusal(unsigned nId) const
{
    if (kDocumentedRefusals.count(nId) == 0)
        return false;
    // A query's row names no row of its table when it stands for several
    // (DISTINCT, GROUP BY) or leaves out a column; sent as written it is
    // never written.
    const QuerySpec& q = m_c.spec;
    if (nId == 100)
        return m_c.query && (q.grouping != QuerySpec::None || !q.allColumns);
    if (nId == 35)
        return m_c.query && q.way == QuerySpec::AsWritten;
    return nId != 8;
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
    if (!m_client.bExecute("SET SESSION sql_mode = ''") ||
        !m_client.bExecute("DROP TABLE IF EXISTS " + m_sTable + ", " + m_sShadow) ||
        !m_client.bExecute(sCreate) || !m_client.bExecute(CreateSql(m_c, m_sShadow))) {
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

bool CaseRun::bTwinConditions(int nRid, std::vector<std::string>* pConditions)
{
    pConditions->clear();
    std::string sColumns;
    for (const Column& col : m_c.columns)
        sColumns += (sColumns.empty() ? "" : ", ") + ("HEX(CONCAT(" + col.name + "))");
    if (sColumns.empty())
        return true;
    const auto rows = m_client.Query("SELECT DISTINCT " + sColumns + " FROM " + m_sShadow +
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
        if (pRids->size() > kMostReads)
            return bFail(sWhat + ": the browse does not end: " + Join(*pRids));
        if (!bAnswer(m_host.Read(sItem, bBackward ? 3 : 2), sWhat + ", then next"))
            return false;
    }
}

bool CaseRun::bRead(const Step& s)
{
    const std::string sItem = HostItem(s.item);
    if (!sItem.empty() && !m_host.bHasItem(sItem))
        return true;
    std::vector<int> rids;
    const std::string sWhat = "read by " + (sItem.empty() ? std::string("no item") : sItem) +
                              (s.backward ? " from the last" : " from the first");
    if (!bLoop(m_host.Read(sItem, s.backward ? 1 : 0), sItem, s.backward, false, &rids, sWhat))
        return false;
    m_bForeignUnread = false;
    if (m_bStale)
        return true;
    Ranked server;
    if (m_c.query) {
        const std::string sBase = QueryBase();
        if (m_bGrouped) {
            long n = 0;
            if (!bServerInt("SELECT COUNT(*) FROM (" + sBase + ") q", &n))
                return false;
            return static_cast<long>(rids.size()) == n ||
                   bFail(sWhat + ": the host reads " + std::to_string(rids.size()) + " rows, the server " +
                         std::to_string(n));
        }
        const QuerySpec& q = m_c.spec;
        if (sItem.empty() && q.limit >= 0) {
            if (!bRanked(sBase, &server, false))
                return false;
            std::vector<int> expected = server.rids;
            if (s.backward)
                std::reverse(expected.begin(), expected.end());
            return rids == expected ||
                   bFail(sWhat + ": the host reads rids " + Join(rids) + ", the server's are " + Join(expected));
        }
        if (sItem.empty()) {
            // A query sent as written comes in the server's order of its text too.
            const bool bOrdered = !q.order.empty();
            const std::string sFrom = " FROM " + m_sTable + (q.alias ? " x" : "") +
                                      (q.whereColumn >= 0 ? " WHERE " + std::string(q.alias ? "x." : "") +
                                                                m_c.columns[static_cast<size_t>(q.whereColumn)].name +
                                                                " " + q.whereOp + " " + q.whereValue
                                                          : "");
            const std::string sSql = bOrdered ? "SELECT " + std::string(q.alias ? "x." : "") +
                                                    "rid, DENSE_RANK() OVER (ORDER BY " + QueryOrderExpressions(m_c) +
                                                    ")" + sFrom
                                              : "SELECT q.rid FROM (" + sBase + ") q";
            if (!bRanked(sSql, &server))
                return false;
            const std::string sWhy = RowsDisagree(rids, server, bOrdered, s.backward);
            if (sWhy.empty())
                return true;
            // The server's ORDER BY of a text expression (a COLLATE,
            // LOWER()) can sort blank twins apart ('a' before 'a ') that
            // the window's rank, like `=`, holds equal (PAD SPACE): the rows
            // of the query's own text, in the server's order, answer too.
            Ranked sorted;
            if (bOrdered && bTextExpressionOrder(q) && bRanked(sBase, &sorted, false)) {
                if (s.backward)
                    std::reverse(sorted.rids.begin(), sorted.rids.end());
                if (rids == sorted.rids)
                    return true;
            }
            return bFail(sWhat + ": " + sWhy);
        }
        if (!bRanked("SELECT q.rid, DENSE_RANK() OVER (ORDER BY " + QueryItemOrder(s.item) + ") FROM (" + sBase +
                         ") q",
                     &server))
            return false;
        return bCheckRows(rids, server, true, s.backward, sWhat);
    }
    const std::string sOrder = OrderSql(s.item);
    if (!bRanked("SELECT rid" + (sOrder.empty() ? "" : ", DENSE_RANK() OVER (ORDER BY " + sOrder + ")") + " FROM " +
                     m_sTable,
                 &server))
        return false;
    return bCheckRows(rids, server, !sOrder.empty(), s.backward, sWhat);
}

bool CaseRun::bWalk(const Step& s)
{
    const std::string sItem = HostItem(s.item);
    if (!sItem.empty() && !m_host.bHasItem(sItem))
        return true;
    const std::string sWhat = "walk by " + (sItem.empty() ? std::string("no item") : sItem);
    if (!bAnswer(m_host.Read(sItem, 0), sWhat + ", first"))
        return false;
    std::vector<int> forward;
    for (int n = 0; n <= s.k; ++n) {
        bool bOut = true;
        if (!m_host.bOut(sItem, &bOut))
            return bAnswer(0, "bHEnDehors in " + sWhat);
        if (bOut)
            break;
        int nRid = -1;
        if (!bCurrentRid(&nRid))
            return false;
        forward.push_back(nRid);
        m_nCurrent = nRid;
        if (n < s.k && !bAnswer(m_host.Read(sItem, 2), sWhat + ", next"))
            return false;
    }
    bool bOut = true;
    if (!m_host.bOut(sItem, &bOut))
        return bAnswer(0, "bHEnDehors in " + sWhat);
    if (forward.empty() || bOut) {
        m_nCurrent = -1;
        return true;
    }
    std::vector<int> back;
    for (size_t n = 1; n < forward.size(); ++n) {
        if (!bAnswer(m_host.Read(sItem, 3), sWhat + ", previous"))
            return false;
        int nRid = -1;
        if (!m_host.bOut(sItem, &bOut) || bOut)
            return bFail(sWhat + ": previous goes out after " + Join(back) + ", having read " + Join(forward));
        if (!bCurrentRid(&nRid))
            return false;
        back.push_back(nRid);
        m_nCurrent = nRid;
    }
    std::vector<int> expected(forward.begin(), forward.end() - 1);
    std::reverse(expected.begin(), expected.end());
    return back == expected ||
           bFail(sWhat + ": next reads " + Join(forward) + ", then previous reads " + Join(back));
}

bool CaseRun::bSearch(const Step& s)
{
    if (s.item < 0 && s.item != -3)
        return true;
    const std::string sItem = HostItem(s.item);
    const bool bRidItem = s.item == -3;
    if (!m_host.bHasItem(sItem))
        return true;
    Family family = Family::Integer;
    std::string sHostValue, sLiteral;
    if (bRidItem) {
        const int nRid = m_c.rows.empty() ? 1 : m_c.rows[static_cast<size_t>(s.value < 0 ? 0 : s.value) %
                                                          m_c.rows.size()].rid;
        sHostValue = sLiteral = std::to_string(nRid);
    } else {
        const Column& col = m_c.columns[static_cast<size_t>(s.item)];
        family = col.family;
        if ((family != Family::Integer && family != Family::Char) || col.hostValues.empty())
            return true;
        sHostValue = col.hostValues[static_cast<size_t>(s.value)];
        sLiteral = SearchLiteral(s.item, s.value);
    }
    const bool bLike = !s.exact && family == Family::Char;
    const std::string sWhat = std::string(s.exact ? "exact" : "generic") + " search by " + sItem + " for '" +
                              sHostValue + "'" + (s.backward ? " backwards" : "");
    std::vector<int> rids;
    if (!bLoop(m_host.Search(sItem, sHostValue, s.exact, !s.backward), sItem, s.backward, true, &rids, sWhat))
        return false;
    if (m_bStale || m_bGrouped)
        return true;
    const std::string sCondition = bLike ? " LIKE CONCAT(" + sLiteral + ", '%')" : " = " + sLiteral;
    Ranked server;
    const std::string sSql =
        m_c.query ? "SELECT q.rid, DENSE_RANK() OVER (ORDER BY " + QueryItemOrder(s.item) + ") FROM (" + QueryBase() +
                        ") q WHERE " + QueryItemValue(s.item) + sCondition
                  : "SELECT rid, DENSE_RANK() OVER (ORDER BY " + OrderSql(s.item) + ") FROM " + m_sTable + " WHERE " +
                        OrderSql(s.item) + sCondition;
    return bRanked(sSql, &server) && bCheckRows(rids, server, true, s.backward, sWhat);
}

bool CaseRun::bFilter(const Step& s)
{
    if (s.item < 0)
        return true;
    const Column& col = m_c.columns[static_cast<size_t>(s.item)];
    if ((col.family != Family::Integer && col.family != Family::Char) || col.hostValues.empty())
        return true;
    const std::string sItem = HostItem(s.item);
    if (!m_host.bHasItem(sItem))
        return true;
    const std::string sLow = col.hostValues[static_cast<size_t>(s.value)];
    const std::string sHigh = col.hostValues[static_cast<size_t>(s.value2)];
    const std::string sWhat = "filter on " + sItem + " from '" + sLow + "' to '" + sHigh + "'";
    if (!bAnswer(m_host.Filter(sItem, sLow, sHigh), sWhat))
        return false;
    std::vector<int> rids;
    if (!bLoop(m_host.Read(sItem, 0), sItem, false, false, &rids, sWhat + ", browsed"))
        return false;
    if (!bAnswer(m_host.FilterOff(sItem), sWhat + ", then off"))
        return false;
    Ranked server;
    const std::string sSql = "SELECT rid, DENSE_RANK() OVER (ORDER BY " + col.name + ") FROM " + m_sTable + " WHERE " +
                             col.name + " >= " + SearchLiteral(s.item, s.value) + " AND " + col.name +
                             " <= " + SearchLiteral(s.item, s.value2);
    return bRanked(sSql, &server) && bCheckRows(rids, server, true, false, sWhat);
}

bool CaseRun::bCount()
{
    long nHost = -1;
    if (!bAnswer(m_host.Count(&nHost), "bHNbEnr"))
        return false;
    if (m_bStale || m_bForeignUnread)
        return true;
    long nServer = 0;
    if (!bServerInt(m_c.query ? "SELECT COUNT(*) FROM (" + QueryBase() + ") q" : "SELECT COUNT(*) FROM " + m_sTable,
                    &nServer))
        return false;
    return nHost == nServer ||
           bFail("bHNbEnr counts " + std::to_string(nHost) + " records, the server " + std::to_string(nServer));
}

namespace {

// A memo of a column that takes NULL holds an empty value as NULL
// (docs/behaviour.md): set empty on a record read NULL, it stays NULL, in a
// modify and in an add alike.
bool bNullableMemo(const Column& col)
{
    const bool bMemo = col.family == Family::Text || col.family == Family::Blob || col.family == Family::Json ||
                       col.family == Family::Enum || col.family == Family::Set;
    return bMemo && col.nullable;
}

}  // namespace

bool CaseRun::bWrite(const Step& s)
{
    if (m_nCurrent < 0)
        return true;
    const int nRid = m_nCurrent;
    std::string sItem, sHostValue;
    if (s.column >= 0) {
        sItem = HostItem(s.column);
        if (!m_host.bHasItem(sItem))
            return true;
        sHostValue = m_c.columns[static_cast<size_t>(s.column)].hostValues[static_cast<size_t>(s.value)];
    }
    std::vector<std::pair<std::string, std::string>> set;
    if (s.op == Op::Add)
        set.emplace_back("rid", std::to_string(s.rid));
    if (s.column >= 0 && s.op != Op::Delete)
        set.emplace_back(sItem, sHostValue);
    if (std::getenv("VX_DIFFERENTIAL_TRACE") != nullptr) {
        std::string sBefore;
        (void)m_host.bText(sItem.empty() ? "rid" : sItem, &sBefore);
        std::printf("    trace: %s of rid %d: the record holds '%s'\n", OpName(s.op).c_str(), nRid, sBefore.c_str());
    }
    if (!set.empty() && !m_host.bSet(set))
        return bFail("the record buffer takes no values");
    if (std::getenv("VX_DIFFERENTIAL_TRACE") != nullptr) {
        std::string sAfter;
        (void)m_host.bText(sItem.empty() ? "rid" : sItem, &sAfter);
        std::printf("    trace: then '%s'\n", sAfter.c_str());
    }

    // An add: what the record holds of the row read, written back; each
    // of twins told apart holds its own.
    auto AddSql = [&](const std::string& sFrom, std::string* pSql) -> bool {
        std::vector<int> itemColumns;
        if (m_c.query)
            itemColumns = QueryItemColumns(m_c);
        std::string sColumns = "rid", sValues = std::to_string(s.rid);
        for (size_t i = 0; i < m_c.columns.size(); ++i) {
            const Column& col = m_c.columns[i];
            const int n = static_cast<int>(i);
            if (!col.generated.empty() ||
                (m_c.query && std::find(itemColumns.begin(), itemColumns.end(), n) == itemColumns.end()))
                continue;
            std::string e = col.name;
            if (n == s.column)
                e = WriteLiteral(n, s.value);
            else if (col.fraction > 3 && (col.family == Family::DateTime || col.family == Family::Timestamp ||
                                          col.family == Family::Time))
                e = col.name + " - INTERVAL (MICROSECOND(" + col.name + ") % 1000) MICROSECOND";
            else if ((col.family == Family::Char || col.family == Family::Text) &&
                     (col.eightBit || !m_c.connection.unicode)) {
                // As the host's item holds it: what code page 1252 lacks as '?'. The server's SELECT
                // converts what its strict INSERT would refuse.
                const std::string cs = col.type.substr(col.type.find("CHARACTER SET ") + 14);
                const std::string sSet = cs.substr(0, cs.find(' '));
                const auto narrowed = m_client.Query("SELECT HEX(CONVERT(CONVERT(" + col.name +
                                                     " USING latin1) USING " + sSet + ")) FROM " + m_sShadow +
                                                     sFrom);
                if (!narrowed)
                    return bFail("the oracle's SQL fails: " + m_client.sError());
                e = narrowed->empty() || !(*narrowed)[0][0] ? "NULL" : "_" + sSet + " X'" + *(*narrowed)[0][0] + "'";
            }
            if (n == s.column && bNullableMemo(col) && sHostValue.empty())
                e = "IF(" + col.name + " IS NULL, NULL, '')";
            if (!col.serverDefault.empty() && n != s.column)
                e = "IF(" + col.name + " IS NULL, DEFAULT(" + col.name + "), " + e + ")";
            sColumns += ", " + col.name;
            sValues += ", " + e;
        }
        *pSql = "INSERT INTO " + m_sShadow + " (" + sColumns + ") SELECT " + sValues + " FROM " + m_sShadow + sFrom;
        return true;
    };
    // The same change on the shadow, in a transaction.
    // sUpdateSql: the change itself, where sShadowSql judges it no change
    // by the first row of the rid, which among twins need not be the
    // host's.
    std::string sShadowSql, sUpdateSql;
    const std::string sWhere = " WHERE rid = " + std::to_string(nRid) + " LIMIT 1";
    if (s.op == Op::Delete) {
        sShadowSql = "DELETE FROM " + m_sShadow + sWhere;
    } else if (s.op != Op::Add) {
        sShadowSql = "UPDATE " + m_sShadow + " SET " + m_c.columns[static_cast<size_t>(s.column)].name + " = " +
                     WriteLiteral(s.column, s.value) + sWhere;
        sUpdateSql = sShadowSql;
        const Column& colWritten = m_c.columns[static_cast<size_t>(s.column)];
        if (bNullableMemo(colWritten) && sHostValue.empty()) {
            // A memo of a column that takes NULL holds an empty value as
            // NULL: a row read NULL is unchanged (docs/behaviour.md).
            const auto held = m_client.Query("SELECT " + colWritten.name + " IS NULL FROM " + m_sShadow + sWhere);
            if (!held)
                return bFail("the oracle's SQL fails: " + m_client.sError());
            if (!held->empty() && (*held)[0][0] && *(*held)[0][0] == "1")
                sShadowSql = "DO 0";
        } else if (bNarrowed(s.column)) {
            // The item held the row's text with '?' for what it lacks. An
            // 8-bit CHAR or VARCHAR item narrows the value it is given too: a
            // value that reads the same there is no change, and nothing is
            // sent. A memo, or a Unicode item on a connection without
            // Unicode, keeps the value given: only that same text is no
            // change, and any other reaches the server with '?' for what
            // code page 1252 lacks (docs/behaviour.md).
            const Column& col = m_c.columns[static_cast<size_t>(s.column)];
            const std::string sGiven =
                col.family == Family::Char && col.eightBit ? Narrowed(sHostValue) : sHostValue;
            const std::string& sName = col.name;
            const auto held = m_client.Query("SELECT HEX(CONVERT(CONVERT(" + sName + " USING latin1) USING utf8mb4)) FROM " +
                                             m_sShadow + sWhere);
            if (!held)
                return bFail("the oracle's SQL fails: " + m_client.sError());
            if (!held->empty() && (*held)[0][0] && *(*held)[0][0] == Hex(sGiven))
                sShadowSql = "DO 0";
        }
    } else {
        if (!AddSql(sWhere, &sShadowSql))
            return false;
    }
    // Twins that a write has told apart share their rid: the host stands
    // on one of them, which the rid cannot tell. Listed before the change,
    // which may delete one.
    std::vector<std::string> twins;
    if (!bTwinConditions(nRid, &twins))
        return false;
    if (!m_client.bExecute("START TRANSACTION"))
        return bFail("the oracle's transaction: " + m_client.sError());
    const bool bShadowDone = m_client.bExecute(sShadowSql);
    const std::string sShadowError = m_client.sError();

    const int bDone = s.op == Op::Modify ? m_host.Modify()
                      : s.op == Op::Write ? m_host.Write()
                      : s.op == Op::Delete ? m_host.Delete()
                                           : m_host.Add();
    std::string sWhat = OpName(s.op) + " of rid " + std::to_string(nRid);
    if (s.op == Op::Add)
        sWhat += " as rid " + std::to_string(s.rid);
    if (s.column >= 0 && s.op != Op::Delete)
        sWhat += ", " + sItem + " = '" + sHostValue + "'";
    unsigned nId = 0;
    bool bOk = true;
    if (bDone == 1) {
        // The write must leave the table as the same change of one of the
        // twins does.
        if (bShadowDone && !bTablesSame() && !twins.empty()) {
            (void)m_client.bExecute("ROLLBACK");
            bool bFound = false;
            for (const std::string& sTwin : twins) {
                std::string sSql = sUpdateSql.empty() ? sShadowSql : sUpdateSql;
                const size_t nAt = sSql.rfind(sWhere);
                if (nAt == std::string::npos || !m_client.bExecute("START TRANSACTION"))
                    break;
                sSql.replace(nAt, sWhere.size(), sTwin);
                if (s.op == Op::Add && !AddSql(sTwin, &sSql))
                    return false;
                bFound = m_client.bExecute(sSql) && bTablesSame();
                if (bFound)
                    break;
                (void)m_client.bExecute("ROLLBACK");
            }
            // None does: judged by the first, as before.
            if (!bFound && (!m_client.bExecute("START TRANSACTION") || !m_client.bExecute(sShadowSql)))
                return bFail("the oracle's SQL fails: " + m_client.sError());
        }
        (void)m_client.bExecute("COMMIT");
        if (!bShadowDone)
            bOk = bFail(sWhat + ": the host's write is done, the server refuses the same change (" + sShadowError +
                        " in " + sShadowSql + ")");
    } else {
        (void)m_client.bExecute("ROLLBACK");
        std::string sError;
        const bool bReadable = m_host.bError(&nId, &sError) && nId != 0;
        if (bDone != 0)
            bOk = bFail(sWhat + " answers " + std::to_string(bDone));
        else if (!bReadable)
            bOk = bFail(sWhat + " answers 0 without an error the host can read (" + std::to_string(nId) + ": " +
                        sError + ")");
        else if (bDocumentedRefusal(nId) && m_pCoverage != nullptr)
            ++m_pCoverage->refusals[OpName(s.op) + ", user error " + std::to_string(nId)];
        else if (bShadowDone && !bDocumentedRefusal(nId))
            bOk = bFail(sWhat + " fails (error " + std::to_string(nId) + ": " + sError +
                        "), the server takes the same change: " + sShadowSql);
    }
    bOk = bTablesAgree(sWhat) && bOk;
    if (m_c.query)
        m_bStale = true;
    // A failed write leaves the host's values in its record: the next
    // write would send them too; the steps read a record again first.
    if (s.op == Op::Delete || bDone != 1)
        m_nCurrent = -1;
    else if (s.op == Op::Add)
        m_nCurrent = s.rid;
    return bOk;
}

bool CaseRun::bForeign(const Step& s)
{
    std::string sSql;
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
    for (const std::string& sTable : {m_sTable, m_sShadow}) {
        if (s.foreign == 0)
            sSql = "UPDATE IGNORE " + sTable + " SET " + col.name + " = " + col.values[static_cast<size_t>(s.value)] +
                   " WHERE rid = " + std::to_string(s.rid);
        else if (s.foreign == 1)
            sSql = "DELETE FROM " + sTable + " WHERE rid = " + std::to_string(s.rid);
        else
            sSql = "INSERT IGNORE INTO " + sTable + " (" + sColumns + ") SELECT " + std::to_string(s.rid) +
                   sColumns.substr(3) + " FROM " + sTable + " ORDER BY " + sBytes + " LIMIT 1";
        if (!m_client.bExecute(sSql))
            return bFail("the second connection's write fails: " + m_client.sError() + " in " + sSql);
    }
    m_nCurrent = -1;
    m_bForeignUnread = true;
    return bTablesAgree("the second connection's write");
}

bool CaseRun::bRecordNumber()
{
    if (m_nCurrent < 0)
        return true;
    const int nRid = m_nCurrent;
    const long nRecord = m_host.RecordNumber();
    if (nRecord <= 0)
        return true;
    if (!bAnswer(m_host.Read("", 0), "read first before the record number"))
        return false;
    if (!bAnswer(m_host.ReadRecord(nRecord), "bHLit(" + std::to_string(nRecord) + ")"))
        return false;
    int nAgain = -1;
    if (!bCurrentRid(&nAgain))
        return false;
    m_nCurrent = nAgain;
    return nAgain == nRid || bFail("record number " + std::to_string(nRecord) + " of rid " + std::to_string(nRid) +
                                   " reads rid " + std::to_string(nAgain));
}

bool CaseRun::bStep(size_t nStep, const Step& s)
{
    (void)nStep;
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
    const bool bOpened = m_c.query ? m_host.bRunQuery(QueryBase(), m_c.spec.way, &sWhy)
                                   : m_host.bOpenTable(m_sTable, &sWhy);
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

}  // namespace

Outcome Runner::Run(const Case& c, Coverage* pCoverage)
{
    CaseRun run(m_host, m_client, c, ++m_nTables, pCoverage);
    const Outcome outcome = run.Run();
    if (pCoverage != nullptr && !outcome.bSkipped) {
        ++pCoverage->nCases;
        for (const Column& col : c.columns)
            ++pCoverage->kinds[col.kindName];
        static const char* const kWays[] = {"query by slot 16", "query by the execution object",
                                            "query sent as written"};
        ++pCoverage->sources[c.query ? kWays[c.spec.way] : "table"];
        ++pCoverage->connections[std::string(c.connection.tcp ? "TCP" : "socket") +
                                 (c.connection.unicode ? ", Unicode" : ", without Unicode") + ", cache size " +
                                 (c.connection.cacheSize ? std::to_string(c.connection.cacheSize) : "default")];
    } else if (pCoverage != nullptr) {
        ++pCoverage->nSkipped;
    }
    return outcome;
}

}  // namespace diff
