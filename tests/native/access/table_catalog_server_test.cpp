// Table descriptions against the server's catalog, through the host's door
// (the driver's description and table slots, the record buffer), one row
// per schema and what the driver must describe or do with it:
// - twin tables whose names differ only in case (lower_case_table_names 0):
//   two descriptions, two tables, each reading and adding its own rows;
// - generated columns: described as not updatable; the host's copy (a row
//   read, its id changed, added) and a modify store, and the record reads
//   the values the server computed;
// - defaults of the server's own (an expression, a function, the current
//   date-time): described with a NULL default, left to the server by an
//   add from a fresh record, read back as the server stored them; literal
//   defaults (one that reads like an expression included) stay literals;
// - fractions of a second: items with 3 digits created as TIME(3) and
//   DATETIME(3), their milliseconds kept, and described with them;
// - a composite key named like a column, and a table whose name holds a
//   dot.
// What the server holds is read back through the raw client.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "native/model/item_description.h"
#include "native/model/qf_record.h"
#include "tests/host/db/standin_data_source_description.h"
#include "tests/mysql/mysql_statement_support.h"
#include "tests/native/access/table_server_fixture.h"
#include "tests/native/driver/error_checks.h"

namespace {

using vxtest::Narrow;

class TableCatalog : public vxtest::TableOnServer
{
protected:
    struct Schema
    {
        const char* pszWhat;
        std::vector<std::string> statements;
        void (TableCatalog::*pfnCheck)();
    };

    void TearDown() override
    {
        for (INAItemDescription* piItem : m_heldItems)
            piItem->nExternalRelease();
        vxtest::TableOnServer::TearDown();
    }

    // The item of a description, held by the test until its end.
    INAItemDescription* Item(INADataSourceDescription* piSource, const wchar_t* pszName)
    {
        INAItemDescription* piItem = piSource->piNAGetItem(pszName);
        if (piItem != nullptr)
            m_heldItems.push_back(piItem);
        return piItem;
    }
    static std::wstring DefaultOf(INAItemDescription* piItem)
    {
        CAny* pclDefault = piItem->pclGetDefaultValue(0);
        return pclDefault != nullptr ? vxtest::TextOf(*pclDefault) : L"(none)";
    }
    static bool bServerDefault(INAItemDescription* piItem)
    {
        const auto* pclItem = dynamic_cast<const CNAItemDescription*>(piItem);
        return pclItem != nullptr && pclItem->bServerDefault();
    }
    std::string LastError(CNATable* pclTable, INAContext* piContext)
    {
        auto* pclError = dynamic_cast<CNAError*>(pclTable->piGetLastError(piContext));
        return pclError != nullptr ? Narrow(vxtest::ErrorText(*pclError)) : "(no error object)";
    }
    // The host sets items of the current record through the record buffer.
    void SetInBuffer(CNATable* pclTable, INADataSourceDescription* piSource, INAContext* piContext,
                     const std::vector<std::pair<const wchar_t*, int>>& values)
    {
        CNAQFRecord* pclRecord = nullptr;
        ASSERT_EQ(1, pclTable->bGetRecord(piContext, &pclRecord));
        for (const auto& [pszItem, nValue] : values) {
            CAny value;
            (void)value.SetI4(nValue);
            pclRecord->SetItemValue(Item(piSource, pszItem), &value, 0);
        }
        ASSERT_EQ(1, pclTable->bSetRecord(piContext, pclRecord));
    }
    // The table of a description, opened in a context of its own.
    CNATable* Opened(INADataSourceDescription* piSource, StandinContext& context)
    {
        CNATable* pclTable = piSource != nullptr ? Table(piSource) : nullptr;
        if (pclTable != nullptr) {
            EXPECT_EQ(1, pclTable->bHOuvre(&context, kAccess, nullptr)) << LastError(pclTable, &context);
        }
        return pclTable;
    }
    std::string Raw(const std::string& sQuery) { return m_client.Value(sQuery).value_or("(null)"); }

public:
    // --- The schemas' checks (named by the test's table of schemas).

    void TwinNames()
    {
        INADataSourceDescription* piUpper = Describe("MCB");
        INADataSourceDescription* piLower = Describe("mcb");
        ASSERT_TRUE(piUpper != nullptr && piLower != nullptr);
        EXPECT_EQ(2u, piUpper->nGetNumItems());
        EXPECT_EQ(3u, piLower->nGetNumItems());
        // One host context, each table with its own data key, as the host
        // opens two tables.
        ++m_nContext;
        StandinContext& upper = Context(m_nContext, 1);
        StandinContext& lower = Context(m_nContext, 2);
        CNATable* pclUpper = Opened(piUpper, upper);
        CNATable* pclLower = Opened(piLower, lower);
        ASSERT_TRUE(pclUpper != nullptr && pclLower != nullptr);
        EXPECT_NE(pclUpper, pclLower);
        ASSERT_EQ(1, ReadFirst(pclUpper, &upper, L"id"));
        ASSERT_EQ(1, ReadFirst(pclLower, &lower, L"id"));
        EXPECT_EQ(L"10", Current(pclUpper, &upper, L"v"));
        EXPECT_EQ(L"20", Current(pclLower, &lower, L"w"));
        EXPECT_EQ(L"30", Current(pclLower, &lower, L"v"));

        SetInBuffer(pclLower, piLower, &lower, {{L"id", 2}, {L"w", 21}, {L"v", 31}});
        ASSERT_EQ(1, pclLower->bHAjoute(&lower, 0, kLock)) << LastError(pclLower, &lower);
        EXPECT_EQ("1:20:30,2:21:31", Raw("SELECT GROUP_CONCAT(id, ':', w, ':', v ORDER BY id) FROM mcb"));
        EXPECT_EQ("1:10", Raw("SELECT GROUP_CONCAT(id, ':', v ORDER BY id) FROM MCB"));
    }

    void GeneratedColumns()
    {
        INADataSourceDescription* piSource = Describe("cg");
        ASSERT_NE(nullptr, piSource);
        for (const auto& [pszItem, bUpdatable] :
             {std::pair{L"a", 1}, std::pair{L"gv", 0}, std::pair{L"gs", 0}}) {
            INAItemDescription* piItem = Item(piSource, pszItem);
            ASSERT_NE(nullptr, piItem);
            EXPECT_EQ(bUpdatable, piItem->bUpdatable()) << Narrow(pszItem);
        }
        StandinContext& context = Context(++m_nContext);
        CNATable* pclTable = Opened(piSource, context);
        ASSERT_NE(nullptr, pclTable);

        // The host's copy: the row read, its id changed, added.
        ASSERT_EQ(1, ReadFirst(pclTable, &context, L"id"));
        SetInBuffer(pclTable, piSource, &context, {{L"id", 2}, {L"a", 6}});
        ASSERT_EQ(1, pclTable->bHAjoute(&context, 0, kLock)) << LastError(pclTable, &context);
        EXPECT_EQ("1:5:10:6,2:6:12:7", Raw("SELECT GROUP_CONCAT(id, ':', a, ':', gv, ':', gs ORDER BY id) FROM cg"));
        EXPECT_EQ(L"12", Current(pclTable, &context, L"gv")) << "as the server computed it";
        EXPECT_EQ(L"7", Current(pclTable, &context, L"gs"));

        // A modify of the row: the server computes them again.
        ASSERT_EQ(1, ReadFirst(pclTable, &context, L"id"));
        SetInBuffer(pclTable, piSource, &context, {{L"a", 8}});
        ASSERT_EQ(1, pclTable->bHModifie(&context, 0, 0, kLock)) << LastError(pclTable, &context);
        EXPECT_EQ("1:8:16:9,2:6:12:7", Raw("SELECT GROUP_CONCAT(id, ':', a, ':', gv, ':', gs ORDER BY id) FROM cg"));
        EXPECT_EQ(L"16", Current(pclTable, &context, L"gv"));
        EXPECT_EQ(L"9", Current(pclTable, &context, L"gs"));
    }

    void ServerDefaults()
    {
        INADataSourceDescription* piSource = Describe("cn");
        ASSERT_NE(nullptr, piSource);
        const struct
        {
            const wchar_t* pszItem;
            bool bServer;
            const wchar_t* pszDefault;
        } aDescribed[] = {
            {L"dexpr", true, L"(null)"},
            {L"dtxt", true, L"(null)"},
            {L"ddt", true, L"(null)"},
            {L"duuid", true, L"(null)"},
            {L"lit", false, L"concat('x','y')"},
            {L"lnum", false, L"5"},
            {L"lnull", false, L"(null)"},
            {L"lday", false, L"20090314"},
        };
        for (const auto& d : aDescribed) {
            SCOPED_TRACE(Narrow(d.pszItem));
            INAItemDescription* piItem = Item(piSource, d.pszItem);
            ASSERT_NE(nullptr, piItem);
            EXPECT_EQ(d.bServer, bServerDefault(piItem));
            EXPECT_EQ(d.pszDefault, DefaultOf(piItem));
        }

        // An add from a fresh record, only id and nn set: the server applies
        // its defaults, and the record reads what it stored.
        StandinContext& context = Context(++m_nContext);
        CNATable* pclTable = Opened(piSource, context);
        ASSERT_NE(nullptr, pclTable);
        SetInBuffer(pclTable, piSource, &context, {{L"id", 1}, {L"nn", 5}});
        ASSERT_EQ(1, pclTable->bHAjoute(&context, 0, kLock)) << LastError(pclTable, &context);
        EXPECT_EQ("2|xy|concat('x','y')|5|2009-03-14",
                  Raw("SELECT CONCAT_WS('|', dexpr, dtxt, lit, lnum, lday) FROM cn WHERE id = 1"));
        EXPECT_EQ("1", Raw("SELECT ddt BETWEEN NOW() - INTERVAL 1 MINUTE AND NOW() FROM cn WHERE id = 1"));
        EXPECT_EQ("36", Raw("SELECT LENGTH(duuid) FROM cn WHERE id = 1"));
        EXPECT_EQ(L"2", Current(pclTable, &context, L"dexpr"));
        EXPECT_EQ(L"xy", Current(pclTable, &context, L"dtxt"));
        EXPECT_EQ(vxtest::FromUtf8(Raw("SELECT duuid FROM cn WHERE id = 1")), Current(pclTable, &context, L"duuid"));
        EXPECT_EQ(vxtest::FromUtf8(Raw("SELECT DATE_FORMAT(ddt, '%Y%m%d%H%i%s000') FROM cn WHERE id = 1")),
                  Current(pclTable, &context, L"ddt"));

        // A value the host gives is written.
        ASSERT_EQ(1, ReadFirst(pclTable, &context, L"id"));
        SetInBuffer(pclTable, piSource, &context, {{L"id", 2}, {L"dexpr", 7}});
        ASSERT_EQ(1, pclTable->bHAjoute(&context, 0, kLock)) << LastError(pclTable, &context);
        EXPECT_EQ("7|xy", Raw("SELECT CONCAT_WS('|', dexpr, dtxt) FROM cn WHERE id = 2"));
    }

    void Fractions()
    {
        // The host's description; it outlives the table, which the test
        // holds to its end.
        m_fractions = std::make_unique<StandinDataSourceDescription>(
            std::initializer_list<StandinItemRow>{{L"id", NA_IT_I4, 4, 1, 0, 0, 0x8800},
                                                  {L"t", NA_IT_HEURE, 10, 1, 0, 3},
                                                  {L"dt", NA_IT_DATETIME, 8, 1, 0, 3}},
            L"fr");
        StandinDataSourceDescription& source = *m_fractions;
        StandinContext& context = Context(++m_nContext);
        CNATable* pclTable = Table(&source);
        ASSERT_NE(nullptr, pclTable);
        ASSERT_EQ(1, pclTable->bHCreation(&context, nullptr)) << LastError(pclTable, &context);
        EXPECT_EQ("time(3),datetime(3)",
                  Raw("SELECT GROUP_CONCAT(COLUMN_TYPE ORDER BY ORDINAL_POSITION) FROM information_schema.COLUMNS "
                      "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'fr' AND COLUMN_NAME <> 'id'"));
        ASSERT_TRUE(m_client.bExecute("INSERT INTO fr VALUES (1, '10:11:12.345', '2009-03-14 10:11:12.345')"));
        ASSERT_EQ(1, ReadFirst(pclTable, &context, L"id")) << LastError(pclTable, &context);
        EXPECT_EQ(L"101112345", Current(pclTable, &context, L"t"));
        SetInBuffer(pclTable, &source, &context, {{L"id", 2}});
        ASSERT_EQ(1, pclTable->bHAjoute(&context, 0, kLock)) << LastError(pclTable, &context);
        EXPECT_EQ("10:11:12.345|2009-03-14 10:11:12.345", Raw("SELECT CONCAT_WS('|', t, dt) FROM fr WHERE id = 2"));
        EXPECT_EQ(1, pclTable->bHFerme(&context));

        INADataSourceDescription* piRead = Describe("fr");
        ASSERT_NE(nullptr, piRead);
        for (const wchar_t* pszItem : {L"t", L"dt"}) {
            INAItemDescription* piItem = Item(piRead, pszItem);
            ASSERT_NE(nullptr, piItem);
            EXPECT_EQ(3, piItem->nGetDecimalPart()) << Narrow(pszItem);
        }
    }

    void KeyNamedLikeAColumnAndADottedName()
    {
        INADataSourceDescription* piSource = Describe("ck");
        ASSERT_NE(nullptr, piSource);
        EXPECT_EQ(0, Item(piSource, L"a")->bIsComposedKey()) << "the column keeps its name";
        for (const wchar_t* pszKey : {L"a2", L"B2"}) {
            INAItemDescription* piKey = Item(piSource, pszKey);
            ASSERT_NE(nullptr, piKey) << Narrow(pszKey);
            EXPECT_EQ(1, piKey->bIsComposedKey());
            EXPECT_EQ(2, piKey->nGetNumComponents());
        }

        INADataSourceDescription* piDotted = Describe("`d.t`");
        ASSERT_NE(nullptr, piDotted);
        EXPECT_EQ(2u, piDotted->nGetNumItems());
        // The same table named with its database.
        INADataSourceDescription* piQualified = Describe((m_db.Name() + ".`d.t`").c_str());
        ASSERT_NE(nullptr, piQualified);
        EXPECT_EQ(2u, piQualified->nGetNumItems());
        StandinContext& context = Context(++m_nContext);
        CNATable* pclTable = Opened(piDotted, context);
        ASSERT_NE(nullptr, pclTable);
        ASSERT_EQ(1, ReadFirst(pclTable, &context, L"id")) << LastError(pclTable, &context);
        EXPECT_EQ(L"4", Current(pclTable, &context, L"v"));
    }

protected:
    std::vector<INAItemDescription*> m_heldItems;
    std::unique_ptr<StandinDataSourceDescription> m_fractions;
    // Each check works in a host context of its own.
    unsigned long m_nContext = 0;
};

TEST_F(TableCatalog, EachSchemaDescribedAndWrittenAsTheServerHoldsIt)
{
    ASSERT_EQ("0", Raw("SELECT @@lower_case_table_names")) << "the twin names need a server that tells them apart";
    const Schema schemas[] = {
        {"twin names differing in case",
         {"CREATE TABLE MCB (id INT PRIMARY KEY, v INT)", "CREATE TABLE mcb (id INT PRIMARY KEY, w INT, v INT)",
          "INSERT INTO MCB VALUES (1, 10)", "INSERT INTO mcb VALUES (1, 20, 30)"},
         &TableCatalog::TwinNames},
        {"generated columns",
         {"CREATE TABLE cg (id INT PRIMARY KEY, a INT, gv INT AS (a * 2) VIRTUAL, gs INT AS (a + 1) STORED)",
          "INSERT INTO cg (id, a) VALUES (1, 5)"},
         &TableCatalog::GeneratedColumns},
        {"defaults of the server's own and literals",
         {"CREATE TABLE cn (id INT PRIMARY KEY, nn INT NOT NULL, dexpr INT DEFAULT (1 + 1), "
          "dtxt VARCHAR(20) DEFAULT (CONCAT('x', 'y')), ddt DATETIME NULL DEFAULT CURRENT_TIMESTAMP, "
          "duuid CHAR(36) DEFAULT (UUID()), lit VARCHAR(20) DEFAULT 'concat(''x'',''y'')', lnum INT DEFAULT 5, "
          "lnull INT DEFAULT NULL, lday DATE DEFAULT '2009-03-14')"},
         &TableCatalog::ServerDefaults},
        {"fractions of a second", {}, &TableCatalog::Fractions},
        {"a composite key named like a column, a dotted name",
         {"CREATE TABLE ck (a INT, b INT, KEY a (a, b), KEY B (b, a))",
          "CREATE TABLE `d.t` (id INT PRIMARY KEY, v INT)", "INSERT INTO `d.t` VALUES (1, 4)"},
         &TableCatalog::KeyNamedLikeAColumnAndADottedName},
    };
    for (const Schema& schema : schemas) {
        SCOPED_TRACE(schema.pszWhat);
        for (const std::string& sStatement : schema.statements)
            ASSERT_TRUE(m_client.bExecute(sStatement)) << m_client.sError();
        (this->*schema.pfnCheck)();
    }
}

}  // namespace
