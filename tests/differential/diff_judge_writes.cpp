// The judges of the host's writes (modify, write, delete, add) and of a
// second connection's: the same change made on the shadow by SQL, then the
// two tables compared.
#include "tests/differential/diff_case_run.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <set>
#include <sstream>

namespace diff {

std::string CaseRun::HeldLiteral(int nColumn, const std::string& sHeld) const
{
    if (sHeld == "NULL")
        return "NULL";
    const Column& col = m_c.columns[static_cast<size_t>(nColumn)];
    switch (col.family) {
    case Family::Integer:
        return sHeld;
    case Family::DateTime:
    case Family::Timestamp:
        // AAAAMMJJHHMMSSmmm
        if (sHeld.size() == 17)
            return "'" + sHeld.substr(0, 4) + "-" + sHeld.substr(4, 2) + "-" + sHeld.substr(6, 2) + " " +
                   sHeld.substr(8, 2) + ":" + sHeld.substr(10, 2) + ":" + sHeld.substr(12, 2) + "." +
                   sHeld.substr(14, 3) + "'";
        return "NULL";
    default:
        return "_utf8mb4 X'" + Hex(sHeld) + "'";
    }
}

bool CaseRun::bKnownKeyAfterAdd(const std::vector<std::string>& values, bool bFloatKnown) const
{
    // A trigger before inserts may store other values in any column: only
    // an automatic identifier would be known, and none is drawn unique
    // beside an add.
    if (m_c.triggerColumn >= 0 || m_c.view)
        return false;
    const std::vector<int> columns = SourceItemColumns();
    // Every column an integer the host wrote, stored as sent: the host's
    // values are the row's, and a twin holding the same ones is changed
    // to the same table (docs/behaviour.md, which row a write changes).
    // A column of the server's default is written where the record holds
    // a value in it, and left to the server where it holds NULL.
    bool bIntegersWritten = true;
    for (size_t n = 0; n < m_c.columns.size() && bIntegersWritten; ++n) {
        const Column& col = m_c.columns[n];
        const auto it = std::find(columns.begin(), columns.end(), static_cast<int>(n));
        bIntegersWritten = col.family == Family::Integer && col.generated.empty() && !col.autoIncrement &&
                           it != columns.end() && static_cast<size_t>(it - columns.begin()) < values.size() &&
                           (values[static_cast<size_t>(it - columns.begin())] != "NULL" ||
                            (col.nullable && col.serverDefault.empty()));
    }
    if (bIntegersWritten)
        return true;
    // An AUTO_INCREMENT primary key names the added row: its number the
    // server gave (read back), or the driver's own after the largest.
    if (std::any_of(m_c.keys.begin(), m_c.keys.end(), [&](const Key& key) {
            return key.shape == Key::Primary && key.columns.size() == 1 &&
                   m_c.columns[static_cast<size_t>(key.columns[0])].autoIncrement;
        }))
        return true;
    return std::any_of(m_c.keys.begin(), m_c.keys.end(), [&](const Key& key) {
        return key.shape != Key::Index && key.prefix == 0 &&
               std::all_of(key.columns.begin(), key.columns.end(), [&](int n) {
                   const Column& col = m_c.columns[static_cast<size_t>(n)];
                   const auto it = std::find(columns.begin(), columns.end(), n);
                   // A value written is never NULL: a key a row may leave
                   // NULL names the added row by it, through a query too.
                   // A column of the server's default is the server's
                   // only where the record leaves it NULL. A FLOAT stores
                   // the value written rounded to single precision, which
                   // the value written may not find (0.3): unread, the
                   // driver cannot know what names it, and may refuse.
                   return col.generated.empty() && !col.autoIncrement &&
                          (bFloatKnown || col.family != Family::Float) &&
                          it != columns.end() &&
                          values[static_cast<size_t>(it - columns.begin())] != "NULL";
               });
    });
}

bool CaseRun::bStandOnRecord(const std::string& sKind)
{
    if (m_nCurrent >= 0)
        return true;
    // A write stands on a record: the first, read by no item, when the
    // last read left the host on none.
    Reread();
    if (!bAnswer(m_host.Read("", 0), sKind + ": read first by no item to stand on a record"))
        return false;
    bool bOut = true;
    if (!m_host.bOut("", &bOut))
        return bAnswer(0, "bHEnDehors before " + sKind);
    if (bOut)
        return true;
    int nRid = -1;
    if (!bCurrentRid(&nRid))
        return false;
    m_nCurrent = nRid;
    ReadAfresh(false);
    return bJudgeRecord(sKind + ": the first record by no item");
}

bool CaseRun::bChangesNothing(int nColumn, int nValue, const std::string& sWhere, bool* pbNothing)
{
    *pbNothing = false;
    const Column& colWritten = m_c.columns[static_cast<size_t>(nColumn)];
    const std::string sHostValue = colWritten.hostValues[static_cast<size_t>(nValue)];
    const bool bTemporal = colWritten.family == Family::DateTime || colWritten.family == Family::Timestamp ||
                           colWritten.family == Family::Time;
    std::string sHeld;
    if (bTemporal && colWritten.fraction > 3) {
        // The item holds the row's time cut to milliseconds: the host
        // writing what it holds changes no item, and nothing is sent,
        // so the row keeps its digits past the third
        // (docs/behaviour.md, which row a write changes).
        sHeld = MillisCut(colWritten.name) + " <=> " + WriteLiteral(nColumn, nValue);
    } else if (bNullableMemo(colWritten) && sHostValue.empty()) {
        // A memo of a column that takes NULL holds an empty value as
        // NULL: a row read NULL is unchanged (docs/behaviour.md).
        sHeld = colWritten.name + " IS NULL";
    } else if (bLossyText(nColumn, nValue)) {
        // A text its item or the connection cannot hold: no change only
        // where the column holds it as written already (docs/behaviour.md).
        sHeld = "HEX(CONVERT(" + colWritten.name + " USING utf8mb4)) = '" + Hex(CutText(nColumn, sHostValue)) + "'";
    } else if (bNarrowed(nColumn)) {
        // The item held the row's text with '?' for what it lacks. An
        // 8-bit CHAR or VARCHAR item narrows the value it is given too: a
        // value that reads the same there is no change, and nothing is
        // sent. A memo keeps the value given: only that same text is no
        // change, and any other reaches the server as written
        // (docs/behaviour.md).
        sHeld = "HEX(CONVERT(CONVERT(" + colWritten.name + " USING latin1) USING utf8mb4)) = '" +
                Hex(HeldText(nColumn, sHostValue)) + "'";
    } else {
        return true;
    }
    const auto held = m_client.Query("SELECT " + sHeld + " FROM " + m_sShadow + sWhere);
    if (!held)
        return bFail("the oracle's SQL fails: " + m_client.sError());
    *pbNothing = !held->empty() && (*held)[0][0] && *(*held)[0][0] == "1";
    return true;
}

bool CaseRun::bSetItem(const std::string& sItem, const std::string& sValue, bool* pbChanged)
{
    std::vector<std::string> held, set;
    if (!m_host.bValues({sItem}, &held) || !m_host.bSet({{sItem, sValue}}) || !m_host.bValues({sItem}, &set))
        return bFail("the record buffer takes no values");
    *pbChanged = held != set;
    return true;
}

bool CaseRun::bJudgeAfterWrite(Op op, int nColumn, const std::string& sItem, const std::string& sHostValue,
                               const std::vector<std::string>& before, bool bSentNothing, const std::string& sWhat)
{
    // The item written keeps what the host wrote (docs/behaviour.md,
    // what an add returns), as its item holds it: an 8-bit CHAR or
    // VARCHAR item in code page 1252, a memo whole. The values the
    // server filled (a generated column, a default of its own) are
    // read back by a unique key that names the row, after a modify,
    // and after an add through a query; without one the record keeps
    // what it held (NULL for a default the add left to the server).
    // A NULL written keeps NULL, as the host reads it, where the
    // server stored another value (a TIMESTAMP that takes no NULL
    // holds the clock).
    if (nColumn >= 0)
        m_written[sItem].push_back(sHostValue == kHostNull ? "NULL"
                                   : m_c.columns[static_cast<size_t>(nColumn)].eightBit &&
                                             m_c.columns[static_cast<size_t>(nColumn)].family == Family::Char
                                       ? Narrowed(HeldText(nColumn, sHostValue))
                                       : sHostValue);
    Alternatives also = m_written;
    // Through a query the filled values are never read back. The key
    // that names the row is one whose values the record holds after
    // the write: a modify that writes NULL into the only unique key
    // leaves the record no key to read the row back by.
    std::vector<std::string> after = before;
    if (nColumn >= 0 && sHostValue == kHostNull) {
        const std::vector<int> itemColumns = SourceItemColumns();
        for (size_t i = 0; i < itemColumns.size() && i < after.size(); ++i)
            if (itemColumns[i] == nColumn)
                after[i] = "NULL";
    }
    // Where the server changed the row the write sent (a trigger before
    // updates, a column set to the clock, a generated key) and no key
    // it leaves as it was names the row, the record may keep what it
    // held, and names no row: the next write may be refused (user
    // error 101) until the record is read again. A write that sent
    // nothing leaves the record naming what it named.
    const bool bUnnamed = bSentNothing ? m_bUnnamed
                                       : op != Op::Add && bServerChanges() &&
                                             (m_c.query || !bNamedByKey(before, true) ||
                                              !bNamedByKey(after, true));
    // Named by such a key, it holds what the server stored, not what
    // the host wrote there.
    m_bUnnamed = bUnnamed;
    const std::vector<std::string> sourceItems = SourceItems();
    const std::vector<int> sourceColumns = SourceItemColumns();
    for (size_t i = 0; i < sourceItems.size() && i < before.size(); ++i) {
        if (sourceColumns[i] < 0 || !bServerChanges() || !bServerSets(sourceColumns[i]) || op == Op::Add)
            continue;
        if (bUnnamed)
            also[sourceItems[i]].push_back(before[i]);
        else
            also.erase(sourceItems[i]);
    }
    // On a server that cannot return the row an add stored, an add
    // through the table reads nothing of it either; through a query it
    // never does. Such a record is named by a unique key of known value.
    const bool bAddUnreturned = op == Op::Add && !m_c.query && !bServerReturnsRows();
    if (op == Op::Add)
        m_bAddedUnnamed = (m_c.query || bAddUnreturned) && !bKnownKeyAfterAdd(after);
    if ((op != Op::Add || m_c.query || bAddUnreturned) &&
        (m_c.query || bAddUnreturned || !bNamedByKey(before) || !bNamedByKey(after))) {
        const std::vector<std::string> items = SourceItems();
        const std::vector<int> columns = SourceItemColumns();
        for (size_t i = 0; i < items.size() && i < before.size(); ++i) {
            if (columns[i] < 0)
                continue;
            const Column& col = m_c.columns[static_cast<size_t>(columns[i])];
            if (!col.generated.empty() || !col.serverDefault.empty())
                also[items[i]].insert(also[items[i]].end(), {before[i], "NULL"});
            // The column a trigger before inserts sets keeps what the
            // host's record held, the add through a query reading
            // nothing of the row stored (docs/behaviour.md).
            else if (op == Op::Add && columns[i] == m_c.triggerColumn)
                also[items[i]].push_back(before[i]);
        }
    }
    // A write that sent nothing leaves the record as the write before
    // left it: what it could hold then, it may hold still.
    if (bSentNothing)
        for (const auto& [sName, values] : m_heldAlso)
            also[sName].insert(also[sName].end(), values.begin(), values.end());
    m_heldAlso = also;
    return bJudgeRecord("the record after " + sWhat, &also);
}

bool CaseRun::bWrite(const Step& s)
{
    const std::string sKind = OpName(s.op);
    if (m_pCoverage != nullptr)
        ++m_pCoverage->drawn[sKind];
    std::string sItem, sHostValue;
    if (s.column >= 0) {
        sItem = HostItem(s.column);
        if (s.op != Op::Delete && !m_host.bHasItem(sItem)) {
            CountSkip(sKind + ": the source has no item of the column set");
            return true;
        }
        sHostValue = m_c.columns[static_cast<size_t>(s.column)].hostValues[static_cast<size_t>(s.value)];
    }
    if (!bStandOnRecord(sKind))
        return false;
    if (m_nCurrent < 0) {
        CountSkip(sKind + ": the source holds no record");
        return true;
    }
    // The record holds the row as the query's run read it: a write names
    // that row, which another connection may have changed since.
    if (s.op != Op::Add && bHeldInMemory() && m_bForeignUnread) {
        CountSkip(sKind + ": a result held whole, the second connection's write not read since its run");
        return true;
    }
    m_bServerRowsValid = false;
    if (m_pCoverage != nullptr)
        ++m_pCoverage->sent[sKind];
    const int nRid = m_nCurrent;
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
    // The record's values before the write: what it may keep after.
    std::vector<std::string> before;
    if (!m_host.bValues(SourceItems(), &before))
        return bFail("the record buffer cannot be read");
    // A modify or a write of the value the item holds sends nothing.
    bool bChanged = true;
    if (s.op == Op::Modify || s.op == Op::Write) {
        if (!bSetItem(sItem, sHostValue, &bChanged))
            return false;
    } else if (!set.empty() && !m_host.bSet(set))
        return bFail("the record buffer takes no values");
    if (std::getenv("VX_DIFFERENTIAL_TRACE") != nullptr) {
        std::string sAfter;
        (void)m_host.bText(sItem.empty() ? "rid" : sItem, &sAfter);
        std::printf("    trace: then '%s'\n", sAfter.c_str());
    }

    // An add: what the record holds of the row read, written back; each
    // of twins told apart holds its own.
    // A TIMESTAMP that takes no NULL, which the add writes NULL (the host
    // set it, or its item holds NULL after the clock was stored): the
    // server stores its clock at the add. The shadow takes the clock, then
    // the table's value of the row added where it lies between the clock
    // before the add and after it.
    std::vector<std::string> addClocks;
    // A result held in memory gives the record as its run read it, past
    // the second connection's writes since: the row where it is gone, its
    // values where they changed.
    const std::string sCopied = CopySource();
    auto AddSql = [&](const std::string& sFrom, std::string* pSql) {
        return bCopySql(sCopied + sFrom, s.rid, s.column, s.value, before, m_bUnnamed, pSql, &addClocks);
    };
    // The same change on the shadow, in a transaction.
    // sUpdateSql: the change itself, where sShadowSql judges it no change
    // by the first row of the rid, which among twins need not be the
    // host's.
    std::string sShadowSql, sUpdateSql;
    // A TIMESTAMP that takes no NULL, written NULL: the server stores its
    // clock at the write, which the shadow cannot share. The shadow takes
    // the table's value of the row then, where it lies between the clock
    // before the write and after it, else the clock after (no match).
    std::string sClockColumn, sClockBefore;
    const std::string sWhere = " WHERE rid = " + std::to_string(nRid) + " LIMIT 1";
    // A modify or a write that changes no item: the driver sends nothing.
    bool bSentNothing = false;
    // A text its item or the connection cannot hold, which may leave the
    // item showing what it showed ('?'): the write is refused naming the
    // item, nothing sent.
    const bool bLossy = s.column >= 0 && s.op != Op::Delete && bLossyText(s.column, s.value);
    if (s.op == Op::Delete) {
        sShadowSql = "DELETE FROM " + m_sShadow + sWhere;
    } else if (s.op != Op::Add) {
        sShadowSql = "UPDATE " + m_sShadow + " SET " + m_c.columns[static_cast<size_t>(s.column)].name + " = " +
                     WriteLiteral(s.column, s.value) + sWhere;
        sUpdateSql = sShadowSql;
        bSentNothing = !bChanged && !bLossy;
        bool bNothing = bSentNothing;
        if (bSentNothing)
            sUpdateSql.clear();
        else if (!bChangesNothing(s.column, s.value, sWhere, &bNothing))
            return false;
        if (bNothing)
            sShadowSql = "DO 0";
        const Column& colWritten = m_c.columns[static_cast<size_t>(s.column)];
        if (!bNothing && colWritten.family == Family::Timestamp && !colWritten.nullable &&
            WriteLiteral(s.column, s.value) == "NULL")
            sClockColumn = colWritten.name;
    } else {
        if (!AddSql(sWhere, &sShadowSql))
            return false;
    }
    // Twins that a write has told apart share their rid: the host stands
    // on one of them, which the rid cannot tell. Listed before the change,
    // which may delete one.
    std::vector<std::string> twins;
    if (!bTwinConditions(nRid, &twins, s.op == Op::Add ? sCopied : m_sShadow))
        return false;
    // The same change of one twin (its conditions); empty when the change
    // names no row by its rid.
    auto TwinSql = [&](const std::string& sTwin, std::string* pSql) -> bool {
        *pSql = sUpdateSql.empty() ? sShadowSql : sUpdateSql;
        const size_t nAt = pSql->rfind(sWhere);
        if (nAt == std::string::npos) {
            pSql->clear();
            return true;
        }
        pSql->replace(nAt, sWhere.size(), sTwin);
        if (s.op == Op::Add)
            return AddSql(sTwin, pSql);
        if (s.op == Op::Delete)
            return true;
        // What is no change for the row the rid names first is no change
        // for the twin that holds the same (a time to the millisecond, a
        // nullable memo set empty on NULL, a narrowed text), whichever
        // twin the host stands on.
        bool bNothing = false;
        if (!bChangesNothing(s.column, s.value, sTwin, &bNothing))
            return false;
        if (bNothing)
            *pSql = "DO 0";
        return true;
    };
    if (!sClockColumn.empty() || !addClocks.empty()) {
        const auto clock = m_client.Query("SELECT NOW(6)");
        if (!clock || clock->empty() || !(*clock)[0][0])
            return bFail("the oracle's SQL fails: " + m_client.sError());
        sClockBefore = *(*clock)[0][0];
    }
    // A column set to the clock at each update: the shadow's same change
    // made after the host's, the session's clock held at the table's value.
    const bool bClockAfter = sClockColumn.empty() && (s.op == Op::Modify || s.op == Op::Write) &&
                             std::any_of(m_c.columns.begin(), m_c.columns.end(),
                                         [](const Column& col) { return col.onUpdate; });
    if (!m_client.bExecute("START TRANSACTION"))
        return bFail("the oracle's transaction: " + m_client.sError());
    bool bShadowDone = sClockColumn.empty() && !bClockAfter ? m_client.bExecute(sShadowSql) : true;
    std::string sShadowError = m_client.sError();
    unsigned nShadowError = m_client.nError();

    NoteHostQueries();
    const int bDone = s.op == Op::Modify ? m_host.Modify()
                      : s.op == Op::Write ? m_host.Write()
                      : s.op == Op::Delete ? m_host.Delete()
                                           : m_host.Add();
    if (bClockAfter) {
        if (!bHoldRowClock(nRid))
            return false;
        bShadowDone = m_client.bExecute(sShadowSql);
        sShadowError = m_client.sError();
        nShadowError = m_client.nError();
    }
    if (!sClockColumn.empty()) {
        // The lower bound less a second: the column keeps fewer digits of
        // the clock than NOW(6), cut.
        sShadowSql = "UPDATE " + m_sShadow + " SET " + sClockColumn + " = COALESCE((SELECT " + sClockColumn +
                     " FROM " + m_sTable + " WHERE rid = " + std::to_string(nRid) + " AND " + sClockColumn +
                     " >= '" + sClockBefore + "' - INTERVAL 1 SECOND AND " + sClockColumn +
                     " <= NOW(6) LIMIT 1), NOW(6))" + sWhere;
        sUpdateSql = sShadowSql;
        bShadowDone = m_client.bExecute(sShadowSql);
        sShadowError = m_client.sError();
        nShadowError = m_client.nError();
    }
    if (bDone == 1 && bShadowDone)
        for (const std::string& sName : addClocks) {
            // The lower bound less a second: the column keeps fewer digits
            // of the clock than NOW(6), cut.
            const std::string sAdded = " WHERE rid = " + std::to_string(s.rid);
            if (!m_client.bExecute("UPDATE " + m_sShadow + " SET " + sName + " = COALESCE((SELECT " + sName +
                                   " FROM " + m_sTable + sAdded + " AND " + sName + " >= '" + sClockBefore +
                                   "' - INTERVAL 1 SECOND AND " + sName + " <= NOW(6) LIMIT 1), " + sName + ")" +
                                   sAdded))
                return bFail("the oracle's SQL fails: " + m_client.sError());
        }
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
        if ((!bShadowDone || !bTablesSame()) && !twins.empty()) {
            (void)m_client.bExecute("ROLLBACK");
            // Under a column set to the clock at each update the twin the
            // host changed took the clock of its write: each twin is tried
            // at the clock each row of the rid holds.
            std::vector<std::string> clocks{std::string()};
            if (bClockAfter && !bRowClocks(nRid, &clocks))
                return false;
            bool bFound = false;
            for (size_t nTwin = 0; nTwin < twins.size() && !bFound; ++nTwin) {
                std::string sSql;
                if (!TwinSql(twins[nTwin], &sSql))
                    return false;
                if (sSql.empty())
                    break;
                for (const std::string& sClock : clocks) {
                    if ((!sClock.empty() && !m_client.bExecute("SET timestamp = " + sClock)) ||
                        !m_client.bExecute("START TRANSACTION"))
                        return bFail("the oracle's SQL fails: " + m_client.sError());
                    bFound = m_client.bExecute(sSql) && bTablesSame();
                    if (bFound)
                        break;
                    (void)m_client.bExecute("ROLLBACK");
                }
            }
            // None does: judged by the first, as before.
            if (bFound)
                bShadowDone = true;
            else if (bShadowDone && ((bClockAfter && !bHoldRowClock(nRid)) ||
                                     !m_client.bExecute("START TRANSACTION") || !m_client.bExecute(sShadowSql)))
                return bFail("the oracle's SQL fails: " + m_client.sError());
        }
        (void)m_client.bExecute("COMMIT");
        if (bLossy)
            bOk = bFail(sWhat + " answers done: a text its item or the connection cannot hold is refused with user "
                                "error 53 naming the item, nothing sent (docs/behaviour.md)");
        else if (!bShadowDone)
            bOk = bFail(sWhat + ": the host's write is done, the server refuses the same change (" + sShadowError +
                        " in " + sShadowSql + ")");
    } else {
        (void)m_client.bExecute("ROLLBACK");
        std::string sError;
        const bool bReadable = m_host.bError(&nId, &sError) && nId != 0;
        // The host stands on one of twins: the refusal is judged by the
        // same change of whichever the server refuses.
        if (bDone == 0 && bReadable && bShadowDone && !twins.empty() && !bDocumentedRefusal(nId, s.op)) {
            for (const std::string& sTwin : twins) {
                std::string sSql;
                if (!TwinSql(sTwin, &sSql))
                    return false;
                if (sSql.empty() || !m_client.bExecute("START TRANSACTION"))
                    break;
                const bool bTaken = m_client.bExecute(sSql);
                const unsigned nTwinError = m_client.nError();
                (void)m_client.bExecute("ROLLBACK");
                if (!bTaken) {
                    bShadowDone = false;
                    nShadowError = nTwinError;
                    break;
                }
            }
        }
        if (bDone != 0)
            bOk = bFail(sWhat + " answers " + std::to_string(bDone));
        else if (!bReadable)
            bOk = bFail(sWhat + " answers 0 without an error the host can read (" + std::to_string(nId) + ": " +
                        sError + ")");
        else if (bDocumentedRefusal(nId, s.op)) {
            if (m_pCoverage != nullptr)
                ++m_pCoverage->refusals[OpName(s.op) + ", user error " + std::to_string(nId)];
            bOk = bNothingSent(sWhat + " (user error " + std::to_string(nId) + ")");
        } else if (bLossy && nId == 53) {
            // Refused by the driver, naming the item that cannot hold it.
            if (m_pCoverage != nullptr)
                ++m_pCoverage->refusals[OpName(s.op) + " of a text its item cannot hold, user error 53"];
            bOk = bNothingSent(sWhat + " (user error 53)");
        } else if (bLossy)
            bOk = bFail(sWhat + " fails with error " + std::to_string(nId) + ": " + sError +
                        "; a text its item or the connection cannot hold is refused with user error 53");
        else if (bShadowDone)
            bOk = bFail(sWhat + " fails (error " + std::to_string(nId) + ": " + sError +
                        "), the server takes the same change: " + sShadowSql);
        else if (nId != 22 || (sError.find(std::to_string(nShadowError)) == std::string::npos &&
                               !(s.op == Op::Add && nShadowError == 1364 && m_c.triggerColumn >= 0 &&
                                 sError.find("1048") != std::string::npos)))
            // The server's refusal reaches the host as user error 22 with
            // the server's own number (docs/errors.md). The shadow's add is
            // an INSERT ... SELECT, the driver's an INSERT ... VALUES: with
            // a trigger before inserts the server refuses the latter's
            // column left out, which takes no NULL and has no default, as
            // NULL (its error 1048), the former's as without a default
            // (1364).
            bOk = bFail(sWhat + " fails with error " + std::to_string(nId) + ": " + sError +
                        "; the server refuses the same change with its error " + std::to_string(nShadowError) +
                        ", which reaches the host as user error 22 naming it");
        else if (m_pCoverage != nullptr)
            ++m_pCoverage->refusals[OpName(s.op) + ", the server's refusal"];
    }
    bOk = bTablesAgree(sWhat) && bOk;
    if (bClockAfter)
        ReleaseClock();
    if (m_c.query)
        m_bStale = true;
    m_bHeldWritten = m_bHeldWritten || bDone == 1;
    // The record after a modify, a write or an add holds the row as the
    // server now holds it.
    m_bServerRowsValid = false;
    // A value the item holds already is no change: nothing is sent.
    if (bOk && bDone == 1 && bSentNothing)
        bOk = bNothingSent(sWhat + ", a value the record holds");
    if (bOk && bDone == 1 && s.op != Op::Delete)
        bOk = bJudgeAfterWrite(s.op, s.column, sItem, sHostValue, before, bSentNothing, sWhat);
    // A failed write leaves the host's values in its record: the next
    // write would send them too; the steps read a record again first.
    if (s.op == Op::Delete || bDone != 1)
        m_nCurrent = -1;
    else if (s.op == Op::Add)
        m_nCurrent = s.rid;
    // An added record names no row until read again, also after a write that
    // sent nothing.
    if (s.op == Op::Add && bDone == 1) {
        m_bJustAdded = true;
        if (!bRunRowAgain(s.rid))
            return false;
    }
    return bOk;
}

}  // namespace diff
