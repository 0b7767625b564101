// The session's sql_mode as the MySQL connection tells it to the driver's
// reading of a host's text, on the run's private server, in each mode that
// changes the reading and in modes that hold ANSI_QUOTES by another name: a
// text without a backslash or a double quote reads alike in every mode and
// asks nothing; one with a backslash only is read by the last answer's
// status, without a statement, or, from a library without the status, by
// the session's @@sql_mode; one with a double quote asks the session. The
// mode told is the one the session's own text set last, with the MariaDB
// server's version.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "mysql/client_api.h"
#include "mysql/mysql_connection.h"
#include "native/driver/error_object.h"
#include "native/sql/sql_lexis.h"
#include "tests/mysql/mysql_connection_support.h"
#include "tests/mysql/mysql_statement_on_server.h"

namespace {

constexpr unsigned kNoBackslash = NASqlMode::kNoBackslashEscapes;
constexpr unsigned kAnsiQuotes = NASqlMode::kAnsiQuotes;

class MySQLSqlMode : public vxtest::MySQLStatementFixture
{
protected:
    void TearDown() override
    {
        if (m_pfnInfov != nullptr)
            __mariadb_get_infov = m_pfnInfov;
        vxtest::MySQLStatementFixture::TearDown();
    }
    // The SELECTs the session ran.
    long Selects()
    {
        const auto rows = vxtest::QueryOnHandle(*m_pclConnection, "SHOW SESSION STATUS LIKE 'Com_select'");
        return rows && !rows->empty() && (*rows)[0][1] ? std::stol(*(*rows)[0][1]) : -1;
    }

    // The library's own, while a test puts the stub in its place.
    decltype(__mariadb_get_infov) m_pfnInfov = nullptr;
};

TEST_F(MySQLSqlMode, TheSessionsModeIsToldForTheTextsItChanges)
{
    const struct
    {
        const char* pszMode;
        unsigned nMode;
    } modes[] = {
        {"", 0},
        {"NO_BACKSLASH_ESCAPES", kNoBackslash},
        {"ANSI_QUOTES", kAnsiQuotes},
        {"NO_BACKSLASH_ESCAPES,ANSI_QUOTES", kNoBackslash | kAnsiQuotes},
        {"ANSI", kAnsiQuotes},
        {"ORACLE,NO_BACKSLASH_ESCAPES", kNoBackslash | kAnsiQuotes},
        {"TRADITIONAL", 0},
    };
    const struct
    {
        const wchar_t* pszText;
        unsigned nMatters;
    } texts[] = {
        {L"SELECT a FROM t WHERE b = 'x'", 0},
        {L"SELECT a FROM t WHERE b = 'x\\' LIMIT 1", kNoBackslash},
        {L"SELECT \"a\" FROM t", kAnsiQuotes},
        {L"SELECT \"a\\\" FROM t", kNoBackslash | kAnsiQuotes},
    };
    ASSERT_NE(&DefaultError_mariadb_get_infov, __mariadb_get_infov);
    m_pfnInfov = __mariadb_get_infov;
    const auto version = vxtest::QueryOnHandle(*m_pclConnection, "SELECT @@version");
    ASSERT_TRUE(version && !version->empty() && (*version)[0][0]);
    unsigned nMajor = 0, nMinor = 0, nPatch = 0;
    ASSERT_EQ(3, std::sscanf((*version)[0][0]->c_str(), "%u.%u.%u", &nMajor, &nMinor, &nPatch));
    const unsigned nServerVersion = nMajor * 10000 + nMinor * 100 + nPatch;
    for (const bool bStatus : {true, false}) {
        __mariadb_get_infov = bStatus ? m_pfnInfov : &DefaultError_mariadb_get_infov;
        for (const auto& mode : modes) {
            ASSERT_EQ(1, m_pclConnection->bExecuteQueryNoResult(
                             m_pclError, (L"SET SESSION sql_mode = '" + vxtest::FromUtf8(mode.pszMode) + L"'").c_str()))
                << m_pclError->pszGetError();
            for (const auto& text : texts) {
                SCOPED_TRACE(std::string(bStatus ? "with" : "without") + " the status, sql_mode '" + mode.pszMode +
                             "', " + vxtest::ToUtf8(text.pszText));
                const bool bAsks = text.nMatters != 0 && (text.nMatters != kNoBackslash || !bStatus);
                const long nBefore = Selects();
                unsigned nTold = 99;
                ASSERT_EQ(1, m_pclConnection->bGetSqlMode(m_pclError, text.pszText, &nTold))
                    << m_pclError->pszGetError();
                EXPECT_EQ(bAsks ? 1 : 0, Selects() - nBefore) << "statements sent";
                EXPECT_EQ(bAsks ? mode.nMode : mode.nMode & text.nMatters, nTold & (kNoBackslash | kAnsiQuotes));
                // The server's version, which a versioned comment is judged
                // by, comes with every reading, asked of nobody.
                EXPECT_EQ(nServerVersion, NASqlMode::nMariaDBVersion(nTold));
            }
        }
    }
}

// A session that cannot answer leaves the reading unknown: the host's text
// is refused with the session's error, never read by a guess.
TEST_F(MySQLSqlMode, AQuestionThatFailsIsTheHostsError)
{
    ASSERT_EQ(1, m_pclConnection->bExecuteQueryNoResult(m_pclError, L"SET SESSION sql_mode = 'ANSI_QUOTES'"))
        << m_pclError->pszGetError();
    // The session killed under the connection: its next statement fails.
    const vxtest::HandleCell id = vxtest::ValueOnHandle(*m_pclConnection, "SELECT CONNECTION_ID()");
    ASSERT_TRUE(id.has_value());
    ASSERT_TRUE(m_client.bExecute("KILL " + *id)) << m_client.sError();
    unsigned nTold = 99;
    m_pclError->Reset();
    EXPECT_EQ(0, m_pclConnection->bGetSqlMode(m_pclError, L"SELECT \"a\" FROM t", &nTold));
    EXPECT_NE(0u, m_pclError->nGetUserErrorCode()) << m_pclError->pszGetError();
}

}  // namespace
