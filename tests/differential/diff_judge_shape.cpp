// The judge of a query of another shape (Op::Shape), run over the case's
// table by a second data access beside the source: an output named after
// another column (the name read as the column in the WHERE, as the output
// in the ORDER BY), an aggregate or an expression named after its column,
// a user variable in the select list, a WITH read by its own name, a set
// operation (the second SELECT on the table or on a copy of it), FOR
// UPDATE, OFFSET ... ROWS FETCH FIRST, LIMIT m, n, INTO, and rows that
// repeat whole over a few thousand rows. Its steps are judged as a
// source's are (the rows of the same text on the server, their order, each
// record's values); a write through a set operation is refused, nothing
// sent, or changes the row of the branch's own table and nothing else.
#include <algorithm>

#include "tests/differential/diff_case_run.h"

namespace diff {

bool CaseRun::bShape(const Step& s)
{
    CountDrawn(s.op);
    const std::string sKind = OpName(s.op);
    Case shaped = m_c;
    shaped.query = true;
    shaped.view = false;
    shaped.spec = s.shape;
    shaped.steps = s.shapeSteps;
    const QuerySpec& q = shaped.spec;
    // Rows that repeat whole: a table of their own, the column alone, two
    // values over a few thousand rows.
    std::string sTable = m_sTable;
    if (s.repeats > 0) {
        const Column& col = m_c.columns[static_cast<size_t>(q.windowColumn)];
        shaped.columns = {col};
        shaped.columns[0].name = "c1";
        shaped.columns[0].autoIncrement = false;
        shaped.columns[0].onUpdate = false;
        shaped.columns[0].nullable = true;
        shaped.columns[0].serverDefault.clear();
        shaped.columns[0].generated.clear();
        shaped.keys.clear();
        shaped.rows.clear();
        shaped.triggerColumn = shaped.updateTriggerColumn = -1;
        shaped.spec.columns = {0};
        shaped.spec.windowColumn = 0;
        for (Step& inner : shaped.steps)
            inner.item = inner.item >= 0 ? 0 : inner.item;
        sTable = m_sTable + "r";
    }
    const std::string sCopy = m_sTable + "u";
    struct Done
    {
        CaseRun& run;
        std::string sTable, sCopy;
        ~Done()
        {
            run.m_host.UseSecond(false);
            run.m_host.CloseSecond();
            run.m_nCurrent = -1;
            run.Reread();
            run.m_bServerRowsValid = false;
            (void)run.m_client.bExecute("ROLLBACK");
            (void)run.m_client.bExecute("DROP TABLE IF EXISTS " + sCopy + ", " + sCopy + "x" +
                                        (sTable != run.m_sTable ? ", " + sTable + ", " + sTable + "s" : ""));
        }
    } done{*this, sTable, sCopy};
    std::string sColumns = "rid";
    for (const Column& col : m_c.columns)
        if (col.generated.empty())
            sColumns += ", " + col.name;
    if (q.setCopy) {
        // The copy and the copy as the oracle expects it: rids from 500 on.
        for (const std::string& sName : {sCopy, sCopy + "x"})
            if (!m_client.bExecute("CREATE TABLE " + sName + " LIKE " + m_sTable) ||
                !m_client.bExecute("INSERT INTO " + sName + " (" + sColumns + ") SELECT rid + 500" +
                                   sColumns.substr(3) + " FROM " + m_sTable))
                return bFail("the oracle's SQL fails: " + m_client.sError());
    }
    if (s.repeats > 0) {
        const Column& col = shaped.columns[0];
        const std::string sFirst = col.values[0], sSecond = col.values[col.values.size() > 2 ? 1 : 0];
        for (const std::string& sName : {sTable, sTable + "s"})
            if (!m_client.bExecute(CreateSql(shaped, sName)) ||
                !m_client.bExecute("INSERT INTO " + sName + " (rid, c1) SELECT seq, IF(seq % 2 = 0, " + sFirst + ", " +
                                   sSecond + ") FROM seq_1_to_" + std::to_string(s.repeats)))
                return bFail("the oracle's SQL fails: " + m_client.sError());
    }
    const std::string sText = HostQueryText(shaped, sTable);
    std::string sWhy;
    if (!m_host.bRunSecondQuery(sText, q.way, &sWhy)) {
        if (sWhy.find("stand-in parser") != std::string::npos) {
            CountSkip(sKind + ": the stand-in parser refuses it");
            return true;
        }
        // A text whose items the host's parse could not describe (a WITH
        // read by its own name) may be refused, saying why. An INTO of
        // one row runs, and the host reads none (docs/behaviour.md).
        if (q.withName && m_host.nLastRunError() != 0) {
            if (m_pCoverage != nullptr)
                ++m_pCoverage->refusals[sKind + ", WITH by its own name, refused with user error " +
                                        std::to_string(m_host.nLastRunError())];
            return true;
        }
        // The server's own refusal of the text, as user error 22 naming
        // its number.
        const std::string sServerText = QueryText(shaped, sTable);
        if (!m_client.Query(sServerText) && m_host.nLastRunError() == 22 &&
            sWhy.find("MySQL " + std::to_string(m_client.nError())) != std::string::npos) {
            if (m_pCoverage != nullptr)
                ++m_pCoverage->refusals[sKind + ", the server's refusal"];
            return true;
        }
        return bFail("a query of another shape cannot be run: " + sText + ": " + sWhy);
    }
    CountSent(s.op);
    if (m_pCoverage != nullptr) {
        static const char* const kSetOps[] = {"", "UNION ALL", "UNION", "INTERSECT", "EXCEPT"};
        std::string sForm = q.noRid                          ? "rows repeated whole"
                            : q.named > 0                    ? (q.named > 3 ? "an expression named after its column"
                                                                            : "an aggregate named after its column")
                            : q.userVariable                 ? "a user variable in the select list"
                            : q.withName                     ? "a WITH read by its own name"
                            : q.setOp > 0                    ? kSetOps[q.setOp]
                            : q.lock > 0                     ? (q.lock == 1 ? "FOR UPDATE" : "LOCK IN SHARE MODE")
                            : q.into                         ? "INTO"
                            : q.limitForm == 2               ? "OFFSET ... ROWS FETCH FIRST"
                            : q.limitForm == 1               ? "LIMIT m, n"
                            : std::any_of(q.aliasOf.begin(), q.aliasOf.end(), [](int n) { return n >= 0; })
                                ? "an output named after another column"
                                : "a plain text";
        ++m_pCoverage->sources["a query of another shape: " + sForm];
    }
    m_host.UseSecond(true);
    const std::string sWhat = "the query " + sText;
    if (q.into) {
        // Its row goes into the variables: a read finds none, or is
        // refused saying why.
        const int bRead = m_host.Read("", 0);
        unsigned nId = 0;
        std::string sError;
        bool bOut = true;
        if (bRead == 1 && (!m_host.bOut("", &bOut) || !bOut))
            return bFail(sWhat + ": a read from the first gives a record, where the server's rows go into variables");
        if (bRead != 1 && (bRead != 0 || !m_host.bError(&nId, &sError) || nId == 0))
            return bFail(sWhat + ": a read from the first answers " + std::to_string(bRead) +
                         " without an error the host can read");
        return true;
    }
    CaseRun run(m_host, m_client, m_pTcpClient, shaped, sTable, m_pCoverage);
    run.m_bGrouped = q.grouping != QuerySpec::None || q.noRid;
    run.m_nMostReads = s.repeats > 0 ? static_cast<size_t>(s.repeats) + 100 : kMostReads;
    for (size_t n = 0; n < shaped.steps.size(); ++n) {
        const Step& inner = shaped.steps[n];
        if (q.setOp > 0 && (inner.op == Op::Modify || inner.op == Op::Delete)) {
            if (!run.bSetOperationWrite(inner, q.setCopy ? sCopy : std::string()))
                return bFail(sWhat + ": " + run.m_sFailure);
            break;
        }
        if (!run.bStep(n, inner))
            return bFail(sWhat + ": step " + std::to_string(n + 1) + " on it, " + OpName(inner.op) + ": " +
                         run.m_sFailure);
    }
    return true;
}

bool CaseRun::bSetOperationWrite(const Step& s, const std::string& sCopy)
{
    int nRid = -1;
    if (!bStandOn(s.k, &nRid))
        return false;
    if (nRid < 0)
        return true;
    const Column& col = m_c.columns[static_cast<size_t>(s.column)];
    const std::string sItem = HostItem(s.column);
    const std::string& sValue = col.hostValues[static_cast<size_t>(s.value)];
    std::string sWhat = OpName(s.op) + " of rid " + std::to_string(nRid) + " read through the set operation";
    if (s.op == Op::Modify) {
        if (!m_host.bHasItem(sItem))
            return true;
        sWhat += ", " + sItem + " = '" + sValue + "'";
        bool bChanged = true;
        if (!bSetItem(sItem, sValue, &bChanged))
            return false;
        if (!bChanged)
            return true;
    }
    // The row's own table: the copy's rids are 500 on.
    const bool bOfCopy = !sCopy.empty() && nRid >= 500;
    const std::string sExpected = bOfCopy ? sCopy + "x" : m_sShadow;
    const std::string sWhere = " WHERE rid = " + std::to_string(nRid) + " LIMIT 1";
    const std::string sSql = s.op == Op::Modify
                                 ? "UPDATE " + sExpected + " SET " + col.name + " = " + WriteLiteral(s.column, s.value) +
                                       sWhere
                                 : "DELETE FROM " + sExpected + sWhere;
    NoteHostQueries();
    const int bDone = s.op == Op::Modify ? m_host.Modify() : m_host.Delete();
    m_nCurrent = -1;
    m_bStale = true;
    unsigned nId = 0;
    std::string sError;
    auto bCopyAgrees = [&]() {
        if (sCopy.empty())
            return true;
        const auto copy = m_client.Query(RowsSql(sCopy));
        const auto expected = m_client.Query(RowsSql(sCopy + "x"));
        if (!copy || !expected)
            return bFail("the oracle's SQL fails: " + m_client.sError());
        auto a = *copy, b = *expected;
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
        return a == b || bFail(sWhat + ": the copy " + sCopy + " holds what the write must not leave");
    };
    if (bDone == 1) {
        // Written: to the branch's own table, that row alone.
        if (m_pCoverage != nullptr)
            ++m_pCoverage->refusals["a write through a set operation, done on the row's own table"];
        if (!m_client.bExecute(sSql))
            return bFail(sWhat + ": the host's write is done, the server refuses the same change (" + m_client.sError() +
                         ")");
        return bTablesAgree(sWhat) && bCopyAgrees();
    }
    if (bDone != 0 || !m_host.bError(&nId, &sError) || nId == 0)
        return bAnswer(bDone, sWhat);
    // Sent to the branch's own table, and refused by the server as the same
    // change there is (user error 22 naming its number).
    if (nId == 22) {
        if (!m_client.bExecute("START TRANSACTION"))
            return bFail("the oracle's transaction: " + m_client.sError());
        const bool bTaken = m_client.bExecute(sSql);
        const unsigned nShadowError = m_client.nError();
        (void)m_client.bExecute("ROLLBACK");
        if (!bTaken && sError.find(std::to_string(nShadowError)) != std::string::npos) {
            if (m_pCoverage != nullptr)
                ++m_pCoverage->refusals["a write through a set operation, the server's refusal"];
            return bTablesAgree(sWhat) && bCopyAgrees();
        }
    }
    // Refused, saying why, nothing sent.
    if (m_pCoverage != nullptr)
        ++m_pCoverage->refusals["a write through a set operation, user error " + std::to_string(nId)];
    return bNothingSent(sWhat + " (user error " + std::to_string(nId) + ")") && bTablesAgree(sWhat) && bCopyAgrees();
}

}  // namespace diff
