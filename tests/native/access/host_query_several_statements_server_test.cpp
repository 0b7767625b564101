// A host query whose text holds several statements, run on the run's
// private server by slot 16 and by the execution object: sent as written
// (mode 4) every statement runs, the host reads the first result's rows,
// and a later statement that fails fails the execution with its error. A
// query the driver rewrites (modes 0 and 8) is refused before anything is
// sent (user error 8): the clauses the driver adds would land in its last
// statement, behind the others already run. What each text left is read
// back by the raw client; what the driver's session sent, by its counters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/host/db/standin_parsed_query.h"
#include "tests/host/db/standin_query_execution.h"
#include "tests/host/db/standin_slot_call.h"
#include "tests/host/road/road_slots.h"
#include "tests/native/access/table_server_fixture.h"
#include "tests/mysql/mysql_connection_support.h"
#include "tests/native/driver/host_error_read.h"

namespace {

using vxstandin::CallSlot;

constexpr unsigned kAsWritten = 4;
constexpr unsigned kMayModify = 8;
constexpr long kDriverExecuteQuery = 16;  // bHExecuteRequeteSQL(table*, ctx, name, conn, query, mode)
constexpr unsigned kNotAvailable = 8;
constexpr unsigned kServerError = 22;

class HostQueryStatements : public vxtest::TableOnServer
{
protected:
    // A text the host's connection sends through the driver.
    void SendOnHost(const std::wstring& sSQL)
    {
        CNAConnectionDescription* pclConnection = Driver()->_pclGetConnection(&Host());
        ASSERT_NE(nullptr, pclConnection);
        CNAError clError;
        EXPECT_EQ(1, pclConnection->bExecuteQueryNoResult(&clError, sSQL.c_str()))
            << vxtest::ToUtf8(clError.pszGetError());
        Driver()->nReleaseConnection(pclConnection);
    }
};

TEST_F(HostQueryStatements, AsWrittenEveryStatementRunsRewrittenNoneIs)
{
    const struct
    {
        const char* pszName;
        const wchar_t* pszText;
        int eType;
        unsigned nMode;
        // The user error the host reads; 0: the execution succeeds.
        unsigned nUserError;
        // Its MySQL error (user error 22).
        unsigned nError;
        // The ids the host reads by the item id (a SELECT that succeeds).
        std::vector<std::string> ids;
        // The table afterwards, id:w.
        const char* pszRows;
        // The session's sql_mode, set by the host's connection first; null:
        // the server's default.
        const wchar_t* pszSqlMode = nullptr;
        // What the driver sends before a refusal: the question of the
        // session's sql_mode, for a text with a double quote.
        long nAsked = 0;
    } cases[] = {
        {"two SELECTs: the first one's rows", L"SELECT id FROM t WHERE id = 1; SELECT id FROM t WHERE id > 1",
         TYPEREQUETE_SELECT, kAsWritten, 0, 0, {"1"}, "1:0,2:0"},
        {"two UPDATEs: both run", L"UPDATE t SET w = 5 WHERE id = 1; UPDATE t SET w = 6 WHERE id = 2",
         TYPEREQUETE_UPDATE, kAsWritten, 0, 0, {}, "1:5,2:6"},
        {"the second INSERT a duplicate", L"INSERT INTO t VALUES (4, 0); INSERT INTO t VALUES (4, 1)",
         TYPEREQUETE_INSERT, kAsWritten, kServerError, 1062, {}, "1:0,2:0,4:0"},
        {"a SELECT, then a duplicate", L"SELECT id FROM t WHERE id = 1; INSERT INTO t VALUES (1, 1)",
         TYPEREQUETE_SELECT, kAsWritten, kServerError, 1062, {}, "1:0,2:0"},
        {"the second INSERT a duplicate, rewritten", L"INSERT INTO t VALUES (4, 0); INSERT INTO t VALUES (4, 1)",
         TYPEREQUETE_INSERT, 0, kNotAvailable, 0, {}, "1:0,2:0"},
        {"a SELECT, then a DELETE, rewritten", L"SELECT id FROM t; DELETE FROM t", TYPEREQUETE_SELECT, 0,
         kNotAvailable, 0, {}, "1:0,2:0"},
        {"a SELECT, then a DELETE, rewritten, mode 8", L"SELECT id FROM t WHERE id = 1;DELETE FROM t",
         TYPEREQUETE_SELECT, kMayModify, kNotAvailable, 0, {}, "1:0,2:0"},
        {"an UPDATE, then a DELETE behind a comment, rewritten", L"UPDATE t SET w = 7; /* then */ DELETE FROM t",
         TYPEREQUETE_UPDATE, 0, kNotAvailable, 0, {}, "1:0,2:0"},
        // One statement: a ';' in a string, a comment or a quoted name, or
        // one that ends the text, is no second statement.
        {"a ';' in a string, a comment and a name, rewritten",
         L"UPDATE t SET w = 3 WHERE `id` = 2 OR ';' = 'x;' /* ; */", TYPEREQUETE_UPDATE, 0, 0, 0, {}, "1:0,2:3"},
        {"a ';' that ends the text, then a comment, as written", L"SELECT id FROM t WHERE id = 2; -- the last",
         TYPEREQUETE_SELECT, kAsWritten, 0, 0, {"2"}, "1:0,2:0"},
        // Read as the session reads it: under NO_BACKSLASH_ESCAPES the
        // string ends at the backslash and a DELETE follows; by default it
        // runs to the comment's quote, one statement.
        {"a string ending in a backslash, then a DELETE, rewritten, NO_BACKSLASH_ESCAPES",
         L"UPDATE t SET w = 4 WHERE 'C:\\' <> ''; DELETE FROM t; -- '", TYPEREQUETE_UPDATE, 0, kNotAvailable, 0, {},
         "1:0,2:0", L"NO_BACKSLASH_ESCAPES"},
        {"a string holding a backslash and a quote, one statement, rewritten",
         L"UPDATE t SET w = 4 WHERE 'C:\\'; DELETE FROM t; -- ' <> ''", TYPEREQUETE_UPDATE, 0, 0, 0, {}, "1:4,2:4"},
        // Under ANSI_QUOTES a text in double quotes is a name, in which a
        // backslash is none of an escape.
        {"a name in double quotes ending in a backslash, then a DELETE, rewritten, ANSI_QUOTES",
         L"UPDATE t SET w = 4 WHERE \"w\\\" = 0; DELETE FROM t; -- \"", TYPEREQUETE_UPDATE, 0, kNotAvailable, 0, {},
         "1:0,2:0", L"ANSI_QUOTES", 1},
    };
    ASSERT_EQ(1, m_piDriver->bOpenConnection(&Host())) << vxtest::ToUtf8(DriverError()->pszGetError());
    unsigned long nContext = 0;
    for (const auto& c : cases) {
        for (const bool bExecution : {false, true}) {
            SCOPED_TRACE(std::string(c.pszName) + (bExecution ? ", execution object" : ", slot 16"));
            ASSERT_TRUE(m_client.bExecute("DROP TABLE IF EXISTS t")) << m_client.sError();
            ASSERT_TRUE(m_client.bExecute("CREATE TABLE t (id INT PRIMARY KEY, w INT)")) << m_client.sError();
            ASSERT_TRUE(m_client.bExecute("INSERT INTO t VALUES (1, 0), (2, 0)")) << m_client.sError();
            StandinParsedQuery parse(vxstandin::ParsedQuerySpec{.text = c.pszText, .eType = c.eType});
            SendOnHost(c.pszSqlMode != nullptr
                           ? L"SET SESSION sql_mode = '" + std::wstring(c.pszSqlMode) + L"'"
                           : std::wstring(L"SET SESSION sql_mode = DEFAULT"));
            StandinContext& context = Context(1, ++nContext);
            INATable* piTable = nullptr;
            StandinQueryExecution execution(0, L"");
            // The counter's own statement is one more.
            const long nBefore = vxtest::SessionCounter(Driver(), &Host(), "Questions") + 1;
            const int bDone =
                bExecution
                    ? m_piDriver->bHExecuteRequeteSQLEx(&piTable, &context, L"Q", &Host(), &parse, c.nMode, &execution)
                    : CallSlot<int>(m_piDriver, kDriverExecuteQuery, &piTable, static_cast<INAContext*>(&context),
                                    L"Q", static_cast<INAConnectionDescription*>(&Host()),
                                    static_cast<ISQLParserInformation*>(&parse), c.nMode);
            const long nSent = vxtest::SessionCounter(Driver(), &Host(), "Questions") - nBefore;
            if (piTable != nullptr)
                m_tables.push_back(piTable);
            if (c.nUserError == 0) {
                EXPECT_EQ(1, bDone) << ErrorOf(piTable, context);
                if (piTable != nullptr) {
                    EXPECT_EQ(c.ids, HostLoop(piTable, context, L"id", true));
                }
            } else {
                EXPECT_EQ(0, bDone);
                const vxtest::HostErrorRead error = vxtest::ReadHostError(
                    piTable != nullptr
                        ? CallSlot<INAError*>(piTable, road::kTableLastError, static_cast<INAContext*>(&context))
                        : CallSlot<INAError*>(m_piDriver, road::kDriverLastError));
                EXPECT_EQ(c.nUserError, error.nId) << ErrorOf(piTable, context);
                if (c.nError != 0)
                    EXPECT_EQ(c.nError, vxtest::MySQLNumberIn(error.sText)) << ErrorOf(piTable, context);
                else
                    EXPECT_EQ(c.nAsked, nSent) << "statements sent before the refusal";
            }
            if (piTable != nullptr)
                (void)piTable->bHFerme(&context);
            EXPECT_EQ(vxtest::RawCell(c.pszRows), m_client.Value("SELECT GROUP_CONCAT(id, ':', w ORDER BY id) FROM t"));
        }
    }
}

}  // namespace
