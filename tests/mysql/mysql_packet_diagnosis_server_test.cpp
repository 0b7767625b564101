// A query larger than the server accepts, on a server of the test's own
// whose max_allowed_packet is 1024: queries of 8 MB (which the server would
// drop, 2006) and of 2 KB (which it would answer with 1153) are refused
// before they are sent, with user error 320101 first in the statement's
// error naming the limit, the server's 1153, and the session left as it
// was: the next statement runs on it, and a query that fits is not held up.
#include <gtest/gtest.h>

#include <string>

#include "tests/mysql/client_test_support.h"
#include "tests/mysql/mysql_statement_server.h"
#include "tests/support/mariadb_server.h"

namespace {

using vxtest::bDumpHas;
using vxtest::SiteLine;

class MySQLPacketDiagnosisServer : public vxtest::MySQLStatementOnServer
{
};

TEST_F(MySQLPacketDiagnosisServer, AQueryAboveTheServersPacketLimit)
{
    vxtest::PrivateMariadb server({"--max-allowed-packet=1024"});
    ASSERT_TRUE(server.bStarted());
    CMySQLConnection* pclConnection = OpenServerConnection(server.Server().sDatabase, {}, &server.Server());
    CMySQLStatementSQL* pclStatement = NewStatement(pclConnection);

    const std::wstring sThreadId = L"SELECT CONNECTION_ID()";
    ASSERT_EQ(1, pclStatement->bExecuteDirect(sThreadId.c_str(), nullptr, 0)) << m_pclError->pszGetError();
    ASSERT_EQ(1, pclStatement->bFetch(0));
    const std::wstring sSession = Value(pclStatement, 0);
    for (size_t nSize : {size_t{8} << 20, size_t{2048}}) {
        SCOPED_TRACE(nSize);
        const std::wstring sQuery = L"SELECT '" + std::wstring(nSize, L'x') + L"'";
        m_pclError->Reset();
        EXPECT_EQ(0, pclStatement->bExecuteDirect(sQuery.c_str(), nullptr, 0));
        EXPECT_EQ(320101u, m_pclError->dwGetErrorId()) << std::wstring(m_pclError->pszGetError()).substr(0, 2000);
        EXPECT_EQ(1153u, m_pclError->dwGetDataBaseErrorCode());
        EXPECT_TRUE(bDumpHas(*m_pclError, SiteLine(100, 26)));
        EXPECT_TRUE(bDumpHas(*m_pclError, L"max_allowed_packet vaut 1024, la requête compte " +
                                              std::to_wstring(sQuery.size()) + L" caractères et commence par <SELECT "
                                                                               L"'xxxxxxxxxxxx>"));
        EXPECT_FALSE(bDumpHas(*m_pclError, SiteLine(100, 23))) << "nothing was sent";
        EXPECT_FALSE(bDumpHas(*m_pclError, L"show variables")) << "the question's errors stay out";
    }
    // The same session, and a query just within the packet runs.
    m_pclError->Reset();
    ASSERT_EQ(1, pclStatement->bExecuteDirect(sThreadId.c_str(), nullptr, 0)) << m_pclError->pszGetError();
    ASSERT_EQ(1, pclStatement->bFetch(0));
    EXPECT_EQ(sSession, Value(pclStatement, 0));
    const std::wstring sFits = L"SELECT '" + std::wstring(1000, L'y') + L"'";
    ASSERT_EQ(1, pclStatement->bExecuteDirect(sFits.c_str(), nullptr, 0)) << m_pclError->pszGetError();
    m_pclError->Reset();
    ASSERT_EQ(1, pclStatement->bExecuteDirect(L"SELECT 41 + 1", nullptr, 0)) << m_pclError->pszGetError();
    ASSERT_EQ(1, pclStatement->bFetch(0));
    EXPECT_EQ(L"42", Value(pclStatement, 0));
}

}  // namespace
