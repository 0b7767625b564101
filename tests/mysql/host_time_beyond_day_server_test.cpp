// A TIME no time of day holds, read by its own item on a table without a
// key, on the host's road: the built vxmysql.so loaded with dlopen beside
// the stand-in host module and started by its Execution entry, a
// connection of its own for the table object (a socket and a connection
// name), the table described and opened by the host's calls. The first
// read by the TIME's item reaches the row and is refused with user error 53
// naming the item, read through the context; the next read goes on past
// it. With and without "VX Unicode Support", beside a row of another time;
// and on a second driver the host asked for, under the context ids the
// first driver's table of another name used just before.
#include <gtest/gtest.h>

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
using vxtest::HostWide;

constexpr eNA_ACCESS kAccess = vxtest::kHostAccess;
constexpr eNA_LOCKTYPE kLock = vxtest::kHostLock;
constexpr eNA_PARSEDIRECTION kFirst = vxtest::kHostFirst;
constexpr eNA_PARSEDIRECTION kNext = static_cast<eNA_PARSEDIRECTION>(2);
constexpr unsigned kBeyondItsType = 53;
constexpr unsigned kNotOpenedInContext = 19;

class HostRoadTime : public vxtest::HostRoad
{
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
        StandinConnectionDescription connection;
        Describe(&connection, pszKeys);
        ASSERT_EQ(1, m_piDriver->bOpenConnection(&connection));
        for (const auto& row : rows) {
            // The first is the reported table's own name.
            const std::string sTable = ++nTable == 1 ? std::string("kltype") : "kltype" + std::to_string(nTable);
            SCOPED_TRACE(sTable + ": " + row.pszBeyond + " beside " + row.pszOther + (*pszKeys ? ", no Unicode" : ""));
            ASSERT_TRUE(client.bExecute("CREATE TABLE " + sTable + " (x TIME(6), w INT) DEFAULT CHARSET=utf8mb4"))
                << client.sError();
            ASSERT_TRUE(client.bExecute("INSERT INTO " + sTable + " VALUES ('" + row.pszOther + "', 0)"))
                << client.sError();
            ASSERT_TRUE(client.bExecute("INSERT INTO " + sTable + " VALUES ('" + row.pszBeyond + "', 0)"))
                << client.sError();
            StandinContext context{static_cast<unsigned long>(nTable), 1};
            INADataSourceDescription* piSource = m_piDriver->piGetTableDesc(HostWide(sTable).c_str(), &connection);
            ASSERT_NE(nullptr, piSource);
            INATable* piTable = m_piDriver->piGetTable(&connection, piSource);
            ASSERT_NE(nullptr, piTable);
            ASSERT_EQ(1, piTable->bHOuvre(&context, kAccess, nullptr));
            eNA_LOCKTYPE eLock = kLock;
            EXPECT_EQ(0, piTable->bHLitxxx(&context, L"x", kFirst, 1, kLock, &eLock, 0));
            INAError* piError = piTable->piGetLastError(&context);
            ASSERT_NE(nullptr, piError);
            EXPECT_EQ(53u, piError->dwGetErrorId()) << HostNarrow(piError->pszGetError());
            const wchar_t* pszItem = piError->pszGetItemName();
            EXPECT_EQ(std::wstring(L"x"), pszItem != nullptr ? pszItem : L"(none)");
            EXPECT_NE(std::string::npos, HostNarrow(piError->pszGetError()).find("<x>")) << HostNarrow(piError->pszGetError());
            // The browse goes on past the row to the other one.
            EXPECT_EQ(1, piTable->bHLitxxx(&context, L"x", kNext, 1, kLock, &eLock, 0))
                << HostNarrow(piTable->piGetLastError(&context)->pszGetError());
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

// The host asks for the driver again (each ask makes a driver, the newest
// being the one whose contexts every table goes through) and works on its
// own connection there, with the very context object a table of the first
// driver last used. The read of the TIME answers 0 and the host reads why
// through the context: user error 53 naming the item, whatever the other
// table's last read gave. The other table, whose context the first driver
// keeps, is no longer open in the context the tables now go through: its
// next read is refused with user error 19, read through the context too.
TEST_F(HostRoadTime, ANegativeTimeIsRefusedThroughTheContextOnASecondDriver)
{
    vxtest::RawClient client = vxtest::ConnectAsTestUser(m_db.Name());
    ASSERT_TRUE(client.bExecute("CREATE TABLE klref (i INT, x TIME(6))")) << client.sError();
    ASSERT_TRUE(client.bExecute("INSERT INTO klref VALUES (1, '00:00:00'), (2, '-00:00:00.000001')"))
        << client.sError();
    ASSERT_TRUE(client.bExecute("CREATE TABLE kltype (x TIME(6), w INT) DEFAULT CHARSET=utf8mb4")) << client.sError();
    ASSERT_TRUE(client.bExecute("INSERT INTO kltype VALUES ('00:00:00', 0)")) << client.sError();
    ASSERT_TRUE(client.bExecute("INSERT INTO kltype VALUES ('-00:00:00.000001', 0)")) << client.sError();
    const struct
    {
        const wchar_t* pszItem;  // the other table's read
        int bRead;
    } lastReads[] = {{L"i", 1}, {L"x", 0}};
    for (const auto& last : lastReads) {
        SCOPED_TRACE("klref last read by " + HostNarrow(last.pszItem));
        StandinContext context{1, 1};
        INADriver* piFirst = m_piDriver;
        StandinConnectionDescription first;
        Describe(&first);
        ASSERT_EQ(1, piFirst->bOpenConnection(&first));
        INADataSourceDescription* piOtherSource = piFirst->piGetTableDesc(L"klref", &first);
        ASSERT_NE(nullptr, piOtherSource);
        INATable* piOther = piFirst->piGetTable(&first, piOtherSource);
        ASSERT_NE(nullptr, piOther);
        ASSERT_EQ(1, piOther->bHOuvre(&context, kAccess, nullptr));
        eNA_LOCKTYPE eLock = kLock;
        ASSERT_EQ(last.bRead, piOther->bHLitxxx(&context, last.pszItem, kFirst, 1, kLock, &eLock, 0));

        // The caller now holds the second driver; the first is the test's.
        m_piDriver = m_caller->piOpenDriver();
        ASSERT_NE(nullptr, m_piDriver);
        ASSERT_NE(piFirst, m_piDriver);
        StandinConnectionDescription own;
        Describe(&own);
        ASSERT_EQ(1, m_piDriver->bOpenConnection(&own));
        INADataSourceDescription* piSource = m_piDriver->piGetTableDesc(L"kltype", &own);
        ASSERT_NE(nullptr, piSource);
        INATable* piTable = m_piDriver->piGetTable(&own, piSource);
        ASSERT_NE(nullptr, piTable);
        ASSERT_EQ(1, piTable->bHOuvre(&context, kAccess, nullptr));
        EXPECT_EQ(0, piTable->bHLitxxx(&context, L"x", kFirst, 1, kLock, &eLock, 0));
        INAError* piError = piTable->piGetLastError(&context);
        ASSERT_NE(nullptr, piError);
        EXPECT_EQ(kBeyondItsType, piError->dwGetErrorId()) << HostNarrow(piError->pszGetError());
        const wchar_t* pszItem = piError->pszGetItemName();
        EXPECT_EQ(std::wstring(L"x"), pszItem != nullptr ? pszItem : L"(none)");
        const wchar_t* pszTable = piError->pszGetLogicalTableName();
        EXPECT_EQ(std::wstring(L"kltype"), pszTable != nullptr ? pszTable : L"(none)");

        EXPECT_EQ(0, piOther->bHLitxxx(&context, L"i", kNext, 1, kLock, &eLock, 0));
        piError = piOther->piGetLastError(&context);
        ASSERT_NE(nullptr, piError);
        EXPECT_EQ(kNotOpenedInContext, piError->dwGetErrorId()) << HostNarrow(piError->pszGetError());
        pszTable = piError->pszGetLogicalTableName();
        EXPECT_EQ(std::wstring(L"klref"), pszTable != nullptr ? pszTable : L"(none)");
        // The second driver's table still reads its own rows.
        EXPECT_EQ(1, piTable->bHLitxxx(&context, L"x", kNext, 1, kLock, &eLock, 0))
            << HostNarrow(piTable->piGetLastError(&context)->pszGetError());

        EXPECT_EQ(1, piTable->bHFerme(&context));
        piTable->nExternalRelease();
        piSource->nExternalRelease();
        (void)m_piDriver->bCloseContext(&context);
        EXPECT_EQ(1, m_piDriver->bCloseConnection(&own));
        piOther->nExternalRelease();
        piOtherSource->nExternalRelease();
        (void)piFirst->bCloseContext(&context);
        EXPECT_EQ(1, piFirst->bCloseConnection(&first));
        EXPECT_EQ(0u, piFirst->nExternalRelease());
    }
}

}  // namespace
