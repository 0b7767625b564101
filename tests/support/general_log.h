#pragma once

// The run's server's general log, for a test that reads what a connection
// sent: written into its table from Start on, and given back to what it was
// when the object goes. The setting is the server's own: the tests that use
// it take one ctest lock (mariadb_general_log, tests/CMakeLists.txt).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/raw_client.h"

namespace vxtest {

class GeneralLog
{
public:
    GeneralLog() = default;
    GeneralLog(const GeneralLog&) = delete;
    GeneralLog& operator=(const GeneralLog&) = delete;
    ~GeneralLog()
    {
        if (!m_sFormerLog.empty())
            (void)m_admin.bExecute("SET GLOBAL general_log = " + m_sFormerLog + ", log_output = '" +
                                   m_sFormerOutput + "'");
    }

    void Start()
    {
        m_admin = ConnectAsAdmin();
        auto former = m_admin.Query("SELECT @@GLOBAL.general_log, @@GLOBAL.log_output");
        ASSERT_TRUE(former.has_value() && former->size() == 1) << m_admin.sError();
        m_sFormerLog = (*former)[0][0].value_or("0");
        m_sFormerOutput = (*former)[0][1].value_or("FILE");
        ASSERT_TRUE(m_admin.bExecute("SET GLOBAL log_output = 'TABLE', general_log = 1")) << m_admin.sError();
    }

    // The statements the server's thread (CONNECTION_ID()) ran, in order,
    // those that start with sStart alone when it is given.
    std::vector<std::string> Sent(const std::string& sThread, const std::string& sStart = {})
    {
        std::vector<std::string> sent;
        auto rows = m_admin.Query("SELECT argument FROM mysql.general_log WHERE thread_id = " + sThread +
                                  " AND command_type = 'Query'");
        EXPECT_TRUE(rows.has_value()) << m_admin.sError();
        for (const RawRow& row : rows.value_or(RawRows{}))
            if (row[0].value_or("").rfind(sStart, 0) == 0)
                sent.push_back(row[0].value_or(""));
        return sent;
    }

private:
    RawClient m_admin;
    std::string m_sFormerLog;
    std::string m_sFormerOutput;
};

}  // namespace vxtest
