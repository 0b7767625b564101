// A long-lived host's patterns, each repeated against the run's private
// server through the built vxmysql.so: connections opened and closed on
// both sides, contexts and tables left to the driver, the SQL handle's
// close with a statement never freed, and the module started and ended in
// the host's order and unloaded, with everything closed, with a table, its
// description, the SQL-functions object and the driver still held, and with
// those released after TermLibrary; and a table's description the host keeps
// past the connection's close. After a first cycle and after each of
// two batches of cycles, the server's sessions of the patterns' own user,
// the process's descriptors and its heap in use are counted: no session or
// descriptor is left, and the heap does not grow in the second batch.
#include <dirent.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "native/access/na_table.h"
#include "native/driver/host_context.h"
#include "native/driver/na_driver.h"
#include "native/driver/na_driver_sql.h"
#include "native/model/na_data_source_description.h"
#include "native/model/na_item_description.h"
#include "tests/host/db/standin_connection_description.h"
#include "tests/host/db/standin_context.h"
#include "tests/host/db/standin_driver_caller.h"
#include "tests/host/module/standin_host_loader.h"
#include "tests/support/raw_client.h"
#include "tests/support/scratch_database.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VX_HEAP_FROM_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VX_HEAP_FROM_ASAN 1
#endif
#ifdef VX_HEAP_FROM_ASAN
#include <sanitizer/allocator_interface.h>
#endif

namespace {

using vxtest::RawClient;

constexpr eNA_ACCESS kAccess = static_cast<eNA_ACCESS>(0);
constexpr eNA_LOCKTYPE kLock = static_cast<eNA_LOCKTYPE>(1);
constexpr eNA_PARSEDIRECTION kFirst = static_cast<eNA_PARSEDIRECTION>(0);
constexpr int kCyclesPerBatch = 5;
// What the heap may still take in the second batch: a leak of the size
// these patterns leave (some 40 KB a cycle and more) is far above it.
constexpr long kHeapSlack = 48 * 1024;

long HeapInUse()
{
#ifdef VX_HEAP_FROM_ASAN
    return static_cast<long>(__sanitizer_get_current_allocated_bytes());
#else
    return static_cast<long>(mallinfo2().uordblks);
#endif
}

int OpenDescriptors()
{
    DIR* pDir = opendir("/proc/self/fd");
    if (pDir == nullptr)
        return -1;
    int n = 0;
    while (const dirent* pEntry = readdir(pDir))
        n += pEntry->d_name[0] != '.';
    closedir(pDir);
    return n;
}

// The host's side of everything: the stand-in host module, one connection
// description and one context for the whole test, and the loaded driver of
// the current cycle.
class HostCycles : public ::testing::Test
{
protected:
    struct Counts
    {
        int nSessions;
        int nDescriptors;
        long nHeap;
    };
    struct Pattern
    {
        const char* pszName;
        // The cycle loads, starts, ends and unloads the module itself;
        // otherwise one module serves every cycle of the pattern.
        bool bModuleCycle;
        void (HostCycles::*pfnCycle)();
    };

    void SetUp() override
    {
        ASSERT_TRUE(m_host.IsLoaded()) << m_host.Error();
        ASSERT_FALSE(m_db.Name().empty());
        m_sUser = "vxcycles_" + std::to_string(getpid());
        const std::string sPassword = "pw-" + m_sUser;
        RawClient admin = vxtest::ConnectAsAdmin();
        ASSERT_TRUE(admin.bExecute("CREATE USER '" + m_sUser + "'@'localhost' IDENTIFIED BY '" + sPassword + "'"))
            << admin.sError();
        m_bUserMade = true;
        ASSERT_TRUE(admin.bExecute("GRANT ALL ON " + m_db.Quoted() + ".* TO '" + m_sUser + "'@'localhost'"))
            << admin.sError();
        RawClient client = vxtest::ConnectAsTestUser(m_db.Name());
        ASSERT_TRUE(client.bExecute("CREATE TABLE t (id INT AUTO_INCREMENT PRIMARY KEY, v VARCHAR(20))"))
            << client.sError();
        ASSERT_TRUE(client.bExecute("INSERT INTO t (v) VALUES ('a'), ('b')")) << client.sError();

        m_sWideUser = Wide(m_sUser);
        m_sWidePassword = Wide(sPassword);
        m_sWideDatabase = Wide(m_db.Name());
        m_sExtended = L"Unix Socket=" + Wide(vxtest::Mariadb().sSocket);
        m_connection.SetDataBase(L"localhost");
        m_connection.SetUserName(m_sWideUser.c_str());
        m_connection.SetPassword(m_sWidePassword.c_str());
        m_connection.SetDefaultDataBase(m_sWideDatabase.c_str());
        m_connection.SetExtendedInfo(m_sExtended.c_str());
        m_connection.SetConnectionName(L"cycles");
    }
    void TearDown() override
    {
        if (m_bUserMade) {
            RawClient admin = vxtest::ConnectAsAdmin();
            EXPECT_TRUE(admin.bExecute("DROP USER '" + m_sUser + "'@'localhost'")) << admin.sError();
        }
    }

    static std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

    // The sessions of the patterns' user on the server, once none is left
    // or a few seconds have passed (a closed session leaves the list
    // shortly after its client let go).
    int nSessions()
    {
        const std::string sCount =
            "SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE USER = '" + m_sUser + "'";
        int n = -1;
        for (int nTry = 0; nTry < 100; ++nTry) {
            RawClient admin = vxtest::ConnectAsAdmin();
            n = std::stoi(admin.Value(sCount).value_or("-1"));
            if (n <= 0)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return n;
    }
    Counts Count()
    {
        // The stand-in host logs every call it gets: its log starts again,
        // in the room it already has.
        m_host.Reset();
        const int nLeft = nSessions();
        return {nLeft, OpenDescriptors(), HeapInUse()};
    }

    // --- The module, as the host loads, starts, ends and unloads it.
    void Load()
    {
        m_hModule = dlopen(VX_DRIVER_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(nullptr, m_hModule) << dlerror();
        std::string sWhy;
        m_caller = StandinDriverCaller::s_Start(m_hModule, m_host.Handle(), &sWhy);
        ASSERT_NE(nullptr, m_caller) << sWhy;
        const StandinDriverCaller::Handshake handshake = m_caller->stHandshake();
        ASSERT_TRUE(handshake.bEngine == 1 && handshake.bSQL == 1);
        m_piDriver = m_caller->piOpenDriver();
        ASSERT_NE(nullptr, m_piDriver);
    }
    // The host's end: the driver released (unless it is kept), TermLibrary,
    // the module's end command; then, after what the host does between the
    // end and the unload, the unload.
    template <class F>
    void End(bool bReleaseDriver, F fnBeforeUnload)
    {
        if (m_caller == nullptr)
            return;
        if (bReleaseDriver)
            EXPECT_EQ(0u, m_caller->nReleaseDriver());
        else
            m_caller->ForgetDriver();
        m_piDriver = nullptr;
        m_caller->TermLibrary();
        EXPECT_EQ(1, m_caller->nEndModule());
        fnBeforeUnload();
        m_caller.reset();
        EXPECT_EQ(0, dlclose(m_hModule));
        EXPECT_EQ(nullptr, dlopen(VX_DRIVER_PATH, RTLD_NOW | RTLD_NOLOAD)) << "the module is unloaded";
        m_hModule = nullptr;
        EXPECT_EQ(0, m_connection.Refs().nBalance()) << "the driver gave the host's objects back";
        EXPECT_EQ(0, m_context.Refs().nBalance());
    }
    void End()
    {
        End(true, [] {});
    }

    // --- Steps of the patterns.
    INADriverSQL* piSQL() { return static_cast<INADriverSQL*>(m_piDriver->piGetInterface(1)); }
    int nOpenHandle(INADriverSQL* piSQL)
    {
        int nConnection = 0;
        EXPECT_EQ(1, piSQL->bOpenConnection(&nConnection, &m_connection));
        return nConnection;
    }
    int nSelect(INADriverSQL* piSQL, int nConnection)
    {
        int nStatement = 0;
        EXPECT_EQ(1, piSQL->bExecute(&nStatement, nConnection, L"SELECT id, v FROM t", nullptr, 0));
        EXPECT_NE(0, nStatement);
        EXPECT_EQ(1, piSQL->bFetch(nConnection, nStatement, 0));
        return nStatement;
    }
    void OpenConnection() { ASSERT_EQ(1, m_piDriver->bOpenConnection(&m_connection)); }
    void CloseConnection() { EXPECT_EQ(1, m_piDriver->bCloseConnection(&m_connection)); }
    INADataSourceDescription* piDescription()
    {
        INADataSourceDescription* piSource = m_piDriver->piGetTableDesc(L"t", &m_connection);
        EXPECT_NE(nullptr, piSource);
        return piSource;
    }
    // The table of t, its description released unless asked for.
    INATable* piTable(INADataSourceDescription** ppiSource = nullptr)
    {
        INADataSourceDescription* piSource = piDescription();
        INATable* piTable = m_piDriver->piGetTable(&m_connection, piSource);
        EXPECT_NE(nullptr, piTable);
        if (ppiSource != nullptr)
            *ppiSource = piSource;
        else
            piSource->nExternalRelease();
        return piTable;
    }
    void Read(INATable* piTable)
    {
        ASSERT_EQ(1, piTable->bHOuvre(&m_context, kAccess, nullptr));
        eNA_LOCKTYPE eLock = kLock;
        ASSERT_EQ(1, piTable->bHLitxxx(&m_context, L"id", kFirst, 1, kLock, &eLock, 0));
    }
    void ReadAndWrite(INATable* piTable)
    {
        Read(piTable);
        ASSERT_EQ(1, piTable->bHAjoute(&m_context, 0, kLock));
    }

    // --- The patterns: one module for all cycles.
    void SQLNothing()
    {
        INADriverSQL* piFunctions = piSQL();
        EXPECT_EQ(1, piFunctions->bCloseConnection(nOpenHandle(piFunctions)));
        piFunctions->nExternalRelease();
    }
    void SQLDescription()
    {
        INADriverSQL* piFunctions = piSQL();
        const int nConnection = nOpenHandle(piFunctions);
        INADataSourceDescription* piSource = piFunctions->piGetTableDesc(nConnection, L"t", 0);
        ASSERT_NE(nullptr, piSource);
        piSource->nExternalRelease();
        EXPECT_EQ(1, piFunctions->bCloseConnection(nConnection));
        piFunctions->nExternalRelease();
    }
    void SQLStatementFreed()
    {
        INADriverSQL* piFunctions = piSQL();
        const int nConnection = nOpenHandle(piFunctions);
        EXPECT_EQ(1, piFunctions->bFreeStmt(nConnection, nSelect(piFunctions, nConnection), 0));
        EXPECT_EQ(1, piFunctions->bCloseConnection(nConnection));
        piFunctions->nExternalRelease();
    }
    void SQLStatementFailed()
    {
        INADriverSQL* piFunctions = piSQL();
        const int nConnection = nOpenHandle(piFunctions);
        int nStatement = -1;
        EXPECT_EQ(0, piFunctions->bExecute(&nStatement, nConnection, L"SELECT * FROM nowhere", nullptr, 0));
        EXPECT_EQ(1, piFunctions->bCloseConnection(nConnection));
        piFunctions->nExternalRelease();
    }
    // The statement is never freed: the close frees it with the session.
    void SQLStatementLeft()
    {
        INADriverSQL* piFunctions = piSQL();
        const int nConnection = nOpenHandle(piFunctions);
        const int nStatement = nSelect(piFunctions, nConnection);
        EXPECT_EQ(1, piFunctions->bCloseConnection(nConnection));
        EXPECT_EQ(0, piFunctions->bFetch(nConnection, nStatement, 0)) << "its handle reaches nothing";
        piFunctions->nExternalRelease();
    }
    void DriverNothing()
    {
        OpenConnection();
        CloseConnection();
    }
    void DriverDescription()
    {
        OpenConnection();
        piDescription()->nExternalRelease();
        CloseConnection();
    }
    void DriverStatement()
    {
        OpenConnection();
        int bExists = 0;
        EXPECT_EQ(1, m_piDriver->bTableExists(&bExists, L"t", &m_connection));
        EXPECT_EQ(1, bExists);
        CloseConnection();
    }
    void DriverStatementFailed()
    {
        OpenConnection();
        EXPECT_EQ(nullptr, m_piDriver->piGetTableDesc(L"nowhere", &m_connection));
        CloseConnection();
    }
    // The driver closes the context's data access; the host releases the
    // table it never closed.
    void ContextClosedWithoutTableClose()
    {
        OpenConnection();
        INATable* piReading = piTable();
        Read(piReading);
        EXPECT_EQ(1, m_piDriver->bCloseContext(&m_context));
        piReading->nExternalRelease();
        CloseConnection();
    }
    void TableReleasedWithoutClose()
    {
        OpenConnection();
        INATable* piReading = piTable();
        Read(piReading);
        piReading->nExternalRelease();
        m_piDriver->bCloseContext(&m_context);
        CloseConnection();
    }

    // The host keeps the table's description (read through the table's
    // slot) past the table's close and release, the context's close and the
    // connection's close; it lets go of it only in the next cycle. The close
    // ends the session all the same, and the description still describes
    // the table.
    void TableDescriptionHeldPastTheClose()
    {
        ReleaseKeptDescription();
        OpenConnection();
        INATable* piReading = piTable();
        Read(piReading);
        m_piKeptDescription = piReading->piGetDataSourceDescription();
        ASSERT_NE(nullptr, m_piKeptDescription);
        EXPECT_EQ(1, piReading->bHFerme(&m_context));
        piReading->nExternalRelease();
        m_piDriver->bCloseContext(&m_context);
        CloseConnection();
        EXPECT_EQ(2u, m_piKeptDescription->nGetNumItems());
        INAItemDescription* piItem = m_piKeptDescription->piNAGetItem(1u);
        ASSERT_NE(nullptr, piItem);
        EXPECT_STREQ(L"v", piItem->pszGetName());
        piItem->nExternalRelease();
    }
    void ReleaseKeptDescription()
    {
        if (m_piKeptDescription != nullptr)
            m_piKeptDescription->nExternalRelease();
        m_piKeptDescription = nullptr;
    }

    // --- The patterns: each cycle loads, starts, ends and unloads the module.
    void ModuleEverythingClosed()
    {
        Load();
        OpenConnection();
        SQLStatementFreed();
        INATable* piReading = piTable();
        Read(piReading);
        EXPECT_EQ(1, piReading->bHFerme(&m_context));
        piReading->nExternalRelease();
        CloseConnection();
        End();
    }
    // The table is never released, nor its connection closed.
    void ModuleTableHeld()
    {
        Load();
        OpenConnection();
        INATable* piHeld = piTable();
        ASSERT_NE(nullptr, piHeld);
        End();
    }
    void ModuleWrittenTableHeld()
    {
        Load();
        OpenConnection();
        ReadAndWrite(piTable());
        CloseConnection();
        End();
    }
    // Everything held at the end: the driver, the SQL-functions object with
    // a transaction begun and a statement kept on its connection, a table
    // opened and written in a context, and its description.
    void ModuleEverythingHeld()
    {
        Load();
        Hold();
        End(false, [] {});
    }
    // The same, released by the host between TermLibrary and the unload.
    void ModuleReleasedAfterTheEnd()
    {
        Load();
        Hold();
        End(false, [this] {
            m_piHeldTable->nExternalRelease();
            m_piHeldSource->nExternalRelease();
            m_piHeldSQL->nExternalRelease();
            EXPECT_EQ(0u, m_piHeldDriver->nExternalRelease());
        });
    }
    void Hold()
    {
        m_piHeldDriver = m_piDriver;
        OpenConnection();
        m_piHeldSQL = piSQL();
        const int nConnection = nOpenHandle(m_piHeldSQL);
        int nTransaction = 0;
        EXPECT_EQ(1, m_piHeldSQL->bTrsBegin(&nTransaction, nConnection, 0));
        nSelect(m_piHeldSQL, nConnection);
        m_piHeldTable = piTable(&m_piHeldSource);
        ReadAndWrite(m_piHeldTable);
    }

    // Runs the pattern's cycles: a first one, then two batches, counting
    // after each.
    void Run(const Pattern& pattern)
    {
        SCOPED_TRACE(pattern.pszName);
        if (!pattern.bModuleCycle)
            Load();
        Counts counts[3];
        for (int nBatch = 0; nBatch < 3 && !HasFatalFailure(); ++nBatch) {
            for (int nCycle = 0; nCycle < (nBatch == 0 ? 1 : kCyclesPerBatch) && !HasFatalFailure(); ++nCycle)
                (this->*pattern.pfnCycle)();
            counts[nBatch] = Count();
        }
        ReleaseKeptDescription();
        if (!pattern.bModuleCycle && m_hModule != nullptr)
            End();
        if (HasFatalFailure())
            return;
        for (const Counts& after : counts) {
            EXPECT_EQ(0, after.nSessions) << "no session of the pattern's user is left";
            EXPECT_EQ(counts[0].nDescriptors, after.nDescriptors) << "no descriptor is left";
        }
        EXPECT_LE(counts[2].nHeap - counts[1].nHeap, kHeapSlack)
            << "the heap grows: " << counts[0].nHeap << ", " << counts[1].nHeap << ", " << counts[2].nHeap;
    }

    static constexpr Pattern kPatterns[] = {
        {"SQL handle: open and close", false, &HostCycles::SQLNothing},
        {"SQL handle: a table's description", false, &HostCycles::SQLDescription},
        {"SQL handle: a statement freed", false, &HostCycles::SQLStatementFreed},
        {"SQL handle: a failed statement", false, &HostCycles::SQLStatementFailed},
        {"SQL handle: the close with a statement never freed", false, &HostCycles::SQLStatementLeft},
        {"driver: open and close", false, &HostCycles::DriverNothing},
        {"driver: a table's description", false, &HostCycles::DriverDescription},
        {"driver: a statement", false, &HostCycles::DriverStatement},
        {"driver: a failed statement", false, &HostCycles::DriverStatementFailed},
        {"a context closed without the table's close", false, &HostCycles::ContextClosedWithoutTableClose},
        {"a table released without close", false, &HostCycles::TableReleasedWithoutClose},
        {"the table's description held past the connection's close", false,
         &HostCycles::TableDescriptionHeldPastTheClose},
        {"the module started and ended, everything closed", true, &HostCycles::ModuleEverythingClosed},
        {"the module ended with a table held", true, &HostCycles::ModuleTableHeld},
        {"the module ended with a table opened and written held", true, &HostCycles::ModuleWrittenTableHeld},
        {"the module ended with everything held", true, &HostCycles::ModuleEverythingHeld},
        {"the module ended, then the host releases", true, &HostCycles::ModuleReleasedAfterTheEnd},
    };

    StandinHostModule m_host{VX_STANDIN_HOST_PATH};
    vxtest::ScratchDatabase m_db;
    std::string m_sUser;
    bool m_bUserMade = false;
    std::wstring m_sWideUser, m_sWidePassword, m_sWideDatabase, m_sExtended;
    // The host's objects outlive every module: the driver gives its
    // references on them back at the end, or at the unload.
    StandinConnectionDescription m_connection;
    StandinContext m_context{1, 1};
    void* m_hModule = nullptr;
    std::unique_ptr<StandinDriverCaller> m_caller;
    INADriver* m_piDriver = nullptr;
    INADriver* m_piHeldDriver = nullptr;
    INADriverSQL* m_piHeldSQL = nullptr;
    INATable* m_piHeldTable = nullptr;
    INADataSourceDescription* m_piHeldSource = nullptr;
    INADataSourceDescription* m_piKeptDescription = nullptr;
};

TEST_F(HostCycles, SessionsDescriptorsAndHeapStayFlat)
{
    for (const Pattern& pattern : kPatterns)
        Run(pattern);
}

}  // namespace
