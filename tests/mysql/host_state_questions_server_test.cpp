// The questions a host asks on the state a read left (out of range, found,
// the record copied to its buffer), on the host's road: the built
// vxmysql.so beside the stand-in host module. A host asks them right after
// each read, before it reads that read's error: when they answer they keep
// the error, so a read refused with user error 53 naming its item is still
// read through the context after any of them, in any order; a question that
// fails itself (an item never browsed) gives its own user error 5.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "native/access/na_table.h"
#include "native/driver/host_context.h"
#include "native/driver/na_driver.h"
#include "native/driver/na_error.h"
#include "native/model/na_data_source_description.h"
#include "native/model/qf_record.h"
#include "tests/host/db/standin_connection_description.h"
#include "tests/host/db/standin_context.h"
#include "tests/mysql/host_road_fixture.h"
#include "tests/support/raw_client.h"

namespace {

using vxtest::HostNarrow;

constexpr eNA_ACCESS kAccess = vxtest::kHostAccess;
constexpr eNA_LOCKTYPE kLock = vxtest::kHostLock;
constexpr eNA_PARSEDIRECTION kFirst = vxtest::kHostFirst;
constexpr unsigned kBeyondItsType = 53;
constexpr unsigned kNotBrowsed = 5;

using Question = std::function<int(INATable*, INAContext*)>;

struct NamedQuestion
{
    const char* pszName;
    Question ask;
};

const NamedQuestion kOut{"bHEnDehors", [](INATable* t, INAContext* c) {
                             int bOut = 0;
                             return t->bHEnDehors(c, L"x", &bOut);
                         }};
const NamedQuestion kFound{"bEvalHTrouve", [](INATable* t, INAContext* c) {
                               int bFound = 0;
                               int bValid = 0;
                               return t->bEvalHTrouve(c, L"x", &bFound, &bValid);
                           }};
const NamedQuestion kRecord{"bGetRecord", [](INATable* t, INAContext* c) {
                                CNAQFRecord* pclRecord = nullptr;
                                const int bCopied = t->bGetRecord(c, &pclRecord);
                                // The host lets the buffer go.
                                if (bCopied == 1 && pclRecord != nullptr)
                                    pclRecord->nExternalRelease();
                                return bCopied;
                            }};

class HostStateQuestions : public vxtest::HostRoad
{
protected:
    void SetUp() override
    {
        vxtest::HostRoad::SetUp();
        if (HasFatalFailure())
            return;
        vxtest::RawClient client = vxtest::ConnectAsTestUser(m_db.Name());
        ASSERT_TRUE(client.bExecute("CREATE TABLE kltype (x TIME(6), w INT) DEFAULT CHARSET=utf8mb4"))
            << client.sError();
        ASSERT_TRUE(client.bExecute("INSERT INTO kltype VALUES ('00:00:00', 0), ('-00:00:00.000001', 0)"))
            << client.sError();
        Describe(&m_connection);
        ASSERT_EQ(1, m_piDriver->bOpenConnection(&m_connection));
        m_piSource = m_piDriver->piGetTableDesc(L"kltype", &m_connection);
        ASSERT_NE(nullptr, m_piSource);
        m_piTable = m_piDriver->piGetTable(&m_connection, m_piSource);
        ASSERT_NE(nullptr, m_piTable);
    }
    void TearDown() override
    {
        if (m_piTable != nullptr)
            m_piTable->nExternalRelease();
        if (m_piSource != nullptr)
            m_piSource->nExternalRelease();
        if (m_piSource != nullptr)
            EXPECT_EQ(1, m_piDriver->bCloseConnection(&m_connection));
        vxtest::HostRoad::TearDown();
    }

    // A context of its own opens the table, and its first read by the TIME
    // is refused (the negative TIME comes first in the item's order).
    void OpenAndFailTheRead(StandinContext* pContext)
    {
        ASSERT_EQ(1, m_piTable->bHOuvre(pContext, kAccess, nullptr));
        eNA_LOCKTYPE eLock = kLock;
        ASSERT_EQ(0, m_piTable->bHLitxxx(pContext, L"x", kFirst, 1, kLock, &eLock, 0));
    }
    void Close(StandinContext* pContext)
    {
        EXPECT_EQ(1, m_piTable->bHFerme(pContext));
        (void)m_piDriver->bCloseContext(pContext);
    }
    void ExpectError(StandinContext* pContext, unsigned dwId, const wchar_t* pszItem)
    {
        INAError* piError = m_piTable->piGetLastError(pContext);
        ASSERT_NE(nullptr, piError);
        const std::string sText = HostNarrow(piError->pszGetError());
        EXPECT_EQ(dwId, piError->dwGetErrorId()) << sText;
        const wchar_t* pszNamed = piError->pszGetItemName();
        EXPECT_EQ(std::wstring(pszItem), pszNamed != nullptr ? pszNamed : L"(none)") << sText;
    }

    StandinConnectionDescription m_connection;
    INADataSourceDescription* m_piSource = nullptr;
    INATable* m_piTable = nullptr;
};

TEST_F(HostStateQuestions, TheyKeepTheRefusedReadsError)
{
    const std::vector<NamedQuestion> orders[] = {
        {kOut}, {kFound}, {kRecord}, {kOut, kFound, kRecord}, {kRecord, kFound, kOut},
    };
    unsigned long nContext = 0;
    for (const auto& questions : orders) {
        std::string sOrder;
        for (const NamedQuestion& q : questions)
            sOrder += std::string(sOrder.empty() ? "" : ", ") + q.pszName;
        SCOPED_TRACE(sOrder);
        StandinContext context{++nContext, 1};
        OpenAndFailTheRead(&context);
        for (const NamedQuestion& q : questions)
            EXPECT_EQ(1, q.ask(m_piTable, &context)) << q.pszName;
        ExpectError(&context, kBeyondItsType, L"x");
        EXPECT_NE(std::string::npos, HostNarrow(m_piTable->piGetLastError(&context)->pszGetError()).find("<x>"));
        Close(&context);
    }
}

TEST_F(HostStateQuestions, OneThatFailsGivesItsOwnError)
{
    const NamedQuestion questions[] = {
        {"bHEnDehors", [](INATable* t, INAContext* c) {
             int bOut = 0;
             return t->bHEnDehors(c, L"w", &bOut);
         }},
        {"bEvalHTrouve", [](INATable* t, INAContext* c) {
             int bFound = 0;
             int bValid = 0;
             return t->bEvalHTrouve(c, L"w", &bFound, &bValid);
         }},
    };
    unsigned long nContext = 0;
    for (const NamedQuestion& q : questions) {
        SCOPED_TRACE(q.pszName);
        StandinContext context{++nContext, 1};
        OpenAndFailTheRead(&context);
        // The item w was never browsed.
        EXPECT_EQ(0, q.ask(m_piTable, &context));
        ExpectError(&context, kNotBrowsed, L"w");
        Close(&context);
    }
}

}  // namespace
