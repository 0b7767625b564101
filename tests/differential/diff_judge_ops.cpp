// The host's values of every family (a text, NULL, a binary item's bytes),
// the table's statements before its rows, the server's conditions of a
// search and a filter, and the judges of the generator's further
// operations: saved positions, a modify after the second connection's
// write, a modify in a transaction, a delete then an add of the same
// record, a delete by record number.
#include <algorithm>

#include "common/text/any.h"
#include "tests/differential/diff_case_run.h"

namespace diff {

CAny HostValue(const std::string& sValue)
{
    CAny value;
    if (sValue == kHostNull) {
        value.__SetType(ZLTYPE_PSTRW, 0);
        value.SetNull();
    } else if (!sValue.empty() && sValue[0] == HostBytes("")[0]) {
        value.__SetType(ZLTYPE_BIN, 0);
        (void)value.Objet().SetValue(sValue.data() + 1, static_cast<unsigned long>(sValue.size() - 1));
    } else {
        value.__SetType(ZLTYPE_PSTRW, 0);
        (void)value.Objet().SetValue(Wide(sValue).c_str());
    }
    return value;
}

bool bExecuteAll(vxtest::RawClient& client, const std::vector<std::string>& sqls)
{
    for (const std::string& sql : sqls)
        if (!client.bExecute(sql))
            return false;
    return true;
}

std::string SearchCondition(bool bLike, const std::string& sLiteral, Family family)
{
    if (sLiteral == "NULL")
        return " IS NULL";
    // A date's by <=>, the same comparison: the server puts an ='s constant
    // in the column's place before the query's own IS NULL on a DATE that
    // takes none, which then finds no zero date (c IS NULL AND c =
    // '0000-00-00' is no row where IS NULL alone finds it). Not every
    // kind's: beside a range, <=> misses a BIT(64) past 2^63.
    const bool bDate = family == Family::Date || family == Family::DateTime || family == Family::Timestamp;
    if (!bLike)
        return (bDate ? " <=> " : " = ") + sLiteral;
    // The server's LIKE escapes with a backslash.
    return " LIKE CONCAT(REPLACE(REPLACE(REPLACE(" + sLiteral +
           ", '\\\\', '\\\\\\\\'), '%', '\\\\%'), '_', '\\\\_'), '%')";
}

namespace {

// The number of an ENUM's member or of a SET's members, as the server
// sorts them; -1 for a text that names no member (or NULL).
long long MemberNumber(const Column& col, const std::string& sHost)
{
    if (sHost == kHostNull)
        return -1;
    std::vector<std::string> members;
    const size_t nOpen = col.type.find('(');
    const size_t nClose = col.type.rfind(')');
    if (nOpen == std::string::npos || nClose == std::string::npos)
        return -1;
    std::string sList = col.type.substr(nOpen + 1, nClose - nOpen - 1);
    for (size_t n = 0; n < sList.size();) {
        const size_t nEnd = sList.find('\'', n + 1);
        if (sList[n] != '\'' || nEnd == std::string::npos)
            return -1;
        members.push_back(sList.substr(n + 1, nEnd - n - 1));
        n = nEnd + 2;  // past the quote and the comma
    }
    if (col.family == Family::Enum) {
        for (size_t i = 0; i < members.size(); ++i)
            if (members[i] == sHost)
                return static_cast<long long>(i + 1);
        return -1;
    }
    long long nMask = 0;
    for (size_t n = 0; !sHost.empty() && n <= sHost.size();) {
        const size_t nComma = std::min(sHost.find(',', n), sHost.size());
        const std::string sPart = sHost.substr(n, nComma - n);
        const auto it = std::find(members.begin(), members.end(), sPart);
        if (it == members.end())
            return -1;
        nMask |= 1LL << (it - members.begin());
        n = nComma + 1;
    }
    return nMask;
}

}  // namespace

bool bMemberFilter(const Column& col, const std::string& sColumn, const std::string& sLow, const std::string& sHigh,
                   std::string* psCondition)
{
    // The server sorts an ENUM and a SET by their members' numbers, and the
    // driver bounds a filter in that order: the text order of the server's
    // >= on a member's name is not the browse's.
    const long long nLow = MemberNumber(col, sLow);
    const long long nHigh = MemberNumber(col, sHigh);
    if ((nLow < 0 && sLow != kHostNull) || (nHigh < 0 && sHigh != kHostNull))
        return false;
    *psCondition = FilterCondition(sColumn + "+0", nLow < 0 ? "NULL" : std::to_string(nLow),
                                   nHigh < 0 ? "NULL" : std::to_string(nHigh));
    return true;
}

bool bTypeMinimum(const Column& col, int nValue)
{
    if (bHostNull(col, nValue))
        return false;
    const std::string& s = col.hostValues[static_cast<size_t>(nValue)];
    switch (col.family) {
    case Family::Char:
    case Family::Text:
    case Family::Blob:
    case Family::Binary:
        return s.empty() || s == HostBytes("");
    default:
        return false;
    }
}


std::string FilterCondition(const std::string& sColumn, const std::string& sLow, const std::string& sHigh)
{
    std::string s = sLow == "NULL" ? "" : sColumn + " >= " + sLow;
    if (sHigh != "NULL")
        s.append(s.empty() ? "" : " AND ").append(sColumn).append(" <= ").append(sHigh);
    return s.empty() ? "TRUE" : s;
}

bool CaseRun::bStandOn(int k, int* pnRid)
{
    *pnRid = -1;
    m_nCurrent = -1;
    Reread();
    ReadAfresh(false);
    if (!bAnswer(m_host.Read("", 0), "read first"))
        return false;
    for (int n = 0;; ++n) {
        bool bOut = true;
        if (!m_host.bOut("", &bOut))
            return bAnswer(0, "bHEnDehors");
        if (bOut && n == 0)
            return true;
        if (bOut) {
            // Fewer records than k + 1: the last one.
            if (!bAnswer(m_host.Read("", 1), "read last"))
                return false;
            if (!m_host.bOut("", &bOut))
                return bAnswer(0, "bHEnDehors");
            if (bOut)
                return true;
            break;
        }
        if (n == k)
            break;
        if (!bAnswer(m_host.Read("", 2), "read next"))
            return false;
    }
    int nRid = -1;
    long nRows = 0;
    if (!bCurrentRid(&nRid) || !bServerInt("SELECT COUNT(*) FROM " + (m_sRowsTable.empty() ? m_sTable : m_sRowsTable) +
                                               " WHERE rid = " + std::to_string(nRid), &nRows))
        return false;
    m_nCurrent = nRid;
    // Twins share the rid: which of them the host stands on the rid cannot
    // tell, and the shadow's change could take the other.
    if (nRows == 1)
        *pnRid = nRid;
    return true;
}

bool CaseRun::bPlainWrite(int nColumn, int nValue) const
{
    const Column& col = m_c.columns[static_cast<size_t>(nColumn)];
    if (!col.bWritable() || col.autoIncrement || bNarrowed(nColumn))
        return false;
    // A memo of a column that takes NULL holds an empty value as NULL.
    const bool bMemo = col.family == Family::Text || col.family == Family::Blob || col.family == Family::Json ||
                       col.family == Family::Enum || col.family == Family::Set;
    const std::string& sValue = col.hostValues[static_cast<size_t>(nValue)];
    return !(bMemo && col.nullable && sValue.empty());
}

bool CaseRun::bHoldRowClock(int nRid)
{
    for (const Column& col : m_c.columns) {
        if (!col.onUpdate)
            continue;
        const auto value = m_client.Value("SELECT UNIX_TIMESTAMP(" + col.name + ") FROM " + m_sTable +
                                          " WHERE rid = " + std::to_string(nRid) + " LIMIT 1");
        if (value && !m_client.bExecute("SET timestamp = " + *value))
            return bFail("the oracle's SQL fails: " + m_client.sError());
        return true;
    }
    return true;
}

bool CaseRun::bRowClocks(int nRid, std::vector<std::string>* pClocks)
{
    pClocks->clear();
    for (const Column& col : m_c.columns) {
        if (!col.onUpdate)
            continue;
        const auto clocks = m_client.Query("SELECT DISTINCT UNIX_TIMESTAMP(" + col.name + ") FROM " + m_sTable +
                                           " WHERE rid = " + std::to_string(nRid));
        if (!clocks)
            return bFail("the oracle's SQL fails: " + m_client.sError());
        for (const auto& row : *clocks)
            if (row[0])
                pClocks->push_back(*row[0]);
        break;
    }
    if (pClocks->empty())
        pClocks->emplace_back();
    return true;
}

void CaseRun::ReleaseClock()
{
    (void)m_client.bExecute("SET timestamp = DEFAULT");
}

bool CaseRun::bJudgeWrite(int bDone, const std::string& sShadowSql, const std::string& sWhat, Op op, int nClockRid)
{
    if (bDone == 1) {
        if (nClockRid >= 0 && !bHoldRowClock(nClockRid))
            return false;
        const bool bTaken = m_client.bExecute(sShadowSql);
        const std::string sError = m_client.sError();
        ReleaseClock();
        if (!bTaken)
            return bFail(sWhat + ": the host's write is done, the server refuses the same change (" + sError +
                         " in " + sShadowSql + ")");
        return bTablesAgree(sWhat);
    }
    unsigned nId = 0;
    std::string sError;
    if (bDone != 0 || !m_host.bError(&nId, &sError) || nId == 0)
        return bAnswer(bDone, sWhat);
    // Refused before anything is sent, where docs/behaviour.md says so.
    if (bDocumentedRefusal(nId, op)) {
        if (m_pCoverage != nullptr)
            ++m_pCoverage->refusals[OpName(op) + ", user error " + std::to_string(nId)];
        return bNothingSent(sWhat + " (user error " + std::to_string(nId) + ")") && bTablesAgree(sWhat);
    }
    if (!m_client.bExecute("START TRANSACTION"))
        return bFail("the oracle's transaction: " + m_client.sError());
    const bool bServerTakes = m_client.bExecute(sShadowSql);
    const unsigned nShadowError = m_client.nError();
    (void)m_client.bExecute("ROLLBACK");
    if (bServerTakes)
        return bFail(sWhat + " fails (error " + std::to_string(nId) + ": " + sError +
                     "), the server takes the same change: " + sShadowSql);
    // The server's refusal reaches the host as user error 22 naming the
    // server's own number (docs/errors.md).
    if (nId != 22 || sError.find(std::to_string(nShadowError)) == std::string::npos)
        return bFail(sWhat + " fails with error " + std::to_string(nId) + ": " + sError +
                     "; the server refuses the same change with its error " + std::to_string(nShadowError) +
                     ", which reaches the host as user error 22 naming it");
    if (m_pCoverage != nullptr)
        ++m_pCoverage->refusals[OpName(op) + ", the server's refusal"];
    return bTablesAgree(sWhat);
}

bool CaseRun::bPosition(const Step& s)
{
    const std::string sItem = HostItem(s.item);
    if (!sItem.empty() && !m_host.bHasItem(sItem))
        return true;
    const std::string sWhat = "a position saved by " + (sItem.empty() ? std::string("no item") : sItem);
    std::vector<int> rids;
    ReadAfresh(false);
    if (!bLoop(m_host.Read(sItem, 0), sItem, false, false, &rids, sWhat + ", the browse before"))
        return false;
    if (rids.empty())
        return true;
    const size_t nAt = std::min(static_cast<size_t>(s.k), rids.size() - 1);
    if (!bAnswer(m_host.Read(sItem, 0), sWhat + ", read first"))
        return false;
    for (size_t n = 0; n < nAt; ++n)
        if (!bAnswer(m_host.Read(sItem, 2), sWhat + ", read next"))
            return false;
    int nRid = -1;
    if (!bCurrentRid(&nRid))
        return false;
    if (nRid != rids[nAt])
        return bFail(sWhat + ": the browse reads " + Join(rids) + ", then first and " + std::to_string(nAt) +
                     " on rid " + std::to_string(nRid));
    int nPosition = -1;
    if (!bAnswer(m_host.SavePosition(sItem, &nPosition), sWhat + ": bHSauvePosition"))
        return false;
    if (!bAnswer(m_host.Read(sItem, s.backward ? 1 : 0), sWhat + ", then read away"))
        return false;
    if (!bAnswer(m_host.ReturnToPosition(nPosition, s.commit), sWhat + ": bHRetourPosition"))
        return false;
    int nBack = -1;
    if (!bCurrentRid(&nBack))
        return false;
    m_nCurrent = nBack;
    const std::string sOn = " (saved on rid " + std::to_string(rids[nAt]) + ", " + std::to_string(nAt) +
                            " on in " + Join(rids) + ")";
    if (nBack != rids[nAt])
        return bFail(sWhat + ": the return reads rid " + std::to_string(nBack) + sOn);
    if (!bAnswer(m_host.Read(sItem, 2), sWhat + ", next after the return"))
        return false;
    bool bOut = true;
    if (!m_host.bOut(sItem, &bOut))
        return bAnswer(0, "bHEnDehors after the return");
    int nNext = -1;
    if (!bOut && !bCurrentRid(&nNext))
        return false;
    m_nCurrent = bOut ? -1 : nNext;
    const int nExpected = nAt + 1 < rids.size() ? rids[nAt + 1] : -1;
    // Twins share the rid: the return may stand on either.
    const bool bTwin = std::count(rids.begin(), rids.end(), rids[nAt]) > 1;
    if (nNext != nExpected && !bTwin)
        return bFail(sWhat + ": next after the return reads " +
                     (bOut ? std::string("nothing") : "rid " + std::to_string(nNext)) + sOn);
    return !s.commit || bAnswer(m_host.FreePosition(nPosition), sWhat + ": bHLiberePosition");
}

bool CaseRun::bStandToModify(const Step& s, int* pnRid)
{
    *pnRid = -1;
    const std::string sKind = OpName(s.op);
    if (m_c.query && !m_host.bHasItem(HostItem(s.column))) {
        CountSkip(sKind + ": the source has no item of the column set");
        return true;
    }
    if (!bStandOn(s.k, pnRid))
        return false;
    if (m_nCurrent < 0)
        CountSkip(sKind + ": the source holds no record");
    else if (bHeldInMemory() && m_bForeignUnread) {
        // The record holds the row as the query's run read it: a write
        // names that row, which another connection may have changed since.
        *pnRid = -1;
        CountSkip(sKind + ": a result held whole, the second connection's write not read since its run");
    } else if (*pnRid < 0)
        CountSkip(sKind + ": twins share the record's rid");
    else if (!bPlainWrite(s.column, s.value)) {
        *pnRid = -1;
        CountSkip(sKind + ": a value that does not reach the row as its literal says");
    }
    return true;
}

bool CaseRun::bFilterSearch(const Step& s)
{
    if (s.item < 0 || m_bGrouped || m_bStale)
        return true;
    const Column& col = m_c.columns[static_cast<size_t>(s.item)];
    const std::string sItem = HostItem(s.item);
    if (!m_host.bHasItem(sItem))
        return true;
    const std::string& sLow = col.hostValues[static_cast<size_t>(s.value)];
    const std::string& sHigh = col.hostValues[static_cast<size_t>(s.value2)];
    const std::string& sValue = col.hostValues[static_cast<size_t>(s.k)];
    const std::string sWhat = "search by " + sItem + " for '" + sValue + "' inside a filter from '" + sLow +
                              "' to '" + sHigh + "'" + (s.backward ? " backwards" : "");
    const int bFiltered = m_host.Filter(sItem, sLow, sHigh);
    unsigned nId = 0;
    std::string sError;
    // A query sent as written takes no filter (user error 35).
    if (bFiltered == 0 && m_c.query && m_c.spec.way == QuerySpec::AsWritten && m_host.bError(&nId, &sError) &&
        nId == 35) {
        if (m_pCoverage != nullptr)
            ++m_pCoverage->refusals["filter, user error 35"];
        return true;
    }
    if (!bAnswer(bFiltered, sWhat + ": the filter"))
        return false;
    m_bFiltered = true;
    // The filter sends its own SELECT, a query with its own LIMIT as a
    // derived table.
    std::vector<int> rids;
    ReadAfresh(false);
    const bool bLooped =
        bLoop(m_host.Search(sItem, sValue, true, !s.backward), sItem, s.backward, true, &rids, sWhat);
    if (!bAnswer(m_host.FilterOff(sItem), sWhat + ", then the filter off") || !bLooped)
        return false;
    // The rows of both: the filter's bounds and the search's value. The
    // host gives the bounds in the item's browse order: the larger first on
    // an item its query sorts descending (docs/behaviour.md).
    const std::string sColumn = m_c.query ? QueryItemValue(s.item) : col.name;
    const std::string sOrder = m_c.query ? QueryItemOrder(s.item) : col.name;
    const bool bDescending = sOrder.size() > 5 && sOrder.compare(sOrder.size() - 5, 5, " DESC") == 0;
    const int nLow = bDescending ? s.value2 : s.value;
    const int nHigh = bDescending ? s.value : s.value2;
    // A lower bound at the type's smallest value is no bound: the filter
    // reads from the first record, NULL rows included (docs/behaviour.md).
    std::string sBounds = FilterCondition(sColumn, bTypeMinimum(col, nLow) ? "NULL" : SearchLiteral(s.item, nLow),
                                          SearchLiteral(s.item, nHigh));
    if ((col.family == Family::Enum || col.family == Family::Set) &&
        !bMemberFilter(col, sColumn, col.hostValues[static_cast<size_t>(nLow)],
                       col.hostValues[static_cast<size_t>(nHigh)], &sBounds)) {
        CountSkip("filter: an ENUM or SET bound that names no member");
        return true;
    }
    const std::string sCondition = sBounds + " AND " + sColumn + SearchCondition(false, SearchedLiteral(s.item, s.k), col.family);
    const std::string sFrom = m_c.query ? " FROM (" + QueryBase() + ") q" : " FROM " + m_sTable;
    Ranked server;
    return bRanked(std::string(m_c.query ? "SELECT q.rid" : "SELECT rid") + ", DENSE_RANK() OVER (ORDER BY " +
                       sOrder + ")" + sFrom + " WHERE " + sCondition,
                   &server) &&
           bCheckRows(rids, server, true, s.backward, sWhat);
}

std::string CaseRun::ClockOrValueSql(const Column& col, int nColumn, int nValue, const std::string& sWhere) const
{
    // NULL into a TIMESTAMP that takes none stores the server's clock at the
    // write, which the shadow cannot share: it takes the table's.
    if (col.family == Family::Timestamp && !col.nullable && WriteLiteral(nColumn, nValue) == "NULL")
        return "UPDATE " + m_sShadow + " SET " + col.name + " = (SELECT " + col.name + " FROM " + m_sTable + sWhere +
               " LIMIT 1)" + sWhere;
    return "UPDATE " + m_sShadow + " SET " + col.name + " = " + WriteLiteral(nColumn, nValue) + sWhere;
}

bool CaseRun::bTransaction(const Step& s, int nRid)
{
    const Column& col = m_c.columns[static_cast<size_t>(s.column)];
    const std::string& sValue = col.hostValues[static_cast<size_t>(s.value)];
    const std::string sWhat = "modify of rid " + std::to_string(nRid) + " in a transaction, " + col.name + " = '" +
                              sValue + "'";
    // A value that changes no item of the record sends nothing.
    bool bNothing = false;
    if (!bChangesNothing(s.column, s.value, " WHERE rid = " + std::to_string(nRid) + " LIMIT 1", &bNothing))
        return false;
    CountSent(s.op);
    if (!bDriverAnswer(m_host.Transaction(0), sWhat + ": its begin"))
        return false;
    bool bChanged = true;
    if (!bSetItem(HostItem(s.column), sValue, &bChanged)) {
        (void)m_host.Transaction(2);
        return false;
    }
    bNothing = bNothing || !bChanged;
    NoteHostQueries();
    const int bDone = m_host.Modify();
    unsigned nId = 0;
    std::string sError;
    const bool bRefused = bDone == 0 && m_host.bError(&nId, &sError) && nId != 0;
    m_nCurrent = -1;
    if (!bDriverAnswer(m_host.Transaction(s.commit ? 1 : 2), sWhat + (s.commit ? ": its commit" : ": its roll-back")))
        return false;
    if (bDone != 1 && !bRefused)
        return bAnswer(bDone, sWhat);
    const std::string sWhereRid = " WHERE rid = " + std::to_string(nRid);
    const std::string sShadowSql = bNothing ? "DO 0" : ClockOrValueSql(col, s.column, s.value, sWhereRid);
    if (bDone == 1 && !s.commit)
        return bTablesAgree(sWhat + ", rolled back");
    return bJudgeWrite(bDone, sShadowSql, sWhat + (s.commit ? ", committed" : ", rolled back"), Op::Modify, nRid);
}

bool CaseRun::bJudgeCopy(int bDone, const std::vector<std::vector<std::string>>& alternatives,
                         const std::string& sWhat, Op op)
{
    // The first alternative's statements but its last, then the last judged
    // as any write: a refusal by the first, which says what differs.
    auto JudgeFirst = [&](int bAnswer) {
        const std::vector<std::string>& sqls = alternatives.front();
        return (bAnswer != 1 || bExecuteAll(m_client, std::vector<std::string>(sqls.begin(), sqls.end() - 1))) &&
               bJudgeWrite(bAnswer, sqls.back(), sWhat, op);
    };
    if (bDone != 1 || alternatives.size() < 2)
        return JudgeFirst(bDone);
    for (const std::vector<std::string>& sqls : alternatives) {
        if (!m_client.bExecute("START TRANSACTION"))
            return bFail("the oracle's transaction: " + m_client.sError());
        if (bExecuteAll(m_client, sqls) && bTablesSame()) {
            (void)m_client.bExecute("COMMIT");
            return true;
        }
        (void)m_client.bExecute("ROLLBACK");
    }
    return JudgeFirst(1);
}

bool CaseRun::bCopyAlternatives(const std::string& sSource, int nNewRid, int nColumn, int nValue,
                                const std::vector<std::string>& before, bool bUnnamed,
                                std::vector<std::vector<std::string>>* pAlternatives, bool* pbClock)
{
    pAlternatives->clear();
    *pbClock = false;
    // An AUTO_INCREMENT primary key is the server's to number at an add: its
    // item is an automatic identifier the add does not write.
    std::vector<int> autoForms = {0};
    if (std::any_of(m_c.columns.begin(), m_c.columns.end(), [](const Column& col) { return col.autoIncrement; }))
        autoForms.insert(autoForms.end(), {1, 2});
    for (const int nAuto : autoForms) {
        std::string sSql;
        std::vector<std::string> clocks;
        m_nCopyAuto = nAuto;
        const bool bMade = bCopySql(sSource, nNewRid, nColumn, nValue, before, bUnnamed, &sSql, &clocks);
        m_nCopyAuto = 0;
        if (!bMade)
            return false;
        if (!clocks.empty()) {
            *pbClock = true;
            return true;
        }
        pAlternatives->push_back({sSql});
    }
    return true;
}

bool CaseRun::bDeleteAdd(const Step& s)
{
    int nRid = -1;
    if (!bStandOn(s.k, &nRid))
        return false;
    if (m_nCurrent < 0 || nRid < 0) {
        CountSkip(m_nCurrent < 0 ? "delete, then add: the source holds no record"
                                 : "delete, then add: twins share the record's rid");
        return true;
    }
    const std::string sWhere = " WHERE rid = " + std::to_string(nRid);
    // A zero in a date (not the zero date), drawn with --open-faults: the
    // item holds another date.
    for (const Column& col : m_c.columns) {
        if (col.family != Family::Date && col.family != Family::DateTime && col.family != Family::Timestamp)
            continue;
        long nZero = 0;
        if (!bServerInt("SELECT COUNT(*) FROM " + m_sShadow + sWhere + " AND " + col.name + " <> '0000-00-00' AND (MONTH(" +
                            col.name + ") = 0 OR DAYOFMONTH(" + col.name + ") = 0)",
                        &nZero))
            return false;
        if (nZero > 0) {
            CountSkip("delete, then add: the record holds a date with a zero in it");
            return true;
        }
    }
    std::vector<std::string> before;
    if (!m_host.bValues(SourceItems(), &before))
        return bFail("the record buffer cannot be read");
    // The row kept aside while the shadow loses it, for the add.
    const std::string sKept = m_sShadow + "k";
    if (!m_client.bExecute("DROP TEMPORARY TABLE IF EXISTS " + sKept) ||
        !m_client.bExecute("CREATE TEMPORARY TABLE " + sKept + " ENGINE=MyISAM AS SELECT * FROM " + m_sShadow + sWhere))
        return bFail("the oracle's SQL fails: " + m_client.sError());
    // The add writes what the record holds of the row: each column as its
    // item holds it (date-times cut to milliseconds, an 8-bit text with
    // '?', a wide DECIMAL as its real, a default of the server's where it
    // holds NULL).
    std::vector<std::vector<std::string>> alternatives;
    bool bClock = false;
    if (!bCopyAlternatives(sKept, s.rid, -1, -1, before, false, &alternatives, &bClock))
        return false;
    if (bClock) {
        CountSkip("delete, then add: a copy that takes the clock");
        return true;
    }
    const std::string sWhat = "delete of rid " + std::to_string(nRid);
    CountSent(s.op);
    NoteHostQueries();
    const int bDeleted = m_host.Delete();
    m_nCurrent = -1;
    if (!bJudgeWrite(bDeleted, "DELETE FROM " + m_sShadow + sWhere, sWhat, Op::Delete))
        return false;
    if (bDeleted != 1)
        return true;
    // The record still holds the row deleted: added again, the same values
    // under a new rid.
    if (!m_host.bSet({{"rid", std::to_string(s.rid)}}))
        return bFail("the record buffer takes no values");
    NoteHostQueries();
    const bool bOk =
        bJudgeCopy(m_host.Add(), alternatives, sWhat + ", then its add as rid " + std::to_string(s.rid), Op::Add);
    (void)m_client.bExecute("DROP TEMPORARY TABLE IF EXISTS " + sKept);
    return bOk;
}

bool CaseRun::bDeleteByNumber(const Step& s)
{
    int nRid = -1;
    if (!bStandOn(s.k, &nRid))
        return false;
    if (m_nCurrent < 0) {
        CountSkip("delete by record number: the source holds no record");
        return true;
    }
    const long nRecord = m_host.RecordNumber();
    if (nRecord != 0)
        return bFail("the record's number is " + std::to_string(nRecord) + ", where the driver takes 0 only");
    // Record number 0 is the record read last: the first, read since.
    int nFirst = -1;
    if (!bStandOn(0, &nFirst))
        return false;
    if (nFirst < 0) {
        CountSkip(m_nCurrent < 0 ? "delete by record number: the source holds no record"
                                 : "delete by record number: twins share the record's rid");
        return true;
    }
    CountSent(s.op);
    NoteHostQueries();
    const int bDone = m_host.DeleteRecord(0);
    m_nCurrent = -1;
    return bJudgeWrite(bDone, "DELETE FROM " + m_sShadow + " WHERE rid = " + std::to_string(nFirst),
                       "delete of record 0 standing on rid " + std::to_string(nFirst) +
                           ", its number read on the record " + std::to_string(s.k) + " on",
                       Op::Delete);
}

std::vector<std::pair<std::string, long long>> CaseRun::Parameters() const
{
    const QuerySpec& q = m_c.spec;
    if (!m_c.query || !q.whereParameter)
        return {};
    return {{kParameterName, std::stoll(WhereValue())}};
}

bool CaseRun::bExecuteAgain()
{
    if (!m_c.query || !m_c.spec.whereParameter) {
        CountSkip("a query without a parameter to change");
        return true;
    }
    m_bChanged = !m_bChanged;
    m_bReadSinceRun = false;
    std::string sWhy;
    if (!m_host.bRunQuery(HostQueryText(m_c, m_sTable), m_c.spec.way, Parameters(), &sWhy))
        return bFail("the query run again, :" + std::string(kParameterName) + " = " +
                     std::to_string(Parameters()[0].second) + ": " + sWhy);
    // A result of its own: the rows the server gives now, no record read,
    // none written, nothing of another connection's unread.
    m_nCurrent = -1;
    m_bStale = false;
    m_bFiltered = false;
    m_bHeldWritten = false;
    m_bForeignUnread = false;
    m_bRunKept = false;
    m_runNumbers.clear();
    Reread();
    return true;
}

}  // namespace diff
