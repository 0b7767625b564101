// Two tables a host works on through one context object, under the same
// context id and data key (a simple host that reuses one context), on the
// host's road: the built vxmysql.so beside the stand-in host module. Each
// table works on its own rows: a read, an add (read back by the admin
// client) and a close reach the table they were asked of, never the other.
// A table the host let go without closing is taken up again, its browse
// going on, by the next object of that same table only.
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

constexpr eNA_ACCESS kAccess = vxtest::kHostAccess;
constexpr eNA_LOCKTYPE kLock = vxtest::kHostLock;
constexpr eNA_PARSEDIRECTION kFirst = vxtest::kHostFirst;
constexpr eNA_PARSEDIRECTION kLast = static_cast<eNA_PARSEDIRECTION>(1);
constexpr eNA_PARSEDIRECTION kNext = static_cast<eNA_PARSEDIRECTION>(2);
constexpr unsigned kBeyondItsType = 53;

class HostSharedDataKey : public vxtest::HostRoad
{
protected:
    void SetUp() override
    {
        vxtest::HostRoad::SetUp();
        if (HasFatalFailure())
            return;
        // Each table has an item the other lacks (i, w) and both have x.
        ASSERT_TRUE(m_client.bExecute("CREATE TABLE ka (i INT, x TIME(6))")) << m_client.sError();
        ASSERT_TRUE(m_client.bExecute("INSERT INTO ka VALUES (1, '01:00:00'), (2, '02:00:00')")) << m_client.sError();
        ASSERT_TRUE(m_client.bExecute("CREATE TABLE kb (x TIME(6), w INT) DEFAULT CHARSET=utf8mb4"))
            << m_client.sError();
        Describe(&m_connection);
        ASSERT_EQ(1, m_piDriver->bOpenConnection(&m_connection));
    }
    void TearDown() override
    {
        if (m_piDriver != nullptr) {
            (void)m_piDriver->bCloseContext(&m_context);
            (void)m_piDriver->bCloseConnection(&m_connection);
        }
        vxtest::HostRoad::TearDown();
    }

    struct Held
    {
        INADataSourceDescription* piSource;
        INATable* piTable;
    };
    Held Get(const wchar_t* pszName)
    {
        INADataSourceDescription* piSource = m_piDriver->piGetTableDesc(pszName, &m_connection);
        EXPECT_NE(nullptr, piSource);
        INATable* piTable = piSource != nullptr ? m_piDriver->piGetTable(&m_connection, piSource) : nullptr;
        EXPECT_NE(nullptr, piTable);
        return {piSource, piTable};
    }
    static void Release(const Held& held)
    {
        held.piTable->nExternalRelease();
        held.piSource->nExternalRelease();
    }
    int nRead(const Held& held, const wchar_t* pszItem, eNA_PARSEDIRECTION eDirection)
    {
        eNA_LOCKTYPE eLock = kLock;
        return held.piTable->bHLitxxx(&m_context, pszItem, eDirection, 1, kLock, &eLock, 0);
    }
    std::string Error(const Held& held)
    {
        return HostNarrow(held.piTable->piGetLastError(&m_context)->pszGetError());
    }
    std::string Rows(const char* pszTable)
    {
        auto rows = m_client.Query(std::string("SELECT * FROM ") + pszTable + " ORDER BY 1, 2");
        std::string s;
        for (const auto& row : rows.value_or(vxtest::RawRows{})) {
            for (const auto& value : row)
                s += (value ? *value : std::string("NULL")) + "|";
            s += ";";
        }
        return s;
    }

    vxtest::RawClient m_client = vxtest::ConnectAsTestUser(m_db.Name());
    StandinConnectionDescription m_connection;
    StandinContext m_context{1, 1};
};

TEST_F(HostSharedDataKey, EachTableWorksOnItsOwnRows)
{
    ASSERT_TRUE(m_client.bExecute("INSERT INTO kb VALUES ('03:00:00', 7), ('-00:00:00.000001', 0)"))
        << m_client.sError();
    const Held a = Get(L"ka");
    const Held b = Get(L"kb");
    ASSERT_EQ(1, a.piTable->bHOuvre(&m_context, kAccess, nullptr));
    ASSERT_EQ(1, nRead(a, L"i", kFirst)) << Error(a);
    ASSERT_EQ(1, b.piTable->bHOuvre(&m_context, kAccess, nullptr));
    EXPECT_EQ(1, b.piTable->bIsOpened(&m_context));
    // kb's own first row by x is its negative TIME.
    EXPECT_EQ(0, nRead(b, L"x", kFirst));
    INAError* piError = b.piTable->piGetLastError(&m_context);
    EXPECT_EQ(kBeyondItsType, piError->dwGetErrorId()) << Error(b);
    const wchar_t* pszTable = piError->pszGetLogicalTableName();
    EXPECT_EQ(std::wstring(L"kb"), pszTable != nullptr ? pszTable : L"(none)");
    // kb's item the other table lacks, its last row; then that row is
    // added again.
    ASSERT_EQ(1, nRead(b, L"w", kLast)) << Error(b);
    EXPECT_EQ(1, b.piTable->bHAjoute(&m_context, 0, kLock)) << Error(b);
    EXPECT_EQ("-00:00:00.000001|0|;03:00:00.000000|7|;03:00:00.000000|7|;", Rows("kb"));
    EXPECT_EQ("1|01:00:00.000000|;2|02:00:00.000000|;", Rows("ka"));

    // ka's browse went on untouched, and its close leaves kb open.
    EXPECT_EQ(1, nRead(a, L"i", kNext)) << Error(a);
    EXPECT_EQ(1, a.piTable->bHFerme(&m_context));
    EXPECT_EQ(0, a.piTable->bIsOpened(&m_context));
    EXPECT_EQ(1, b.piTable->bIsOpened(&m_context));
    EXPECT_EQ(1, nRead(b, L"w", kLast)) << Error(b);
    EXPECT_EQ(1, b.piTable->bHFerme(&m_context));
    Release(a);
    Release(b);
}

TEST_F(HostSharedDataKey, ATableLetGoOpenIsTakenUpByItsOwnNextObjectOnly)
{
    ASSERT_TRUE(m_client.bExecute("INSERT INTO kb VALUES ('03:00:00', 7)")) << m_client.sError();
    const Held a = Get(L"ka");
    ASSERT_EQ(1, a.piTable->bHOuvre(&m_context, kAccess, nullptr));
    ASSERT_EQ(1, nRead(a, L"i", kFirst)) << Error(a);
    // Let go without a close: its object ends, its browse stays in the context.
    Release(a);

    const Held b = Get(L"kb");
    ASSERT_EQ(1, b.piTable->bHOuvre(&m_context, kAccess, nullptr)) << Error(b);
    EXPECT_EQ(1, nRead(b, L"w", kFirst)) << Error(b);

    const Held again = Get(L"ka");
    EXPECT_EQ(1, again.piTable->bIsOpened(&m_context));
    EXPECT_EQ(1, nRead(again, L"i", kNext)) << Error(again) << " (the browse goes on to the second row)";
    int bOut = 1;
    EXPECT_EQ(1, again.piTable->bHEnDehors(&m_context, L"i", &bOut));
    EXPECT_EQ(0, bOut);
    EXPECT_EQ(1, nRead(again, L"i", kNext));
    EXPECT_EQ(1, again.piTable->bHEnDehors(&m_context, L"i", &bOut));
    EXPECT_EQ(1, bOut) << "past the second row";
    EXPECT_EQ(1, again.piTable->bHFerme(&m_context));
    EXPECT_EQ(1, b.piTable->bHFerme(&m_context));
    Release(again);
    Release(b);
}

}  // namespace
