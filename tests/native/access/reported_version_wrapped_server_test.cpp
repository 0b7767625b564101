// The driver's road by the server version its client library reports, on
// the run's MariaDB through the client library that reports another one
// (tests/mysql/client_wrapper: each test sets the version before its
// connection opens). What the server holds is read back by the raw client,
// what the host's connection sent from the server's general log:
// - "5.5.5-10.11.19-MariaDB", MariaDB 10.11 as its handshake names it to a
//   library that passes the prefix on: the description asks the catalog
//   which defaults are expressions, an add lets the server apply a text
//   column's expression default the host left NULL, and the INSERT returns
//   the row stored (RETURNING);
// - MySQL 8.0.16, which refuses CAST(... AS DOUBLE) and AS FLOAT: a
//   DOUBLE(8,2) that the server rounded at a modify names its row at the
//   next modify without either, on a table without a key (beside a row
//   alike but for it) and as the key.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "native/model/item_description.h"
#include "native/model/qf_record.h"
#include "tests/mysql/mysql_connection_support.h"
#include "tests/native/access/table_server_fixture.h"
#include "tests/support/general_log.h"

namespace {

class ReportedVersion : public vxtest::TableOnServer
{
protected:
    void SetUp() override
    {
        vxtest::TableOnServer::SetUp();
        m_log.Start();
    }

    // The client library reports this version to the connections opened
    // from now on.
    static void Report(const char* pszVersion) { ASSERT_EQ(0, setenv("VX_WRAPPED_SERVER_VERSION", pszVersion, 1)); }

    // The host sets an item of the current record through the record buffer.
    static void Set(CNATable* pclTable, StandinContext& context, const wchar_t* pszItem, const CAny& value)
    {
        INADataSourceDescription* piSource = pclTable->piGetDataSourceDescription();
        ASSERT_NE(nullptr, piSource);
        INAItemDescription* piItem = piSource->piNAGetItem(pszItem);
        CNAQFRecord* pclRecord = nullptr;
        EXPECT_EQ(1, pclTable->bGetRecord(&context, &pclRecord));
        if (piItem != nullptr && pclRecord != nullptr)
            pclRecord->vSetItemValue(piItem, &value, 0);
        EXPECT_EQ(1, pclTable->bSetRecord(&context, pclRecord));
        EXPECT_NE(nullptr, piItem) << vxtest::ToUtf8(pszItem);
        if (piItem != nullptr)
            piItem->nExternalRelease();
        piSource->nExternalRelease();
    }
    static void Set(CNATable* pclTable, StandinContext& context, const wchar_t* pszItem, int nValue)
    {
        CAny value;
        (void)value.SetI4(nValue);
        Set(pclTable, context, pszItem, value);
    }

    // The statements the host's connection sent that hold the text.
    std::vector<std::string> SentHolding(const std::string& sText)
    {
        CNAConnectionDescription* pclConnection = Driver()->_pclFindConnection(&Host());
        if (pclConnection == nullptr)
            return {};
        const vxtest::HandleCell thread =
            vxtest::ValueOnHandle(*static_cast<CMySQLConnection*>(pclConnection), "SELECT CONNECTION_ID()");
        Driver()->nReleaseConnection(pclConnection);
        std::vector<std::string> holding;
        for (const std::string& s : m_log.Sent(thread.value_or("0")))
            if (s.find(sText) != std::string::npos)
                holding.push_back(s);
        return holding;
    }

    vxtest::GeneralLog m_log;
};

TEST_F(ReportedVersion, AMariaDBVersionAfterItsHandshakePrefix)
{
    Report("5.5.5-10.11.19-MariaDB");
    CNATable* pclTable = TableOf("ev", "CREATE TABLE ev (id INT NOT NULL PRIMARY KEY, "
                                       "s VARCHAR(8) DEFAULT (CONCAT('a', 'b')), w INT)");
    ASSERT_NE(nullptr, pclTable);
    StandinContext& context = Context(1);
    ASSERT_EQ(1, pclTable->bHOuvre(&context, kAccess, nullptr)) << ErrorOf(pclTable, context);
    EXPECT_FALSE(SentHolding("information_schema.COLUMNS").empty()) << "the catalog asked for the defaults";

    // A fresh record, s left NULL.
    Set(pclTable, context, L"id", 1);
    Set(pclTable, context, L"w", 5);
    ASSERT_EQ(1, pclTable->bHAjoute(&context, 0, kLock)) << ErrorOf(pclTable, context);
    EXPECT_EQ("ab|5", m_client.Value("SELECT CONCAT_WS('|', s, w) FROM ev WHERE id = 1").value_or("(none)"))
        << m_client.sError();
    EXPECT_EQ("ab", RecordItem(pclTable, context, L"s"));
    const std::vector<std::string> inserts = SentHolding("INSERT INTO");
    ASSERT_EQ(1u, inserts.size());
    EXPECT_NE(std::string::npos, inserts[0].find(" RETURNING ")) << inserts[0];
}

TEST_F(ReportedVersion, ADoubleOfDeclaredDigitsNamedWithoutACastOnMySQLBefore8_0_17)
{
    Report("8.0.16");
    const struct
    {
        const char* pszTable;
        const char* pszCreate;
        const char* pszRows;
    } aCases[] = {
        {"dn", "(tag CHAR(1), x DOUBLE(8,2), w INT, KEY (tag))", "('p', 0, 1), ('q', 0, 1)"},
        {"dk", "(x DOUBLE(8,2) NOT NULL PRIMARY KEY, tag CHAR(1), w INT, KEY (tag))", "(0, 'p', 1), (2, 'q', 1)"},
    };
    unsigned long nContext = 0;
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.pszCreate);
        ASSERT_TRUE(m_client.bExecute(std::string("CREATE TABLE ") + c.pszTable + " " + c.pszCreate))
            << m_client.sError();
        ASSERT_TRUE(m_client.bExecute(std::string("INSERT INTO ") + c.pszTable + " VALUES " + c.pszRows))
            << m_client.sError();
        INADataSourceDescription* piSource = Describe(c.pszTable);
        ASSERT_NE(nullptr, piSource);
        CNATable* pclTable = Table(piSource);
        ASSERT_NE(nullptr, pclTable);
        StandinContext& context = Context(++nContext);
        ASSERT_EQ(1, pclTable->bHOuvre(&context, kAccess, nullptr)) << ErrorOf(pclTable, context);
        ASSERT_EQ(1, ReadFirst(pclTable, &context, L"tag")) << ErrorOf(pclTable, context);
        ASSERT_EQ("p", RecordItem(pclTable, context, L"tag"));
        // Stored rounded to 2 digits, then modified again without a read.
        CAny value;
        ASSERT_TRUE(NA_bSetWideText(&value, ZLTYPE_DSTRW, L"1.005"));
        Set(pclTable, context, L"x", value);
        ASSERT_EQ(1, pclTable->bHModifie(&context, 0, 0, kLock)) << ErrorOf(pclTable, context);
        Set(pclTable, context, L"w", 77);
        EXPECT_EQ(1, pclTable->bHModifie(&context, 0, 0, kLock)) << ErrorOf(pclTable, context);
        EXPECT_EQ("p:77,q:1",
                  m_client.Value(std::string("SELECT GROUP_CONCAT(tag, ':', w ORDER BY tag) FROM ") + c.pszTable)
                      .value_or("(none)"))
            << m_client.sError();
    }
    for (const char* pszCast : {" AS DOUBLE", " AS FLOAT"})
        EXPECT_EQ(std::vector<std::string>{}, SentHolding(pszCast));
}

}  // namespace
