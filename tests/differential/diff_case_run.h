#pragma once

// The run of one case, shared by the files that judge its steps: the
// class that holds the case's tables and the host's place in them, and
// the small helpers its judges share. Internal to the differential test.
#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/differential/diff_runner.h"

namespace diff {

// What the driver documents as refused before anything is sent: a write
// through a join (8), through a query sent as written (35), a row read
// without the exact form it needs (96), a row that stands for no single row
// of its table (100), an added row that names none yet (101).
extern const std::set<unsigned> kDocumentedRefusals;
constexpr size_t kMostReads = 64;

std::string Hex(const std::string& s);
// A text as an 8-bit item (or a connection without Unicode) holds it.
std::string Narrowed(const std::string& sUtf8);
std::string Join(const std::vector<int>& rids);
// A DECIMAL wider than an item's 38 digits: an 8-byte real item.
bool bRealDecimal(const Column& col);
// A memo of a column that takes NULL, which holds an empty value as NULL
// (docs/behaviour.md): set empty on a record read NULL, it stays NULL, in a
// modify and in an add alike.
bool bNullableMemo(const Column& col);
// The literal the driver writes for such an item read from the server's
// digits (diff_judge_values.cpp).
std::string RealLiteral(const std::string& sDigits);

// The generator's additions (diff_judge_ops.cpp).
// Each statement in turn; false at the first the server refuses.
bool bExecuteAll(vxtest::RawClient& client, const std::vector<std::string>& sqls);
// The server's condition of a search for the literal (NULL: the NULL rows;
// generic: the texts that begin with it, its % and _ taken as they are) in
// a column of the family.
std::string SearchCondition(bool bLike, const std::string& sLiteral, Family family);
// The rows between a filter's bounds, a NULL bound none.
std::string FilterCondition(const std::string& sColumn, const std::string& sLow, const std::string& sHigh);
// Whether a filter's lower bound is its type's smallest value (the empty
// text or binary), which the driver takes for no bound.
bool bTypeMinimum(const Column& col, int nValue);
// The bounds of a filter on an ENUM or a SET in its members' order; false
// when a bound names no member.
bool bMemberFilter(const Column& col, const std::string& sColumn, const std::string& sLow, const std::string& sHigh,
                   std::string* psCondition);

struct Ranked
{
    std::vector<int> rids;    // in the server's order
    std::vector<long> ranks;  // each row's rank (rows whose rid repeats may differ once written)
};

class CaseRun
{
public:
    // Values an item may hold beside the server's, by item.
    using Alternatives = std::map<std::string, std::vector<std::string>>;
    CaseRun(Host& host, vxtest::RawClient& client, vxtest::RawClient* pTcpClient, const Case& c, long nTable,
            Coverage* pCoverage)
        : m_host(host), m_client(client), m_pTcpClient(pTcpClient), m_c(c), m_pCoverage(pCoverage)
    {
        m_sTable = "d" + std::to_string(nTable);
        m_sShadow = m_sTable + "s";
    }
    // A run of another source over the same table and shadow (a second
    // data access of a step): set up and torn down by the step.
    CaseRun(Host& host, vxtest::RawClient& client, vxtest::RawClient* pTcpClient, const Case& c,
            const std::string& sTable, Coverage* pCoverage)
        : m_host(host), m_client(client), m_pTcpClient(pTcpClient), m_c(c), m_pCoverage(pCoverage), m_sTable(sTable),
          m_sShadow(sTable + "s")
    {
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
    // The same of a call of the driver's (a transaction's), whose error is
    // the driver's.
    bool bDriverAnswer(int bDone, const std::string& sCall);

    // The server's rows of a query (rid, rank).
    bool bRanked(const std::string& sSql, Ranked* pRanked, bool bWithRanks = true);
    bool bCheckRows(const std::vector<int>& host, const Ranked& server, bool bOrdered, bool bBackward,
                    const std::string& sWhat);
    // Why the host's rids are not the server's rows in their ranks' order
    // (empty when they are).
    static std::string RowsDisagree(const std::vector<int>& host, const Ranked& server, bool bOrdered,
                                    bool bBackward);
    // Ranks of rows in the order given: the same for neighbours alike in
    // the bytes of every element of the query's ORDER BY.
    bool bRankByBytes(Ranked* pRanked);
    bool bTablesAgree(const std::string& sAfter);
    // Whether the table and its shadow hold the same rows, byte for byte.
    bool bTablesSame();
    // Whether the rows of the rid in the table and its shadow are the same,
    // byte for byte.
    bool bRowsSame(int nRid, bool* pbSame);
    // The conditions naming each distinct row of the shadow that shares
    // the rid, when twins a write has since told apart share it; none
    // while its rows are alike.
    // Of the shadow, or of the table named (the rows a held result reads).
    bool bTwinConditions(int nRid, std::vector<std::string>* pConditions, const std::string& sFrom = "");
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
    // The SQL literal of a value the host's record holds of the column (a
    // server-set column's: an integer, a text, a date-time).
    std::string HeldLiteral(int nColumn, const std::string& sHeld) const;
    // The shadow's change of a modify of the rows sWhere names: the value
    // written, or the table's clock where the server stores its own.
    std::string ClockOrValueSql(const Column& col, int nColumn, int nValue, const std::string& sWhere) const;
    // The value an exact search finds rows of: a time or a date-time of
    // more fraction digits than its column keeps as the column stores it.
    std::string SearchedLiteral(int nColumn, int nValue) const;
    // Whether the driver documents this refusal of a write for the case.
    bool bDocumentedRefusal(unsigned nId, Op op) const;
    // Whether a query's items name its table's rows, so that a modify or a
    // delete through it is taken (docs/behaviour.md, which row a write
    // changes): a unique key that takes no NULL selected whole, or, the
    // table having none, every column but a generated one.
    bool bQueryNamesRows() const;
    // Whether the row the host stands on is named, through a text held
    // whole, by a value its item holds less exactly than the server (a
    // date-time past the millisecond, a DECIMAL(65,30), a FLOAT) or, on a
    // connection without Unicode, by a text the host reads with a '?'
    // (which may stand for a letter): the driver cannot name it.
    bool bNamedByLostText() const;
    // The same of the row nRid of sRows (the row as the record read it).
    bool bRowNamedByLostText(const std::string& sRows, int nRid) const;
    // Whether the column's item holds what code page 1252 lacks as '?'.
    bool bNarrowed(int nColumn) const;
    // The text the host wrote into the column's 8-bit memo since the record
    // was read, which the memo keeps whole; null where it keeps none.
    const std::string* WrittenWhole(int nColumn) const;
    // A text set into the column's item as the item holds it.
    std::string HeldText(int nColumn, const std::string& sValue) const;
    // The same cut to the room of an 8-bit CHAR(n) or VARCHAR(n) item, its
    // first n characters, but not narrowed: what the write of it stores.
    std::string CutText(int nColumn, const std::string& sValue) const;
    // Whether the host's text holds what its item (an 8-bit CHAR or
    // VARCHAR) or the connection (without Unicode) cannot: what code page
    // 1252 lacks. The write of it is refused with user error 53 naming the
    // item, nothing sent (docs/behaviour.md); never '?' in its place.
    bool bLossyText(int nColumn, int nValue) const;
    std::string RowsSql(const std::string& sTable) const;
    std::string QueryBase() const { return QueryText(m_c, m_sTable, m_bChanged); }
    // The values bound to the host query's parameter: the first, or the
    // other once the query ran again.
    std::vector<std::pair<std::string, long long>> Parameters() const;
    // The WHERE's integer the query ran with last.
    const std::string& WhereValue() const
    {
        return m_bChanged && m_c.spec.whereParameter ? m_c.spec.whereValue2 : m_c.spec.whereValue;
    }

    // Values: every item of the host's record against the server's row,
    // in the form the type table documents for the item.
    std::vector<std::string> SourceItems() const;
    // The column of each of SourceItems() (-1 rid or a computed item, -2
    // the count).
    std::vector<int> SourceItemColumns() const;
    // The server's SQL of a value as the host's item of the column reads
    // it (a text in hexadecimal, decoded by HostForm).
    std::string ServerForm(int nColumn, const std::string& sExpr) const;
    std::string HostForm(int nColumn, const std::optional<std::string>& cell) const;
    // The two forms compared as the item's kind compares them.
    bool bSameValue(int nColumn, const std::string& sHost, const std::string& sServer) const;
    bool bLoadServerRows();
    bool bLoadEightBit();
    // The host's current record against the server's row of its rid (or,
    // read through a grouped query, kept for the read's end).
    // After a write an item may also hold another value the driver
    // documents (pAlso, by item: what the host wrote, what it held).
    bool bJudgeRecord(const std::string& sWhat, const Alternatives* pAlso = nullptr);
    // Whether a unique key names the row (none of its columns NULL in the
    // record's values, of SourceItems()).
    // With bKeptByServer only a key of columns the server may never set at
    // an update.
    bool bNamedByKey(const std::vector<std::string>& values, bool bKeptByServer = false) const;
    // Whether the server sets the column at an update of the row: a
    // generated column, the one the trigger before updates sets, one set
    // to the clock at each update.
    bool bServerSets(int nColumn) const
    {
        const Column& col = m_c.columns[static_cast<size_t>(nColumn)];
        return !col.generated.empty() || col.onUpdate || nColumn == m_c.updateTriggerColumn;
    }
    // Whether the driver takes the column for one the server may set at an
    // update: under a trigger before updates every column, as the catalog
    // does not say which the trigger sets (docs/behaviour.md).
    bool bServerMaySet(int nColumn) const { return m_c.updateTriggerColumn >= 0 || bServerSets(nColumn); }
    // Whether a modify may leave the row otherwise than it wrote it, so
    // that the driver reads it back (docs/behaviour.md): a trigger before
    // updates, a column set to the clock, a generated column (VIRTUAL too:
    // the read-back that meets two rows alike names none).
    bool bServerChanges() const
    {
        return m_c.updateTriggerColumn >= 0 ||
               std::any_of(m_c.columns.begin(), m_c.columns.end(),
                           [](const Column& col) { return col.onUpdate || !col.generated.empty(); });
    }
    // The session's clock held at the table's value of the row's column set
    // to the clock at each update, so that the shadow's same change stores
    // the same (released by ReleaseClock).
    bool bHoldRowClock(int nRid);
    // The clocks the rows of the rid hold in that column (twins told apart
    // hold several); one empty value where the table has no such column.
    bool bRowClocks(int nRid, std::vector<std::string>* pClocks);
    void ReleaseClock();
    bool bJudgeGroups(const std::string& sWhat);
    // Whether the column's collation holds two of its values (as the host's
    // item shows them) equal.
    bool bEqualInColumn(int nColumn, const std::string& sHost, const std::string& sServer);
    void CountSkip(const std::string& sWhy)
    {
        if (m_pCoverage != nullptr)
            ++m_pCoverage->skipped[sWhy];
    }
    // A write step drawn, and one that reaches the driver's write.
    void CountDrawn(Op op)
    {
        if (m_pCoverage != nullptr)
            ++m_pCoverage->drawn[OpName(op)];
    }
    void CountSent(Op op)
    {
        if (m_pCoverage != nullptr)
            ++m_pCoverage->sent[OpName(op)];
    }

    bool bRead(const Step& s);
    bool bWalk(const Step& s);
    // The server's orders of a read by the item (a step's item) that the
    // host's may follow: the rank of the item's order, and for a query
    // read by no item also the order the server sends its text in.
    bool bServerOrders(int nItem, std::vector<Ranked>* pOrders, bool* pbOrdered);
    // A walk's rows read forward must be the first of the server's order.
    bool bWalkInOrder(int nItem, const std::vector<int>& forward, const std::string& sWhat);
    static std::string PrefixDisagree(const std::vector<int>& host, const Ranked& server, bool bOrdered);
    bool bSearch(const Step& s);
    bool bFilter(const Step& s);
    bool bCount();
    // Reads a record when the host stands on none; m_nCurrent stays -1
    // when the source holds none.
    bool bStandOnRecord(const std::string& sKind);
    // Whether the host's value of the column set into the record the write
    // stands on (sWhere on the shadow) changes no item: the driver then
    // sends nothing (docs/behaviour.md, which row a write changes).
    bool bChangesNothing(int nColumn, int nValue, const std::string& sWhere, bool* pbNothing);
    // Sets the item to the value; *pbChanged false where the item then
    // holds what it held, a modify of which sends nothing (docs/behaviour.md,
    // which row a write changes): no trigger before updates fires, no
    // column set to the clock moves.
    bool bSetItem(const std::string& sItem, const std::string& sValue, bool* pbChanged);
    bool bWrite(const Step& s);
    // The record after a write the driver answered done, against the
    // server's row: what the host wrote, what the server filled or kept
    // (diff_judge_writes.cpp).
    bool bJudgeAfterWrite(Op op, int nColumn, const std::string& sItem, const std::string& sHostValue,
                          const std::vector<std::string>& before, bool bSentNothing, const std::string& sWhat);
    bool bForeign(const Step& s);
    // The second connection's write: the statement on the table, then on
    // its shadow, by one clock.
    bool bForeignOnBoth(const std::function<std::string(const std::string& sTable)>& statementOn);
    bool bRecordNumber();

    // The generator's further operations (diff_judge_ops.cpp).
    bool bPosition(const Step& s);
    // The modify steps, standing on the record of rid nRid (bStandToModify).
    bool bForeignWrite(const Step& s, int nRid);
    // Whether a modify finds the row after the second connection's update
    // (the row as read kept in sBefore): by the key that names it, compared
    // as the server compares its columns, else by every column's bytes.
    enum class Finding
    {
        Found,
        Lost,
        Either,  // among unique keys the driver may take either
    };
    bool bFindingAfterUpdate(const std::string& sBefore, int nRid, Finding* pFinding);
    // The unique keys that may name a row, the primary key first.
    std::vector<std::vector<int>> NamingKeys() const;
    // Whether the source still holds the row of the rid: gone from the
    // table, lost; a query's row its WHERE no longer takes, either.
    bool bFindingInSource(int nRid, Finding* pFinding);
    // A read by record number 0 of the record standing on rid nRid: read
    // as the server holds the row where its name finds it, refused with
    // user error 13 where it does not, or with 101, nothing sent, where
    // bNoRow says the record may name no row. *pnAnswer (when given): 1
    // read, else the user error refused with.
    bool bReadZero(const std::string& sWhat, int nRid, bool bNoRow, Finding finding, int* pnAnswer);
    bool bTransaction(const Step& s, int nRid);
    bool bDeleteAdd(const Step& s);
    // The shadow's statements of a copy of the row sSource names as the
    // record holds it (before), each way the driver may write it (an
    // AUTO_INCREMENT primary key numbered by the server or written);
    // *pbClock where it takes the clock, which the shadow cannot repeat.
    bool bCopyAlternatives(const std::string& sSource, int nNewRid, int nColumn, int nValue,
                           const std::vector<std::string>& before, bool bUnnamed,
                           std::vector<std::vector<std::string>>* pAlternatives, bool* pbClock);
    // A copy's answer against the shadow's statements of each alternative:
    // the table as one of them leaves it.
    bool bJudgeCopy(int bDone, const std::vector<std::vector<std::string>>& alternatives, const std::string& sWhat,
                    Op op);
    // How bCopySql writes an AUTO_INCREMENT column: as the record holds it
    // (0), left to the server (1: NULL), or numbered after the largest the
    // table holds (2), as the driver numbers an add through a query.
    int m_nCopyAuto = 0;
    bool bDeleteByNumber(const Step& s);
    bool bFilterSearch(const Step& s);
    bool bExecuteAgain();
    // A record's state (diff_judge_state.cpp): its writes, the second
    // connection's, a read by record number 0, a last modify.
    bool bRecordState(const Step& s);
    // A level's writes read by a second data access, the level's end, both
    // records written (diff_judge_level.cpp); a position saved on an added
    // row, the add undone or deleted, the return.
    bool bLevel(const Step& s);
    bool bSavedAdd(const Step& s);
    // A query of another shape run by a second data access beside the
    // source, its steps judged as a source's (diff_judge_shape.cpp).
    bool bShape(const Step& s);
    // A modify or a delete of the record k on through a set operation
    // (sCopy: the table the second SELECT reads, its rids 500 on; empty
    // where it reads the case's table).
    bool bSetOperationWrite(const Step& s, const std::string& sCopy);
    // The largest browse a loop reads before it takes the browse for one
    // that does not end.
    size_t m_nMostReads = kMostReads;
    // Whether the shadow makes the write of the value as the host's does,
    // at once and by its literal (-1: no value).
    bool bStateWritable(int nColumn, int nValue) const;
    // Stands on the record k on from the first (by no item); its rid, or
    // -1 when there is none or twins share it.
    bool bStandOn(int k, int* pnRid);
    // The same for a modify of the step's column: -1 also where the value
    // does not reach the row as its literal says.
    bool bStandToModify(const Step& s, int* pnRid);
    // Whether the column's value the host writes reaches the row as its
    // literal says (no narrowing, no NULL for an empty memo, no fraction
    // past the millisecond, no real for a wide DECIMAL).
    bool bPlainWrite(int nColumn, int nValue) const;
    // The shadow's INSERT of the record as the host's record holds it
    // (diff_judge_copy.cpp): the row sSource names ("table WHERE ..."),
    // under rid nNewRid, the column nColumn set to the host's value nValue
    // (-1: none); before, the record's values (SourceItems()) before the
    // write; bUnnamed, the record may keep what it held where the server
    // changed the row. *pClocks: the TIMESTAMP columns that take the clock.
    bool bCopySql(const std::string& sSource, int nNewRid, int nColumn, int nValue,
                  const std::vector<std::string>& before, bool bUnnamed, std::string* pSql,
                  std::vector<std::string>* pClocks);
    // A write's answer against the shadow's same change: done, refused as
    // documented for the operation, or refused by the server with the
    // server's number.
    // nClockRid: the row whose clock the shadow's change takes.
    bool bJudgeWrite(int bDone, const std::string& sShadowSql, const std::string& sWhat, Op op,
                     int nClockRid = -1);

    // What the host's connections sent (diff_judge_sent.cpp): each one's
    // last query id, noted before a call of the driver; a refusal made
    // before anything is sent must find them as noted.
    bool bHostQueries(std::map<long, long>* pIds);
    void NoteHostQueries();
    bool bNothingSent(const std::string& sWhat);
    std::map<long, long> m_hostQueries;
    bool m_bHostQueriesKnown = false;

    Host& m_host;
    vxtest::RawClient& m_client;
    vxtest::RawClient* m_pTcpClient;
    const Case& m_c;
    Coverage* m_pCoverage;
    std::string m_sTable, m_sShadow;
    std::string m_sFailure;
    std::string m_sStep;
    int m_nCurrent = -1;   // the rid the host stands on, -1 unknown
    bool m_bStale = false; // a query written: its rows now the server's answer to its text again
    bool m_bFiltered = false; // a filter set since the query ran: a result held whole read again
    bool m_bHeldWritten = false; // a write through the query done since its rows were read
    bool m_bGrouped = false;
    // A second connection wrote since the last read from an end: a table
    // held whole counts the rows it holds, and a result held in memory
    // (a query sent as written or with its own LIMIT) searches and browses
    // them until the query runs again.
    bool m_bForeignUnread = false;
    // A result held in memory reads the rows of its run past the second
    // connection's writes: a copy of the shadow taken before the first of
    // them (RunRows()), each row as the host's record last held it (a row
    // read by record number 0 since as the server's, a row added since
    // too), from which an add copies the record, as the host holds it.
    bool m_bRunKept = false;
    std::string RunRows() const { return m_sShadow + "r"; }
    bool bKeepRunRows();
    bool bRunRowAgain(int nRid);
    std::string CopySource() const
    {
        return m_bRunKept && m_bForeignUnread && bHeldInMemory() ? RunRows() : m_sShadow;
    }
    // A read that sends its own SELECT (from an end; a search or a filter
    // but in a result held in memory) shows the second connection's writes:
    // the records it reads are judged against the server's rows.
    void ReadAfresh(bool bSearch)
    {
        // A result held whole is read once per run: its reads from an end
        // and its searches give the rows of the run until a filter, or the
        // first read after a write through the query, reads its text again.
        // A text that numbers its rows by a user variable is not sent again
        // for a filter: the filter judges the run's rows.
        const bool bFilterSends = m_bFiltered && !m_c.spec.userVariable;
        if (!bHeldInMemory() ? !bSearch : m_bHeldWritten || bFilterSends) {
            m_runNumbers.clear();
            m_bForeignUnread = false;
            m_bRunKept = false;
            m_bHeldWritten = false;
        }
        m_bReadSinceRun = m_bReadSinceRun || !bSearch;
    }
    // A read from an end since the query ran: the execution's rows serve
    // the first read after it.
    bool m_bReadSinceRun = false;
    // Whether the second connection's write in this step is left out: a
    // query's first read after it ran is served by its execution's rows
    // (docs/behaviour.md), which the server's rows no longer show.
    bool bForeignBeforeFirstRead(const std::string& sKind);
    // A query the driver holds whole: sent as written, with its own LIMIT,
    // a window function (at any depth), a WITH clause, in parentheses.
    bool bHeldInMemory() const
    {
        const QuerySpec& q = m_c.spec;
        return m_c.query && (q.way == QuerySpec::AsWritten || q.limit >= 0 || q.window > 0 || q.with ||
                             q.parenthesised || q.setOp > 0 || q.withName || q.userVariable || q.lock > 0 ||
                             q.into);
    }
    bool m_bJustAdded = false;  // the record is the one the last write added
    // Added through a query, or through the table on a server that cannot
    // return the row, with no unique key of known value to name it.
    bool m_bAddedUnnamed = false;
    // Whether a unique key the add wrote names the added row: of values the
    // record holds, none NULL, none the server fills; through a query one
    // that takes no NULL (one a row may leave NULL counts as none there);
    // or, without one, every column an integer the host wrote as stored.
    bool bKnownKeyAfterAdd(const std::vector<std::string>& values, bool bFloatKnown = false) const;
    // The last write's row was changed by the server where no key names it:
    // the record may name no row until read again.
    bool m_bUnnamed = false;
    bool m_bChanged = false;    // the query ran again, its parameter the other value
    // What the host wrote into the record's items since it was read: the
    // record keeps it (a CHAR's trailing blanks) until read again.
    Alternatives m_written;
    // What the record after the last write may hold beside the server's row.
    Alternatives m_heldAlso;
    // The host reads a record again: what it stood on before is gone.
    void Reread()
    {
        m_bJustAdded = false;
        m_bAddedUnnamed = false;
        m_heldAlso.clear();
        m_bUnnamed = false;
        m_written.clear();
    }
    // The server's rows for the value judge, by rid (twins: several), read
    // once per step; the grouped query's rows the host read in a browse.
    std::multimap<int, std::vector<std::string>> m_serverRows;
    // The values a window ordered by rid may give the item w of twins'
    // rows, by rid (ROW_NUMBER numbers twins in any order).
    Alternatives m_windowAlternatives;
    // The rid and the item rn of each record a read judged, where a user
    // variable numbers the rows.
    std::vector<std::pair<int, long>> m_numbersRead;
    // The rn the run of the text gave each rid, from its first whole read;
    // empty until then, and again once the text is sent anew.
    std::map<int, long> m_runNumbers;
    bool m_bServerRowsValid = false;
    bool m_bRowsWithoutLimit = false;  // the server's rows of the query without its own LIMIT and OFFSET
    // The table the records are judged against where not the case's: its
    // shadow, whose rows the oracle's transaction shows as the host's
    // transaction holds them.
    std::string m_sRowsTable;
    std::vector<std::vector<std::string>> m_groupRows;
    std::set<int> m_eightBitColumns;  // of a single-byte character set
    bool m_bEightBitKnown = false;
};

}  // namespace diff
