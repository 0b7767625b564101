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
        if (col.hostValues.empty())
            return true;
        sHostValue = col.hostValues[static_cast<size_t>(s.value)];
        sLiteral = SearchLiteral(s.item, s.value);
    }
    const bool bLike = !s.exact && bTextItem(family);
    const std::string sWhat = std::string(s.exact ? "exact" : "generic") + " search by " + sItem + " for '" +
                              sHostValue + "'" + (s.backward ? " backwards" : "");
    std::vector<int> rids;
    if (!bLoop(m_host.Search(sItem, sHostValue, s.exact, !s.backward), sItem, s.backward, true, &rids, sWhat))
        return false;
    if (m_bStale || m_bGrouped)
        return true;
    const std::string sCondition = SearchCondition(bLike, sLiteral);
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
    if (col.hostValues.empty())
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
                             FilterCondition(col.name, SearchLiteral(s.item, s.value), SearchLiteral(s.item, s.value2));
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

}  // namespace diff
