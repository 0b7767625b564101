// The judges of a level read by a second data access (Op::Level) and of a
// position saved on an added row (Op::SavedAdd). A level's writes are made
// by the host's record, a second data access on the same connection (the
// table opened again by a context of its own, or a query of its rows by
// slot 16, the execution object or slot 16 in mode 8) reads a record
// inside the level, and the level ends: rolled back, committed, or undone
// inside by the host's ROLLBACK TO SAVEPOINT or ROLLBACK text. A record
// whose row as read holds what undone writes gave it names no row once
// they are undone (user error 101, nothing sent, until read again); a
// record that read a row the undone writes never touched keeps naming it.
// A text that undoes the level's writes may instead be refused, saying
// why, nothing sent. A return to a position saved on a row gone (an add
// undone, or the row deleted by another connection) is not found (user
// error 13), never answered with the row.
#include <algorithm>
#include <set>

#include "tests/differential/diff_case_run.h"

namespace diff {

bool CaseRun::bLevel(const Step& s)
{
    CountDrawn(s.op);
    const std::string sKind = OpName(s.op);
    const QuerySpec& q = m_c.spec;
    if (m_c.query && (q.way == QuerySpec::AsWritten || q.grouping != QuerySpec::None || q.join || !bQueryNamesRows())) {
        CountSkip(sKind + ": a query whose rows name none");
        return true;
    }
    // The shadow repeats each write as the oracle's transaction, which sees
    // no clock the host's uncommitted write took, nor an AUTO_INCREMENT the
    // host's add numbered.
    if (std::any_of(m_c.columns.begin(), m_c.columns.end(), [&](const Column& col) {
            return col.onUpdate || (col.family == Family::Timestamp && !col.nullable) ||
                   (col.autoIncrement && std::any_of(s.writes.begin(), s.writes.end(),
                                                     [](const Write& w) { return w.op == Op::Add; }));
        })) {
        CountSkip(sKind + ": a clock or an AUTO_INCREMENT the shadow cannot repeat in a level");
        return true;
    }
    bool bWritable = bStateWritable(s.last != Op::Count ? s.column : -1, s.value) &&
                     bStateWritable(s.secondColumn, s.secondValue);
    for (const Write& w : s.writes)
        bWritable = bWritable && bStateWritable(w.column, w.value);
    if (!bWritable) {
        CountSkip(sKind + ": a value that does not reach the row as its literal says");
        return true;
    }
    // The second data access: the table (or its view) opened again, or a
    // query of its rows; in mode 8 without the table's integer key, which
    // the driver then selects beside the items.
    Case second = m_c;
    second.steps.clear();
    if (s.access == 0) {
        second.query = false;
    } else {
        second.query = true;
        second.view = false;
        second.spec = QuerySpec{};
        second.spec.way = s.access == 1 ? QuerySpec::Slot16 : s.access == 2 ? QuerySpec::Execution : QuerySpec::Modify8;
        std::vector<int> leftOut;
        if (s.access == 3)
            for (const Key& key : m_c.keys)
                if (key.shape == Key::Primary &&
                    std::all_of(key.columns.begin(), key.columns.end(), [&](int n) {
                        return m_c.columns[static_cast<size_t>(n)].family == Family::Integer;
                    }))
                    leftOut = key.columns;
        for (size_t n = 0; n < m_c.columns.size(); ++n)
            if (std::find(leftOut.begin(), leftOut.end(), static_cast<int>(n)) == leftOut.end()) {
                second.spec.columns.push_back(static_cast<int>(n));
                second.spec.itemAliases.push_back(false);
            }
        second.spec.allColumns = leftOut.empty();
    }
    int nRid = -1;
    if (!bStandOn(s.k, &nRid))
        return false;
    if (nRid < 0) {
        CountSkip(m_nCurrent < 0 ? sKind + ": the source holds no record" : sKind + ": twins share the record's rid");
        return true;
    }
    if (bHeldInMemory() && m_bForeignUnread) {
        CountSkip(sKind + ": a result held whole, the second connection's write not read since its run");
        return true;
    }
    for (const Write& w : s.writes)
        if (w.column >= 0 && !m_host.bHasItem(HostItem(w.column))) {
            CountSkip(sKind + ": the source has no item of the column set");
            return true;
        }
    CountSent(s.op);
    CaseRun run2(m_host, m_client, m_pTcpClient, second, m_sTable, m_pCoverage);
    const std::string sRid = std::to_string(nRid);
    std::string sWhat = "the record of rid " + sRid + " in a level";
    const std::string sRead = m_sShadow + "l";  // the second record's row as read
    const std::string sOrigin = m_sShadow + "o"; // the first record's row before the level
    const std::string sLast = m_sShadow + "w";   // the first record's row after the level
    // Whatever happens, the level and the oracle's transaction end, and the
    // host reads afresh.
    struct Done
    {
        CaseRun& run;
        bool bLevel = false;
        ~Done()
        {
            run.m_host.UseSecond(false);
            if (bLevel)
                (void)run.m_host.Transaction(2);
            run.m_host.CloseSecond();
            run.m_nCurrent = -1;
            run.Reread();
            run.m_bServerRowsValid = false;
            run.m_sRowsTable.clear();
            (void)run.m_client.bExecute("ROLLBACK");
        }
    } done{*this};
    Reread();
    if (!m_client.bExecute("DROP TEMPORARY TABLE IF EXISTS " + sOrigin) ||
        !m_client.bExecute("CREATE TEMPORARY TABLE " + sOrigin + " ENGINE=MyISAM AS SELECT * FROM " + m_sShadow +
                           " WHERE rid = " + sRid) ||
        !m_client.bExecute("SET TRANSACTION ISOLATION LEVEL READ COMMITTED") ||
        !m_client.bExecute("START TRANSACTION"))
        return bFail("the oracle's transaction: " + m_client.sError());
    if (!bDriverAnswer(m_host.Transaction(0), sWhat + ": the level's begin"))
        return false;
    done.bLevel = true;
    bool bSavepoint = false;
    if (s.end == 2) {
        unsigned nId = 0;
        std::string sError;
        NoteHostQueries();
        const int bDone = m_host.RunText("SAVEPOINT s1", &nId, &sError);
        if (bDone == 1) {
            bSavepoint = true;
            if (!m_client.bExecute("SAVEPOINT s1"))
                return bFail("the oracle's SQL fails: " + m_client.sError());
        } else if (bDone != 0 || nId == 0) {
            return bFail(sWhat + ": the host's SAVEPOINT text answers " + std::to_string(bDone) +
                         " without an error the host can read");
        } else if (!bNothingSent(sWhat + ", the host's SAVEPOINT text refused (" + std::to_string(nId) + ")")) {
            return false;
        }
    }

    // The second data access reads the record k2 on, judged against the
    // rows as the level holds them (the shadow in the oracle's transaction).
    int nRid2 = -1;
    auto bReadSecond = [&]() {
        // Opened (its query run) where it reads: a query's execution gives
        // its first read the rows of its run.
        std::string sWhy;
        const bool bOpened = s.access == 0
                                 ? m_host.bOpenSecondTable(m_c.view ? m_sTable + "v" : m_sTable, &sWhy)
                                 : m_host.bRunSecondQuery(HostQueryText(second, m_sTable), second.spec.way, &sWhy);
        if (!bOpened)
            return bFail(sWhat + ": the second data access cannot be opened: " + sWhy);
        m_host.UseSecond(true);
        run2.m_sRowsTable = m_sShadow;
        const bool bRead = run2.bStandOn(s.k2, &nRid2) &&
                           (run2.m_nCurrent < 0 || run2.bJudgeRecord(sWhat + ": the second data access's record " +
                                                                      std::to_string(s.k2) + " on"));
        run2.m_sRowsTable.clear();
        m_host.UseSecond(false);
        if (!bRead)
            return bFail(run2.m_sFailure);
        if (nRid2 >= 0 && (!m_client.bExecute("DROP TEMPORARY TABLE IF EXISTS " + sRead) ||
                           !m_client.bExecute("CREATE TEMPORARY TABLE " + sRead + " ENGINE=MyISAM AS SELECT * FROM " +
                                              m_sShadow + " WHERE rid = " + std::to_string(nRid2))))
            return bFail("the oracle's SQL fails: " + m_client.sError());
        sWhat += ", the second data access read rid " + std::to_string(nRid2);
        return true;
    };
    if (s.secondFirst && !bReadSecond())
        return false;

    // The first record's writes, each made on the shadow too.
    int nNamed = nRid;
    bool bNoRow = false;   // an add through a query that names no row
    bool bMayNoRow = false;
    bool bWrote = false;   // a write done that sent something
    bool bStopped = false; // a write refused: the record holds what the host set
    std::set<int> written; // the rows the level's writes changed or added
    for (const Write& w : s.writes) {
        const std::string sItem = w.column >= 0 ? HostItem(w.column) : "";
        const std::string sValue =
            w.column >= 0 ? m_c.columns[static_cast<size_t>(w.column)].hostValues[static_cast<size_t>(w.value)] : "";
        sWhat += ", " + OpName(w.op) + (w.op == Op::Add ? " as rid " + std::to_string(w.rid) : "") +
                 (w.column >= 0 ? ", " + sItem + " = '" + sValue + "'" : "");
        std::vector<std::string> before;
        if (!m_host.bValues(SourceItems(), &before))
            return bFail(sWhat + ": the record buffer cannot be read");
        const std::string sWhereNamed = " WHERE rid = " + std::to_string(nNamed) + " LIMIT 1";
        std::string sSql;
        bool bChanged = true;
        if (w.op == Op::Modify) {
            if (!bSetItem(sItem, sValue, &bChanged))
                return false;
            sSql = !bChanged ? "DO 0"
                             : "UPDATE " + m_sShadow + " SET " + m_c.columns[static_cast<size_t>(w.column)].name +
                                   " = " + WriteLiteral(w.column, w.value) + sWhereNamed;
        } else {
            std::vector<std::pair<std::string, std::string>> set{{"rid", std::to_string(w.rid)}};
            if (w.column >= 0)
                set.emplace_back(sItem, sValue);
            if (!m_host.bSet(set))
                return bFail(sWhat + ": the record buffer takes no values");
            std::vector<std::string> clocks;
            if (!bCopySql(m_sShadow + sWhereNamed, w.rid, w.column, w.value, before, bMayNoRow, &sSql, &clocks))
                return false;
        }
        NoteHostQueries();
        const int bDone = w.op == Op::Modify ? m_host.Modify() : m_host.Add();
        m_bStale = m_bStale || m_c.query;
        m_bHeldWritten = m_bHeldWritten || bDone == 1;
        if (bDone != 1) {
            unsigned nId = 0;
            std::string sError;
            if (bDone != 0 || !m_host.bError(&nId, &sError) || nId == 0)
                return bAnswer(bDone, sWhat);
            const bool bRefusedNoRow = nId == 101 && w.op == Op::Modify && (bNoRow || bMayNoRow);
            const bool bRefusedInexact = nId == 96 && w.op == Op::Modify && nNamed == nRid &&
                                         bRowNamedByLostText(m_sShadow, nNamed);
            bStopped = true;
            if (bRefusedNoRow || bRefusedInexact) {
                if (!bNothingSent(sWhat + " (user error " + std::to_string(nId) + ")"))
                    return false;
                break;
            }
            // The server's refusal, as user error 22 naming its number.
            if (!m_client.bExecute("SAVEPOINT refused"))
                return bFail("the oracle's SQL fails: " + m_client.sError());
            const bool bTaken = m_client.bExecute(sSql);
            const unsigned nShadowError = m_client.nError();
            (void)m_client.bExecute("ROLLBACK TO SAVEPOINT refused");
            if (nId != 22 || bTaken || sError.find(std::to_string(nShadowError)) == std::string::npos)
                return bFail(sWhat + " fails with user error " + std::to_string(nId) + " (" + sError + "), where the server " +
                             (bTaken ? "takes the same change" : "refuses it with its error " + std::to_string(nShadowError)) +
                             ": " + sSql);
            break;
        }
        if (w.op == Op::Modify && bNoRow && bChanged)
            return bFail(sWhat + " answers success, where the record names no row");
        if (w.op == Op::Modify && !bChanged && !bNothingSent(sWhat + ", a value the record holds"))
            return false;
        if (!m_client.bExecute(sSql))
            return bFail(sWhat + ": the host's write is done, the server refuses the same change (" + m_client.sError() +
                         " in " + sSql + ")");
        std::vector<std::string> after;
        if (!m_host.bValues(SourceItems(), &after))
            return bFail(sWhat + ": the record buffer cannot be read");
        if (w.op == Op::Add) {
            nNamed = w.rid;
            written.insert(w.rid);
            bWrote = true;
            const bool bUnreturned = m_c.query || !bServerReturnsRows();
            bNoRow = bUnreturned && !bKnownKeyAfterAdd(after, true);
            bMayNoRow = bUnreturned && !bNoRow && !bKnownKeyAfterAdd(after);
        } else if (bChanged) {
            written.insert(nNamed);
            bWrote = true;
            bMayNoRow = bMayNoRow || (bServerChanges() && (m_c.query || !bNamedByKey(before, true) ||
                                                           !bNamedByKey(after, true)));
        }
        if (!bNoRow || bChanged) {
            m_sRowsTable = m_sShadow;
            m_bServerRowsValid = false;
            const bool bJudged = bJudgeAfterWrite(w.op, w.column, sItem, sValue, before, !bChanged, sWhat);
            m_sRowsTable.clear();
            m_bServerRowsValid = false;
            if (!bJudged)
                return false;
        }
    }
    if (!s.secondFirst && !bReadSecond())
        return false;

    // The level's end. A text that undoes its writes, where the driver takes
    // it, leaves every record the level wrote naming no row.
    bool bUndone = false;
    bool bTextUndid = false;
    auto bText = [&](const std::string& sText, const std::string& sOracle) {
        unsigned nId = 0;
        std::string sError;
        NoteHostQueries();
        const int bDone = m_host.RunText(sText, &nId, &sError);
        sWhat += ", the host's text " + sText;
        if (bDone == 1) {
            bUndone = bTextUndid = true;
            return m_client.bExecute(sOracle) || bFail("the oracle's SQL fails: " + m_client.sError());
        }
        if (bDone != 0 || nId == 0)
            return bFail(sWhat + " answers " + std::to_string(bDone) + " without an error the host can read");
        if (m_pCoverage != nullptr)
            ++m_pCoverage->refusals[sKind + ", " + sText + " inside a level, user error " + std::to_string(nId)];
        sWhat += " (refused)";
        return bNothingSent(sWhat);
    };
    if (s.end == 0 || (s.end == 2 && !bSavepoint)) {
        done.bLevel = false;
        if (!bDriverAnswer(m_host.Transaction(2), sWhat + ": the level's roll-back"))
            return false;
        sWhat += ", the level rolled back";
        bUndone = true;
        if (!m_client.bExecute("ROLLBACK"))
            return bFail("the oracle's SQL fails: " + m_client.sError());
    } else if (s.end == 1) {
        done.bLevel = false;
        if (!bDriverAnswer(m_host.Transaction(1), sWhat + ": the level's commit"))
            return false;
        sWhat += ", the level committed";
        if (!m_client.bExecute("COMMIT"))
            return bFail("the oracle's SQL fails: " + m_client.sError());
    } else if (!bText(s.end == 2 ? "ROLLBACK TO SAVEPOINT s1" : "ROLLBACK", s.end == 2 ? "ROLLBACK TO SAVEPOINT s1"
                                                                                     : "ROLLBACK")) {
        return false;
    }

    // The first record's modify between the text and the level's end: a
    // record the undone level wrote names no row (user error 101, nothing
    // sent), never the values the server undid.
    const bool bBetween = bTextUndid && bWrote && s.last == Op::Modify && !bStopped;
    auto bFirstModify = [&](bool bNamesNone) {
        const Column& col = m_c.columns[static_cast<size_t>(s.column)];
        const std::string sItem = HostItem(s.column);
        const std::string& sValue = col.hostValues[static_cast<size_t>(s.value)];
        sWhat += ", the first record's modify " + sItem + " = '" + sValue + "'";
        if (m_c.query && !m_host.bHasItem(sItem)) {
            CountSkip(sKind + ": the source has no item of the column set");
            return true;
        }
        std::vector<std::string> before;
        if (!m_host.bValues(SourceItems(), &before))
            return bFail(sWhat + ": the record buffer cannot be read");
        bool bChanged = true;
        if (!bSetItem(sItem, sValue, &bChanged))
            return false;
        // Undone, the record names no row, or the row as read before the
        // level where its name still finds it; else the row as its last
        // write left it, where its name still finds it (the second record's
        // modify may have changed it since).
        Finding origin = Finding::Lost;
        if (bNamesNone ? !bFindingAfterUpdate(sOrigin, nRid, &origin)
                       : !bFindingAfterUpdate(sLast, nNamed, &origin))
            return false;
        const std::string sNamed = std::to_string(bNamesNone ? nRid : nNamed);
        const std::string sSql = !bChanged ? "DO 0"
                                           : "UPDATE " + m_sShadow + " SET " + col.name + " = " +
                                                 WriteLiteral(s.column, s.value) + " WHERE rid = " + sNamed + " LIMIT 1";
        NoteHostQueries();
        const int bDone = m_host.Modify();
        m_bStale = m_bStale || m_c.query;
        m_bHeldWritten = m_bHeldWritten || bDone == 1;
        unsigned nId = 0;
        std::string sError;
        if (bDone == 1) {
            if (!bChanged)
                return bNothingSent(sWhat + ", a value the record holds") && bTablesAgree(sWhat);
            if (bNoRow && !bNamesNone)
                return bFail(sWhat + " answers success, where the record names no row");
            if (!bNamesNone && origin == Finding::Lost)
                return bFail(sWhat + " answers success: the row is no longer found, a write lost");
            if (bNamesNone && (bBetween || origin != Finding::Found))
                return bFail(sWhat + " answers success, where the level's writes the record holds were undone" +
                             (bBetween ? " by the host's text" : "") + ": its row as read is no longer the server's");
            return bJudgeWrite(1, sSql, sWhat, Op::Modify);
        }
        if (bDone != 0 || !m_host.bError(&nId, &sError) || nId == 0)
            return bAnswer(bDone, sWhat);
        if (nId == 101 && (bNamesNone || bNoRow || bMayNoRow))
            return bNothingSent(sWhat + " (user error 101)") && bTablesAgree(sWhat);
        if (nId == 13 && !bBetween && origin != Finding::Found)
            return bTablesAgree(sWhat + ", refused as not found");
        if (nId == 96 && !bNamesNone && nNamed == nRid && bRowNamedByLostText(m_sShadow, nRid))
            return bNothingSent(sWhat + " (user error 96)") && bTablesAgree(sWhat);
        if (nId == 101 || nId == 13)
            return bFail(sWhat + " fails with user error " + std::to_string(nId) + " (" + sError + "), where " +
                         (bNamesNone ? "it names no row (user error 101)" : "the record names its row"));
        return bJudgeWrite(0, sSql, sWhat, Op::Modify);
    };
    if (bBetween) {
        if (!bFirstModify(true))
            return false;
    }
    if (s.end >= 2 && done.bLevel) {
        done.bLevel = false;
        const int bEnd = m_host.Transaction(s.commit ? 1 : 2);
        sWhat += s.commit ? ", then the level committed" : ", then the level rolled back";
        if (s.end == 3 && bTextUndid && s.commit) {
            // The server's transaction ended with the text: the level's
            // commit must not answer done for writes the server undid.
            unsigned nId = 0;
            std::string sError;
            if (bEnd == 1)
                return bFail(sWhat + " answers done, where the host's ROLLBACK text undid the level's writes");
            if (bEnd != 0 || !m_host.bDriverError(&nId, &sError) || nId == 0)
                return bDriverAnswer(bEnd, sWhat);
            if (m_pCoverage != nullptr)
                ++m_pCoverage->refusals[sKind + ", a commit after the host's ROLLBACK text, user error " +
                                        std::to_string(nId)];
        } else if (!bDriverAnswer(bEnd, sWhat)) {
            return false;
        }
        if (!s.commit)
            bUndone = true;
        if (!m_client.bExecute(s.commit && !(s.end == 3 && bTextUndid) ? "COMMIT" : "ROLLBACK"))
            return bFail("the oracle's SQL fails: " + m_client.sError());
    }
    if (!bTablesAgree(sWhat + ", after the level"))
        return false;
    if (!m_client.bExecute("DROP TEMPORARY TABLE IF EXISTS " + sLast) ||
        !m_client.bExecute("CREATE TEMPORARY TABLE " + sLast + " ENGINE=MyISAM AS SELECT * FROM " + m_sShadow +
                           " WHERE rid = " + std::to_string(nNamed)))
        return bFail("the oracle's SQL fails: " + m_client.sError());

    // The second record's modify, after the level: its row as read held
    // what undone writes gave it (101, nothing sent); a row the undone
    // writes touched may be named still or not; any other is named.
    if (nRid2 >= 0 && s.secondColumn >= 0) {
        m_host.UseSecond(true);
        const Column& col = m_c.columns[static_cast<size_t>(s.secondColumn)];
        const std::string sItem = run2.HostItem(s.secondColumn);
        const std::string& sValue = col.hostValues[static_cast<size_t>(s.secondValue)];
        sWhat += ", the second record's modify " + sItem + " = '" + sValue + "'";
        if (!m_host.bHasItem(sItem)) {
            m_host.UseSecond(false);
            CountSkip(sKind + ": the second data access has no item of the column set");
        } else {
            long nSame = 0;
            if (!bServerInt("SELECT COUNT(*) FROM " + sRead + " b JOIN " + m_sTable + " a ON a.rid = b.rid WHERE TRUE" +
                                [&] {
                                    std::string sBytes;
                                    for (const Column& c : m_c.columns)
                                        if (c.generated.empty())
                                            sBytes += " AND CAST(b." + c.name + " AS BINARY) <=> CAST(a." + c.name +
                                                      " AS BINARY)";
                                    return sBytes;
                                }(),
                            &nSame))
                return false;
            const bool bHoldsUndone = bUndone && nSame == 0;
            const bool bTouched = bUndone && written.count(nRid2) > 0;
            // Named as the second data access names its rows (a query's
            // keys, not a view's).
            Finding finding = Finding::Found;
            if (!run2.bFindingAfterUpdate(sRead, nRid2, &finding))
                return bFail(run2.m_sFailure);
            bool bChanged = true;
            if (!run2.bSetItem(sItem, sValue, &bChanged)) {
                m_host.UseSecond(false);
                return bFail(run2.m_sFailure);
            }
            const std::string sSql = !bChanged ? "DO 0"
                                               : "UPDATE " + m_sShadow + " SET " + col.name + " = " +
                                                     WriteLiteral(s.secondColumn, s.secondValue) + " WHERE rid = " +
                                                     std::to_string(nRid2) + " LIMIT 1";
            NoteHostQueries();
            const int bDone = m_host.Modify();
            unsigned nId = 0;
            std::string sError;
            const bool bReadable = m_host.bError(&nId, &sError);
            const bool bRefused = bDone == 0 && bReadable && nId != 0;
            // Judged with the second data access in use: its error is read
            // there.
            struct First
            {
                Host& host;
                ~First() { host.UseSecond(false); }
            } first{m_host};
            if (bDone == 1) {
                if (bHoldsUndone && bChanged)
                    return bFail(sWhat + " answers success, where the row it read held what the undone level's "
                                         "writes gave it: it names no row (user error 101)");
                if (finding == Finding::Lost && bChanged)
                    return bFail(sWhat + " answers success: the row is no longer found, a write lost");
                if (!bChanged && !bNothingSent(sWhat + ", a value the record holds"))
                    return false;
                if (!run2.bJudgeWrite(1, sSql, sWhat, Op::Modify))
                    return bFail(run2.m_sFailure);
            } else if (!bRefused) {
                return bFail(sWhat + " answers " + std::to_string(bDone) + " without an error the host can read (" +
                             std::to_string(nId) + ": " + sError + ")");
            } else if (bHoldsUndone && bChanged && nId != 101) {
                return bFail(sWhat + " fails with user error " + std::to_string(nId) + " (" + sError +
                             "), where the row it read held what the undone level's writes gave it: it names no row "
                             "(user error 101, nothing sent)");
            } else if (nId == 101 && (bHoldsUndone || bTouched)) {
                if (m_pCoverage != nullptr)
                    ++m_pCoverage->refusals[sKind + ", the second record, user error 101"];
                if (!bNothingSent(sWhat + " (user error 101)") || !bTablesAgree(sWhat))
                    return false;
            } else if (nId == 13 && finding != Finding::Found) {
                if (!bTablesAgree(sWhat + ", refused as not found"))
                    return false;
            } else if (nId == 101 || nId == 13) {
                return bFail(sWhat + " fails with user error " + std::to_string(nId) + " (" + sError + "), where " +
                             (bUndone ? "the record read a row the undone writes never touched: it names it still"
                                      : "the level was committed: the record names its row"));
            } else if (!run2.bJudgeWrite(0, sSql, sWhat, Op::Modify)) {
                // Judged as a write through the second data access: its
                // own documented refusals (a query's row that names none).
                return bFail(run2.m_sFailure);
            }
        }
    }
    // The first record's modify after the level.
    if (s.last == Op::Modify && !bBetween && !bStopped && !(bTextUndid && !bWrote))
        return bFirstModify(bUndone && bWrote);
    return true;
}

bool CaseRun::bSavedAdd(const Step& s)
{
    const std::string sKind = OpName(s.op);
    if (std::any_of(m_c.columns.begin(), m_c.columns.end(), [](const Column& col) {
            return col.autoIncrement || col.onUpdate || (col.family == Family::Timestamp && !col.nullable);
        })) {
        CountSkip(sKind + ": a clock or an AUTO_INCREMENT the shadow cannot repeat");
        return true;
    }
    if (s.column >= 0 && !bStateWritable(s.column, s.value)) {
        CountSkip(sKind + ": a value that does not reach the row as its literal says");
        return true;
    }
    int nRid = -1;
    if (!bStandOn(s.k, &nRid))
        return false;
    if (nRid < 0) {
        CountSkip(m_nCurrent < 0 ? sKind + ": the source holds no record" : sKind + ": twins share the record's rid");
        return true;
    }
    CountSent(s.op);
    const std::string sAdded = std::to_string(s.rid);
    std::string sWhat = "the record of rid " + std::to_string(nRid) + " added as rid " + sAdded;
    struct Done
    {
        CaseRun& run;
        bool bLevel = false;
        ~Done()
        {
            if (bLevel)
                (void)run.m_host.Transaction(2);
            run.m_nCurrent = -1;
            run.Reread();
            run.m_bServerRowsValid = false;
            (void)run.m_client.bExecute("ROLLBACK");
        }
    } done{*this};
    std::vector<std::string> before;
    if (!m_host.bValues(SourceItems(), &before))
        return bFail(sWhat + ": the record buffer cannot be read");
    std::vector<std::pair<std::string, std::string>> set{{"rid", sAdded}};
    if (s.column >= 0)
        set.emplace_back(HostItem(s.column),
                         m_c.columns[static_cast<size_t>(s.column)].hostValues[static_cast<size_t>(s.value)]);
    if (!m_host.bSet(set))
        return bFail(sWhat + ": the record buffer takes no values");
    std::string sSql;
    std::vector<std::string> clocks;
    if (!bCopySql(m_sShadow + " WHERE rid = " + std::to_string(nRid) + " LIMIT 1", s.rid, s.column, s.value, before,
                  false, &sSql, &clocks))
        return false;
    if (s.foreign == 0) {
        if (!m_client.bExecute("START TRANSACTION"))
            return bFail("the oracle's transaction: " + m_client.sError());
        if (!bDriverAnswer(m_host.Transaction(0), sWhat + ": the level's begin"))
            return false;
        done.bLevel = true;
    }
    NoteHostQueries();
    const int bDone = m_host.Add();
    if (bDone != 1) {
        // Refused: judged as any add, then nothing is saved on it.
        done.bLevel = false;
        (void)m_host.Transaction(2);
        (void)m_client.bExecute("ROLLBACK");
        return bJudgeWrite(bDone, sSql, sWhat, Op::Add);
    }
    if (!m_client.bExecute(sSql))
        return bFail(sWhat + ": the host's add is done, the server refuses the same change (" + m_client.sError() +
                     " in " + sSql + ")");
    // On a server that cannot return the row an add stored, an added
    // record no unique key of known value names names no row: its return
    // may be refused so too (user error 101).
    std::vector<std::string> after;
    if (!m_host.bValues(SourceItems(), &after))
        return bFail(sWhat + ": the record buffer cannot be read");
    const bool bNamesNone = !bServerReturnsRows() && !bKnownKeyAfterAdd(after);
    int nPosition = -1;
    if (!bAnswer(m_host.SavePosition("", &nPosition), sWhat + ": bHSauvePosition on the added record"))
        return false;
    if (s.foreign == 0) {
        done.bLevel = false;
        if (!bDriverAnswer(m_host.Transaction(2), sWhat + ": the level's roll-back"))
            return false;
        if (!m_client.bExecute("ROLLBACK"))
            return bFail("the oracle's SQL fails: " + m_client.sError());
        sWhat += " in a level, a position saved on it, the level rolled back";
    } else {
        if (!bForeignOnBoth([&](const std::string& sTable) { return "DELETE FROM " + sTable + " WHERE rid = " + sAdded; }))
            return false;
        sWhat += ", a position saved on it, the row deleted by the second connection";
        m_bForeignUnread = true;
    }
    if (!bTablesAgree(sWhat))
        return false;
    // Another record read, then the return: the row is gone.
    Reread();
    ReadAfresh(false);
    if (!bAnswer(m_host.Read("", 0), sWhat + ", then read first"))
        return false;
    NoteHostQueries();
    const int bBack = m_host.ReturnToPosition(nPosition, s.commit);
    sWhat += ", then the return to the position";
    if (bBack == 1) {
        int nBack = -1;
        (void)bCurrentRid(&nBack);
        return bFail(sWhat + " answers done (the record holds rid " + std::to_string(nBack) +
                     "), where the row saved is gone: user error 13");
    }
    unsigned nId = 0;
    std::string sError;
    if (bBack != 0 || !m_host.bError(&nId, &sError) || nId == 0)
        return bAnswer(bBack, sWhat);
    if (nId != 13 && !(nId == 101 && bNamesNone))
        return bFail(sWhat + " fails with user error " + std::to_string(nId) + " (" + sError +
                     "), where the row saved is gone: user error 13");
    if (m_pCoverage != nullptr)
        ++m_pCoverage->refusals[sKind + ", the return, user error " + std::to_string(nId)];
    if (s.commit)
        (void)m_host.FreePosition(nPosition);
    return bTablesAgree(sWhat);
}

}  // namespace diff
