/*
 * Creates a database named after the running test on the run's server and drops it on destruction,
 * each over a new test-user connection; when creation fails the test fails and the name stays
 * empty, so nothing is dropped.
 */
#include "tests/support/scratch_database.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>

namespace vxtest {

namespace {

// The longest name the server takes.
constexpr size_t kMaxName = 64;

// Suite and test name, lowercased, with every character other than letters and digits turned into
// '_': suite Io, test Read/2 gives io_read_2; outside a test, "test".
std::string TestPart()
{
    const ::testing::TestInfo* pInfo = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string s = pInfo != nullptr ? std::string(pInfo->test_suite_name()) + "_" + pInfo->name() : "test";
    for (char& c : s)
    {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        else if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            c = '_';
    }
    return s;
}

}  // namespace

ScratchDatabase::ScratchDatabase()
{
    // Process id and a process-wide counter keep names distinct.
    static std::atomic<unsigned> nCount{0};
    // Appended: g++ 12 takes a literal put in front of a temporary string
    // for an overlapping copy at -O2 (-Wrestrict).
    const std::string sTail =
        std::string("_").append(std::to_string(getpid())).append("_").append(std::to_string(++nCount));
    const std::string& sPrefix = Mariadb().sPrefix;
    std::string sName = sPrefix + TestPart();
    // The test part is cut so the whole name is exactly 64: a prefix of 10 and a tail of 12 cut
    // the name to 52; if prefix and tail alone reach 64, only the prefix is kept.
    if (sName.size() + sTail.size() > kMaxName)
        sName.resize(kMaxName > sPrefix.size() + sTail.size() ? kMaxName - sTail.size() : sPrefix.size());
    sName += sTail;
    RawClient client = ConnectAsTestUser();
    if (client.bExecute("CREATE DATABASE " + QuoteIdentifier(sName) + " CHARACTER SET utf8mb4"))
        m_sName = sName;
    else
        ADD_FAILURE() << "cannot make database " << sName << ": " << client.sError();
}

ScratchDatabase::~ScratchDatabase()
{
    if (m_sName.empty())
        return;
    RawClient client = ConnectAsTestUser();
    EXPECT_TRUE(client.bExecute("DROP DATABASE IF EXISTS " + Quoted())) << client.sError();
}

}  // namespace vxtest
