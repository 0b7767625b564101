#pragma once

// The host's road for the tests that read what the host reads: the built
// vxmysql.so loaded with dlopen beside the stand-in host module, started by
// its Execution entry and handed the host's services, and a connection
// description of the run's private server (by its socket, with a connection
// name) on a scratch database of the test's own.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "native/access/na_table.h"
#include "native/driver/na_driver.h"
#include "tests/host/db/standin_connection_description.h"
#include "tests/host/db/standin_driver_caller.h"
#include "tests/host/module/standin_host_loader.h"
#include "tests/support/scratch_database.h"

namespace vxtest {

// The host's usual arguments: access mode 0, a read lock, the first row.
inline constexpr eNA_ACCESS kHostAccess = static_cast<eNA_ACCESS>(0);
inline constexpr eNA_LOCKTYPE kHostLock = static_cast<eNA_LOCKTYPE>(1);
inline constexpr eNA_PARSEDIRECTION kHostFirst = static_cast<eNA_PARSEDIRECTION>(0);

inline std::wstring HostWide(const std::string& s)
{
    return std::wstring(s.begin(), s.end());
}

inline std::string HostNarrow(const wchar_t* psz)
{
    std::string s;
    for (; psz != nullptr && *psz != 0; ++psz)
        s += static_cast<char>(*psz);
    return s;
}

class HostRoad : public ::testing::Test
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

    // The connection's description; sKeys goes behind the socket in its
    // extended information.
    void Describe(StandinConnectionDescription* pConnection, const std::wstring& sKeys = {}) const
    {
        pConnection->SetDataBase(L"localhost");
        pConnection->SetUserName(HostWide(Mariadb().user.sUser).c_str());
        pConnection->SetPassword(HostWide(Mariadb().user.sPassword).c_str());
        pConnection->SetDefaultDataBase(HostWide(m_db.Name()).c_str());
        pConnection->SetExtendedInfo((L"Unix Socket=" + HostWide(Mariadb().sSocket) + sKeys).c_str());
        pConnection->SetConnectionName(L"kl");
    }

    StandinHostModule m_host{VX_STANDIN_HOST_PATH};
    ScratchDatabase m_db;
    void* m_hModule = nullptr;
    std::unique_ptr<StandinDriverCaller> m_caller;
    INADriver* m_piDriver = nullptr;
};

}  // namespace vxtest
