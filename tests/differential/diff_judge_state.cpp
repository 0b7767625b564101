// The judge of a record's state (Op::RecordState): the writes of one record
// (in a transaction committed or rolled back, or in none), the second
// connection's write of its row, a read by record number 0 and a last
// modify, each answer against what the record names then. A record read or
// written names its row; one the server may have changed where no key it
// kept names the row, or an added one no unique key of known value names,
// names no row (user error 101, nothing sent); one the host deleted names
// the row it deleted, which a modify puts back by an INSERT (a row holding
// its key since is the server's refusal), never an UPDATE of another row; a
// rolled-back record names no row, or the row as last read before the
// transaction, never the values of a write the server undid. A row gone, or
// whose name no longer finds it, is not found (user error 13), nothing
// changed, by the read and by the modify alike.
#include <algorithm>

#include "tests/differential/diff_case_run.h"

namespace diff {
namespace {

// What the record names.
enum class Names
{
    Row,        // its row (rid)
    NoRow,      // no row: 101
    RowOrNone,  // rolled back: the row as last read before, or none
    Deleted,    // the row the host deleted
};

}  // namespace

bool CaseRun::bStateWritable(int nColumn, int nValue) const
{
    if (nColumn < 0)
        return true;
    const Column& col = m_c.columns[static_cast<size_t>(nColumn)];
    // Values whose write the shadow makes otherwise than by their literal,
    // or at another moment: a text its item holds with '?', a real for a
    // wide DECIMAL, a time past the millisecond, the clock.
    const bool bPastMillis = col.fraction > 3 && (col.family == Family::DateTime ||
                                                 col.family == Family::Timestamp || col.family == Family::Time);
    // A memo that takes NULL set empty: unchanged on a record read NULL,
    // written empty on one holding a text; the record's item tells which.
    const bool bEmptyMemo = bNullableMemo(col) && !bNarrowed(nColumn) && col.bWritable() &&
                            col.hostValues[static_cast<size_t>(nValue)].empty();
    return (bPlainWrite(nColumn, nValue) || bEmptyMemo) && !bRealDecimal(col) && !bPastMillis &&
           !(col.family == Family::Timestamp && !col.nullable);
}

bool CaseRun::bRecordState(const Step& s)
{
    CountDrawn(s.op);
    const std::string sKind = OpName(s.op);
    const QuerySpec& q = m_c.spec;
    if (m_c.query && (q.way == QuerySpec::AsWritten || q.grouping != QuerySpec::None || q.join || !bQueryNamesRows())) {
        CountSkip(sKind + ": a query whose rows name none");
        return true;
    }
    // A column set to the clock at each update: the shadow takes the
    // table's clock for its same change, which it can read only where the
    // host's write is committed at once (no transaction).
    const bool bClock =
        std::any_of(m_c.columns.begin(), m_c.columns.end(), [](const Column& col) { return col.onUpdate; });
    if (bClock && s.transaction != 0) {
        CountSkip(sKind + ": a column set to the clock at each update, in a transaction");
        return true;
    }
    // An add and the put back of a delete write a copy of the record.
    const bool bCopies = std::any_of(s.writes.begin(), s.writes.end(), [](const Write& w) { return w.op == Op::Add; }) ||
                       std::any_of(s.writes.begin(), s.writes.end(), [](const Write& w) { return w.op == Op::Delete; });
    // An AUTO_INCREMENT column the server may number at the copy: the
    // shadow's copy is told by the table's row, which it sees only where
    // the host's write is committed at once (no transaction).
    const bool bAuto =
        std::any_of(m_c.columns.begin(), m_c.columns.end(), [](const Column& col) { return col.autoIncrement; });
    if (bCopies && ((bAuto && s.transaction != 0) ||
                    std::any_of(m_c.columns.begin(), m_c.columns.end(), [](const Column& col) {
                        return col.family == Family::Timestamp && !col.nullable;
                    }))) {
        CountSkip(sKind + ": a copy of the row under an AUTO_INCREMENT in a transaction, or a clock");
        return true;
    }
    bool bWritable = bStateWritable(s.last != Op::Count ? s.column : -1, s.value);
    for (const Write& w : s.writes)
        bWritable = bWritable && bStateWritable(w.op != Op::Delete ? w.column : -1, w.value);
    if (!bWritable) {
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
    // The record holds the row as the query's run read it: its writes name
    // that row, which another connection may have changed since.
    if (bHeldInMemory() && m_bForeignUnread) {
        CountSkip(sKind + ": a result held whole, the second connection's write not read since its run");
        return true;
    }
    for (const Write& w : s.writes)
        if (w.op != Op::Delete && w.column >= 0 && !m_host.bHasItem(HostItem(w.column))) {
            CountSkip(sKind + ": the source has no item of the column set");
            return true;
        }
    CountSent(s.op);
    const std::string sRid = std::to_string(nRid);
    std::string sWhat = "the record of rid " + sRid;
    // After the scenario the host reads again: the record and what it
    // names are the case's no longer. A transaction a failure left open is
    // rolled back, the host's and the oracle's, so that the table can go.
    struct Done
    {
        CaseRun& run;
        bool bHostTransaction = false;
        ~Done()
        {
            if (bHostTransaction)
                (void)run.m_host.Transaction(2);
            run.m_nCurrent = -1;
            run.Reread();
            run.m_bServerRowsValid = false;
            (void)run.m_client.bExecute("ROLLBACK");
        }
    } done{*this};
    Reread();
    const std::string sKept = m_sShadow + "d";  // the row the host deleted, as it was
    if (s.twin) {
        // An exact twin of the row, rid too: a name of every column finds
        // both.
        std::string sColumns = "rid";
        for (const Column& col : m_c.columns)
            if (col.generated.empty())
                sColumns += ", " + col.name;
        if (!bForeignOnBoth([&](const std::string& sTable) {
                return "INSERT IGNORE INTO " + sTable + " (" + sColumns + ") SELECT " + sColumns + " FROM " + sTable +
                       " WHERE rid = " + sRid + " LIMIT 1";
            }))
            return false;
        sWhat += " (its exact twin added by the second connection)";
    }

    // The writes, each made on the shadow too in a transaction of the
    // oracle's that ends as the host's does (or is committed); the oracle
    // reads what others committed meanwhile.
    Names names = Names::Row;
    int nNamed = nRid;
    bool bMayNoRow = false;  // the server changed the row where no key it kept names it
    bool bStopped = false;   // a write refused: the record holds what the host set
    bool bNamedAsWritten = false;  // an add or a put back: named by the host's values
    if (!m_client.bExecute("SET TRANSACTION ISOLATION LEVEL READ COMMITTED") ||
        !m_client.bExecute("START TRANSACTION"))
        return bFail("the oracle's transaction: " + m_client.sError());
    done.bHostTransaction = s.transaction != 0;
    if (s.transaction != 0 && !bDriverAnswer(m_host.Transaction(0), sWhat + ": the transaction's begin"))
        return false;
    for (size_t n = 0; n < s.writes.size() && !bStopped; ++n) {
        const Write& w = s.writes[n];
        const std::string sItem = w.column >= 0 ? HostItem(w.column) : "";
        const std::string sValue =
            w.column >= 0 ? m_c.columns[static_cast<size_t>(w.column)].hostValues[static_cast<size_t>(w.value)] : "";
        const std::string sNamed = std::to_string(nNamed);
        const std::string sWrite =
            OpName(w.op) + (w.op == Op::Add ? " as rid " + std::to_string(w.rid) : "") +
            (w.column >= 0 && w.op != Op::Delete ? ", " + sItem + " = '" + sValue + "'" : "");
        sWhat += ", " + sWrite;
        std::vector<std::string> before;
        if (!m_host.bValues(SourceItems(), &before))
            return bFail(sWhat + ": the record buffer cannot be read");
        const bool bPutBack = names == Names::Deleted && w.op == Op::Modify;
        // The shadow's same change, by what the record names.
        const std::string sWhereNamed = " WHERE rid = " + sNamed + " LIMIT 1";
        const std::string sSource = names == Names::Deleted ? sKept : m_sShadow + sWhereNamed;
        std::string sSql;
        std::vector<std::string> clocks;
        // A copy under an AUTO_INCREMENT: its other forms, the column left to
        // the server or numbered after the largest.
        std::vector<std::string> autoSqls;
        bool bChanged = true;
        if (w.op == Op::Modify) {
            if (!bSetItem(sItem, sValue, &bChanged))
                return false;
            if (names == Names::Deleted) {
                // Put back: the record as it is, by an INSERT.
                if (!bChanged) {
                    CountSkip(sKind + ": a record deleted, modified to what it holds");
                    bStopped = true;
                    break;
                }
                if (!bCopySql(sSource, nNamed, w.column, w.value, before, bMayNoRow, &sSql, &clocks))
                    return false;
                for (int nAuto = 1; bAuto && nAuto <= 2; ++nAuto) {
                    m_nCopyAuto = nAuto;
                    autoSqls.emplace_back();
                    const bool bAutoMade =
                        bCopySql(sSource, nNamed, w.column, w.value, before, bMayNoRow, &autoSqls.back(), &clocks);
                    m_nCopyAuto = 0;
                    if (!bAutoMade)
                        return false;
                }
            } else {
                sSql = !bChanged ? "DO 0"
                                 : "UPDATE " + m_sShadow + " SET " + m_c.columns[static_cast<size_t>(w.column)].name +
                                       " = " + WriteLiteral(w.column, w.value) + sWhereNamed;
            }
        } else if (w.op == Op::Delete) {
            sSql = "DELETE FROM " + m_sShadow + sWhereNamed;
        } else {
            std::vector<std::pair<std::string, std::string>> set{{"rid", std::to_string(w.rid)}};
            if (w.column >= 0)
                set.emplace_back(sItem, sValue);
            if (!m_host.bSet(set))
                return bFail(sWhat + ": the record buffer takes no values");
            if (!bCopySql(sSource, w.rid, w.column, w.value, before, bMayNoRow, &sSql, &clocks))
                return false;
            for (int nAuto = 1; bAuto && nAuto <= 2; ++nAuto) {
                m_nCopyAuto = nAuto;
                autoSqls.emplace_back();
                const bool bAutoMade =
                    bCopySql(sSource, w.rid, w.column, w.value, before, bMayNoRow, &autoSqls.back(), &clocks);
                m_nCopyAuto = 0;
                if (!bAutoMade)
                    return false;
            }
        }
        NoteHostQueries();
        const int bDone = w.op == Op::Modify ? m_host.Modify() : w.op == Op::Delete ? m_host.Delete() : m_host.Add();
        // A query written through holds the table's rows as they are now.
        m_bStale = m_bStale || m_c.query;
        m_bHeldWritten = m_bHeldWritten || bDone == 1;
        unsigned nId = 0;
        std::string sError;
        if (bDone != 1) {
            bStopped = true;
            if (bDone != 0 || !m_host.bError(&nId, &sError) || nId == 0)
                return bAnswer(bDone, sWhat);
            // A record that names no row is refused before anything is sent;
            // an add names the record it copies by no row.
            const bool bNoRow = w.op != Op::Add && (names == Names::NoRow || bMayNoRow);
            // Named as read through a text held whole by a value its item
            // holds less exactly than the server: user error 96, nothing
            // sent.
            if (nId == 96 && w.op != Op::Add && names == Names::Row && !bNamedAsWritten &&
                bRowNamedByLostText(m_sShadow, nNamed)) {
                if (m_pCoverage != nullptr)
                    ++m_pCoverage->refusals[sKind + ", " + OpName(w.op) + ", user error 96"];
                if (!bNothingSent(sWhat + " (user error 96)"))
                    return false;
                continue;
            }
            if (nId == 101 && bNoRow) {
                if (m_pCoverage != nullptr)
                    ++m_pCoverage->refusals[sKind + ", " + OpName(w.op) + ", user error 101"];
                if (!bNothingSent(sWhat + " (user error 101)"))
                    return false;
                continue;
            }
            // The server's refusal reaches the host as user error 22 naming
            // the server's number: the shadow refuses the same change so.
            const bool bTaken = m_client.bExecute(sSql);
            if (nId != 22 || bTaken || sError.find(std::to_string(m_client.nError())) == std::string::npos)
                return bFail(sWhat + " fails with user error " + std::to_string(nId) + " (" + sError +
                             "), where the server " +
                             (bTaken ? "takes the same change"
                                     : "refuses it with its error " + std::to_string(m_client.nError())) +
                             ": " + sSql);
            if (m_pCoverage != nullptr)
                ++m_pCoverage->refusals[sKind + ", " + OpName(w.op) + ", the server's refusal"];
            continue;
        }
        // A modify that changes nothing sends nothing, and may answer done.
        if (names == Names::NoRow && w.op != Op::Add && bChanged)
            return bFail(sWhat + " answers success, where the record names no row");
        if (w.op == Op::Modify && !bChanged && !bNothingSent(sWhat + ", a value the record holds"))
            return false;
        if (!clocks.empty())
            return bFail(sWhat + ": the oracle cannot repeat a copy that takes the clock");
        // The row deleted kept aside as it was, for its put back.
        if (w.op == Op::Delete && (!m_client.bExecute("DROP TEMPORARY TABLE IF EXISTS " + sKept) ||
                                   !m_client.bExecute("CREATE TEMPORARY TABLE " + sKept +
                                                      " ENGINE=MyISAM AS SELECT * FROM " + m_sShadow + sWhereNamed)))
            return bFail("the oracle's SQL fails: " + m_client.sError());
        if (bClock && w.op == Op::Modify && !bPutBack && !bHoldRowClock(nNamed))
            return false;
        if (!autoSqls.empty() && !m_client.bExecute("SAVEPOINT copy"))
            return bFail("the oracle's SQL fails: " + m_client.sError());
        bool bShadowDone = m_client.bExecute(sSql);
        std::string sShadowError = m_client.sError();
        ReleaseClock();
        // The copy as the table holds it: the column written, numbered by
        // the server, or by the driver after the largest.
        for (size_t nAt = 0; nAt < autoSqls.size(); ++nAt) {
            const int nCopied = w.op == Op::Add ? w.rid : nNamed;
            bool bSame = false;
            if (bShadowDone && !bRowsSame(nCopied, &bSame))
                return false;
            if (bShadowDone && bSame)
                break;
            if (!m_client.bExecute("ROLLBACK TO SAVEPOINT copy"))
                return bFail("the oracle's SQL fails: " + m_client.sError());
            bShadowDone = m_client.bExecute(autoSqls[nAt]);
            sShadowError = m_client.sError();
        }
        if (!bShadowDone)
            return bFail(sWhat + ": the host's write is done, the server refuses the same change (" + sShadowError +
                         " in " + sSql + ")");
        if (w.op == Op::Delete) {
            names = Names::Deleted;
            bMayNoRow = false;
            continue;
        }
        std::vector<std::string> after;
        if (!m_host.bValues(SourceItems(), &after))
            return bFail(sWhat + ": the record buffer cannot be read");
        if (w.op == Op::Add || names == Names::Deleted) {
            // An add, or the put back of a row deleted (an INSERT too), is
            // named by a unique key of known value where the server does not
            // return the row (through a query it never does).
            nNamed = w.op == Op::Add ? w.rid : nNamed;
            bNamedAsWritten = true;
            const bool bUnreturned = m_c.query || !bServerReturnsRows();
            names = bUnreturned && !bKnownKeyAfterAdd(after, true) ? Names::NoRow : Names::Row;
            bMayNoRow = bUnreturned && names == Names::Row && !bKnownKeyAfterAdd(after);
        } else if (bChanged) {
            // A modify the server changed where no key it leaves names the
            // row (docs/behaviour.md, which row a write changes).
            names = Names::Row;
            bMayNoRow = bServerChanges() && (m_c.query || !bNamedByKey(before, true) || !bNamedByKey(after, true));
        }
        // The record after the write holds the row as the server holds it:
        // the shadow's, which the oracle's transaction shows as the host's
        // transaction holds it.
        if (names != Names::NoRow || bChanged) {
            m_sRowsTable = m_sShadow;
            m_bServerRowsValid = false;
            const bool bJudged = bJudgeAfterWrite(w.op == Op::Add || bPutBack ? Op::Add : Op::Modify, w.column, sItem,
                                                  sValue, before, !bChanged, sWhat);
            m_sRowsTable.clear();
            m_bServerRowsValid = false;
            if (!bJudged)
                return false;
        }
    }
    done.bHostTransaction = false;
    if (s.transaction != 0 &&
        !bDriverAnswer(m_host.Transaction(s.transaction == 1 ? 1 : 2),
                 sWhat + (s.transaction == 1 ? ": the commit" : ": the roll-back")))
        return false;
    if (s.transaction == 2)
        sWhat += ", rolled back";
    else if (s.transaction == 1)
        sWhat += ", committed";

    // The shadow keeps what the host's writes did, or nothing of a
    // roll-back.
    if (!m_client.bExecute(s.transaction == 2 ? "ROLLBACK" : "COMMIT"))
        return bFail("the oracle's transaction: " + m_client.sError());
    if (!bTablesAgree(sWhat))
        return false;
    if (bStopped)
        return true;
    if (s.transaction == 2) {
        names = Names::RowOrNone;
        nNamed = nRid;
        bMayNoRow = false;
    }

    // The second connection's write of the row the record names.
    const std::string sNamed = std::to_string(nNamed);
    Finding finding = names == Names::Deleted ? Finding::Lost : Finding::Found;
    if (s.foreign == 2 && s.foreignColumn < 0)
        return bFail(sWhat + ": the second connection's update names no column");
    if (s.foreign != 0 && !(names == Names::Deleted && s.foreign != 3)) {
        const Column* pForeign = s.foreignColumn >= 0 ? &m_c.columns[static_cast<size_t>(s.foreignColumn)] : nullptr;
        const std::string sSet = pForeign != nullptr && s.value2 >= 0
                                     ? pForeign->values[static_cast<size_t>(s.value2)]
                                     : std::string();
        const std::string sBefore = m_sShadow + "b";
        if (!m_client.bExecute("DROP TEMPORARY TABLE IF EXISTS " + sBefore) ||
            !m_client.bExecute("CREATE TEMPORARY TABLE " + sBefore + " AS SELECT * FROM " + m_sTable +
                               " WHERE rid = " + sNamed))
            return bFail("the oracle's SQL fails: " + m_client.sError());
        long nHeld = 0;
        if (!bServerInt("SELECT COUNT(*) FROM " + sBefore, &nHeld))
            return false;
        std::string sColumns = "rid", sCopied = std::to_string(s.rid);
        for (const Column& col : m_c.columns)
            if (col.generated.empty()) {
                sColumns += ", " + col.name;
                sCopied += ", " + (pForeign == &col && !sSet.empty() ? sSet : col.name);
            }
        const bool bWritten = bForeignOnBoth([&](const std::string& sTable) {
            if (s.foreign == 1)
                return "DELETE FROM " + sTable + " WHERE rid = " + sNamed;
            if (s.foreign == 2)
                return "UPDATE IGNORE " + sTable + " SET " + pForeign->name + " = " + sSet + " WHERE rid = " + sNamed;
            // A copy of the row, of the row deleted where it is gone.
            return "INSERT IGNORE INTO " + sTable + " (" + sColumns + ") SELECT " + sCopied + " FROM " +
                   (nHeld > 0 ? sTable + " WHERE rid = " + sNamed + " LIMIT 1" : sKept);
        });
        if (!bWritten)
            return false;
        m_bForeignUnread = true;
        if (s.foreign == 1)
            finding = Finding::Lost;
        else if (s.foreign == 2 && !bFindingAfterUpdate(sBefore, nNamed, &finding))
            return false;
        (void)m_client.bExecute("DROP TEMPORARY TABLE IF EXISTS " + sBefore);
        static const char* const kForeign[] = {"", "deleted", "updated", "copied"};
        static const char* const kFindings[] = {"still found", "no longer found", "found or not"};
        sWhat += std::string(", then ") + kForeign[s.foreign] + " by the second connection (" +
                 kFindings[static_cast<int>(finding)] + ")";
        if (!bTablesAgree(sWhat))
            return false;
    }
    // A row the host deleted whose exact twin stays is found by the name
    // of every column.
    if (names == Names::Deleted && s.twin)
        finding = Finding::Either;

    // A read by record number 0: the row where its name finds it, else
    // user error 13; 101 where the record names no row.
    if (s.readZero && !(names == Names::Deleted && s.foreign == 3)) {
        sWhat += ", read by record number 0";
        // A write of the host's that took the row out of its query's WHERE
        // leaves a row the query's name no longer meets (user error 13).
        Finding inSource = Finding::Found;
        if (m_c.query && finding == Finding::Found && names == Names::Row && !bFindingInSource(nNamed, &inSource))
            return false;
        if (inSource != Finding::Found)
            finding = Finding::Either;
        const bool bForeignUnread = m_bForeignUnread;
        m_bForeignUnread = false;
        int nAnswer = 0;
        const bool bRead = bReadZero(sWhat, nNamed, names == Names::NoRow || names == Names::RowOrNone || bMayNoRow,
                                     names == Names::NoRow ? Finding::Either : finding, &nAnswer);
        m_bForeignUnread = bForeignUnread;
        if (!bRead)
            return false;
        if (nAnswer == 8 || nAnswer == 41) {
            // Refused, nothing sent: a text the driver writes no condition
            // into. The record names what it named.
        } else if (nAnswer == 1) {
            names = Names::Row;
            bMayNoRow = false;
            finding = Finding::Found;
        } else if (nAnswer == 101) {
            names = Names::NoRow;
        } else if (names == Names::NoRow) {
            // Not found (user error 13): the driver named the row after all
            // (every column the host wrote, a keyless row), and it is gone.
            names = Names::Row;
            finding = Finding::Lost;
        } else if (names == Names::RowOrNone) {
            names = Names::Row;  // not found where it was last read
        }
    }
    if (s.last == Op::Count)
        return true;

    // The last modify, by what the record names now.
    const Column& col = m_c.columns[static_cast<size_t>(s.column)];
    const std::string sItem = HostItem(s.column);
    const std::string& sValue = col.hostValues[static_cast<size_t>(s.value)];
    sWhat += ", " + OpName(s.last) + " " + sItem + " = '" + sValue + "'";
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
    std::string sSql;
    std::vector<std::vector<std::string>> putBack;
    if (names == Names::Deleted) {
        if (!bChanged) {
            CountSkip(sKind + ": a record deleted, modified to what it holds");
            return true;
        }
        std::vector<std::vector<std::string>> alternatives;
        bool bTakesClock = false;
        if (!bCopyAlternatives(sKept, nNamed, s.column, s.value, before, false, &alternatives, &bTakesClock))
            return false;
        if (bTakesClock) {
            CountSkip(sKind + ": a copy that takes the clock");
            return true;
        }
        sSql = alternatives.front().front();
        putBack = alternatives;
    } else {
        sSql = !bChanged ? "DO 0"
                         : "UPDATE " + m_sShadow + " SET " + col.name + " = " + WriteLiteral(s.column, s.value) +
                               " WHERE rid = " + sNamed + " LIMIT 1";
    }
    NoteHostQueries();
    const int bDone = s.last == Op::Write ? m_host.Write() : m_host.Modify();
    m_bForeignUnread = m_bForeignUnread || m_c.query;
    if (m_c.query)
        m_bStale = true;
    m_bHeldWritten = m_bHeldWritten || bDone == 1;
    unsigned nId = 0;
    std::string sError;
    if (bDone == 1) {
        if (names == Names::NoRow && bChanged)
            return bFail(sWhat + " answers success, where the record names no row");
        if (names != Names::Deleted && finding == Finding::Lost && bChanged)
            return bFail(sWhat + " answers success: the row is no longer found, a write lost");
        if (!bChanged && !bNothingSent(sWhat + ", a value the record holds"))
            return false;
        if (m_pCoverage != nullptr && names == Names::Deleted)
            ++m_pCoverage->ops[sKind + ": a row the host deleted put back"];
        if (names == Names::Deleted ? !bJudgeCopy(1, putBack, sWhat, Op::Modify)
                                    : !bJudgeWrite(1, sSql, sWhat, Op::Modify, nNamed))
            return false;
        m_bServerRowsValid = false;
        // The record after the last write: the server's row, what the host
        // wrote into it (where it names one still).
        if (names == Names::Deleted || (bChanged && names != Names::NoRow) ||
            (!bChanged && names == Names::Row && finding == Finding::Found))
            return bJudgeAfterWrite(names == Names::Deleted ? Op::Add : Op::Modify, s.column, sItem, sValue, before,
                                    !bChanged, sWhat);
        return true;
    }
    if (bDone != 0 || !m_host.bError(&nId, &sError) || nId == 0)
        return bAnswer(bDone, sWhat);
    if (nId == 101 && (names == Names::NoRow || names == Names::RowOrNone || bMayNoRow)) {
        if (m_pCoverage != nullptr)
            ++m_pCoverage->refusals[sKind + ", the last write, user error 101"];
        return bNothingSent(sWhat + " (user error 101)") && bTablesAgree(sWhat);
    }
    if (nId == 13 && names != Names::Deleted && names != Names::NoRow && finding != Finding::Found) {
        if (m_pCoverage != nullptr)
            ++m_pCoverage->refusals[sKind + ", the last write, user error 13"];
        return bTablesAgree(sWhat + ", refused as not found");
    }
    if (nId == 13 || nId == 101)
        return bFail(sWhat + " fails with user error " + std::to_string(nId) + " (" + sError + "), where " +
                     (names == Names::Deleted ? "the record carries the host's own delete: its modify puts it back "
                                                "by an INSERT, which the server takes or refuses (user error 22)"
                      : names == Names::NoRow ? "the record names no row"
                                              : "the row is found by its name"));
    return bJudgeWrite(0, sSql, sWhat, Op::Modify);
}

}  // namespace diff
