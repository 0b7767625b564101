// A record operation from a host context that has not opened the table, on
// the host's road (the built vxmysql.so beside the stand-in host module):
// it fails with user error 19 naming the table, read where the host reads
// it, through the context, also when the driver keeps that context (given a
// mode, or holding another data source under the same context id) and the
// context's last error is another operation's. A read and the record number
// alike.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "native/access/na_table.h"
#include "native/driver/host_context.h"
#include "native/driver/na_driver.h"
#include "native/driver/na_error.h"
#include "native/model/na_data_source_description.h"
#include "tests/host/db/standin_connection_description.h"
#include "tests/host/db/standin_context.h"
#include "tests/mysql/host_road_fixture.h"
#include "tests/support/raw_client.h"

namespace {

using vxtest::HostNarrow;

constexpr eNA_ACCESS kAccess = vxtest::kHostAccess;
constexpr eNA_LOCKTYPE kLock = vxtest::kHostLock;
constexpr eNA_PARSEDIRECTION kFirst = vxtest::kHostFirst;
constexpr unsigned kNotOpenedInContext = 19;

class HostUnopenedContext : public vxtest::HostRoad
{
};

TEST_F(HostUnopenedContext, TheOperationFailsWithUserError19ReadThroughTheContext)
{
    vxtest::RawClient client = vxtest::ConnectAsTestUser(m_db.Name());
    ASSERT_TRUE(client.bExecute("CREATE TABLE kt (id INT PRIMARY KEY, v INT)")) << client.sError();
    ASSERT_TRUE(client.bExecute("INSERT INTO kt VALUES (1, 10)")) << client.sError();
    StandinConnectionDescription connection;
    Describe(&connection);
    ASSERT_EQ(1, m_piDriver->bOpenConnection(&connection));
    INADataSourceDescription* piSource = m_piDriver->piGetTableDesc(L"kt", &connection);
    ASSERT_NE(nullptr, piSource);
    INATable* piTable = m_piDriver->piGetTable(&connection, piSource);
    ASSERT_NE(nullptr, piTable);
    // The context that opens the table; its last error is a read by an
    // item the table lacks.
    StandinContext opener{1, 1};
    ASSERT_EQ(1, piTable->bHOuvre(&opener, kAccess, nullptr));
    eNA_LOCKTYPE eLock = kLock;
    ASSERT_EQ(0, piTable->bHLitxxx(&opener, L"nosuchitem", kFirst, 1, kLock, &eLock, 0));
    const unsigned dwEarlier = piTable->piGetLastError(&opener)->dwGetErrorId();
    ASSERT_NE(0u, dwEarlier);
    ASSERT_NE(kNotOpenedInContext, dwEarlier);

    StandinContext moded{2, 1};
    ASSERT_EQ(1, piTable->bHMode(&moded, static_cast<_eNA_HMODE>(0)));
    StandinContext otherSource{1, 2};
    StandinContext stranger{3, 1};
    const struct
    {
        const char* pszWhose;
        StandinContext* pContext;
    } contexts[] = {{"a context given a mode", &moded},
                    {"the opening context's id with another data source's key", &otherSource},
                    {"a context the driver never saw", &stranger}};
    const struct
    {
        const char* pszWhat;
        std::function<long(INAContext*)> fn;
    } operations[] = {{"a read",
                       [&](INAContext* piContext) {
                           eNA_LOCKTYPE e = kLock;
                           return static_cast<long>(piTable->bHLitxxx(piContext, L"id", kFirst, 1, kLock, &e, 0));
                       }},
                      {"the record number", [&](INAContext* piContext) { return piTable->llGetRecNum(piContext); }}};
    for (const auto& c : contexts) {
        for (const auto& op : operations) {
            SCOPED_TRACE(std::string(op.pszWhat) + " from " + c.pszWhose);
            EXPECT_EQ(0, op.fn(c.pContext));
            INAError* piError = piTable->piGetLastError(c.pContext);
            ASSERT_NE(nullptr, piError);
            EXPECT_EQ(kNotOpenedInContext, piError->dwGetErrorId()) << HostNarrow(piError->pszGetError());
            const wchar_t* pszTable = piError->pszGetLogicalTableName();
            EXPECT_EQ(std::wstring(L"kt"), pszTable != nullptr ? pszTable : L"(none)");
        }
    }
    // The opening context still reads its table.
    EXPECT_EQ(1, piTable->bHLitxxx(&opener, L"id", kFirst, 1, kLock, &eLock, 0))
        << HostNarrow(piTable->piGetLastError(&opener)->pszGetError());

    EXPECT_EQ(1, piTable->bHFerme(&opener));
    piTable->nExternalRelease();
    piSource->nExternalRelease();
    for (StandinContext* pContext : {&opener, &moded})
        (void)m_piDriver->bCloseContext(pContext);
    EXPECT_EQ(1, m_piDriver->bCloseConnection(&connection));
}

}  // namespace
