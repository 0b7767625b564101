// The MySQL errors the pages name, produced on the run's private server with
// Debian's client library as a host meets them, and read where it reads
// them: through the last-error slot of the driver, of the SQL interface or
// of the table in its context (the user error, its type, and the MySQL
// number its text gives). The connects a new user gets wrong: nothing
// listens at a loopback port held bound by the test, nor at a socket path
// that does not exist; a name under .invalid never resolves; the test user
// may not enter the server's own database. The statements the server
// cannot parse: a mistyped SQL text, and a "VX RECORD LOCK" text MySQL
// does not take behind a table name.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "tests/host/db/standin_slot_call.h"
#include "tests/host/road/road_slots.h"
#include "tests/native/access/table_server_fixture.h"
#include "tests/native/driver/host_error_read.h"

namespace {

using vxstandin::CallSlot;
using vxtest::FromUtf8;
using vxtest::Mariadb;

constexpr eNA_ERRORTYPE kGeneral = static_cast<eNA_ERRORTYPE>(0);

// A loopback TCP port bound by the test and never listened on: a connect
// there is refused, and no other program can take the port meanwhile.
class ClosedPort
{
public:
    ClosedPort() : m_fd(socket(AF_INET, SOCK_STREAM, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t nLength = sizeof address;
        if (m_fd >= 0 && bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &nLength) == 0)
            m_nPort = ntohs(address.sin_port);
    }
    ~ClosedPort()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    ClosedPort(const ClosedPort&) = delete;
    ClosedPort& operator=(const ClosedPort&) = delete;

    unsigned nPort() const { return m_nPort; }

private:
    int m_fd;
    unsigned m_nPort = 0;
};

class MySQLErrorNumbers : public vxtest::TableOnServer
{
protected:
    // A connection of the test's own keys; it outlives the tables that the
    // teardown releases.
    StandinConnectionDescription& HostWith(const wchar_t* pszKeys)
    {
        m_keyed.emplace(pszKeys, vxtest::MariadbRoute::Socket, nullptr, m_db.Name());
        return m_keyed->Host();
    }

private:
    std::optional<vxtest::ServerHost> m_keyed;
};

TEST_F(MySQLErrorNumbers, AConnectThatFails)
{
    const ClosedPort closed;
    ASSERT_NE(0u, closed.nPort());
    const std::string sSocket = "Unix Socket=" + Mariadb().sSocket;
    const std::string sPort = "Server Port=" + std::to_string(Mariadb().nPort);
    const std::string sMissing = Mariadb().sPrefix + "missing_" + std::to_string(getpid());
    const struct
    {
        const char* pszName;
        const char* pszServer;
        std::string sKeys;
        std::string sPassword;
        std::string sDatabase;
        // 0: refused by the driver before connecting, with this in its text.
        unsigned nMySQL;
        const wchar_t* pszDetail = L"";
    } aCases[] = {
        // Debian's library says 2002 for a refused TCP connect too, not 2003.
        {"closed loopback port", "127.0.0.1", "Server Port=" + std::to_string(closed.nPort()), Mariadb().user.sPassword,
         Mariadb().sDatabase, 2002},
        {"missing socket", "localhost", "Unix Socket=/nonexistent/vx/mysqld.sock", Mariadb().user.sPassword,
         Mariadb().sDatabase, 2002},
        {"unknown host", "nohost.invalid", sPort, Mariadb().user.sPassword, Mariadb().sDatabase, 2005},
        {"wrong password", "localhost", sSocket, Mariadb().user.sPassword + "x", Mariadb().sDatabase, 1045},
        {"missing database", "localhost", sSocket, Mariadb().user.sPassword, sMissing, 1049},
        {"database outside the account's rights", "localhost", sSocket, Mariadb().user.sPassword, "mysql", 1044},
        {"missing database outside the account's rights", "127.0.0.1", sPort, Mariadb().user.sPassword,
         "nothing_" + std::to_string(getpid()), 1044},
        {"port out of range", "127.0.0.1", "Server Port=65536", Mariadb().user.sPassword, Mariadb().sDatabase, 0,
         L"Server Port=65536 is not a port number"},
    };
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.pszName);
        const std::wstring sServer = FromUtf8(c.pszServer), sKeys = FromUtf8(c.sKeys),
                           sUser = FromUtf8(Mariadb().user.sUser), sPassword = FromUtf8(c.sPassword),
                           sDatabase = FromUtf8(c.sDatabase);
        StandinConnectionDescription host;
        host.SetDataBase(sServer.c_str());
        host.SetExtendedInfo(sKeys.c_str());
        host.SetUserName(sUser.c_str());
        host.SetPassword(sPassword.c_str());
        host.SetDefaultDataBase(sDatabase.c_str());
        EXPECT_EQ(0, CallSlot<int>(m_piDriver, road::kDriverOpenConnection,
                                   static_cast<INAConnectionDescription*>(&host)));
        const vxtest::HostErrorRead error =
            vxtest::ReadHostError(CallSlot<INAError*>(m_piDriver, road::kDriverLastError));
        const std::string sText = vxtest::ToUtf8(error.sText.c_str());
        EXPECT_EQ(79u, error.nId) << sText;
        EXPECT_EQ(kGeneral, error.eType);
        EXPECT_EQ(c.nMySQL, vxtest::MySQLNumberIn(error.sText)) << sText;
        EXPECT_NE(std::wstring::npos, error.sText.find(c.pszDetail)) << sText;
    }
}

TEST_F(MySQLErrorNumbers, AStatementTheServerCannotParse)
{
    // Through the SQL interface, on its own connection handle.
    auto* piSQL = static_cast<INADriverSQL*>(CallSlot<void*>(m_piDriver, road::kDriverGetInterface, 1));
    ASSERT_NE(nullptr, piSQL);
    int nConnection = 0;
    ASSERT_EQ(1, CallSlot<int>(piSQL, road::kSQLOpenConnection, &nConnection,
                               static_cast<INAConnectionDescription*>(&Host())));
    int nStatement = -1;
    EXPECT_EQ(0, CallSlot<int>(piSQL, road::kSQLExecute, &nStatement, nConnection, L"SELEC 1", nullptr, 0u));
    const vxtest::HostErrorRead sql = vxtest::ReadHostError(CallSlot<INAError*>(piSQL, road::kSQLLastError));
    EXPECT_EQ(22u, sql.nId) << vxtest::ToUtf8(sql.sText.c_str());
    EXPECT_EQ(1064u, vxtest::MySQLNumberIn(sql.sText)) << vxtest::ToUtf8(sql.sText.c_str());
    EXPECT_EQ(1, CallSlot<int>(piSQL, road::kSQLCloseConnection, nConnection));
    CallSlot<unsigned>(piSQL, road::kSQLExternalRelease);

    // A table read whose SELECT carries a text the server does not take
    // behind the table's name.
    ASSERT_TRUE(m_client.bExecute("CREATE TABLE r (id INT PRIMARY KEY)")) << m_client.sError();
    ASSERT_TRUE(m_client.bExecute("INSERT INTO r VALUES (1)")) << m_client.sError();
    INADataSourceDescription* piSource = Describe("r");
    ASSERT_NE(nullptr, piSource);
    CNATable* pclTable = Table(piSource, &HostWith(L"VX RECORD LOCK=WITH (NOLOCK)"));
    ASSERT_NE(nullptr, pclTable);
    StandinContext& context = Context(1);
    ASSERT_EQ(1, CallSlot<int>(static_cast<INATable*>(pclTable), road::kTableOpen, static_cast<INAContext*>(&context),
                               kAccess, static_cast<const wchar_t*>(nullptr)));
    eNA_LOCKTYPE eLock = kLock;
    EXPECT_EQ(0, CallSlot<int>(static_cast<INATable*>(pclTable), road::kTableRead, static_cast<INAContext*>(&context),
                               L"id", static_cast<eNA_PARSEDIRECTION>(0), 1, kLock, &eLock, 0u));
    const vxtest::HostErrorRead read = vxtest::ReadHostError(
        CallSlot<INAError*>(static_cast<INATable*>(pclTable), road::kTableLastError, static_cast<INAContext*>(&context)));
    EXPECT_EQ(22u, read.nId) << vxtest::ToUtf8(read.sText.c_str());
    EXPECT_EQ(1064u, vxtest::MySQLNumberIn(read.sText)) << vxtest::ToUtf8(read.sText.c_str());
}

}  // namespace
