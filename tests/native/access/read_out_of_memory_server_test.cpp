// Out of memory while a read takes a result, each case in a process of its
// own (forked, so that no memory an earlier case let go serves it): the
// process's address space is held (its soft limit, given back after the
// read) a few megabytes above what it uses, below what the read needs. Each
// such read answers 0 with user error 12 where the host reads it (the
// table's context for a browse, the driver for a run), and the connection
// stays usable: the next query on it gives the server's rows. Roads: a query
// sent as written read whole and then browsed by an item (answered from the
// rows held), a query the client library holds whole (by slot 16 and by the
// execution object), a query sent as written by either, a window query held
// whole and browsed, and a query of large texts, in blocks (its text read)
// and sent as written.
//
// The sanitizers' allocators reserve their address space at the start,
// which such a limit does not bound: built with one, the test reports
// itself skipped; it runs in the plain build (scripts/test --release).
#include <gtest/gtest.h>

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "native/driver/error_object.h"
#include "tests/host/db/standin_parsed_query.h"
#include "tests/host/db/standin_query_execution.h"
#include "tests/host/db/standin_sql_parse.h"
#include "tests/native/access/table_server_fixture.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VX_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define VX_SANITIZED 1
#endif
#endif

namespace {

using vxtest::FromUtf8;
using vxtest::ToUtf8;

constexpr unsigned kAsWritten = 4;
constexpr auto kFirst = static_cast<eNA_PARSEDIRECTION>(0);
constexpr auto kLast = static_cast<eNA_PARSEDIRECTION>(1);
constexpr unsigned kOutOfMemory = 12;
constexpr int kRows = 1000000;
// Above what the process uses when the limit is set: room for the read's
// first steps, far below the rows it holds.
constexpr rlim_t kHeadroom = 48u << 20;

// The process's address space in bytes, as the kernel counts it against
// RLIMIT_AS.
rlim_t AddressSpace()
{
    long nPages = 0;
    if (FILE* pFile = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(pFile, "%ld", &nPages) != 1)
            nPages = 0;
        std::fclose(pFile);
    }
    return static_cast<rlim_t>(nPages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
}

// The soft limit of the address space, a little above what the process uses,
// for its lifetime.
class AddressSpaceHeld
{
public:
    AddressSpaceHeld()
    {
        // What the heap holds free goes back first: room it kept from an
        // earlier read would count as used and serve this one.
        (void)malloc_trim(0);
        m_bSet = getrlimit(RLIMIT_AS, &m_former) == 0;
        rlimit held = m_former;
        held.rlim_cur = AddressSpace() + kHeadroom;
        m_bSet = m_bSet && setrlimit(RLIMIT_AS, &held) == 0;
        EXPECT_TRUE(m_bSet);
    }
    ~AddressSpaceHeld()
    {
        if (m_bSet)
            (void)setrlimit(RLIMIT_AS, &m_former);
    }
    AddressSpaceHeld(const AddressSpaceHeld&) = delete;
    AddressSpaceHeld& operator=(const AddressSpaceHeld&) = delete;

private:
    rlimit m_former{};
    bool m_bSet = false;
};

#ifdef VX_SANITIZED
// Reported to ctest as skipped, before anything runs.
class SanitizedSkip : public ::testing::Environment
{
public:
    void SetUp() override
    {
        std::printf("skipped: a sanitizer's allocator is not bounded by a limit of the address space\n");
        std::fflush(nullptr);
        std::_Exit(VX_SERVER_SKIP_CODE);
    }
};
const auto* const g_pSkip = ::testing::AddGlobalTestEnvironment(new SanitizedSkip);
#endif

class ReadOutOfMemory : public vxtest::TableOnServer
{
protected:
    void SetUp() override
    {
        vxtest::TableOnServer::SetUp();
        ASSERT_TRUE(m_client.bExecute("CREATE TABLE qo (id INT NOT NULL PRIMARY KEY, w INT NOT NULL, "
                                      "s VARCHAR(20) NOT NULL)"))
            << m_client.sError();
        ASSERT_TRUE(m_client.bExecute("INSERT INTO qo SELECT seq, seq % 1000, CONCAT('row ', seq) FROM seq_1_to_" +
                                      std::to_string(kRows)))
            << m_client.sError();
        // Texts of 12 MB, each 48 MB as the host's wide characters.
        ASSERT_TRUE(m_client.bExecute("CREATE TABLE qbig (id INT NOT NULL PRIMARY KEY, big LONGTEXT NOT NULL)"))
            << m_client.sError();
        ASSERT_TRUE(m_client.bExecute("INSERT INTO qbig SELECT seq, REPEAT(CHAR(64 + seq), 12 << 20) FROM seq_1_to_8"))
            << m_client.sError();
    }
    void TearDown() override
    {
        vxtest::TableOnServer::TearDown();
        m_parsed.clear();
    }

    // The case in a child process that opens the connection and describes
    // the tables itself: the parent's heap stays small, and its connection
    // is never the child's. The child's failures are shown as its output.
    template <class Body>
    void InChild(Body body)
    {
        EXPECT_EXIT(RunAndExit(body), ::testing::ExitedWithCode(0), "");
    }
    template <class Body>
    [[noreturn]] void RunAndExit(Body body)
    {
        // The parent's failures so far came along with the fork: only the
        // child's own count.
        const ::testing::TestResult* pResult = ::testing::UnitTest::GetInstance()->current_test_info()->result();
        const int nBefore = pResult->total_part_count();
        if (m_piDriver->bOpenConnection(&Host()) == 1) {
            m_pclSource = dynamic_cast<CNADataSourceDescription*>(Describe("qo"));
            m_pclBig = dynamic_cast<CNADataSourceDescription*>(Describe("qbig"));
            if (m_pclSource != nullptr && m_pclBig != nullptr)
                body();
        } else {
            ADD_FAILURE() << ToUtf8(DriverError()->pszGetError());
        }
        // The child's failures, where the parent shows them.
        bool bFailed = false;
        for (int i = nBefore; i < pResult->total_part_count(); ++i) {
            const ::testing::TestPartResult& part = pResult->GetTestPartResult(i);
            if (!part.failed())
                continue;
            bFailed = true;
            std::fprintf(stderr, "%s:%d: %s\n", part.file_name() != nullptr ? part.file_name() : "?",
                         part.line_number(), part.message());
        }
        std::fflush(nullptr);
        std::_Exit(bFailed ? 1 : 0);
    }
    StandinParsedQuery* Parse(const std::wstring& sText)
    {
        const vxstandin::SqlCatalog catalog =
            CatalogOf([this](const std::wstring& sTable) { return sTable == L"qbig" ? m_pclBig : m_pclSource; });
        m_parsed.push_back(std::make_unique<StandinParsedQuery>(vxstandin::ParseSelect(sText, catalog)));
        return m_parsed.back().get();
    }
    // The query run by slot 16 or by the execution object (slot 33); its
    // answer, the table in *ppiTable.
    int Run(const std::wstring& sText, bool bExecution, unsigned nMode, StandinContext& context, INATable** ppiTable)
    {
        StandinParsedQuery* pParse = Parse(sText);
        StandinQueryExecution execution(0, L"");
        *ppiTable = nullptr;
        const int bDone = bExecution ? m_piDriver->bHExecuteRequeteSQLEx(ppiTable, &context, L"Q", &Host(), pParse,
                                                                          nMode, &execution)
                                     : m_piDriver->bHExecuteRequeteSQL(ppiTable, &context, L"Q", &Host(), pParse,
                                                                        nMode);
        if (*ppiTable != nullptr)
            m_tables.push_back(*ppiTable);
        return bDone;
    }
    // The user error the host reads after a call on the table, or after a
    // run without one (the driver's).
    unsigned UserError(INATable* piTable, StandinContext& context)
    {
        INAError* piError = piTable != nullptr ? piTable->piGetLastError(&context) : m_piDriver->piGetLastError();
        const CNAError* pclError = static_cast<CNAError*>(piError);
        return pclError != nullptr ? pclError->nGetUserErrorCode() : 0;
    }
    // The connection answers the next query with the server's rows.
    void ExpectUsable()
    {
        StandinContext& context = Context(2, 1000);
        INATable* piTable = nullptr;
        ASSERT_EQ(1, Run(L"SELECT id, w FROM qo WHERE id <= 3 ORDER BY id", false, 0, context, &piTable))
            << ErrorOf(piTable, context);
        ASSERT_NE(nullptr, piTable);
        EXPECT_EQ((std::vector<std::string>{"1", "2", "3"}), HostLoop(piTable, context, L"", true));
    }

    CNADataSourceDescription* m_pclSource = nullptr;
    CNADataSourceDescription* m_pclBig = nullptr;
    std::vector<std::unique_ptr<StandinParsedQuery>> m_parsed;
};

TEST_F(ReadOutOfMemory, AQuerySentAsWrittenThenBrowsedByAnItem)
{
    InChild([this] {
        StandinContext& context = Context(1, 1);
        INATable* piTable = nullptr;
        ASSERT_EQ(1, Run(L"SELECT id, w, s FROM qo", false, kAsWritten, context, &piTable))
            << ErrorOf(piTable, context);
        ASSERT_NE(nullptr, piTable);
        eNA_LOCKTYPE eLock = kLock;
        ASSERT_EQ(1, piTable->bHLitxxx(&context, L"", kLast, 1, kLock, &eLock, 0)) << ErrorOf(piTable, context);
        int bRead = 0;
        {
            AddressSpaceHeld held;
            bRead = piTable->bHLitxxx(&context, L"w", kFirst, 1, kLock, &eLock, 0);
        }
        // The run's rows are held once: the browse by an item is answered
        // from them, not by a second copy of the result; where even that
        // wants memory, the host reads user error 12.
        if (bRead == 0)
            EXPECT_EQ(kOutOfMemory, UserError(piTable, context)) << ErrorOf(piTable, context);
        ExpectUsable();
        // With the memory back, the same browse reads the rows.
        EXPECT_EQ((std::vector<std::string>{"1000", "2000", "3000"}),
                  HostLoop(piTable, context, L"w", true, nullptr, 1, 3));
    });
}

// Each query run under the limit, then read to its last row by the item
// (or its first row's text read): the run or the read fails, with user
// error 12.
TEST_F(ReadOutOfMemory, EachRoadOfAReadTellsIt)
{
    struct Case
    {
        const char* pszName;
        const wchar_t* pszText;
        bool bExecution;
        unsigned nMode;
        const wchar_t* pszItem;
        bool bText;  // the first row's large text read
    };
    const Case cases[] = {
        // Held whole by the client library, which runs out of memory itself.
        {"slot 16, no unique item, browsed", L"SELECT w, s FROM qo", false, 0, L"w", false},
        {"the execution object, no unique item, browsed", L"SELECT w, s FROM qo", true, 0, L"w", false},
        {"slot 16, sent as written", L"SELECT id, w, s FROM qo", false, kAsWritten, L"", false},
        {"the execution object, sent as written", L"SELECT id, w, s FROM qo", true, kAsWritten, L"", false},
        {"a window query, browsed", L"SELECT id, w, ROW_NUMBER() OVER (ORDER BY id) AS r FROM qo", false, 0, L"w",
         false},
        {"large texts, in blocks", L"SELECT id, big FROM qbig", false, 0, L"id", true},
        {"large texts, sent as written", L"SELECT id, big FROM qbig", false, kAsWritten, L"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        InChild([&] {
            StandinContext& context = Context(1, 1);
            INATable* piTable = nullptr;
            int bRun = 0, bRead = 0;
            {
                AddressSpaceHeld held;
                bRun = Run(c.pszText, c.bExecution, c.nMode, context, &piTable);
                eNA_LOCKTYPE eLock = kLock;
                if (bRun && piTable != nullptr)
                    bRead = piTable->bHLitxxx(&context, c.pszItem, c.bText ? kFirst : kLast, 1, kLock, &eLock, 0);
                CAny text;
                if (bRead && c.bText)
                    bRead = piTable->bGetBLOB(&context, 0, &text);
            }
            if (bRun) {
                EXPECT_EQ(0, bRead);
            }
            EXPECT_EQ(kOutOfMemory, UserError(bRun ? piTable : nullptr, context))
                << ErrorOf(bRun ? piTable : nullptr, context);
            ExpectUsable();
            // With the memory back, the result that ran out reads its rows
            // again from its first, never none.
            if (bRun) {
                EXPECT_EQ(3u, HostLoop(piTable, context, c.pszItem, true, nullptr, 1, 3).size());
            }
        });
    }
}

}  // namespace
