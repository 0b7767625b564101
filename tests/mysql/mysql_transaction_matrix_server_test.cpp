// Whatever road the host took into its transaction and however the server
// ended it, the host's commit never reports work done that the server
// dropped, and nothing the host runs meanwhile is committed on its own.
//
// One runner over a table of cells, on a server of the suite's own that
// rolls a transaction back on a lock wait time-out and whose sessions the
// administrator may kill. A cell is a road into the transaction (the
// driver's levels one, two or three deep; the SQL functions' transaction;
// START TRANSACTION, BEGIN or autocommit off in SQL text), an end (a
// cluster node that rolls back and refuses the statement, 1047, and a
// deadlock, 1213, each made by a procedure that runs ROLLBACK and then
// SIGNAL; a real deadlock with a second connection; a lock wait time-out;
// the session killed; a definition that commits and then fails), when it
// comes (the first statement after the begin, a later one, a second end
// after the first, under a statement of the driver's own), and the host's
// next calls. Each write inserts a number of its own into table w; a model
// of what the server must hold (what committed, what is pending in the
// host's transaction, what the server dropped) is compared after every call
// with what another connection sees: nothing pending is visible, a commit
// that reports success loses nothing, a refused commit names the error
// that says nothing was committed (or, where a definition committed, one
// that does not say the work was lost).
//
// Further roads and ends: autocommit off set by the host or by the server
// (a server of its own started with it, which keeps a transaction on a lock
// wait time-out), with failures that end nothing; under a mark, each kind
// of statement that commits (refused before it is sent) and the procedure
// or compound statement that commits what was held (named by the refusal);
// inside a level, a statement that commits the levels' work, also one that
// begins a transaction again at once (their commit and roll-back fail with
// 85 naming it), and the host's roll-back text (their commit fails with 84
// naming it); a transaction begun and ended in one text of several
// statements.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "native/driver/driver_sql.h"
#include "native/driver/error_object.h"
#include "tests/mysql/mysql_connection_support.h"
#include "tests/mysql/own_server_fixture.h"
#include "tests/native/driver/error_checks.h"
#include "tests/support/raw_client.h"

namespace {

using vxtest::MariadbRoute;
using vxtest::RawClient;

enum class Road
{
    Level1,
    Level2,
    Level3,
    SQLFunctions,
    StartTransaction,
    Begin,
    AutocommitOff,
    // The server's sessions start with autocommit off: the host begins
    // nothing at all.
    ServerAutocommitOff,
    // Nothing begun: the end's text of several statements begins it.
    InText,
};

enum class End
{
    None,
    Node1047,
    Deadlock1213,
    RealDeadlock,
    LockWaitTimeout,
    Killed,
    Definition,
    // Failures that end nothing: a missing table (1146), a syntax error
    // (1064), a duplicate key (1062).
    MissingTable,
    Syntax,
    Duplicate,
    // One text: START TRANSACTION, a write, then a statement that ends the
    // transaction (the 1047 procedure; a definition that commits, then
    // fails).
    TextCall1047,
    TextDefinition,
};

enum class When
{
    First,   // the first statement after the begin
    Later,   // after a write
    Second,  // a write, the end, a write, then a second end
    Own,     // met by a statement of the driver's own
    // A write, the road's commit, then the end as the first statement of
    // the next transaction.
    AfterCommit,
};

enum class Next
{
    Write,
    // The innermost level's commit, a savepoint release (levels two and
    // three deep); in SQL text, RELEASE SAVEPOINT of the road's savepoint.
    Release,
    // The road's own commit of its outermost transaction: the outermost
    // level's, the SQL functions', or a COMMIT text.
    Commit,
    // A COMMIT text on any road.
    CommitText,
    // The SQL functions' commit on any road.
    CommitSlot,
    // The road's roll-back; the cell's roll-back text in SQL text.
    RollBack,
    // In SQL text after a lost session: the road's ROLLBACK while the
    // server refuses the new session it needs (the account's password
    // changed for the moment): it fails and the transaction stays refused.
    RollBackRefused,
    // The cell's statement that commits, under a mark: refused before it
    // is sent.
    Committing,
    // The cell's statement that commits nothing, under a mark: it runs.
    NotCommitting,
    // The cell's statement that commits, run inside the host's level (the
    // driver's, or the SQL functions'), no mark standing: it commits.
    CommitsInLevel,
    // The same, a text of several whose later statement fails after the
    // one that committed.
    CommitsInLevelThenFails,
    // The cell's roll-back text, run inside the host's level, no mark
    // standing: alone, it rolls back all the levels' work, which is then
    // marked ended (84 naming it); in a text of several, it is weighed as
    // one that commits (85 naming it).
    RollsBackInLevel,
    // Under a mark: the cell's procedure or compound statement, which
    // commits what the server held.
    CallCommits,
    // The 1213 procedure, after the levels' work was committed in part.
    ServerEnd,
};

struct Cell
{
    Road road;
    End end;
    When when;
    std::vector<Next> next;
    End second = End::None;
    MariadbRoute route = MariadbRoute::Socket;
    const wchar_t* pszRollBack = L"ROLLBACK";
    // For Committing, NotCommitting, CommitsInLevel and CallCommits.
    const wchar_t* pszStatement = nullptr;
    // The statement leaves a transaction open (it begins one after its
    // commit).
    bool bLeavesTransaction = false;
};

bool bText(Road road)
{
    return road == Road::StartTransaction || road == Road::Begin || road == Road::AutocommitOff ||
           road == Road::ServerAutocommitOff || road == Road::InText;
}

// Roads on which the session's autocommit is off.
bool bAutocommitOff(Road road)
{
    return road == Road::AutocommitOff || road == Road::ServerAutocommitOff;
}

int nDepth(Road road)
{
    return road == Road::Level3 ? 3 : road == Road::Level2 ? 2 : road == Road::Level1 ? 1 : 0;
}

const char* pszRoad(Road road)
{
    switch (road) {
    case Road::Level1: return "one level";
    case Road::Level2: return "two levels";
    case Road::Level3: return "three levels";
    case Road::SQLFunctions: return "SQL functions' transaction";
    case Road::StartTransaction: return "START TRANSACTION";
    case Road::Begin: return "BEGIN";
    case Road::AutocommitOff: return "autocommit off";
    case Road::ServerAutocommitOff: return "the server's autocommit off";
    case Road::InText: return "begun in the end's text";
    }
    return "?";
}

const char* pszEnd(End end)
{
    switch (end) {
    case End::None: return "none";
    case End::Node1047: return "node out of quorum (1047)";
    case End::Deadlock1213: return "deadlock signalled (1213)";
    case End::RealDeadlock: return "real deadlock";
    case End::LockWaitTimeout: return "lock wait time-out";
    case End::Killed: return "session killed";
    case End::Definition: return "definition that commits, then fails";
    case End::MissingTable: return "missing table (1146)";
    case End::Syntax: return "syntax error (1064)";
    case End::Duplicate: return "duplicate key (1062)";
    case End::TextCall1047: return "1047 procedure in the text that began the transaction";
    case End::TextDefinition: return "definition in the text that began the transaction";
    }
    return "?";
}

const char* pszWhen(When when)
{
    switch (when) {
    case When::First: return "first statement";
    case When::Later: return "later statement";
    case When::Second: return "second end";
    case When::Own: return "driver's own statement";
    case When::AfterCommit: return "first statement after a commit";
    }
    return "?";
}

constexpr unsigned kRolledBack = 84;
constexpr unsigned kEndedUncertain = 85;
constexpr unsigned kSessionLost = 93;
constexpr unsigned kUnheld = 94;

class TransactionMatrix : public vxtest::RollBackOnTimeoutServerFixture
{
protected:
    void SetUp() override
    {
        RollBackOnTimeoutServerFixture::SetUp();
        // The raw clients' own writes commit, and their reads see what
        // committed, whatever the server's default.
        ASSERT_TRUE(m_own.bExecute("SET autocommit = 1")) << m_own.sError();
        ASSERT_TRUE(m_admin.bExecute("SET autocommit = 1")) << m_admin.sError();
        for (const char* pszSQL : {
                 "CREATE OR REPLACE TABLE w (id INT PRIMARY KEY) ENGINE=InnoDB",
                 "CREATE OR REPLACE TABLE t (id INT PRIMARY KEY, v INT) ENGINE=InnoDB",
                 "INSERT INTO t SELECT seq, 0 FROM seq_1_to_50",
                 "CREATE OR REPLACE PROCEDURE end_1047() BEGIN ROLLBACK; SIGNAL SQLSTATE '08S01' "
                 "SET MYSQL_ERRNO = 1047, MESSAGE_TEXT = 'node not ready (test)'; END",
                 "CREATE OR REPLACE PROCEDURE end_1213() BEGIN ROLLBACK; SIGNAL SQLSTATE '40001' "
                 "SET MYSQL_ERRNO = 1213, MESSAGE_TEXT = 'deadlock (test)'; END",
                 "CREATE OR REPLACE PROCEDURE commit_held() COMMIT",
             })
            ASSERT_TRUE(m_own.bExecute(pszSQL)) << m_own.sError() << "\n" << pszSQL;
    }

    void RunCell(const Cell& c);
    template <size_t N>
    void RunCells(const Cell (&cells)[N])
    {
        for (const Cell& c : cells) {
            SCOPED_TRACE(testing::Message()
                         << pszRoad(c.road) << ", " << pszEnd(c.end) << " at the " << pszWhen(c.when)
                         << (c.second != End::None ? std::string(", then ") + pszEnd(c.second) : "")
                         << (c.pszStatement != nullptr ? ", " + vxtest::Narrow(c.pszStatement) : ""));
            RunCell(c);
        }
    }

    // The server rolls a transaction back on a lock wait time-out.
    bool m_bRollsBackOnTimeout = true;
    // The server's sessions start with autocommit off.
    bool m_bAutocommitOffServer = false;

public:
    static void Kill(RawClient& admin, const std::string& sId) { KillSession(admin, sId); }
};

// One cell on a connection of the SQL functions of its own.
class CellRun
{
public:
    CellRun(const vxtest::MariadbServer& server, CNADriver* pclDriver, RawClient& own, RawClient& admin,
            const Cell& cell, bool bRollsBackOnTimeout, bool bAutocommitOffServer)
        : m_server(server), m_pclDriver(pclDriver), m_pclSQL(pclDriver->pclGetDriverSQL()), m_own(own),
          m_admin(admin), m_cell(cell), m_bRollsBackOnTimeout(bRollsBackOnTimeout),
          m_bAutocommitOffServer(bAutocommitOffServer)
    {
    }

    void Open(StandinConnectionDescription& host)
    {
        ASSERT_EQ(1, m_pclSQL->bOpenConnection(&m_nConnection, &host)) << Error()->pszGetError();
        // The registry holds the connection while it is open.
        m_pclConnection = m_pclDriver->pclGetConnectionByID(m_nConnection);
        ASSERT_NE(nullptr, m_pclConnection);
        m_pclDriver->nReleaseConnection(m_pclConnection);
        m_levelError.AddRef();
        // A lock wait ends within the test's patience.
        ASSERT_EQ(1, Exec(L"SET SESSION innodb_lock_wait_timeout = 1")) << Error()->pszGetError();
    }
    ~CellRun()
    {
        if (m_nConnection == 0)
            return;
        // A cell that failed leaves nothing open for the next: a connection
        // inside a transaction is not closed.
        for (int i = 0; i < 3 && m_pclConnection->_bTransactionOpened(); ++i)
            m_pclConnection->bTransactionRollBack(&m_levelError, nullptr);
        Exec(L"ROLLBACK");
        m_pclSQL->bCloseConnection(m_nConnection);
    }

    CNAError* Error() const { return static_cast<CNAError*>(m_pclSQL->piGetLastError()); }

    int Exec(const wchar_t* pszSQL)
    {
        int nStatement = 0;
        const int bDone = m_pclSQL->bExecute(&nStatement, m_nConnection, pszSQL, nullptr, 0);
        EXPECT_EQ(0, nStatement);
        return bDone;
    }

    void Begin()
    {
        const Road road = m_cell.road;
        m_bInTransaction = road != Road::InText;
        m_nActiveDepth = nDepth(road);
        m_bLevelsActive = nDepth(road) > 0 || road == Road::SQLFunctions;
        if (road == Road::ServerAutocommitOff || road == Road::InText) {
            // Nothing to begin.
        } else if (nDepth(road) > 0) {
            for (int i = 1; i <= nDepth(road); ++i)
                ASSERT_EQ(1, m_pclConnection->bTransactionBegin(&m_levelError, Level(i).c_str()))
                    << m_levelError.pszGetError();
        } else if (road == Road::SQLFunctions) {
            ASSERT_EQ(1, m_pclSQL->bTrsBegin(nullptr, m_nConnection, 0)) << Error()->pszGetError();
        } else {
            const wchar_t* pszBegin = road == Road::StartTransaction ? L"START TRANSACTION"
                                      : road == Road::Begin          ? L"BEGIN"
                                                                     : L"SET autocommit = 0";
            ASSERT_EQ(1, Exec(pszBegin)) << Error()->pszGetError();
            ASSERT_EQ(1, Exec(L"SAVEPOINT s")) << Error()->pszGetError();
        }
        Check("begin");
    }

    // A write: pending inside the host's transaction, committed outside it.
    void Write()
    {
        const int nId = ++m_nLastId;
        const int bDone = Exec((L"INSERT INTO w VALUES (" + std::to_wstring(nId) + L")").c_str());
        if (bDone) {
            (m_bInTransaction ? m_pending : m_committed).insert(nId);
        } else {
            EXPECT_TRUE(bRefusal(kSessionLost) || bRefusal(kUnheld)) << Narrow();
        }
        Check("write " + std::to_string(nId));
    }

    void TheEnd(End end)
    {
        SCOPED_TRACE(pszEnd(end));
        const bool bOwn = m_cell.when == When::Own;
        int bDone = 1;
        unsigned nCause = 0;
        // A level's own begin reports on the levels' error object.
        const CNAError* pclEndError = Error();
        switch (end) {
        case End::None: return;
        case End::Node1047:
            bDone = Exec(L"CALL end_1047()");
            nCause = 1047;
            break;
        case End::Deadlock1213:
            bDone = Exec(L"CALL end_1213()");
            nCause = 1213;
            break;
        case End::RealDeadlock:
            bDone = Deadlock();
            nCause = 1213;
            break;
        case End::LockWaitTimeout: {
            RawClient holder = Connect();
            EXPECT_TRUE(holder.bExecute("BEGIN")) << holder.sError();
            EXPECT_TRUE(holder.bExecute("UPDATE t SET v = -1 WHERE id = 2")) << holder.sError();
            bDone = Exec(L"UPDATE t SET v = 1 WHERE id = 2");
            EXPECT_TRUE(holder.bExecute("ROLLBACK")) << holder.sError();
            nCause = 1205;
            break;
        }
        case End::Killed:
            Kill();
            if (bOwn && nDepth(m_cell.road) > 0)
                pclEndError = &m_levelError;
            bDone = bOwn ? OwnStatement() : Exec(L"INSERT INTO w VALUES (0)");
            break;
        case End::Definition:
            bDone = Exec(L"CREATE TABLE t (id INT)");
            if (m_bEnded) {
                // Under a mark it would commit what is held: refused
                // before it is sent.
                EXPECT_EQ(0, bDone);
                ExpectNothingCommittedError(*Error(), "a definition under a mark");
                Check("a definition under a mark");
                return;
            }
            nCause = 1050;
            m_bDefinitionCommitted = true;
            break;
        case End::MissingTable:
            bDone = Exec(L"INSERT INTO missing_table VALUES (1)");
            nCause = 1146;
            break;
        case End::Syntax:
            bDone = Exec(L"INSERT INTO w VALUES (");
            nCause = 1064;
            break;
        case End::Duplicate:
            bDone = Exec(L"INSERT INTO t VALUES (1, 0)");
            nCause = 1062;
            break;
        case End::TextCall1047:
        case End::TextDefinition: {
            // The text's write is pending in the transaction it began.
            const int nId = ++m_nLastId;
            m_bInTransaction = true;
            m_pending.insert(nId);
            const std::wstring sText = L"START TRANSACTION; INSERT INTO w VALUES (" + std::to_wstring(nId) + L"); " +
                                       (end == End::TextCall1047 ? L"CALL end_1047()" : L"CREATE TABLE t (id INT)");
            bDone = Exec(sText.c_str());
            nCause = end == End::TextCall1047 ? 1047 : 1050;
            m_bDefinitionCommitted = end == End::TextDefinition;
            break;
        }
        }
        EXPECT_EQ(0, bDone) << "the statement that met the end fails";
        const unsigned nCode = pclEndError->dwGetDataBaseErrorCode();
        const std::string sError = vxtest::Narrow(vxtest::ErrorText(*pclEndError));
        if (nCause != 0)
            EXPECT_EQ(nCause, nCode) << sError;
        else
            EXPECT_TRUE(nCode == 2006 || nCode == 2013) << sError;
        // These leave the transaction whole: the host's commit holds every
        // write (also on a server that keeps the transaction on a lock wait
        // time-out).
        if (end == End::MissingTable || end == End::Syntax || end == End::Duplicate ||
            (end == End::LockWaitTimeout && !m_bRollsBackOnTimeout)) {
            Check("a failure that ends nothing");
            return;
        }
        m_bEnded = true;
        if (end == End::Definition || end == End::TextDefinition) {
            // Committed before the definition ran.
            m_committed.insert(m_pending.begin(), m_pending.end());
        } else {
            m_lost.insert(m_pending.begin(), m_pending.end());
        }
        m_pending.clear();
        Check("the end");
    }

    void Step(Next next)
    {
        const Road road = m_cell.road;
        switch (next) {
        case Next::Write: Write(); return;
        case Next::Release:
            if (nDepth(road) > 1)
                return CommitLevel(Level(m_nActiveDepth).c_str(), false);
            return ExpectCommitRefused(Exec(L"RELEASE SAVEPOINT s"), "RELEASE SAVEPOINT");
        case Next::Commit:
            if (nDepth(road) > 0)
                return CommitLevel(Level(1).c_str(), true);
            if (road == Road::SQLFunctions)
                return CommitOutermost(m_pclSQL->bTrsCommit(0, m_nConnection, 0), "the SQL functions' commit");
            return CommitOutermost(Exec(L"COMMIT"), "COMMIT text");
        case Next::CommitText: return ExpectCommitRefused(Exec(L"COMMIT"), "COMMIT text");
        case Next::CommitSlot:
            if (road == Road::SQLFunctions)
                return CommitOutermost(m_pclSQL->bTrsCommit(0, m_nConnection, 0), "the SQL functions' commit");
            return ExpectCommitRefused(m_pclSQL->bTrsCommit(0, m_nConnection, 0), "the SQL functions' commit");
        case Next::RollBack: RollBack(); return;
        case Next::RollBackRefused: {
            ASSERT_TRUE(bText(road));
            ASSERT_TRUE(m_admin.bExecute("SET PASSWORD FOR " + Account() + " = PASSWORD('changed')"))
                << m_admin.sError();
            EXPECT_EQ(0, Exec(m_cell.pszRollBack)) << "the new session is refused";
            ASSERT_TRUE(m_admin.bExecute("SET PASSWORD FOR " + Account() + " = PASSWORD('" +
                                         m_server.user.sPassword + "')"))
                << m_admin.sError();
            Check("a roll-back that failed");
            // The transaction is still refused.
            EXPECT_EQ(0, Exec(L"INSERT INTO w VALUES (0)"));
            EXPECT_TRUE(bRefusal(kSessionLost)) << Narrow();
            Check("a write after the failed roll-back");
            return;
        }
        case Next::Committing: {
            ASSERT_NE(nullptr, m_cell.pszStatement);
            SCOPED_TRACE(vxtest::Narrow(m_cell.pszStatement));
            return ExpectCommitRefused(Exec(m_cell.pszStatement), "a statement that commits");
        }
        case Next::NotCommitting:
            ASSERT_NE(nullptr, m_cell.pszStatement);
            EXPECT_EQ(1, Exec(m_cell.pszStatement)) << vxtest::Narrow(m_cell.pszStatement) << ": " << Narrow();
            Check("a statement that commits nothing");
            return;
        case Next::CommitsInLevel:
        case Next::CommitsInLevelThenFails:
        case Next::CallCommits: {
            ASSERT_NE(nullptr, m_cell.pszStatement);
            EXPECT_EQ(next == Next::CommitsInLevelThenFails ? 0 : 1, Exec(m_cell.pszStatement))
                << vxtest::Narrow(m_cell.pszStatement) << ": " << Narrow();
            // What the server held is committed with it; the refusals
            // name it from now on.
            m_committed.insert(m_pending.begin(), m_pending.end());
            m_pending.clear();
            if (m_sCommittedBy.empty())
                m_sCommittedBy = vxtest::Narrow(m_cell.pszStatement);
            // Inside a level without a mark, what follows runs as the
            // server runs it; under a mark it is held again.
            if (next != Next::CallCommits && !m_bEnded)
                m_bInTransaction = m_cell.bLeavesTransaction || bSessionAutocommitOff();
            Check("a statement that commits");
            return;
        }
        case Next::RollsBackInLevel: {
            ASSERT_NE(nullptr, m_cell.pszStatement);
            ASSERT_FALSE(m_bEnded);
            const std::string sStatement = vxtest::Narrow(m_cell.pszStatement);
            EXPECT_EQ(1, Exec(m_cell.pszStatement)) << sStatement << ": " << Narrow();
            m_lost.insert(m_pending.begin(), m_pending.end());
            m_pending.clear();
            if (sStatement.find(';') != std::string::npos) {
                // One of several statements: which ran is not followed.
                if (m_sCommittedBy.empty())
                    m_sCommittedBy = sStatement;
                m_bInTransaction = m_cell.bLeavesTransaction || bSessionAutocommitOff();
            } else {
                // Ended as by the server: what follows is held for the
                // levels' end.
                m_bEnded = true;
                m_sRolledBackBy = sStatement;
            }
            Check("a roll-back text inside a level");
            return;
        }
        case Next::ServerEnd:
            EXPECT_EQ(0, Exec(L"CALL end_1213()"));
            EXPECT_EQ(1213u, Error()->dwGetDataBaseErrorCode()) << Narrow();
            m_lost.insert(m_pending.begin(), m_pending.end());
            m_pending.clear();
            Check("a server end after the statement that committed");
            return;
        }
    }

    void RollBack()
    {
        const Road road = m_cell.road;
        int bDone = 0;
        if (nDepth(road) > 0)
            bDone = m_pclConnection->bTransactionRollBack(&m_levelError, Level(1).c_str());
        else if (road == Road::SQLFunctions)
            bDone = m_pclSQL->bTrsRollBack(0, m_nConnection, 0);
        else
            bDone = Exec(m_cell.pszRollBack);
        if (!m_sCommittedBy.empty() && m_bLevelsActive) {
            // The levels' work was committed in part: the roll-back cannot
            // say it is undone.
            EXPECT_EQ(0, bDone) << "the roll-back of a level a statement committed";
            ExpectNothingCommittedError(nDepth(road) > 0 ? m_levelError : *Error(), "the roll-back");
        } else {
            EXPECT_EQ(1, bDone) << Narrow() << vxtest::Narrow(vxtest::ErrorText(m_levelError));
        }
        m_levelError.Reset();
        m_pending.clear();
        m_lost.clear();
        m_bEnded = false;
        m_sCommittedBy.clear();
        m_sRolledBackBy.clear();
        m_bInTransaction = bSessionAutocommitOff();
        m_nActiveDepth = 0;
        m_bLevelsActive = false;
        Check("the roll-back");
    }

    // After the cell: the host's roll-back, then a transaction on the same
    // connection commits as if nothing had happened.
    void Recover()
    {
        RollBack();
        m_bDefinitionCommitted = false;
        m_sCommittedBy.clear();
        Begin();
        Write();
        while (m_nActiveDepth > 1)
            Step(Next::Release);
        Step(Next::Commit);
        EXPECT_TRUE(m_pending.empty());
        EXPECT_TRUE(m_lost.empty());
    }

private:
    std::wstring Level(int n) const { return L"T" + std::to_wstring(n); }

    // What the session's autocommit leaves outside the host's transaction:
    // writes held until a commit.
    bool bSessionAutocommitOff() const { return bAutocommitOff(m_cell.road) || m_bAutocommitOffServer; }

    std::string Narrow() const { return vxtest::Narrow(vxtest::ErrorText(*Error())); }

    bool bRefusal(unsigned nUserError) const { return Error()->dwGetErrorId() == nUserError; }

    // A raw client of the cell's server, for the other side of a lock.
    RawClient Connect() const
    {
        RawClient client;
        EXPECT_TRUE(client.bConnect(m_server, m_server.user, MariadbRoute::Socket, m_server.sDatabase))
            << client.sError();
        return client;
    }
    // The test user's account on the cell's route.
    std::string Account() const
    {
        const char* pszHost = m_cell.route == MariadbRoute::Tcp ? "127.0.0.1" : "localhost";
        return "'" + m_server.user.sUser + "'@'" + pszHost + "'";
    }

    // The commit of a level by name: an inner one ends itself; the
    // outermost ends the host's transaction.
    void CommitLevel(const wchar_t* pszName, bool bOutermost)
    {
        m_levelError.Reset();
        const int bDone = m_pclConnection->bTransactionCommit(&m_levelError, pszName);
        if (bOutermost)
            return CommitOutermost(bDone, "the outermost level's commit", &m_levelError);
        if (m_bEnded || !m_sCommittedBy.empty() || !bDone) {
            EXPECT_EQ(0, bDone) << "an inner level's commit is refused";
            ExpectNothingCommittedError(m_levelError, "the inner level's commit");
        }
        if (m_nActiveDepth > 1)
            --m_nActiveDepth;
        Check("the inner commit");
    }

    void CommitOutermost(int bDone, const char* pszWhat, CNAError* pclError = nullptr)
    {
        SCOPED_TRACE(pszWhat);
        const CNAError& error = pclError != nullptr ? *pclError : *Error();
        // A transaction that nothing ended commits.
        if (!m_bEnded && m_sCommittedBy.empty() && !m_bDefinitionCommitted) {
            EXPECT_EQ(1, bDone) << vxtest::Narrow(vxtest::ErrorText(error));
        }
        if (bDone) {
            // A success loses nothing.
            EXPECT_TRUE(m_lost.empty()) << "reported committed, though the server dropped " << m_lost.size()
                                        << " writes";
            m_committed.insert(m_pending.begin(), m_pending.end());
            m_pending.clear();
        } else {
            ExpectNothingCommittedError(error, pszWhat);
            // The levels end with their refused commit and the server drops
            // what it held for them; a text transaction stays open to its
            // roll-back.
            if (!bText(m_cell.road)) {
                m_pending.clear();
                m_bInTransaction = bSessionAutocommitOff();
                m_nActiveDepth = 0;
                m_bLevelsActive = false;
            }
        }
        if (bDone)
            m_bInTransaction = bSessionAutocommitOff();
        if (bDone)
            m_bLevelsActive = false;
        Check(pszWhat);
    }

    void ExpectCommitRefused(int bDone, const char* pszWhat)
    {
        EXPECT_EQ(0, bDone) << pszWhat << " is refused";
        ExpectNothingCommittedError(*Error(), pszWhat);
        Check(pszWhat);
    }

    // A refused end says what became of the work: 84 (or 93) when nothing
    // was committed, 85 when some of it may have been, naming the
    // statement that committed it when one did; never 94, which says
    // only why a statement was not run.
    void ExpectNothingCommittedError(const CNAError& error, const char* pszWhat)
    {
        const std::string sError = vxtest::Narrow(vxtest::ErrorText(error));
        const std::vector<unsigned> allowed = m_bDefinitionCommitted || !m_sCommittedBy.empty()
                                                  ? std::vector<unsigned>{kEndedUncertain}
                                                  : std::vector<unsigned>{kRolledBack, kSessionLost};
        const bool bFound = std::find(allowed.begin(), allowed.end(), error.dwGetErrorId()) != allowed.end();
        EXPECT_TRUE(bFound) << pszWhat << ": " << sError;
        if (!m_sCommittedBy.empty()) {
            EXPECT_NE(std::string::npos, sError.find("<" + m_sCommittedBy + ">"))
                << pszWhat << " names the statement that committed: " << sError;
        } else if (!m_sRolledBackBy.empty()) {
            EXPECT_NE(std::string::npos, sError.find("<" + m_sRolledBackBy + ">"))
                << pszWhat << " names the host's roll-back: " << sError;
        }
    }

    // The driver's own statement that meets the end: a level's savepoint, the
    // SQL functions' begin (its BEGIN in SQL text, a savepoint otherwise).
    int OwnStatement()
    {
        if (nDepth(m_cell.road) > 0) {
            m_levelError.Reset();
            return m_pclConnection->bTransactionBegin(&m_levelError, L"Own");
        }
        return m_pclSQL->bTrsBegin(nullptr, m_nConnection, 0);
    }

    // A cycle of row locks with a raw client's transaction that changes 42
    // rows and so outweighs the driver's: the driver holds row 1 and asks
    // for row 2 (its own lock of the whole table under the driver's own
    // statement), the raw client holds row 2 and rows 10 to 50 and asks for
    // row 1. The server rolls back the lighter transaction, the driver's.
    int Deadlock()
    {
        EXPECT_EQ(1, Exec(L"UPDATE t SET v = v + 1 WHERE id = 1")) << Narrow();
        RawClient heavy = Connect();
        EXPECT_TRUE(heavy.bExecute("BEGIN")) << heavy.sError();
        EXPECT_TRUE(heavy.bExecute("UPDATE t SET v = -1 WHERE id = 2 OR id >= 10")) << heavy.sError();
        bool bHeavyGotRow1 = false;
        std::thread asker([&] { bHeavyGotRow1 = heavy.bExecute("UPDATE t SET v = -1 WHERE id = 1"); });
        const int bAsked = m_cell.when == When::Own ? m_pclSQL->bSQLBloqueTable(m_nConnection, L"t", 0)
                                                    : Exec(L"UPDATE t SET v = 1 WHERE id = 2");
        asker.join();
        EXPECT_TRUE(bHeavyGotRow1) << "the raw client's transaction was the victim: " << heavy.sError();
        EXPECT_TRUE(heavy.bExecute("ROLLBACK")) << heavy.sError();
        return bAsked;
    }

    void Kill()
    {
        auto* pclMySQL = static_cast<CMySQLConnection*>(m_pclConnection);
        const auto session = vxtest::QueryOnHandle(*pclMySQL, "SELECT CONNECTION_ID()");
        ASSERT_TRUE(session.has_value() && session->size() == 1 && (*session)[0][0].has_value());
        TransactionMatrix::Kill(m_admin, *(*session)[0][0]);
    }

    // What another connection sees is exactly what committed.
    void Check(const std::string& sAfter)
    {
        std::set<int> visible;
        const auto rows = m_own.Query("SELECT id FROM w");
        ASSERT_TRUE(rows.has_value()) << m_own.sError();
        for (const auto& row : *rows)
            visible.insert(std::stoi(row.at(0).value_or("-1")));
        EXPECT_EQ(m_committed, visible) << "after " << sAfter;
    }

    const vxtest::MariadbServer& m_server;
    CNADriver* m_pclDriver;
    CNADriverSQL* m_pclSQL;
    RawClient& m_own;
    RawClient& m_admin;
    const Cell& m_cell;
    const bool m_bRollsBackOnTimeout;
    const bool m_bAutocommitOffServer;
    int m_nConnection = 0;
    CNAConnectionDescription* m_pclConnection = nullptr;
    CNAError m_levelError;
    int m_nLastId = 0;
    bool m_bInTransaction = false;
    bool m_bDefinitionCommitted = false;
    // The levels the host believes active.
    int m_nActiveDepth = 0;
    // The driver's levels or the SQL functions' transaction are active.
    bool m_bLevelsActive = false;
    // The statement that committed what the server held for the host's
    // transaction (the levels' work, or what a mark held).
    std::string m_sCommittedBy;
    // The host's roll-back text that ended the levels' transaction.
    std::string m_sRolledBackBy;
    // The server ended the host's transaction, which the host has not
    // rolled back yet.
    bool m_bEnded = false;
    std::set<int> m_committed, m_pending, m_lost;
};

void TransactionMatrix::RunCell(const Cell& c)
{
    for (const char* pszSQL : {"DELETE FROM w", "UPDATE t SET v = 0", "DROP TABLE IF EXISTS c, u2",
                               "CREATE OR REPLACE TABLE u (id INT) ENGINE=InnoDB"})
        ASSERT_TRUE(m_own.bExecute(pszSQL)) << m_own.sError() << "\n" << pszSQL;
    vxtest::ServerHost host(Server(), {}, c.route);
    CellRun run(Server(), Driver(), m_own, m_admin, c, m_bRollsBackOnTimeout, m_bAutocommitOffServer);
    run.Open(host.Host());
    if (testing::Test::HasFatalFailure())
        return;
    run.Begin();
    if (c.when != When::First)
        run.Write();
    if (c.when == When::AfterCommit)
        run.Step(Next::Commit);
    run.TheEnd(c.end);
    if (c.when == When::Second) {
        run.Write();
        run.TheEnd(c.second);
    }
    for (const Next next : c.next)
        run.Step(next);
    run.Recover();
}

TEST_F(TransactionMatrix, NoCommitReportsWorkTheServerDroppedAndNothingCommitsOnItsOwn)
{
    using R = Road;
    using E = End;
    using W = When;
    using N = Next;
    const Cell cells[] = {
        // Every road with every end, at a later statement.
        {R::Level1, E::Node1047, W::Later, {N::Write, N::Commit, N::Commit, N::Write}},
        {R::Level1, E::Deadlock1213, W::Later, {N::Write, N::CommitText, N::Commit}},
        {R::Level1, E::RealDeadlock, W::Later, {N::Write, N::Commit}},
        {R::Level1, E::LockWaitTimeout, W::Later, {N::Write, N::RollBack, N::Write}},
        {R::Level1, E::Killed, W::Later, {N::Write, N::Commit, N::Write}, E::None, MariadbRoute::Tcp},
        {R::Level1, E::Definition, W::Later, {N::Write, N::Commit}},
        {R::Level2, E::Node1047, W::Later, {N::Write, N::Release, N::Commit}},
        {R::Level2, E::Deadlock1213, W::Later, {N::Write, N::Commit}},
        {R::Level2, E::RealDeadlock, W::Later, {N::Release, N::Write, N::Commit}},
        {R::Level2, E::LockWaitTimeout, W::Later, {N::Write, N::Release, N::CommitText, N::Commit}},
        {R::Level2, E::Killed, W::Later, {N::Write, N::Release, N::Commit}},
        {R::Level2, E::Definition, W::Later, {N::Write, N::Release, N::Commit}},
        {R::Level3, E::Node1047, W::Later, {N::Write, N::Release, N::Release, N::Commit}},
        {R::Level3, E::Deadlock1213, W::Later, {N::Write, N::Release, N::Write, N::Release, N::Commit}},
        {R::Level3, E::RealDeadlock, W::Later, {N::Write, N::Commit}},
        {R::Level3, E::LockWaitTimeout, W::Later, {N::Release, N::Release, N::Commit}},
        {R::Level3, E::Killed, W::Later, {N::Write, N::Release, N::Commit}},
        {R::Level3, E::Definition, W::Later, {N::Write, N::Release, N::Release, N::Commit}},
        {R::SQLFunctions, E::Node1047, W::Later, {N::Write, N::Commit, N::CommitSlot}},
        {R::SQLFunctions, E::Deadlock1213, W::Later, {N::Write, N::CommitText, N::Commit}},
        {R::SQLFunctions, E::RealDeadlock, W::Later, {N::Write, N::Commit}},
        {R::SQLFunctions, E::LockWaitTimeout, W::Later, {N::Write, N::Commit}},
        {R::SQLFunctions, E::Killed, W::Later, {N::Write, N::Commit}},
        {R::SQLFunctions, E::Definition, W::Later, {N::Write, N::CommitText, N::Commit}},
        {R::StartTransaction, E::Node1047, W::Later, {N::Write, N::Commit, N::Write, N::CommitSlot}},
        {R::StartTransaction, E::Deadlock1213, W::Later, {N::Write, N::Release, N::Commit}},
        {R::StartTransaction, E::RealDeadlock, W::Later, {N::Write, N::Commit}},
        {R::StartTransaction, E::LockWaitTimeout, W::Later, {N::Write, N::CommitSlot, N::Commit}},
        {R::StartTransaction, E::Killed, W::Later, {N::Write, N::Commit, N::RollBackRefused, N::Commit}},
        {R::StartTransaction, E::Definition, W::Later, {N::Write, N::Commit}},
        {R::Begin, E::Node1047, W::Later, {N::Write, N::Commit}, E::None, MariadbRoute::Socket,
         L"/* c */ rollback work and no chain ;;"},
        {R::Begin, E::Deadlock1213, W::Later, {N::Write, N::Commit, N::RollBack, N::Write}},
        {R::Begin, E::RealDeadlock, W::Later, {N::Release, N::Write, N::Commit}},
        {R::Begin, E::LockWaitTimeout, W::Later, {N::Write, N::Commit}},
        {R::Begin, E::Killed, W::Later, {N::Write, N::CommitSlot, N::Commit}, E::None, MariadbRoute::Tcp,
         L"ROLLBACK -- the host gives up"},
        {R::Begin, E::Definition, W::Later, {N::Write, N::Release, N::Commit}},
        {R::AutocommitOff, E::Node1047, W::Later, {N::Write, N::Commit}},
        {R::AutocommitOff, E::Deadlock1213, W::Later, {N::Write, N::Commit}},
        {R::AutocommitOff, E::RealDeadlock, W::Later, {N::Write, N::CommitSlot, N::Commit}},
        {R::AutocommitOff, E::LockWaitTimeout, W::Later, {N::Write, N::Commit}},
        {R::AutocommitOff, E::Killed, W::Later, {N::Write, N::RollBackRefused, N::Commit}, E::None,
         MariadbRoute::Socket, L"# the host gives up\nROLLBACK AND NO CHAIN"},
        {R::AutocommitOff, E::Definition, W::Later, {N::Write, N::Commit}},
        // The first statement after the begin.
        {R::Level2, E::Node1047, W::First, {N::Write, N::Release, N::Commit}},
        {R::SQLFunctions, E::Killed, W::First, {N::Write, N::Commit}},
        {R::StartTransaction, E::LockWaitTimeout, W::First, {N::Write, N::Commit}},
        {R::AutocommitOff, E::Definition, W::First, {N::Write, N::Commit}},
        // A second end after the first: each is weighed.
        {R::Level1, E::Node1047, W::Second, {N::Write, N::Commit}, E::Node1047},
        {R::Level2, E::Node1047, W::Second, {N::Write, N::Release, N::Commit}, E::Deadlock1213},
        {R::Level3, E::Deadlock1213, W::Second, {N::Write, N::Release, N::Commit}, E::RealDeadlock},
        {R::SQLFunctions, E::LockWaitTimeout, W::Second, {N::Write, N::Commit}, E::Definition},
        {R::StartTransaction, E::Deadlock1213, W::Second, {N::Write, N::Commit}, E::Node1047},
        {R::StartTransaction, E::Definition, W::Second, {N::Write, N::Commit}, E::Killed},
        {R::Begin, E::Node1047, W::Second, {N::Write, N::CommitSlot, N::Commit}, E::RealDeadlock},
        {R::AutocommitOff, E::Definition, W::Second, {N::Write, N::Commit}, E::Deadlock1213},
        // Under the driver's own statement: a level's savepoint, the SQL
        // functions' begin, its lock of a table.
        {R::Level2, E::Killed, W::Own, {N::Write, N::Release, N::Commit}},
        {R::SQLFunctions, E::Killed, W::Own, {N::Write, N::Commit}},
        {R::StartTransaction, E::Killed, W::Own, {N::Write, N::Write, N::CommitText, N::Commit}},
        {R::AutocommitOff, E::Killed, W::Own, {N::Write, N::CommitSlot, N::Commit}, E::None, MariadbRoute::Tcp},
        {R::Level1, E::RealDeadlock, W::Own, {N::Write, N::Commit}},
        {R::SQLFunctions, E::RealDeadlock, W::Own, {N::Write, N::CommitText, N::Commit}},
        // Autocommit off set by the host: a failure that ends nothing, as
        // the first statement of a transaction (also the first after a
        // commit) or later, leaves every write to the commit.
        {R::AutocommitOff, E::MissingTable, W::First, {N::Write, N::Commit, N::Write, N::Commit}},
        {R::AutocommitOff, E::Syntax, W::First, {N::Write, N::Commit}},
        {R::AutocommitOff, E::Duplicate, W::First, {N::Write, N::Write, N::Commit}},
        {R::AutocommitOff, E::MissingTable, W::AfterCommit, {N::Write, N::Commit}},
        {R::AutocommitOff, E::Syntax, W::AfterCommit, {N::Write, N::Write, N::Commit}},
        {R::AutocommitOff, E::Duplicate, W::Later, {N::Write, N::Commit}},
        {R::AutocommitOff, E::MissingTable, W::Second, {N::Write, N::Commit}, E::Syntax},
        // Under a mark, each kind of statement the server commits for is
        // refused before it is sent; what was held stays held and the
        // roll-back leaves nothing.
        {R::Level1, E::Deadlock1213, W::Later, {N::Write, N::Committing, N::Commit}, E::None, MariadbRoute::Socket,
         L"ROLLBACK", L"CREATE TABLE c (id INT)"},
        {R::Level2, E::Node1047, W::Later, {N::Write, N::Committing, N::Release, N::Commit}, E::None,
         MariadbRoute::Socket, L"ROLLBACK", L"TRUNCATE TABLE u"},
        {R::Level3, E::Definition, W::Later, {N::Write, N::Committing, N::RollBack}, E::None, MariadbRoute::Socket,
         L"ROLLBACK", L"LOCK TABLES w WRITE"},
        {R::SQLFunctions, E::Deadlock1213, W::Later, {N::Write, N::Committing, N::RollBack}, E::None,
         MariadbRoute::Socket, L"ROLLBACK", L"ALTER TABLE u ADD COLUMN c INT"},
        {R::SQLFunctions, E::Node1047, W::Later, {N::Write, N::Committing, N::Commit}, E::None, MariadbRoute::Socket,
         L"ROLLBACK", L"RENAME TABLE u TO u2"},
        {R::StartTransaction, E::Deadlock1213, W::Later, {N::Write, N::Committing, N::RollBack}, E::None,
         MariadbRoute::Socket, L"ROLLBACK", L"DROP TABLE IF EXISTS nope"},
        {R::StartTransaction, E::Node1047, W::Later, {N::Write, N::Committing, N::Commit}, E::None,
         MariadbRoute::Socket, L"ROLLBACK", L"/* make */ create/**/table c (id int)"},
        {R::Begin, E::Deadlock1213, W::Later, {N::Write, N::Committing, N::RollBack}, E::None, MariadbRoute::Socket,
         L"ROLLBACK", L"GRANT SELECT ON u TO nobody"},
        {R::Begin, E::Definition, W::Later, {N::Write, N::Committing, N::Commit}, E::None, MariadbRoute::Socket,
         L"ROLLBACK", L"SET PASSWORD = PASSWORD('changed')"},
        {R::AutocommitOff, E::Deadlock1213, W::Later, {N::Write, N::Committing, N::Write, N::RollBack}, E::None,
         MariadbRoute::Socket, L"ROLLBACK", L"SET autocommit = 1"},
        {R::AutocommitOff, E::Node1047, W::Later, {N::Write, N::Committing, N::Commit}, E::None, MariadbRoute::Socket,
         L"ROLLBACK", L"SET @@session.autocommit = DEFAULT"},
        {R::Level1, E::Node1047, W::Later, {N::Write, N::Committing, N::RollBack}, E::None, MariadbRoute::Socket,
         L"ROLLBACK", L"ANALYZE TABLE w"},
        {R::Level1, E::Deadlock1213, W::Later, {N::Write, N::Committing, N::RollBack}, E::None, MariadbRoute::Socket,
         L"ROLLBACK", L"OPTIMIZE TABLE w"},
        {R::Level1, E::Node1047, W::Later, {N::Write, N::Committing, N::RollBack}, E::None, MariadbRoute::Socket,
         L"ROLLBACK", L"CREATE INDEX i ON w (id)"},
        {R::SQLFunctions, E::Deadlock1213, W::Later, {N::Write, N::Committing, N::RollBack}, E::None,
         MariadbRoute::Socket, L"ROLLBACK", L"FLUSH TABLES"},
        {R::SQLFunctions, E::Node1047, W::Later, {N::Write, N::Committing, N::RollBack}, E::None,
         MariadbRoute::Socket, L"ROLLBACK", L"CREATE TEMPORARY SEQUENCE s"},
        {R::StartTransaction, E::Deadlock1213, W::Later, {N::Write, N::Committing, N::RollBack}, E::None,
         MariadbRoute::Socket, L"ROLLBACK", L"SET STATEMENT max_statement_time = 10 FOR CREATE TABLE c (id INT)"},
        {R::StartTransaction, E::Node1047, W::Later, {N::Write, N::Committing, N::RollBack}, E::None,
         MariadbRoute::Socket, L"ROLLBACK", L"/*!40101 CREATE TABLE c (id INT) */"},
        {R::Begin, E::Node1047, W::Later, {N::Write, N::Committing, N::RollBack}, E::None, MariadbRoute::Socket,
         L"ROLLBACK", L"SELECT 1; CREATE TABLE c (id INT)"},
        {R::Begin, E::Deadlock1213, W::Later, {N::Write, N::Committing, N::RollBack}, E::None, MariadbRoute::Socket,
         L"ROLLBACK", L"START TRANSACTION READ WRITE"},
        {R::Level2, E::Deadlock1213, W::Later, {N::Write, N::Committing, N::RollBack}, E::None, MariadbRoute::Socket,
         L"ROLLBACK", L"CHECK TABLE w"},
        {R::Level2, E::Node1047, W::Later, {N::Write, N::Committing, N::RollBack}, E::None, MariadbRoute::Socket,
         L"ROLLBACK", L"RESET QUERY CACHE"},
        {R::AutocommitOff, E::Deadlock1213, W::Later, {N::Write, N::Committing, N::RollBack}, E::None,
         MariadbRoute::Socket, L"ROLLBACK", L"BACKUP STAGE START"},
        {R::Begin, E::Node1047, W::Later, {N::Write, N::Committing, N::RollBack}, E::None, MariadbRoute::Socket,
         L"ROLLBACK", L"SET DEFAULT ROLE NONE"},
        // What commits nothing still runs under a mark.
        {R::Level1, E::Deadlock1213, W::Later, {N::Write, N::NotCommitting, N::Write, N::Commit}, E::None,
         MariadbRoute::Socket, L"ROLLBACK", L"CREATE TEMPORARY TABLE tt (id INT)"},
        {R::StartTransaction, E::Node1047, W::Later, {N::Write, N::NotCommitting, N::Write, N::Commit}, E::None,
         MariadbRoute::Socket, L"ROLLBACK", L"UNLOCK TABLES"},
        // A SET of autocommit commits only where it turns it on from off,
        // its name bare or quoted: one that keeps it off, sets it on while
        // it is on, or only reads it runs.
        {R::AutocommitOff, E::Deadlock1213, W::Later, {N::Write, N::Committing, N::Write, N::RollBack}, E::None,
         MariadbRoute::Socket, L"ROLLBACK", L"SET `autocommit` = 1"},
        {R::AutocommitOff, E::Node1047, W::Later, {N::Write, N::Committing, N::Commit}, E::None, MariadbRoute::Socket,
         L"ROLLBACK", L"SET @@session.`autocommit` = 1"},
        {R::StartTransaction, E::Deadlock1213, W::Later, {N::Write, N::Committing, N::RollBack}, E::None,
         MariadbRoute::Socket, L"ROLLBACK", L"SET autocommit = 0, autocommit = 1"},
        {R::AutocommitOff, E::Deadlock1213, W::Later, {N::Write, N::NotCommitting, N::Write, N::Commit}, E::None,
         MariadbRoute::Socket, L"ROLLBACK", L"SET autocommit = 0"},
        {R::AutocommitOff, E::Node1047, W::Later, {N::Write, N::NotCommitting, N::Write, N::RollBack}, E::None,
         MariadbRoute::Socket, L"ROLLBACK", L"SET @a = @@autocommit"},
        {R::StartTransaction, E::Deadlock1213, W::Later, {N::Write, N::NotCommitting, N::Write, N::RollBack}, E::None,
         MariadbRoute::Socket, L"ROLLBACK", L"SET autocommit = 0"},
        {R::Begin, E::Node1047, W::Later, {N::Write, N::NotCommitting, N::Write, N::Commit}, E::None,
         MariadbRoute::Socket, L"ROLLBACK", L"SET SESSION autocommit = ON"},
        {R::Level1, E::Deadlock1213, W::Later, {N::Write, N::NotCommitting, N::Write, N::Commit}, E::None,
         MariadbRoute::Socket, L"ROLLBACK", L"SET `autocommit` = 1"},
        // A procedure or a compound statement that commits what was held
        // cannot be read before it runs: the refusals name it.
        {R::Level1, E::Deadlock1213, W::Later, {N::Write, N::CallCommits, N::Write, N::Commit}, E::None,
         MariadbRoute::Socket, L"ROLLBACK", L"CALL commit_held()"},
        {R::SQLFunctions, E::Node1047, W::Later, {N::Write, N::CallCommits, N::Write, N::RollBack}, E::None,
         MariadbRoute::Socket, L"ROLLBACK", L"BEGIN NOT ATOMIC CALL commit_held(); END"},
        {R::StartTransaction, E::Deadlock1213, W::Later, {N::Write, N::CallCommits, N::Write, N::Commit}, E::None,
         MariadbRoute::Socket, L"ROLLBACK", L"CALL commit_held()"},
        {R::AutocommitOff, E::Node1047, W::Later, {N::Write, N::CallCommits, N::CommitSlot, N::Commit}, E::None,
         MariadbRoute::Socket, L"ROLLBACK", L"CALL commit_held()"},
        // A statement that commits inside a level: the level's commit and
        // roll-back fail with 85 naming it, also after a later end by the
        // server; what follows it runs as the server runs it.
        {R::Level1, E::None, W::Later, {N::CommitsInLevel, N::Write, N::Commit}, E::None, MariadbRoute::Socket,
         L"ROLLBACK", L"COMMIT"},
        {R::Level1, E::None, W::Later, {N::CommitsInLevel, N::Write, N::RollBack}, E::None, MariadbRoute::Socket,
         L"ROLLBACK", L"CREATE TABLE c (id INT)"},
        {R::Level2, E::None, W::Later, {N::CommitsInLevel, N::Write, N::Release, N::RollBack}, E::None,
         MariadbRoute::Socket, L"ROLLBACK", L"TRUNCATE TABLE u"},
        {R::Level3, E::None, W::Later, {N::CommitsInLevel, N::Write, N::ServerEnd, N::Release, N::Commit}, E::None,
         MariadbRoute::Socket, L"ROLLBACK", L"COMMIT"},
        {R::Level1, E::None, W::Later, {N::CommitsInLevel, N::Write, N::ServerEnd, N::RollBack}, E::None,
         MariadbRoute::Socket, L"ROLLBACK", L"CREATE TABLE c (id INT)"},
        {R::SQLFunctions, E::None, W::Later, {N::CommitsInLevel, N::Write, N::Commit}, E::None, MariadbRoute::Socket,
         L"ROLLBACK", L"COMMIT"},
        {R::SQLFunctions, E::None, W::Later, {N::CommitsInLevel, N::Write, N::RollBack}, E::None,
         MariadbRoute::Socket, L"ROLLBACK", L"DROP TABLE IF EXISTS nope"},
        {R::SQLFunctions, E::None, W::Later, {N::CommitsInLevel, N::Write, N::ServerEnd, N::Commit}, E::None,
         MariadbRoute::Socket, L"ROLLBACK", L"CREATE TABLE c (id INT)"},
        {R::SQLFunctions, E::None, W::Later, {N::CommitsInLevel, N::Write, N::ServerEnd, N::RollBack}, E::None,
         MariadbRoute::Socket, L"ROLLBACK", L"COMMIT"},
        // ... also where the text begins a transaction after its commit,
        // which only the status after each of its statements shows.
        {R::Level1, E::None, W::Later, {N::CommitsInLevel, N::Write, N::Commit}, E::None, MariadbRoute::Socket,
         L"ROLLBACK", L"COMMIT; BEGIN", true},
        {R::SQLFunctions, E::None, W::Later, {N::CommitsInLevel, N::Write, N::RollBack}, E::None,
         MariadbRoute::Socket, L"ROLLBACK", L"DO 1; COMMIT; START TRANSACTION", true},
        // ... and where a text alone commits and begins again at once, so
        // that the status after it still shows a transaction: the text is
        // read.
        {R::Level1, E::None, W::Later, {N::CommitsInLevel, N::Write, N::Commit}, E::None, MariadbRoute::Socket,
         L"ROLLBACK", L"BEGIN", true},
        {R::Level2, E::None, W::Later, {N::CommitsInLevel, N::Write, N::Release, N::RollBack}, E::None,
         MariadbRoute::Socket, L"ROLLBACK", L"START TRANSACTION READ WRITE", true},
        {R::Level3, E::None, W::Later, {N::CommitsInLevel, N::Write, N::ServerEnd, N::Release, N::Commit}, E::None,
         MariadbRoute::Socket, L"ROLLBACK", L"COMMIT AND CHAIN", true},
        {R::Level1, E::None, W::Later, {N::CommitsInLevel, N::Write, N::ServerEnd, N::RollBack}, E::None,
         MariadbRoute::Socket, L"ROLLBACK", L"begin work", true},
        {R::Level2, E::None, W::Later, {N::CommitsInLevel, N::Write, N::Release, N::Commit}, E::None,
         MariadbRoute::Socket, L"ROLLBACK", L"SET STATEMENT completion_type = CHAIN FOR COMMIT", true},
        {R::SQLFunctions, E::None, W::Later, {N::CommitsInLevel, N::Write, N::Commit}, E::None, MariadbRoute::Socket,
         L"ROLLBACK", L"BEGIN", true},
        {R::SQLFunctions, E::None, W::Later, {N::CommitsInLevel, N::Write, N::RollBack}, E::None,
         MariadbRoute::Socket, L"ROLLBACK", L"START TRANSACTION READ WRITE", true},
        {R::SQLFunctions, E::None, W::Later, {N::CommitsInLevel, N::Write, N::Commit}, E::None, MariadbRoute::Socket,
         L"ROLLBACK", L"COMMIT WORK AND CHAIN", true},
        {R::SQLFunctions, E::None, W::Later, {N::CommitsInLevel, N::Write, N::ServerEnd, N::Commit}, E::None,
         MariadbRoute::Socket, L"ROLLBACK", L"/* again */ START TRANSACTION WITH CONSISTENT SNAPSHOT", true},
        {R::Level1, E::None, W::Later, {N::CommitsInLevel, N::Write, N::RollBack}, E::None, MariadbRoute::Socket,
         L"ROLLBACK", L"DO 1; COMMIT AND CHAIN", true},
        // A text of several that fails after the statement that committed.
        {R::Level1, E::None, W::Later, {N::CommitsInLevelThenFails, N::Write, N::Commit}, E::None,
         MariadbRoute::Socket, L"ROLLBACK", L"BEGIN; INSERT INTO missing_table VALUES (1)", true},
        {R::SQLFunctions, E::None, W::Later, {N::CommitsInLevelThenFails, N::Write, N::RollBack}, E::None,
         MariadbRoute::Socket, L"ROLLBACK", L"COMMIT AND CHAIN; INSERT INTO w VALUES (", true},
        // The host's own roll-back text alone inside a level rolls all the
        // levels' work back: their commits fail with 84 naming it (never a
        // success for what follows alone), what follows is held and rolled
        // back with them, and their roll-back succeeds, also after a later
        // end by the server.
        {R::Level1, E::None, W::Later, {N::RollsBackInLevel, N::Write, N::Commit}, E::None, MariadbRoute::Socket,
         L"ROLLBACK", L"ROLLBACK"},
        {R::Level3, E::None, W::Later, {N::RollsBackInLevel, N::Write, N::Release, N::CommitText, N::Commit},
         E::None, MariadbRoute::Socket, L"ROLLBACK", L"rollback work"},
        {R::Level2, E::None, W::Later, {N::RollsBackInLevel, N::Write, N::ServerEnd, N::Release, N::Commit}, E::None,
         MariadbRoute::Socket, L"ROLLBACK", L"ROLLBACK AND CHAIN"},
        {R::SQLFunctions, E::None, W::Later, {N::RollsBackInLevel, N::Write, N::Commit}, E::None,
         MariadbRoute::Socket, L"ROLLBACK", L"ROLLBACK WORK AND CHAIN"},
        {R::SQLFunctions, E::None, W::Later, {N::RollsBackInLevel, N::Write, N::RollBack}, E::None,
         MariadbRoute::Socket, L"ROLLBACK", L"ROLLBACK"},
        // In a text of several, which statements ran is not followed: 85.
        {R::Level1, E::None, W::Later, {N::RollsBackInLevel, N::Write, N::Commit}, E::None, MariadbRoute::Socket,
         L"ROLLBACK", L"DO 1; ROLLBACK AND CHAIN", true},
        // A transaction begun and ended inside one text.
        {R::InText, E::TextCall1047, W::First, {N::Write, N::Commit}},
        {R::InText, E::TextCall1047, W::First, {N::Write, N::CommitSlot, N::RollBack}},
        {R::InText, E::TextDefinition, W::First, {N::Write, N::Commit}},
        // After a definition that committed, then failed, a lost session
        // keeps the refusal's 85.
        {R::Level2, E::Definition, W::Second, {N::Write, N::Release, N::Commit}, E::Killed},
        {R::SQLFunctions, E::Definition, W::Second, {N::Write, N::CommitText, N::Commit}, E::Killed},
        {R::AutocommitOff, E::Definition, W::Second, {N::Write, N::CommitText, N::CommitSlot}, E::Killed,
         MariadbRoute::Tcp},
    };
    RunCells(cells);
}

// A server whose sessions start with autocommit off (where the host begins
// nothing) and that keeps the transaction on a lock wait time-out.
class TransactionMatrixAutocommitOff : public TransactionMatrix
{
protected:
    static void SetUpTestSuite()
    {
        MySQLStatementFixture::SetUpTestSuite();
        s_server = new vxtest::PrivateMariadb({"--autocommit=0"});
    }
    void SetUp() override
    {
        TransactionMatrix::SetUp();
        m_bRollsBackOnTimeout = false;
        m_bAutocommitOffServer = true;
    }
};

TEST_F(TransactionMatrixAutocommitOff, AFailureThatEndsNothingLeavesEveryWriteToTheCommit)
{
    using R = Road;
    using E = End;
    using W = When;
    using N = Next;
    const Cell cells[] = {
        {R::ServerAutocommitOff, E::MissingTable, W::First, {N::Write, N::Commit, N::Write, N::Commit}},
        {R::ServerAutocommitOff, E::Syntax, W::First, {N::Write, N::Commit}},
        {R::ServerAutocommitOff, E::Duplicate, W::First, {N::Write, N::Commit}},
        {R::ServerAutocommitOff, E::LockWaitTimeout, W::First, {N::Write, N::Commit}},
        {R::ServerAutocommitOff, E::MissingTable, W::AfterCommit, {N::Write, N::Commit}},
        {R::ServerAutocommitOff, E::Duplicate, W::AfterCommit, {N::Write, N::Write, N::Commit}},
        {R::ServerAutocommitOff, E::LockWaitTimeout, W::Later, {N::Write, N::Commit}},
        {R::ServerAutocommitOff, E::Syntax, W::Second, {N::Write, N::Commit}, E::LockWaitTimeout},
        {R::AutocommitOff, E::LockWaitTimeout, W::First, {N::Write, N::Commit}},
        {R::AutocommitOff, E::LockWaitTimeout, W::AfterCommit, {N::Write, N::Commit}},
        {R::StartTransaction, E::LockWaitTimeout, W::Later, {N::Write, N::Commit}},
        {R::Level2, E::LockWaitTimeout, W::Later, {N::Write, N::Release, N::Commit}},
        // An end on this server too: the driver's own begin and what it
        // holds start from autocommit off.
        {R::ServerAutocommitOff, E::Deadlock1213, W::Later, {N::Write, N::Commit, N::Write, N::Commit}},
        {R::ServerAutocommitOff, E::Definition, W::Later, {N::Write, N::Committing, N::Commit}, E::None,
         MariadbRoute::Socket, L"ROLLBACK", L"CREATE TABLE c (id INT)"},
        {R::Level1, E::Node1047, W::Later, {N::Write, N::Commit}},
        {R::Level1, E::None, W::Later, {N::CommitsInLevel, N::Write, N::Commit}, E::None, MariadbRoute::Socket,
         L"ROLLBACK", L"COMMIT"},
        {R::Level1, E::None, W::Later, {N::CommitsInLevel, N::Write, N::RollBack}, E::None, MariadbRoute::Socket,
         L"ROLLBACK", L"START TRANSACTION", true},
        {R::SQLFunctions, E::None, W::Later, {N::RollsBackInLevel, N::Write, N::Commit}, E::None,
         MariadbRoute::Socket, L"ROLLBACK", L"ROLLBACK AND CHAIN"},
    };
    RunCells(cells);
}

}  // namespace
