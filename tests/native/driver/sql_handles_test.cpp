// The handle-based SQL interface, called by position as the host's SQL
// functions call it: private connections by number, each a server
// connection of its own that a close by number really closes; executions
// whose result statements are kept by number (scripted statements here);
// fetches that answer 1 only on a row; values and names by 1-based column;
// statement 0, unknown numbers and double frees; transactions under the
// fixed name and locks that need one; a close that frees what the host
// left on the connection, and numbers that never name two statements.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "native/access/statement_sql.h"
#include "native/driver/driver_sql.h"
#include "tests/native/driver/error_checks.h"
#include "tests/native/driver/scripted_driver_fixture.h"

namespace {

using Log = std::vector<std::wstring>;

// INADriverSQL slots.
enum : long
{
    // Positions in the SQL interface's method table; every Call below indexes the interface by
    // these, so each must match the method order the host calls by.
    kExternalRelease = 6,
    kLastError = 7,
    kOpen = 16,
    kClose = 17,
    kColumnListOfTable = 20,
    kColumnListOfStatement = 21,
    kTableDesc = 22,
    kStatementDesc = 23,
    kColumnTypes = 24,
    kExecute = 25,
    kFree = 26,
    kStatementError = 27,
    kColumnCount = 28,
    kColumnName = 29,
    kFetch = 30,
    kRow = 31,
    kValue = 32,
    kBlobValue = 33,
    kTrsBegin = 34,
    kTrsCommit = 35,
    kTrsRollBack = 36,
    kLockTable = 37,
    kLockQuery = 38,
};

// Driver slot that hands out the SQL interface; SetUp calls it with 1 and expects a non-null
// pointer, which TearDown gives back through kExternalRelease.
constexpr long kDriverSlotInterface = 7;

using vxtest::TextOf;

// Scripted driver whose connections are recorded in m_made and can be made to fail their open;
// SetUp fetches the SQL interface once and every helper calls through it by slot number.
class SqlHandles : public vxtest::ScriptedDriverTest
{
protected:
    void ChooseMore(CTestDriverChoices& choices) override
    {
        // Every connection the driver makes goes through this factory, so m_made lists them in
        // creation order; m_bOpenFails is read when a connection is made, so connections made
        // before the flag changes keep their old setting.
        choices.allocConnectionDescription = [this](const wchar_t* pszId, INAConnectionDescription* piHost) {
            auto* pclConnection = new CTestConnection(pszId, piHost);
            pclConnection->SetOpenFails(m_bOpenFails);
            m_made.push_back(pclConnection);
            return pclConnection;
        };
        // Close calls are counted over all connections in the process; this baseline is what
        // nCloses subtracts, so closes from earlier tests never show.
        m_nClosesBefore = CTestConnection::s_nCloseCallsAll;

        // Two rows, the second with T NULL, so the fetch, value and row checks meet both a value
        // and a NULL.
        CScriptedResult names;
        names.columns = {ScriptedColumn(L"N"), ScriptedColumn(L"T")};
        names.rows = {{L"1", L"a"}, {L"2", std::nullopt}};
        m_script.On(L"SELECT N, T FROM NAMES", names);
        // An empty result for the update: executing it yields no result columns and therefore
        // statement 0.
        m_script.On(L"UPDATE NAMES SET T = 'b'", {});
    }
    void SetUp() override
    {
        vxtest::ScriptedDriverTest::SetUp();
        // The base SetUp runs first because m_caller and the driver come from it; if the ASSERT
        // fails, m_piSQL stays null and TearDown skips the release.
        m_piSQL = static_cast<INADriverSQL*>(m_caller.Call<void*>(kDriverSlotInterface, 1));
        ASSERT_NE(nullptr, m_piSQL);
    }
    void TearDown() override
    {
        // Released only when it was obtained, and before the base TearDown runs.
        if (m_piSQL != nullptr)
            Call<unsigned>(kExternalRelease);
        vxtest::ScriptedDriverTest::TearDown();
    }

    template <class R, class... A>
    R Call(long nSlot, A... args)
    {
        // Arguments go to the slot exactly as deduced, so literal types matter: 0u passes an
        // unsigned and 0 an int, and callers cast pointers to the interface type the slot expects.
        return vxstandin::CallSlot<R>(m_piSQL, nSlot, args...);
    }
    int nOpenHandle(INAConnectionDescription* piHost)
    {
        // Starts at -1 so an open that never writes the number shows; a failed EXPECT is recorded
        // but the value is still returned.
        int nConnection = -1;
        EXPECT_EQ(1, Call<int>(kOpen, &nConnection, piHost));
        return nConnection;
    }
    int nExecute(int nConnection, const wchar_t* pszSQL, int* pnStatement)
    {
        // Order: out statement number, connection number, SQL text, a null value parser and 0u
        // last; answers 1 on success.
        return Call<int>(kExecute, pnStatement, nConnection, pszSQL, static_cast<CTabValParser*>(nullptr), 0u);
    }
    // Statement calls here pass 0 first and 0u last; fetch answers 1 only when a row becomes
    // current.
    int nFetch(int nStatement) { return Call<int>(kFetch, 0, nStatement, 0u); }
    std::wstring Value(int nStatement, unsigned nColumn)
    {
        CAny value;
        // A failed read becomes the text "(failed)", so value and failure compare as one string.
        if (!Call<int>(kValue, &value, 0, nStatement, nColumn, 0u))
            return L"(failed)";
        return TextOf(value);
    }
    // Closes since the fixture was set up, e.g. baseline 4 and total 5 give 1.
    int nCloses() const { return CTestConnection::s_nCloseCallsAll - m_nClosesBefore; }
    // The server's answers that describe a table CUSTOMER of one column ID.
    void ScriptCustomerTable()
    {
        // One column ID with its describing fields and no keys; table descriptions and column
        // lists read through these two queries.
        m_script.On(CTestDataSourceDescription::ColumnsQuery(L"CUSTOMER"),
                    CTestDataSourceDescription::ColumnsResult({{L"ID", L"8", L"4", L"0", L"0", L"NO", L""}}));
        m_script.On(CTestDataSourceDescription::KeysQuery(L"CUSTOMER"), CTestDataSourceDescription::KeysResult({}));
    }
    // The interface's error object; PrivateConnectionsByNumber shows it is the driver's own, so
    // every entry reports into one object.
    CNAError* SQLError() { return static_cast<CNAError*>(Call<INAError*>(kLastError)); }

    INADriverSQL* m_piSQL = nullptr;
    bool m_bOpenFails = false;
    std::vector<CTestConnection*> m_made;
    int m_nClosesBefore = 0;
};

TEST_F(SqlHandles, PrivateConnectionsByNumber)
{
    StandinConnectionDescription& host = Host();
    // Two opens on one description make two separate connections, each answering with the number
    // the connection itself reports.
    const int n1 = nOpenHandle(&host);
    const int n2 = nOpenHandle(&host);
    ASSERT_EQ(2u, m_made.size()) << "two connections for one description";
    EXPECT_NE(n1, n2);
    EXPECT_EQ(static_cast<int>(m_made[0]->nGetConnectionNumber()), n1);
    EXPECT_EQ(static_cast<int>(m_made[1]->nGetConnectionNumber()), n2);
    for (CTestConnection* pclConnection : m_made) {
        EXPECT_EQ(1, pclConnection->nOpenCalls());
        EXPECT_EQ(1, pclConnection->bOpenedBySQLFunctions());
        EXPECT_EQ(2u, pclConnection->m_dwRefCount) << "the registry's and the open state's";
        EXPECT_NE(std::wstring::npos, std::wstring(pclConnection->pszGetIdentification()).find(L";SQLConnecte"));
    }
    EXPECT_EQ(nullptr, Registered(&host)) << "never shared with the driver's own connection";
    EXPECT_EQ(SQLError(), Driver()->pclGetError()) << "the driver's error object";

    // A close by number closes the server connection.
    const int nLive = CTestConnection::s_nLive;
    // A close by number drops the connection object as well, so the live count falls by one.
    EXPECT_EQ(1, Call<int>(kClose, n1));
    EXPECT_EQ(1, nCloses());
    EXPECT_EQ(nLive - 1, CTestConnection::s_nLive);
    // A number that names nothing, and 0, still answer 1 and close nothing further.
    EXPECT_EQ(1, Call<int>(kClose, n1)) << "an unknown number";
    EXPECT_EQ(1, Call<int>(kClose, 0));
    EXPECT_EQ(1, nCloses());

    // A failed open: 0, no number, nothing left.
    m_bOpenFails = true;
    // The replacing factory also fails its open and does not add to m_made, so the two connections
    // checked above stay the only ones listed.
    Driver()->Choices().allocConnectionDescription = [](const wchar_t* pszId, INAConnectionDescription* piHost) {
        auto* pclConnection = new CTestConnection(pszId, piHost);
        pclConnection->SetOpenFails(true);
        return pclConnection;
    };
    int nConnection = -1;
    EXPECT_EQ(0, Call<int>(kOpen, &nConnection, static_cast<INAConnectionDescription*>(&host)));
    // A failed open writes 0 into the out number rather than leaving -1, and no connection object
    // is left alive.
    EXPECT_EQ(0, nConnection);
    EXPECT_EQ(nLive - 1, CTestConnection::s_nLive);
    // The connection's failure code reaches the shared error object.
    EXPECT_EQ(CTestConnection::kFailureUserCode, SQLError()->dwGetErrorId());
}

TEST_F(SqlHandles, ConnectionsOfTheDriverAreAddressedByTheirNumbers)
{
    StandinConnectionDescription& host = Host();
    // The driver's own registered connection is reached by its number through the SQL interface as
    // well.
    ASSERT_EQ(1, nOpen(&host));
    CTestConnection* pclConnection = Registered(&host);
    int nStatement = -1;
    ASSERT_EQ(1, nExecute(static_cast<int>(pclConnection->nGetConnectionNumber()), L"UPDATE NAMES SET T = 'b'",
                          &nStatement));
    EXPECT_EQ(0, nStatement);
}

TEST_F(SqlHandles, ExecutionsAndTheirStatements)
{
    StandinConnectionDescription& host = Host();
    const int nConnection = nOpenHandle(&host);

    int nStatement = -1;
    ASSERT_EQ(1, nExecute(nConnection, L"UPDATE NAMES SET T = 'b'", &nStatement));
    EXPECT_EQ(0, nStatement) << "no result columns: statement 0";
    // Nothing is kept for statement 0.
    EXPECT_EQ(0, m_script.nLive);

    ASSERT_EQ(1, nExecute(nConnection, L"SELECT N, T FROM NAMES", &nStatement));
    ASSERT_GT(nStatement, 0);
    EXPECT_EQ(1, m_script.nLive) << "kept";

    int nColumns = -1;
    // Statement calls take 0 first and the statement number second; the two scripted columns give
    // 2.
    ASSERT_EQ(1, Call<int>(kColumnCount, &nColumns, 0, nStatement, 0u));
    EXPECT_EQ(2, nColumns);
    CAny name;
    ASSERT_EQ(1, Call<int>(kColumnName, &name, 0, nStatement, 1u, 0u));
    EXPECT_EQ(L"N", TextOf(name)) << "columns count from 1";
    EXPECT_EQ(0, Call<int>(kColumnName, &name, 0, nStatement, 0u, 0u));
    EXPECT_TRUE(vxtest::ErrorAt(*SQLError(), 51, L"50.2")) << "column 0 reaches the statement as -1";
    CAny list;
    ASSERT_EQ(1, Call<int>(kColumnListOfStatement, &list, 0, nStatement, 0u));
    EXPECT_EQ(L"N\r\nT", TextOf(list));
    EXPECT_EQ(NA_ERR_NONE, SQLError()->eGetErrorType()) << "the next call reset the statement's error";

    ASSERT_EQ(1, nFetch(nStatement));
    EXPECT_EQ(L"1", Value(nStatement, 1));
    EXPECT_EQ(L"a", Value(nStatement, 2));
    // Column 3 is past the two columns, so the read fails.
    EXPECT_EQ(L"(failed)", Value(nStatement, 3));
    CAny row;
    // Separator "|", then a column limit where 0 means all: 0 gives "1|a", 1 gives "1" alone.
    ASSERT_EQ(1, Call<int>(kRow, &row, 0, nStatement, L"|", 0, 0u));
    EXPECT_EQ(L"1|a", TextOf(row));
    ASSERT_EQ(1, Call<int>(kRow, &row, 0, nStatement, L"|", 1, 0u));
    EXPECT_EQ(L"1", TextOf(row)) << "at most one column";
    ASSERT_EQ(1, nFetch(nStatement));
    ASSERT_EQ(1, Call<int>(kRow, &row, 0, nStatement, L"|", 0, 0u));
    EXPECT_EQ(L"2|", TextOf(row)) << "NULL adds nothing";
    CAny blob;
    EXPECT_EQ(0, Call<int>(kBlobValue, &blob, 0, nStatement, 2u, 0u)) << "the base statement has no binary values";
    // After the second row, fetch answers 0 and keeps answering 0; with no current row the row
    // call fails with error 7 at 50.3.
    EXPECT_EQ(0, nFetch(nStatement)) << "past the end";
    EXPECT_EQ(0, nFetch(nStatement));
    EXPECT_EQ(0, Call<int>(kRow, &row, 0, nStatement, L"|", 0, 0u)) << "no current row";
    EXPECT_TRUE(vxtest::ErrorAt(*SQLError(), 7, L"50.3"));

    // The statement's error object, read without a reset.
    INAError* piError = nullptr;
    // Answers with the same shared error object, still holding error 7 from the failed row call.
    ASSERT_EQ(1, Call<int>(kStatementError, &piError, 0, nStatement));
    EXPECT_EQ(static_cast<INAError*>(SQLError()), piError);
    EXPECT_EQ(7u, piError->dwGetErrorId());

    // The free releases the kept result, taking the scripted count back to 0.
    ASSERT_EQ(1, Call<int>(kFree, 0, nStatement, 0u));
    EXPECT_EQ(0, m_script.nLive);
    EXPECT_EQ(1, Call<int>(kFree, 0, nStatement, 0u)) << "freed twice";
    EXPECT_EQ(0, nFetch(nStatement)) << "unknown now";
    EXPECT_EQ(NA_ERR_NONE, SQLError()->eGetErrorType()) << "unknown numbers record nothing";

    // A failure: 0, statement 0, the statement's error.
    EXPECT_EQ(0, nExecute(nConnection, L"SELECT * FROM NOWHERE", &nStatement));
    // A failed execution writes statement 0 and leaves error 12 from the statement; no result is
    // kept.
    EXPECT_EQ(0, nStatement);
    EXPECT_EQ(12u, SQLError()->dwGetErrorId());
    EXPECT_EQ(0, m_script.nLive);

    // An unknown connection: 0, the out value untouched, no error.
    nStatement = -5;
    // nConnection + 100 names no connection: the call fails before writing the out number or
    // recording anything.
    EXPECT_EQ(0, nExecute(nConnection + 100, L"SELECT N, T FROM NAMES", &nStatement));
    EXPECT_EQ(-5, nStatement);
    EXPECT_EQ(NA_ERR_NONE, SQLError()->eGetErrorType());
}

TEST_F(SqlHandles, StatementZeroAndUnknownNumbers)
{
    CAny value;
    int nColumns = -1;
    // Statement 0, what executions without result columns give, answers 1 with zero columns here
    // and 1 for a free, but 0 or null for every read; an unknown number such as 999999 answers 0.
    EXPECT_EQ(1, Call<int>(kColumnCount, &nColumns, 0, 0, 0u));
    EXPECT_EQ(0, nColumns);
    EXPECT_EQ(0, Call<int>(kColumnCount, &nColumns, 0, 999999, 0u));
    EXPECT_EQ(0, nFetch(0));
    EXPECT_EQ(0, Call<int>(kValue, &value, 0, 0, 1u, 0u));
    EXPECT_EQ(0, Call<int>(kColumnName, &value, 0, 0, 1u, 0u));
    EXPECT_EQ(0, Call<int>(kColumnListOfStatement, &value, 0, 0, 0u));
    EXPECT_EQ(nullptr, Call<INADataSourceDescription*>(kStatementDesc, 0, 0, 0u));
    INAError* piError = nullptr;
    EXPECT_EQ(0, Call<int>(kStatementError, &piError, 0, 0));
    EXPECT_EQ(1, Call<int>(kFree, 0, 0, 0u));
    // None of these calls record an error.
    EXPECT_EQ(NA_ERR_NONE, SQLError()->eGetErrorType());
}

// A close by number ends the server connection whatever the host left on
// it: the statements it never freed go with it, and their numbers address
// nothing afterwards (a use answers 0 and records nothing, a free 1); the
// statements of another connection stay. A description read on the
// connection still holds the object, not the server connection.
TEST_F(SqlHandles, ACloseFreesWhatTheHostLeftOnTheConnection)
{
    StandinConnectionDescription& host = Host();
    ScriptCustomerTable();
    const int nConnection = nOpenHandle(&host);
    const int nOther = nOpenHandle(&host);
    int nLeft = 0;
    int nSecondLeft = 0;
    int nKept = 0;
    ASSERT_EQ(1, nExecute(nConnection, L"SELECT N, T FROM NAMES", &nLeft));
    ASSERT_EQ(1, nExecute(nConnection, L"SELECT N, T FROM NAMES", &nSecondLeft));
    ASSERT_EQ(1, nExecute(nOther, L"SELECT N, T FROM NAMES", &nKept));
    ASSERT_EQ(1, nFetch(nLeft));
    // The description holds the connection object, so the live count is taken with it held.
    INADataSourceDescription* piHeld = Call<INADataSourceDescription*>(kTableDesc, nConnection, L"CUSTOMER", 0u);
    ASSERT_NE(nullptr, piHeld);
    const int nLive = CTestConnection::s_nLive;

    ASSERT_EQ(1, Call<int>(kClose, nConnection));
    EXPECT_EQ(1, nCloses()) << "closed, though the description holds it";
    EXPECT_EQ(1, m_script.nLive) << "both statements left on it are freed";
    // The server connection is closed yet the object lives on, kept by the description until its
    // release below.
    EXPECT_EQ(nLive, CTestConnection::s_nLive);
    for (const int nStatement : {nLeft, nSecondLeft}) {
        EXPECT_EQ(0, nFetch(nStatement));
        EXPECT_EQ(L"(failed)", Value(nStatement, 1));
        EXPECT_EQ(NA_ERR_NONE, SQLError()->eGetErrorType()) << "an unknown number records nothing";
        // The connection number given first makes no difference: the statement is already gone, so
        // the free answers 1.
        EXPECT_EQ(1, Call<int>(kFree, nConnection, nStatement, 0u)) << "nothing to free";
    }
    int nStatement = -1;
    // After the close, nConnection names no connection, so executing on it fails.
    EXPECT_EQ(0, nExecute(nConnection, L"SELECT N, T FROM NAMES", &nStatement)) << "the number is forgotten";
    EXPECT_EQ(1, Call<int>(kClose, nConnection));
    EXPECT_EQ(1, nCloses());

    ASSERT_EQ(1, nFetch(nKept)) << "the other connection's statement reads on";
    EXPECT_EQ(L"1", Value(nKept, 1));
    piHeld->nExternalRelease();
    EXPECT_EQ(nLive - 1, CTestConnection::s_nLive) << "gone with its last holder";
    ASSERT_EQ(1, Call<int>(kClose, nOther));
    EXPECT_EQ(0, m_script.nLive);
    EXPECT_EQ(2, nCloses());
}

// An active transaction keeps its connection for its end: the close frees
// the statements at once, the roll-back by number then closes.
TEST_F(SqlHandles, ACloseInsideATransactionEndsWithTheTransaction)
{
    StandinConnectionDescription& host = Host();
    const int nConnection = nOpenHandle(&host);
    int nTransaction = 0;
    // A transaction on the connection: the close below frees its statement at once but puts off
    // the server close.
    ASSERT_EQ(1, Call<int>(kTrsBegin, &nTransaction, nConnection, 0u));
    int nStatement = 0;
    ASSERT_EQ(1, nExecute(nConnection, L"SELECT N, T FROM NAMES", &nStatement));

    ASSERT_EQ(1, Call<int>(kClose, nConnection));
    EXPECT_EQ(0, m_script.nLive);
    EXPECT_EQ(0, nFetch(nStatement));
    EXPECT_EQ(0, nCloses());
    // Rolling back by number ends the transaction and performs the close that was put off, so one
    // close is counted.
    ASSERT_EQ(1, Call<int>(kTrsRollBack, 0, nConnection, 0u));
    EXPECT_EQ(1, nCloses());
    EXPECT_EQ(0, Call<int>(kTrsBegin, &nTransaction, nConnection, 0u)) << "the number is forgotten";
}

// Handles are ints the host keeps: past the largest, numbers start again
// from 1, and a number still open is never handed out a second time.
TEST_F(SqlHandles, NumbersPastTheLargestIntStartAgainAroundOpenOnes)
{
    StandinConnectionDescription& host = Host();
    const int nConnection = nOpenHandle(&host);
    // The statement number generator is static and shared by all tests, so it is saved here and
    // put back at the end.
    const uint32_t nGenerator = CNAStatementSQL::m_gnStmtGenerator;
    // With the generator at 0 the next number is 1.
    CNAStatementSQL::m_gnStmtGenerator = 0;
    int nFirst = 0;
    ASSERT_EQ(1, nExecute(nConnection, L"SELECT N, T FROM NAMES", &nFirst));
    EXPECT_EQ(1, nFirst);
    // With the generator at INT32_MAX - 1 the next number is INT32_MAX, the largest an int handle
    // can hold.
    CNAStatementSQL::m_gnStmtGenerator = INT32_MAX - 1;
    int nLargest = 0;
    ASSERT_EQ(1, nExecute(nConnection, L"SELECT N, T FROM NAMES", &nLargest));
    EXPECT_EQ(INT32_MAX, nLargest);
    int nNext = 0;
    // Past INT32_MAX numbering restarts at 1; as 1 is still open, that statement is dropped and 2
    // is used instead.
    ASSERT_EQ(1, nExecute(nConnection, L"SELECT N, T FROM NAMES", &nNext));
    EXPECT_EQ(2, nNext) << "1 is still open";
    EXPECT_EQ(3, m_script.nLive) << "three results kept, the statement numbered 1 again gone unused";
    ASSERT_EQ(1, nFetch(nFirst));
    EXPECT_EQ(1, Call<int>(kFree, 0, nFirst, 0u));
    // Freeing 1 leaves 2 readable, so the two numbers never shared a statement.
    EXPECT_EQ(1, nFetch(nNext)) << "each number names its own statement";
    CNAStatementSQL::m_gnStmtGenerator = nGenerator;
}

TEST_F(SqlHandles, DescriptionsOfTablesAndResults)
{
    StandinConnectionDescription& host = Host();
    ScriptCustomerTable();
    const int nConnection = nOpenHandle(&host);

    INADataSourceDescription* piTable = Call<INADataSourceDescription*>(kTableDesc, nConnection, L"CUSTOMER", 0u);
    ASSERT_NE(nullptr, piTable);
    // The caller receives the one external reference and gives it back with the release that
    // follows.
    EXPECT_EQ(1u, static_cast<CNADataSourceDescription*>(piTable)->nGetExternalRef());
    EXPECT_EQ(1u, piTable->nGetNumItems());
    piTable->nExternalRelease();
    // An unknown connection number gives no description.
    EXPECT_EQ(nullptr, Call<INADataSourceDescription*>(kTableDesc, nConnection + 100, L"CUSTOMER", 0u));

    CAny columns;
    ASSERT_EQ(1, Call<int>(kColumnListOfTable, &columns, nConnection, L"CUSTOMER", 0u));
    EXPECT_EQ(L"ID", TextOf(columns));

    int nStatement = 0;
    ASSERT_EQ(1, nExecute(nConnection, L"SELECT N, T FROM NAMES", &nStatement));
    // A result's description lists its two columns and is released by the caller in the same way.
    INADataSourceDescription* piResult = Call<INADataSourceDescription*>(kStatementDesc, 0, nStatement, 0u);
    ASSERT_NE(nullptr, piResult);
    EXPECT_EQ(2u, piResult->nGetNumItems());
    EXPECT_EQ(1u, static_cast<CNADataSourceDescription*>(piResult)->nGetExternalRef());
    piResult->nExternalRelease();
    ASSERT_EQ(1, Call<int>(kFree, 0, nStatement, 0u));

    CAny types;
    types.SetNull();
    // Takes only the connection number; answers 1 and leaves empty text in the value that was set
    // to NULL.
    EXPECT_EQ(1, Call<int>(kColumnTypes, &types, nConnection, 0u));
    EXPECT_EQ(L"", TextOf(types));
}

TEST_F(SqlHandles, TransactionsAndLocks)
{
    StandinConnectionDescription& host = Host();
    const int nConnection = nOpenHandle(&host);
    CTestConnection* pclConnection = m_made[0];

    // Locks need a transaction: outside one they fail with error 29, at 51.3 for a table and 51.2
    // for a query.
    EXPECT_EQ(0, Call<int>(kLockTable, nConnection, L"NAMES", 0u));
    EXPECT_TRUE(vxtest::ErrorAt(*SQLError(), 29, L"51.3"));
    EXPECT_EQ(0, Call<int>(kLockQuery, nConnection, L"SELECT * FROM NAMES", 0u));
    EXPECT_TRUE(vxtest::ErrorAt(*SQLError(), 29, L"51.2"));
    // An unknown connection fails the lock without recording an error.
    EXPECT_EQ(0, Call<int>(kLockTable, nConnection + 100, L"NAMES", 0u)) << "unknown connection";
    EXPECT_EQ(NA_ERR_NONE, SQLError()->eGetErrorType());

    int nTransaction = -7;
    // The begin answers 1 and never writes the out number.
    ASSERT_EQ(1, Call<int>(kTrsBegin, &nTransaction, nConnection, 0u));
    EXPECT_EQ(-7, nTransaction) << "never written";
    ASSERT_EQ(1, Call<int>(kLockTable, nConnection, L"NAMES", 0u));
    ASSERT_EQ(1, Call<int>(kLockQuery, nConnection, L"SELECT * FROM NAMES", 0u));
    // A begin inside the open transaction becomes savepoint VXSP1; the roll-back undoes only that
    // level and the commit ends the outer one.
    ASSERT_EQ(1, Call<int>(kTrsBegin, &nTransaction, nConnection, 0u));
    ASSERT_EQ(1, Call<int>(kTrsRollBack, 0, nConnection, 0u)) << "the inner level of the same name";
    ASSERT_EQ(1, Call<int>(kTrsCommit, 0, nConnection, 0u));
    EXPECT_EQ(0, Call<int>(kTrsCommit, 0, nConnection + 100, 0u));
    // The table lock is sent as LOCK TABLE and the query lock as the query with FOR UPDATE, both
    // inside the transaction.
    EXPECT_EQ((Log{L"BEGIN", L"LOCK TABLE NAMES", L"SELECT * FROM NAMES FOR UPDATE", L"SAVEPOINT VXSP1",
                   L"ROLLBACK TO SAVEPOINT VXSP1", L"COMMIT"}),
              pclConnection->Statements());
    // Transactions opened through this interface carry the name SQLTransaction.
    EXPECT_EQ(L"SQLTransaction", std::wstring(pclConnection->pclGetTransactionNoRef()->csGetName().pszGet()));
    // With the transaction committed, locks fail again.
    EXPECT_EQ(0, Call<int>(kLockTable, nConnection, L"NAMES", 0u)) << "the transaction ended";
}

TEST_F(SqlHandles, EntriesResetTheErrorButTheStatementsErrorIsRead)
{
    // Error 15 is planted so that a reset would show: the statement error slot leaves it, while
    // the column count call clears it.
    DriverError()->AddError(NA_ERR_GENERAL, NA_SRC_DB_CONNECTION, 0, nullptr, 15u, L"");
    INAError* piError = nullptr;
    EXPECT_EQ(0, Call<int>(kStatementError, &piError, 0, 1));
    EXPECT_EQ(15u, DriverError()->dwGetErrorId()) << "slot 27 keeps the error";
    int nColumns = 0;
    Call<int>(kColumnCount, &nColumns, 0, 0, 0u);
    EXPECT_EQ(NA_ERR_NONE, DriverError()->eGetErrorType()) << "the shared error object was reset";
}

}  // namespace
