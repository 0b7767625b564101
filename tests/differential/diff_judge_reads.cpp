// The judges of the host's reads: browses, walks, searches, filters,
// counts and record numbers, each against the server's answer to the same
// question.
#include "tests/differential/diff_case_run.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <set>
#include <sstream>

namespace diff {

bool CaseRun::bRead(const Step& s)
{
    const std::string sItem = HostItem(s.item);
    if (!sItem.empty() && !m_host.bHasItem(sItem)) {
        CountSkip("browse: the source has no such item");
        return true;
    }
    std::vector<int> rids;
    const std::string sWhat = "read by " + (sItem.empty() ? std::string("no item") : sItem) +
                              (s.backward ? " from the last" : " from the first");
    ReadAfresh(false);
    m_numbersRead.clear();
    if (!bLoop(m_host.Read(sItem, s.backward ? 1 : 0), sItem, s.backward, false, &rids, sWhat))
        return false;
    // Rows that repeat whole, browsed by their item: in its order, then
    // judged as rows of values.
    if (m_bGrouped && m_c.query && m_c.spec.noRid && !sItem.empty()) {
        const std::vector<int> columns = SourceItemColumns();
        const auto itItem = std::find(columns.begin(), columns.end(), s.item);
        const size_t nAt = static_cast<size_t>(itItem - columns.begin());
        for (size_t n = 1; itItem != columns.end() && n < m_groupRows.size(); ++n) {
            const std::string& sBefore = m_groupRows[n - 1][nAt];
            const std::string& sThis = m_groupRows[n][nAt];
            // NULL first; the integers by their value.
            const bool bBeforeNull = sBefore == "NULL", bThisNull = sThis == "NULL";
            const bool bInOrder = s.backward ? (bThisNull || (!bBeforeNull && std::atoll(sThis.c_str()) <=
                                                                                   std::atoll(sBefore.c_str())))
                                             : (bBeforeNull || (!bThisNull && std::atoll(sBefore.c_str()) <=
                                                                                  std::atoll(sThis.c_str())));
            if (!bInOrder)
                return bFail(sWhat + ": row " + std::to_string(n + 1) + " of " + std::to_string(m_groupRows.size()) +
                             " holds " + sItem + " = " + sThis + " after " + sBefore + ", out of the item's order");
        }
    }
    if (m_bGrouped)
        return bJudgeGroups(sWhat);
    if (m_bForeignUnread) {
        CountSkip("browse: a result held whole, the second connection's write not read since its run");
        return true;
    }
    // A user variable numbering the rows: the text is sent once a run, and
    // every read of the run gives each row the number the run gave it.
    if (m_c.query && m_c.spec.userVariable && m_bStale)
        m_runNumbers.clear();
    if (m_c.query && m_c.spec.userVariable && !m_bStale && !m_numbersRead.empty()) {
        std::string sRead;
        for (const auto& [nRid, nNumber] : m_numbersRead)
            sRead += (sRead.empty() ? "" : " ") + std::to_string(nNumber);
        if (m_runNumbers.empty() && !m_bFiltered) {
            // The run's first whole read: one after another from where the
            // variable stood, or 1 on every row where the session had never
            // set it (the server reads it so throughout that statement).
            std::vector<long> numbers;
            for (const auto& [nRid, nNumber] : m_numbersRead)
                numbers.push_back(nNumber);
            std::sort(numbers.begin(), numbers.end());
            const bool bAllOne = numbers.front() == 1 && numbers.back() == 1;
            for (size_t n = 0; !bAllOne && n < numbers.size(); ++n)
                if (numbers[n] != numbers.front() + static_cast<long>(n))
                    return bFail(sWhat + ": the rows' rn read are [" + sRead + "], where one run of the text numbers " +
                                 "them one after another");
            for (const auto& [nRid, nNumber] : m_numbersRead)
                m_runNumbers[nRid] = nNumber;
        } else if (!m_runNumbers.empty()) {
            for (const auto& [nRid, nNumber] : m_numbersRead) {
                const auto it = m_runNumbers.find(nRid);
                if (it != m_runNumbers.end() && it->second != nNumber)
                    return bFail(sWhat + ": the rows' rn read are [" + sRead + "], rid " + std::to_string(nRid) +
                                 " read " + std::to_string(nNumber) + " where the run numbered it " +
                                 std::to_string(it->second));
            }
        }
    }
    std::vector<Ranked> orders;
    bool bOrdered = true;
    if (!bServerOrders(s.item, &orders, &bOrdered))
        return false;
    std::string sWhy;
    for (const Ranked& server : orders) {
        const std::string sThis = RowsDisagree(rids, server, bOrdered, s.backward);
        if (sThis.empty())
            return true;
        if (sWhy.empty())
            sWhy = sThis;
    }
    return bFail(sWhat + ": " + sWhy);
}

bool CaseRun::bServerOrders(int nItem, std::vector<Ranked>* pOrders, bool* pbOrdered)
{
    const std::string sItem = HostItem(nItem);
    Ranked server;
    *pbOrdered = true;
    if (m_c.query) {
        const std::string sBase = QueryBase();
        const QuerySpec& q = m_c.spec;
        if (sItem.empty() && q.limit >= 0) {
            // The query's own LIMIT: its rows in the order the server sent
            // them, each its own rank.
            if (!bRanked(sBase, &server, false))
                return false;
            for (size_t n = 0; n < server.ranks.size(); ++n)
                server.ranks[n] = static_cast<long>(n);
            pOrders->push_back(server);
            return true;
        }
        if (sItem.empty()) {
            // A query sent as written comes in the server's order of its text too.
            *pbOrdered = !q.order.empty();
            const std::string sFrom = " FROM " + m_sTable + (q.alias ? " x" : "") +
                                      (q.whereColumn >= 0 ? " WHERE " + std::string(q.alias ? "x." : "") +
                                                                m_c.columns[static_cast<size_t>(q.whereColumn)].name +
                                                                " " + q.whereOp + " " + WhereValue()
                                                          : "");
            const std::string sSql = *pbOrdered ? "SELECT " + std::string(q.alias ? "x." : "") +
                                                      "rid, DENSE_RANK() OVER (ORDER BY " + QueryOrderExpressions(m_c) +
                                                      ")" + sFrom
                                                : "SELECT q.rid FROM (" + sBase + ") q";
            if (!bRanked(sSql, &server))
                return false;
            pOrders->push_back(server);
            // The server's ORDER BY can sort rows apart that the window's
            // rank, like `=`, holds equal (blank twins 'a' and 'a ' under
            // PAD SPACE, by a COLLATE or LOWER()): the rows of the query's
            // own text in the order the server sends them answer too, rows
            // alike in every byte in any order among themselves.
            Ranked sorted;
            if (*pbOrdered) {
                if (!bRanked(sBase, &sorted, false) || !bRankByBytes(&sorted))
                    return false;
                pOrders->push_back(sorted);
            }
            return true;
        }
        if (!bRanked("SELECT q.rid, DENSE_RANK() OVER (ORDER BY " + QueryItemOrder(nItem) + ") FROM (" + sBase +
                         ") q",
                     &server))
            return false;
        pOrders->push_back(server);
        return true;
    }
    const std::string sOrder = OrderSql(nItem);
    *pbOrdered = !sOrder.empty();
    if (!bRanked("SELECT rid" + (sOrder.empty() ? "" : ", DENSE_RANK() OVER (ORDER BY " + sOrder + ")") + " FROM " +
                     m_sTable,
                 &server))
        return false;
    pOrders->push_back(server);
    return true;
}

bool CaseRun::bRankByBytes(Ranked* pRanked)
{
    // Rows alike in the bytes of every element of the query's ORDER BY are
    // ties the server sorts in any order among themselves, whatever their
    // other columns hold.
    std::string sBytes = "CONCAT_WS(',', 'r'";
    for (const QuerySpec::Order& o : m_c.spec.order) {
        const std::string& sColumn = m_c.columns[static_cast<size_t>(o.column)].name;
        const std::string sExpr = o.form == QuerySpec::Order::Lower    ? "LOWER(" + sColumn + ")"
                                  : o.form == QuerySpec::Order::Times2 ? sColumn + "*2"
                                                                       : sColumn;
        sBytes += ", IFNULL(HEX(" + sExpr + "), 'N')";
    }
    const auto rows = m_client.Query("SELECT rid, " + sBytes + ") FROM " + m_sTable);
    if (!rows)
        return bFail("the oracle's SQL fails: " + m_client.sError());
    std::map<int, std::string> bytes;
    for (const auto& row : *rows)
        if (row[0] && row[1])
            bytes.emplace(std::atoi(row[0]->c_str()), *row[1]);
    pRanked->ranks.clear();
    long nRank = 0;
    std::string sBefore;
    for (size_t i = 0; i < pRanked->rids.size(); ++i) {
        const std::string& sRow = bytes[pRanked->rids[i]];
        if (i > 0 && sRow != sBefore)
            ++nRank;
        sBefore = sRow;
        pRanked->ranks.push_back(nRank);
    }
    return true;
}

bool CaseRun::bWalk(const Step& s)
{
    const std::string sItem = HostItem(s.item);
    if (!sItem.empty() && !m_host.bHasItem(sItem)) {
        CountSkip("walk: the source has no such item");
        return true;
    }
    const std::string sWhat = "walk by " + (sItem.empty() ? std::string("no item") : sItem);
    Reread();
    ReadAfresh(false);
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
        if (!bJudgeRecord(sWhat + ", next"))
            return false;
        if (n < s.k && !bAnswer(m_host.Read(sItem, 2), sWhat + ", next"))
            return false;
    }
    bool bOut = true;
    if (!m_host.bOut(sItem, &bOut))
        return bAnswer(0, "bHEnDehors in " + sWhat);
    if (forward.empty() || bOut) {
        m_nCurrent = -1;
        return forward.empty() || bWalkInOrder(s.item, forward, sWhat);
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
        if (!bJudgeRecord(sWhat + ", previous"))
            return false;
    }
    std::vector<int> expected(forward.begin(), forward.end() - 1);
    std::reverse(expected.begin(), expected.end());
    if (back != expected)
        return bFail(sWhat + ": next reads " + Join(forward) + ", then previous reads " + Join(back));
    return bWalkInOrder(s.item, forward, sWhat);
}

bool CaseRun::bWalkInOrder(int nItem, const std::vector<int>& forward, const std::string& sWhat)
{
    if (m_bGrouped || m_bForeignUnread)
        return true;
    std::vector<Ranked> orders;
    bool bOrdered = true;
    if (!bServerOrders(nItem, &orders, &bOrdered))
        return false;
    std::string sWhy;
    for (const Ranked& server : orders) {
        const std::string sThis = PrefixDisagree(forward, server, bOrdered);
        if (sThis.empty())
            return true;
        if (sWhy.empty())
            sWhy = sThis;
    }
    return bFail(sWhat + ": " + sWhy);
}

std::string CaseRun::PrefixDisagree(const std::vector<int>& host, const Ranked& server, bool bOrdered)
{
    std::map<int, std::multiset<long>> remaining;
    for (size_t i = 0; i < server.rids.size(); ++i)
        remaining[server.rids[i]].insert(bOrdered ? server.ranks[i] : 0);
    long nBefore = std::numeric_limits<long>::min();
    for (int nRid : host) {
        std::multiset<long>& ranks = remaining[nRid];
        const auto it = ranks.lower_bound(nBefore);
        if (it == ranks.end())
            return "the walk reads rids " + Join(host) + ", not the first rows of the server's order " +
                   Join(server.rids);
        nBefore = *it;
        ranks.erase(it);
    }
    // Every row before the last one read was read.
    for (const auto& [nRid, ranks] : remaining)
        if (!ranks.empty() && *ranks.begin() < nBefore)
            return "the walk reads rids " + Join(host) + " and skips rid " + std::to_string(nRid) +
                   " of the server's order " + Join(server.rids);
    return {};
}

bool CaseRun::bSearch(const Step& s)
{
    if (s.item < 0 && s.item != -3) {
        CountSkip("search: by no item");
        return true;
    }
    const std::string sItem = HostItem(s.item);
    const bool bRidItem = s.item == -3;
    if (!m_host.bHasItem(sItem)) {
        CountSkip("search: the source has no such item");
        return true;
    }
    Family family = Family::Integer;
    std::string sHostValue, sLiteral;
    if (bRidItem) {
        const int nRid = m_c.rows.empty() ? 1 : m_c.rows[static_cast<size_t>(s.value < 0 ? 0 : s.value) %
                                                          m_c.rows.size()].rid;
        sHostValue = sLiteral = std::to_string(nRid);
    } else {
        const Column& col = m_c.columns[static_cast<size_t>(s.item)];
        family = col.family;
        if (col.hostValues.empty()) {
            CountSkip("search: the column has no value to search");
            return true;
        }
        sHostValue = col.hostValues[static_cast<size_t>(s.value)];
        sLiteral = SearchedLiteral(s.item, s.value);
    }
    const bool bLike = !s.exact && bTextItem(family);
    const std::string sWhat = std::string(s.exact ? "exact" : "generic") + " search by " + sItem + " for '" +
                              sHostValue + "'" + (s.backward ? " backwards" : "");
    std::vector<int> rids;
    ReadAfresh(true);
    if (!bLoop(m_host.Search(sItem, sHostValue, s.exact, !s.backward), sItem, s.backward, true, &rids, sWhat))
        return false;
    if (m_bGrouped)
        return true;
    // A result held in memory searches the rows it holds until a read from
    // an end takes them afresh.
    if (m_bForeignUnread) {
        CountSkip("search: a result held in memory, the second connection's write not read since");
        return true;
    }
    // A generic search for the empty text finds every text that is not
    // NULL, as IS NOT NULL asks: the server's LIKE '%' through an index on
    // a utf16 or utf32 column misses the characters past the BMP.
    const std::string sCondition = bLike && sHostValue.empty() ? " IS NOT NULL" : SearchCondition(bLike, sLiteral, family);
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
    if (s.item < 0) {
        CountSkip("filter: by no item");
        return true;
    }
    const Column& col = m_c.columns[static_cast<size_t>(s.item)];
    if (col.hostValues.empty()) {
        CountSkip("filter: the column has no value to filter by");
        return true;
    }
    const std::string sItem = HostItem(s.item);
    if (!m_host.bHasItem(sItem)) {
        CountSkip("filter: the source has no such item");
        return true;
    }
    const std::string sLow = col.hostValues[static_cast<size_t>(s.value)];
    const std::string sHigh = col.hostValues[static_cast<size_t>(s.value2)];
    const std::string sWhat = "filter on " + sItem + " from '" + sLow + "' to '" + sHigh + "'";
    if (!bAnswer(m_host.Filter(sItem, sLow, sHigh), sWhat))
        return false;
    m_bFiltered = true;
    std::vector<int> rids;
    ReadAfresh(false);
    if (!bLoop(m_host.Read(sItem, 0), sItem, false, false, &rids, sWhat + ", browsed"))
        return false;
    if (!bAnswer(m_host.FilterOff(sItem), sWhat + ", then off"))
        return false;
    // A lower bound at the type's smallest value is no bound: the filter
    // reads from the first record, NULL rows included (docs/behaviour.md).
    std::string sBounds =
        FilterCondition(col.name, bTypeMinimum(col, s.value) ? "NULL" : SearchLiteral(s.item, s.value),
                        SearchLiteral(s.item, s.value2));
    if ((col.family == Family::Enum || col.family == Family::Set) &&
        !bMemberFilter(col, col.name, sLow, sHigh, &sBounds)) {
        CountSkip("filter: an ENUM or SET bound that names no member");
        return true;
    }
    Ranked server;
    const std::string sSql =
        "SELECT rid, DENSE_RANK() OVER (ORDER BY " + col.name + ") FROM " + m_sTable + " WHERE " + sBounds;
    return bRanked(sSql, &server) && bCheckRows(rids, server, true, false, sWhat);
}

bool CaseRun::bCount()
{
    long nHost = -1;
    if (!bAnswer(m_host.Count(&nHost), "bHNbEnr"))
        return false;
    // After a write through a query its count is left unjudged: what it
    // counts then (the rows held, an added one, a deleted one) is not
    // documented.
    if (m_bStale || m_bForeignUnread)
        return true;
    long nServer = 0;
    if (!bServerInt(m_c.query ? "SELECT COUNT(*) FROM (" + QueryBase() + ") q" : "SELECT COUNT(*) FROM " + m_sTable,
                    &nServer))
        return false;
    return nHost == nServer ||
           bFail("bHNbEnr counts " + std::to_string(nHost) + " records, the server " + std::to_string(nServer));
}

bool CaseRun::bRecordNumber()
{
    if (!bStandOnRecord("record number"))
        return false;
    if (m_nCurrent < 0) {
        CountSkip("record number: the source holds no record");
        return true;
    }
    const int nRid = m_nCurrent;
    const long nRecord = m_host.RecordNumber();
    // The driver takes record number 0 only, the record read last
    // (docs/errors.md, user error 18): read by it, the host stands on the
    // same record, as the server holds it now.
    if (nRecord != 0)
        return bFail("the record's number is " + std::to_string(nRecord) + ", where the driver takes 0 only");
    // A record that names no row (just added through a query, or on a
    // server that cannot return it, without a unique key of known value;
    // written where the server changed the row) is refused as a write of it
    // is (user error 101). A row gone from the source is not found (user
    // error 13); one a write through a query took out of its WHERE may be
    // read through the table still. Read, the record is the server's row.
    Finding finding = Finding::Found;
    if (!m_bGrouped && !bFindingInSource(nRid, &finding))
        return false;
    // A result held in memory gives the record as its run read it, past
    // the second connection's writes: the row is named by that row's
    // values, which the second connection may have changed (on a table
    // without a key, any column).
    if (!m_bGrouped && finding != Finding::Lost && m_bRunKept && m_bForeignUnread && bHeldInMemory()) {
        // Only a run row the server no longer holds byte for byte; of
        // twins, either may be the record's.
        std::string sSame = "TRUE";
        for (const Column& col : m_c.columns)
            if (col.generated.empty())
                sSame += " AND CAST(b." + col.name + " AS BINARY) <=> CAST(a." + col.name + " AS BINARY)";
        const std::string sRid = std::to_string(nRid);
        long nChanged = 0, nRunRows = 0;
        if (!bServerInt("SELECT COUNT(*) FROM " + RunRows() + " b WHERE b.rid = " + sRid + " AND NOT EXISTS (SELECT 1 FROM " +
                            m_sTable + " a WHERE a.rid = b.rid AND " + sSame + ")",
                        &nChanged) ||
            !bServerInt("SELECT COUNT(*) FROM " + RunRows() + " WHERE rid = " + sRid, &nRunRows))
            return false;
        Finding byRun = nChanged == 0 ? Finding::Found : Finding::Either;
        if (nChanged > 0 && nRunRows == 1 && !bFindingAfterUpdate(RunRows(), nRid, &byRun))
            return false;
        if (byRun != Finding::Found)
            finding = byRun;
    }
    return bReadZero("bHLit(0) on rid " + std::to_string(nRid), nRid,
                     (m_bJustAdded && m_bAddedUnnamed) || m_bUnnamed, finding, nullptr);
}

bool CaseRun::bFindingInSource(int nRid, Finding* pFinding)
{
    long nRows = 0;
    if (!bServerInt("SELECT COUNT(*) FROM " + m_sTable + " WHERE rid = " + std::to_string(nRid), &nRows))
        return false;
    *pFinding = nRows > 0 ? Finding::Found : Finding::Lost;
    if (nRows == 0 || !m_c.query)
        return true;
    // The row's name goes without the query's own LIMIT and OFFSET.
    Case whole = m_c;
    whole.spec.limit = whole.spec.offset = -1;
    long nInQuery = 0;
    if (!bServerInt("SELECT COUNT(*) FROM (" + QueryText(whole, m_sTable, m_bChanged) + ") q WHERE q.rid = " +
                        std::to_string(nRid),
                    &nInQuery))
        return false;
    // Twins share the rid: where the query's WHERE now leaves one of them
    // out (a write of the host's took its twin out), the record's may be it.
    if (nInQuery == 0 || nInQuery < nRows)
        *pFinding = Finding::Either;
    return true;
}

bool CaseRun::bReadZero(const std::string& sWhat, int nRid, bool bNoRow, Finding finding, int* pnAnswer)
{
    if (pnAnswer != nullptr)
        *pnAnswer = 0;
    NoteHostQueries();
    const int bDone = m_host.ReadRecord(0);
    unsigned nId = 0;
    std::string sError;
    if (bDone == 0 && m_host.bError(&nId, &sError) && nId != 0) {
        // A query sent as written takes no condition, the reread of the
        // record read last one (user error 41, docs/errors.md); nor does a
        // text held whole that the driver writes nothing into (a window
        // function, WITH, parentheses), whose rows the condition would
        // change (41 too); a record that names no row is refused before
        // anything is sent (101); a row its name no longer finds is not
        // found (13). Refused, the record stays as it was: the next write
        // names what it named.
        const QuerySpec& q = m_c.spec;
        const bool bNotSent =
            (nId == 41 && m_c.query &&
             (q.way == QuerySpec::AsWritten || q.window > 0 || q.with || q.parenthesised)) ||
            (nId == 101 && bNoRow);
        if (!bNotSent && !(nId == 13 && finding != Finding::Found))
            return bFail(sWhat + " fails with user error " + std::to_string(nId) + " (" + sError + "), where " +
                         (finding == Finding::Found ? "the row is found by its name" : "the row is gone") +
                         (bNoRow ? "" : " and the record names a row"));
        if (m_pCoverage != nullptr)
            ++m_pCoverage->refusals["record number 0, user error " + std::to_string(nId)];
        if (pnAnswer != nullptr)
            *pnAnswer = static_cast<int>(nId);
        return !bNotSent || bNothingSent(sWhat + " (user error " + std::to_string(nId) + ")");
    }
    if (!bAnswer(bDone, sWhat))
        return false;
    // Read, it is the server's row, as any record read.
    Reread();
    if (pnAnswer != nullptr)
        *pnAnswer = 1;
    if (finding == Finding::Lost)
        return bFail(sWhat + " answers success, where the row is gone or its name no longer finds it");
    int nAgain = -1;
    if (!bCurrentRid(&nAgain))
        return false;
    m_nCurrent = nAgain;
    if (nAgain != nRid)
        return bFail("record number 0 read on rid " + std::to_string(nRid) + " reads rid " + std::to_string(nAgain));
    if (!bRunRowAgain(nRid))
        return false;
    // The row's name goes without the query's own LIMIT and OFFSET: the
    // row read is the server's even where a change moved it out of them.
    if (!m_c.query || m_c.spec.limit < 0)
        return bJudgeRecord(sWhat);
    m_bServerRowsValid = false;
    m_bRowsWithoutLimit = true;
    const bool bJudged = bJudgeRecord(sWhat);
    m_bRowsWithoutLimit = false;
    m_bServerRowsValid = false;
    return bJudged;
}

}  // namespace diff
