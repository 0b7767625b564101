// A TIME no time of day holds, read by its own item on a table without a
// key, on the host's road: the built vxmysql.so loaded with dlopen beside
// the stand-in host module and started by its Execution entry, a
// connection of its own for the table object (a socket and a connection
// name), the table described and opened by the host's calls. The first
// read by the TIME's item reaches the row and is refused with user error 53
// naming the item, read through the context; the next read goes on past
// it. With and without "VX Unicode Support", beside a row of another time.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "native/access/na_table.h"
#include "native/driver/host_context.h"
#include "native/driver/na_driver.h"
#include "native/driver/na_error.h"
#include "native/model/na_data_source_description.h"
#include "tests/host/db/standin_connection_description.h"
#include "tests/host/db/standin_context.h"
#include "tests/host/db/standin_driver_caller.h"
#include "tests/host/module/standin_host_loader.h"
#include "tests/support/raw_client.h"
#include "tests/support/scratch_database.h"

namespace {

constexpr eNA_ACCESS kAccess = static_cast<eNA_ACCESS>(0);
constexpr eNA_LOCKTYPE kLock = static_cast<eNA_LOCKTYPE>(1);
constexpr eNA_PARSEDIRECTION kFirst = static_cast<eNA_PARSEDIRECTION>(0);
constexpr eNA_PARSEDIRECTION kNext = static_cast<eNA_PARSEDIRECTION>(2);

std::wstring Wide(const std::string& s)
{
    return std::wstring(s.begin(), s.end());
}

std::string Narrow(const wchar_t* psz)
{
    std::string s;
    for (; psz != nullptr && *psz != 0; ++psz)
        s += static_cast<char>(*psz);
    return s;
}

class HostRoadTime : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_host.IsLoaded()) << m_host.Error();
        ASSERT_FALSE(m_db.Name().empty());
        m_hModule = dlopen(VX_DRIVER_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(nullptr, m_hModule) << dlerror();
        std::string sWhy;
        m_caller = StandinDriverCaller::s_Start(m_hModule, m_host.Handle(), &sWhy);
        ASSERT_NE(nullptr, m_caller) << sWhy;
        m_piDriver = m_caller->piOpenDriver();
        ASSERT_NE(nullptr, m_piDriver);
    }
    void TearDown() override
    {
        if (m_caller != nullptr) {
            EXPECT_EQ(0u, m_caller->nReleaseDriver());
            m_caller->TermLibrary();
            EXPECT_EQ(1, m_caller->nEndModule());
            m_caller.reset();
        }
        if (m_hModule != nullptr) {
            EXPECT_EQ(0, dlclose(m_hModule));
        }
    }

    StandinHostModule m_host{VX_STANDIN_HOST_PATH};
    vxtest::ScratchDatabase m_db;
    void* m_hModule = nullptr;
    std::unique_ptr<StandinDriverCaller> m_caller;
    INADriver* m_piDriver = nullptr;
};

TEST_F(HostRoadTime, ANegativeTimeReadByItsItemIsRefusedNamingIt)
{
    vxtest::RawClient client = vxtest::ConnectAsTestUser(m_db.Name());
    // A table beside it holds a TIME column of the same name.
    ASSERT_TRUE(client.bExecute("CREATE TABLE klref (i INT, x TIME(6))")) << client.sError();
    const struct
    {
        const char* pszOther;
        const char* pszBeyond;
    } rows[] = {{"00:00:00", "-00:00:00.000001"}, {"01:00:00", "-00:00:01"}, {"00:00:00", "-838:59:59"}};
    int nTable = 0;
    for (const wchar_t* pszKeys : {L"", L";VX Unicode Support=0"}) {
        const std::wstring sExtended = L"Unix Socket=" + Wide(vxtest::Mariadb().sSocket) + pszKeys;
        const std::wstring sUser = Wide(vxtest::Mariadb().user.sUser);
        const std::wstring sPassword = Wide(vxtest::Mariadb().user.sPassword);
        const std::wstring sDatabase = Wide(m_db.Name());
        StandinConnectionDescription connection;
        connection.SetDataBase(L"localhost");
        connection.SetUserName(sUser.c_str());
        connection.SetPassword(sPassword.c_str());
        connection.SetDefaultDataBase(sDatabase.c_str());
        connection.SetExtendedInfo(sExtended.c_str());
        connection.SetConnectionName(L"kl");
        ASSERT_EQ(1, m_piDriver->bOpenConnection(&connection));
        for (const auto& row : rows) {
            const std::string sTable = "kltype" + std::to_string(++nTable);
            SCOPED_TRACE(sTable + ": " + row.pszBeyond + " beside " + row.pszOther + (*pszKeys ? ", no Unicode" : ""));
            ASSERT_TRUE(client.bExecute("CREATE TABLE " + sTable + " (x TIME(6), w INT) DEFAULT CHARSET=utf8mb4"))
                << client.sError();
            ASSERT_TRUE(client.bExecute("INSERT INTO " + sTable + " VALUES ('" + row.pszOther + "', 0)"))
                << client.sError();
            ASSERT_TRUE(client.bExecute("INSERT INTO " + sTable + " VALUES ('" + row.pszBeyond + "', 0)"))
                << client.sError();
            StandinContext context{static_cast<unsigned long>(nTable), 1};
            INADataSourceDescription* piSource = m_piDriver->piGetTableDesc(Wide(sTable).c_str(), &connection);
            ASSERT_NE(nullptr, piSource);
            INATable* piTable = m_piDriver->piGetTable(&connection, piSource);
            ASSERT_NE(nullptr, piTable);
            ASSERT_EQ(1, piTable->bHOuvre(&context, kAccess, nullptr));
            eNA_LOCKTYPE eLock = kLock;
            EXPECT_EQ(0, piTable->bHLitxxx(&context, L"x", kFirst, 1, kLock, &eLock, 0));
            INAError* piError = piTable->piGetLastError(&context);
            ASSERT_NE(nullptr, piError);
            EXPECT_EQ(53u, piError->dwGetErrorId()) << Narrow(piError->pszGetError());
            const wchar_t* pszItem = piError->pszGetItemName();
            EXPECT_EQ(std::wstring(L"x"), pszItem != nullptr ? pszItem : L"(none)");
            EXPECT_NE(std::string::npos, Narrow(piError->pszGetError()).find("<x>")) << Narrow(piError->pszGetError());
            // The browse goes on past the row to the other one.
            EXPECT_EQ(1, piTable->bHLitxxx(&context, L"x", kNext, 1, kLock, &eLock, 0))
                << Narrow(piTable->piGetLastError(&context)->pszGetError());
            int bOut = 1;
            EXPECT_EQ(1, piTable->bHEnDehors(&context, L"x", &bOut));
            EXPECT_EQ(0, bOut);
            EXPECT_EQ(1, piTable->bHFerme(&context));
            piTable->nExternalRelease();
            piSource->nExternalRelease();
            (void)m_piDriver->bCloseContext(&context);
        }
        EXPECT_EQ(1, m_piDriver->bCloseConnection(&connection));
    }
}

}  // namespace
