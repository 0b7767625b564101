// The MySQL table description over the fake client library, whose scripts
// answer the schema queries: the query texts by server version (a server
// before 4.1 gets SHOW COLUMNS, whose rows have no Collation), the key
// types and composite keys from the index list, a table without indexes,
// a failure in the middle of the index list, which fails the whole reading
// and adds no key built from part of an index; MySQL 8's marks of
// expression defaults and generated columns, and the server's rule for
// table names, asked once per connection.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/text/xy_string_concat.h"
#include "tests/mysql/mysql_statement_fakes.h"

namespace {

using vxtest::FakeColumn;
using vxtest::FakeResultSet;

class MySQLDescriptionOverFake : public vxtest::MySQLStatementOverFake
{
protected:
    void TearDown() override
    {
        if (m_pclDescription != nullptr)
            m_pclDescription->nRelease();
        vxtest::MySQLStatementOverFake::TearDown();
    }

    CMySQLDataSourceDescription* Describe(CMySQLConnection* pclConnection, const wchar_t* pszTable)
    {
        m_pclDescription = static_cast<CMySQLDataSourceDescription*>(
            Driver()->pclAllocDataSourceDescription(pclConnection, m_pclError));
        m_pclDescription->AddRef();
        m_bDescribed = m_pclDescription->bInitDataSourceDescriptionFromDB(pszTable, 0);
        return m_pclDescription;
    }
    CNAItemDescription* ItemOf(const wchar_t* pszName) const
    {
        return m_pclDescription->pclNAGetItemNoRef(pszName, 2);
    }

    // The column list of a server 4.1 or later.
    static stFakeStatement FullColumns(std::vector<FakeRow> rows)
    {
        std::vector<stFakeField> fields;
        for (const char* pszName : {"Field", "Type", "Collation", "Null", "Key", "Default", "Extra", "Privileges",
                                    "Comment"})
            fields.push_back(FakeColumn(pszName, 252, 65535));
        return FakeResultSet(fields, std::move(rows));
    }
    static stFakeStatement Index(std::vector<FakeRow> rows)
    {
        std::vector<stFakeField> fields;
        for (const char* pszName : {"Table", "Non_unique", "Key_name", "Seq_in_index", "Column_name"})
            fields.push_back(FakeColumn(pszName, 253, 64));
        return FakeResultSet(fields, std::move(rows));
    }
    static FakeRow Column(const char* pszName, const char* pszType, const char* pszKey = "",
                          const char* pszCollation = nullptr)
    {
        return {std::string(pszName),
                std::string(pszType),
                pszCollation != nullptr ? FakeText(pszCollation) : std::nullopt,
                std::string("YES"),
                std::string(pszKey),
                std::nullopt,
                std::string(""),
                std::string("select"),
                std::string("")};
    }
    static FakeRow Key(const char* pszNonUnique, const char* pszKey, const char* pszSequence, const char* pszColumn)
    {
        return {std::string("t"), std::string(pszNonUnique), std::string(pszKey), std::string(pszSequence),
                std::string(pszColumn)};
    }

    CMySQLDataSourceDescription* m_pclDescription = nullptr;
    int m_bDescribed = 0;
};

TEST_F(MySQLDescriptionOverFake, TheQueriesByServerVersion)
{
    const struct
    {
        const char* pszServer;
        const wchar_t* pszTable;
        const wchar_t* pszColumns;
        const wchar_t* pszIndex;
    } aCases[] = {
        {"10.11.19-MariaDB", L"t", L"SHOW FULL COLUMNS FROM `t`", L"SHOW INDEX FROM `t`"},
        {"4.1.22", L"my table", L"SHOW FULL COLUMNS FROM `my table`", L"SHOW INDEX FROM `my table`"},
        {"4.0.27", L"t", L"SHOW COLUMNS FROM `t`", L"SHOW INDEX FROM `t`"},
        {"3.23.58", L"db.my`table", L"SHOW COLUMNS FROM `db`.`my``table`", L"SHOW INDEX FROM `db`.`my``table`"},
    };
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.pszServer);
        Fake().serverInfo = c.pszServer;
        CMySQLConnection* pclConnection = OpenConnection();
        auto* pclDescription = static_cast<CMySQLDataSourceDescription*>(
            Driver()->pclAllocDataSourceDescription(pclConnection, m_pclError));
        pclDescription->AddRef();
        pclDescription->SetDBName(c.pszTable);
        CXYStringConcat<wchar_t> clQuery(64);
        clQuery.Add(L"left over");
        ASSERT_EQ(1, pclDescription->_bGetQueryShowColumns(&clQuery));
        EXPECT_STREQ(c.pszColumns, clQuery.pszGet());
        ASSERT_EQ(1, pclDescription->_bGetQueryShowIndex(&clQuery));
        EXPECT_STREQ(c.pszIndex, clQuery.pszGet());
        pclDescription->nRelease();
        m_connections.back().pclConnection->nRelease();
        m_connections.pop_back();
        CNAFunctionLoader::g_Term();
    }
}

TEST_F(MySQLDescriptionOverFake, AServerBefore41GivesNoCollation)
{
    Fake().serverInfo = "4.0.27";
    std::vector<stFakeField> fields;
    for (const char* pszName : {"Field", "Type", "Null", "Key", "Default", "Extra"})
        fields.push_back(FakeColumn(pszName, 252, 65535));
    State().scripts["SHOW COLUMNS FROM `t`"] = {FakeResultSet(
        fields, {
                    {std::string("id"), std::string("int(11)"), std::string(""), std::string("PRI"),
                     std::string("0"), std::string("auto_increment")},
                    {std::string("name"), std::string("varchar(20)"), std::string("YES"), std::string(""),
                     std::nullopt, std::string("")},
                    {std::string("n"), std::string("int(11)"), std::string(""), std::string(""), std::string("7"),
                     std::string("")},
                })};
    State().scripts["SHOW INDEX FROM `t`"] = {Index({Key("0", "PRIMARY", "1", "id")})};
    Describe(OpenConnection(), L"t");
    ASSERT_EQ(1, m_bDescribed) << m_pclError->pszGetError();
    ASSERT_EQ(3u, m_pclDescription->nGetNumItems());
    EXPECT_EQ(NA_IT_IDAUTO4, ItemOf(L"id")->eNAGetItemType());
    EXPECT_EQ(0xC800, ItemOf(L"id")->wGetKeyFlags());
    EXPECT_EQ(NA_IT_TEXTE, ItemOf(L"name")->eNAGetItemType()) << "no collation makes it Unicode";
    EXPECT_EQ(1, ItemOf(L"name")->vbConstraintNullAllowed());
    EXPECT_EQ(0, ItemOf(L"n")->vbConstraintNullAllowed());
    EXPECT_EQ(L"7", vxtest::TextOf(*ItemOf(L"n")->pclGetDefaultValue(0)));
}

TEST_F(MySQLDescriptionOverFake, ATableWithoutIndexes)
{
    Fake().scripts = {
        {"SHOW FULL COLUMNS FROM `t`", {FullColumns({Column("a", "int(11)"), Column("b", "int(11)")})}},
        {"SHOW INDEX FROM `t`", {Index({})}},
    };
    Describe(OpenConnection(), L"t");
    EXPECT_EQ(1, m_bDescribed) << m_pclError->pszGetError();
    EXPECT_EQ(2u, m_pclDescription->nGetNumItems());
    EXPECT_EQ(0u, m_pclDescription->nGetNumKeys());
}

TEST_F(MySQLDescriptionOverFake, AFailureInTheMiddleOfTheIndexListFailsTheReading)
{
    // Index k names a column the table does not have between two it has;
    // the keys before it are kept as read.
    Fake().scripts = {
        {"SHOW FULL COLUMNS FROM `t`",
         {FullColumns({Column("id", "int(11)", "PRI"), Column("a", "int(11)"), Column("c", "int(11)")})}},
        {"SHOW INDEX FROM `t`",
         {Index({Key("0", "PRIMARY", "1", "id"), Key("1", "k", "1", "a"), Key("1", "k", "2", "gone"),
                 Key("1", "k", "3", "c"), Key("1", "single", "1", "c")})}},
    };
    Describe(OpenConnection(), L"t");
    EXPECT_EQ(0, m_bDescribed);
    // The failure says which column is missing.
    EXPECT_EQ(26u, m_pclError->dwGetErrorId());
    EXPECT_TRUE(vxtest::bDumpHas(*m_pclError, L"gone")) << m_pclError->pszGetError();
    EXPECT_EQ(nullptr, ItemOf(L"k")) << "no key built from part of an index";
    EXPECT_EQ(0xC800, ItemOf(L"id")->wGetKeyFlags());
    EXPECT_EQ(0, ItemOf(L"c")->wGetKeyFlags()) << "the rows after the failure are not read";
}

TEST_F(MySQLDescriptionOverFake, AColumnListOfFewerColumnsFailsWithItsReason)
{
    // A result of another form than SHOW FULL COLUMNS: Field and Type only.
    std::vector<stFakeField> fields = {FakeColumn("Field", 252, 65535), FakeColumn("Type", 252, 65535)};
    Fake().scripts = {
        {"SHOW FULL COLUMNS FROM `t`", {FakeResultSet(fields, {{std::string("a"), std::string("int(11)")}})}},
        {"SHOW INDEX FROM `t`", {Index({})}},
    };
    Describe(OpenConnection(), L"t");
    EXPECT_EQ(0, m_bDescribed);
    EXPECT_EQ(50u, m_pclError->dwGetErrorId()) << m_pclError->pszGetError();
    EXPECT_TRUE(vxtest::bDumpHas(*m_pclError, L"La colonne 2 n'existe pas")) << m_pclError->pszGetError();
}

// MySQL 8 marks an expression default DEFAULT_GENERATED and a generated
// column VIRTUAL or STORED GENERATED; without the mark a text default is a
// literal there, and MariaDB's catalog of columns is not asked of another
// server (its triggers are, and a catalog that gives no answer fails
// nothing).
TEST_F(MySQLDescriptionOverFake, MySQL8MarksItsExpressionDefaultsAndGeneratedColumns)
{
    Fake().serverInfo = "8.0.36";
    const auto column = [](const char* pszName, const char* pszType, const char* pszDefault, const char* pszExtra) {
        return FakeRow{std::string(pszName), std::string(pszType),   std::nullopt,
                       std::string("YES"),   std::string(""),        std::string(pszDefault),
                       std::string(pszExtra), std::string("select"), std::string("")};
    };
    Fake().scripts = {
        {"SHOW FULL COLUMNS FROM `t`",
         {FullColumns({column("expr", "varchar(20)", "concat(_utf8mb4'x',_utf8mb4'y')", "DEFAULT_GENERATED"),
                       column("text", "varchar(20)", "uuid()", ""),
                       column("ts", "timestamp(3)", "CURRENT_TIMESTAMP(3)",
                              "DEFAULT_GENERATED on update CURRENT_TIMESTAMP(3)"),
                       column("g", "int", "", "VIRTUAL GENERATED"), column("s", "int", "", "STORED GENERATED")})}},
        {"SHOW INDEX FROM `t`", {Index({})}},
    };
    Describe(OpenConnection(), L"t");
    ASSERT_EQ(1, m_bDescribed) << m_pclError->pszGetError();
    EXPECT_EQ(1, ItemOf(L"expr")->bServerDefault());
    EXPECT_EQ(L"(null)", vxtest::TextOf(*ItemOf(L"expr")->pclGetDefaultValue(0)));
    EXPECT_EQ(0, ItemOf(L"text")->bServerDefault());
    EXPECT_EQ(L"uuid()", vxtest::TextOf(*ItemOf(L"text")->pclGetDefaultValue(0)));
    EXPECT_EQ(1, ItemOf(L"ts")->bServerDefault());
    EXPECT_EQ(3, ItemOf(L"ts")->nGetDecimalPart());
    EXPECT_EQ(0, ItemOf(L"g")->bUpdatable());
    EXPECT_EQ(0, ItemOf(L"s")->bUpdatable());
    EXPECT_EQ(1, ItemOf(L"text")->bUpdatable());
    // The catalog is asked of what the server writes (its triggers) only,
    // once.
    int nTriggers = 0;
    for (const std::string& sQuery : State().queries) {
        EXPECT_EQ(std::string::npos, sQuery.find("information_schema.COLUMNS")) << sQuery;
        nTriggers += sQuery.find("information_schema.TRIGGERS") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(1, nTriggers);
}

// What the server may store at an add or at a modify whatever it writes: an
// AUTO_INCREMENT column that is no primary key (at an add), an ON UPDATE
// column (at a modify), and every column where the catalog names a trigger
// before the table's inserts or before its updates (a row of the table's own
// name only), or cannot be read: the server may then store anything; every
// column of a table that keeps its rows' versions, whose hidden period
// columns the server sets at every write. The catalog is asked once per
// table and connection. A text column keeps its collation.
TEST_F(MySQLDescriptionOverFake, ColumnsTheServerFillsAtAnAddOrAModifyAndTextCharacterSets)
{
    const auto column = [](const char* pszName, const char* pszType, const char* pszCollation, const char* pszKey,
                           const char* pszExtra) {
        return FakeRow{std::string(pszName),
                       std::string(pszType),
                       pszCollation != nullptr ? std::optional<std::string>(pszCollation) : std::nullopt,
                       std::string("NO"),
                       std::string(pszKey),
                       std::nullopt,
                       std::string(pszExtra),
                       std::string("select"),
                       std::string("")};
    };
    const std::string sQuestion =
        "SELECT 'T', EVENT_OBJECT_SCHEMA, EVENT_OBJECT_TABLE, EVENT_MANIPULATION, '' FROM information_schema.TRIGGERS "
        "WHERE EVENT_OBJECT_SCHEMA = DATABASE() AND EVENT_OBJECT_TABLE = CONVERT(X'74' USING utf8mb4) AND "
        "ACTION_TIMING = 'BEFORE' UNION ALL SELECT 'V', TABLE_SCHEMA, TABLE_NAME, VIEW_DEFINITION, '' FROM "
        "information_schema.VIEWS WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = CONVERT(X'74' USING utf8mb4) "
        "UNION ALL SELECT 'S', TABLE_SCHEMA, TABLE_NAME, TABLE_TYPE, '' FROM information_schema.TABLES WHERE "
        "TABLE_SCHEMA = DATABASE() AND TABLE_NAME = CONVERT(X'74' USING utf8mb4) AND TABLE_TYPE = 'SYSTEM VERSIONED'";
    std::vector<stFakeField> fields;
    for (const char* pszName : {"T", "EVENT_OBJECT_SCHEMA", "EVENT_OBJECT_TABLE", "EVENT_MANIPULATION", ""})
        fields.push_back(FakeColumn(pszName, 253, 64));
    const auto trigger = [](const char* pszTable, const char* pszEvent) {
        return FakeRow{std::string("T"), std::string("db"), std::string(pszTable), std::string(pszEvent),
                       std::string("")};
    };
    // Another table's triggers, whose name the catalog's collation took for
    // this one's, count for nothing.
    const FakeRow otherInsert = trigger("T", "INSERT"), otherUpdate = trigger("T", "UPDATE");
    // A table that keeps its rows' versions (another's name counts for
    // nothing either).
    const auto versioned = [](const char* pszTable) {
        return FakeRow{std::string("S"), std::string("db"), std::string(pszTable), std::string("SYSTEM VERSIONED"),
                       std::string("")};
    };
    const struct
    {
        const char* pszName;
        std::vector<FakeRow> rows;
        bool bFails;
        bool bAtAdd;
        bool bAtModify;
        bool bVersioned = false;
    } cases[] = {
        {"no trigger", {otherInsert, otherUpdate, versioned("T")}, false, false, false},
        {"a trigger before inserts", {otherUpdate, trigger("t", "INSERT")}, false, true, false},
        {"a trigger before updates", {otherInsert, trigger("t", "UPDATE")}, false, false, true},
        {"both", {trigger("t", "UPDATE"), trigger("t", "INSERT")}, false, true, true},
        {"rows' versions kept", {versioned("t")}, false, false, false, true},
        {"a catalog that cannot be read", {}, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        stFakeClientState& fake = Fake();
        fake.serverInfo = "10.11.19-MariaDB";
        fake.scripts = {
            {"SHOW FULL COLUMNS FROM `t`",
             {FullColumns({column("id", "int(11)", nullptr, "PRI", "auto_increment"),
                           column("n", "int(11)", nullptr, "MUL", "auto_increment"),
                           column("a", "varchar(3)", "ascii_general_ci", "", ""),
                           column("u", "text", "utf8mb4_uca1400_ai_ci", "", ""),
                           column("b", "varbinary(3)", nullptr, "", ""),
                           column("ts", "timestamp", nullptr, "", "on update current_timestamp()")})}},
            {"SHOW INDEX FROM `t`", {Index({})}},
            {sQuestion, {FakeResultSet(fields, c.rows)}}};
        if (c.bFails)
            fake.queryErrors[sQuestion] = 1142;
        const auto nAsked = [&] { return std::count(State().queries.begin(), State().queries.end(), sQuestion); };
        const auto nAskedBefore = nAsked();
        CMySQLConnection* pclConnection = OpenConnection();
        Describe(pclConnection, L"t");
        ASSERT_EQ(1, m_bDescribed) << m_pclError->pszGetError();
        EXPECT_EQ(NA_IT_IDAUTO4, ItemOf(L"id")->eNAGetItemType());
        EXPECT_EQ(c.bAtAdd ? 1 : 0, ItemOf(L"id")->bFilledAtAdd());
        EXPECT_EQ(1, ItemOf(L"n")->bFilledAtAdd());
        EXPECT_EQ(1, ItemOf(L"ts")->bFilledAtModify());
        for (const wchar_t* pszItem : {L"id", L"n", L"a", L"u", L"b"}) {
            if (std::wstring(pszItem) != L"n")
                EXPECT_EQ(c.bAtAdd ? 1 : 0, ItemOf(pszItem)->bFilledAtAdd()) << pszItem;
            EXPECT_EQ(c.bAtModify ? 1 : 0, ItemOf(pszItem)->bFilledAtModify()) << pszItem;
        }
        for (const wchar_t* pszItem : {L"id", L"n", L"a", L"u", L"b", L"ts"})
            EXPECT_EQ(c.bVersioned ? 1 : 0, ItemOf(pszItem)->bRowVersioned()) << pszItem;
        EXPECT_STREQ(L"ascii_general_ci", ItemOf(L"a")->pszGetCollation());
        EXPECT_STREQ(L"utf8mb4_uca1400_ai_ci", ItemOf(L"u")->pszGetCollation());
        EXPECT_STREQ(L"", ItemOf(L"b")->pszGetCollation());
        // Described again on the connection: the catalog's answer is kept,
        // one that could not be had is asked again.
        m_pclDescription->nRelease();
        m_pclDescription = nullptr;
        Describe(pclConnection, L"t");
        ASSERT_EQ(1, m_bDescribed) << m_pclError->pszGetError();
        EXPECT_EQ(c.bAtModify ? 1 : 0, ItemOf(L"a")->bFilledAtModify());
        EXPECT_EQ(c.bFails ? 2 : 1, nAsked() - nAskedBefore);
        m_pclDescription->nRelease();
        m_pclDescription = nullptr;
    }
}

// How the server compares table names is asked once per connection, at its
// first description: lower_case_table_names 1 and 2 fold names, 0 does not;
// a server that gives no answer leaves names compared exactly, and is asked
// again at the next description.
TEST_F(MySQLDescriptionOverFake, TheServersRuleForTableNamesIsAskedOnce)
{
    const char* const kQuestion = "SELECT @@lower_case_table_names";
    const struct
    {
        const char* pszAnswer;  // null: no row
        bool bIgnoreCase;
        size_t nAsked;
    } aCases[] = {{"0", false, 1}, {"1", true, 1}, {"2", true, 1}, {nullptr, false, 2}};
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.pszAnswer != nullptr ? c.pszAnswer : "no answer");
        std::vector<FakeRow> rows;
        if (c.pszAnswer != nullptr)
            rows.push_back({std::string(c.pszAnswer)});
        Fake().scripts = {
            {kQuestion, {FakeResultSet({FakeColumn("@@lower_case_table_names", 8, 1)}, rows)}},
            {"SHOW FULL COLUMNS FROM `t`", {FullColumns({Column("a", "int(11)")})}},
            {"SHOW INDEX FROM `t`", {Index({})}},
        };
        State().queries.clear();
        CMySQLConnection* pclConnection = OpenConnection();
        for (int nRead = 0; nRead < 2; ++nRead) {
            if (m_pclDescription != nullptr)
                m_pclDescription->nRelease();
            Describe(pclConnection, L"t");
            ASSERT_EQ(1, m_bDescribed) << m_pclError->pszGetError();
        }
        EXPECT_EQ(c.bIgnoreCase, pclConnection->bTableNamesIgnoreCase());
        EXPECT_EQ(c.nAsked, static_cast<size_t>(std::count(State().queries.begin(), State().queries.end(), kQuestion)));
    }
}

// Sizes a server (or a proxy) describes past what a record holds: a type
// past 32 bits, or columns each of which fits but whose record passes 31
// bits, or a key over them. The description is refused, with the name of
// the column (or key) that does not fit; what fits is read as before.
TEST_F(MySQLDescriptionOverFake, AColumnTheRecordCannotHoldIsRefusedByItsName)
{
    constexpr unsigned kItemBeyondRecord = 102;
    const char* const kLatin1 = "latin1_swedish_ci";
    const char* const kUtf8 = "utf8mb4_general_ci";
    const struct
    {
        const char* pszCase;
        std::vector<FakeRow> columns;
        std::vector<FakeRow> keys;
        const wchar_t* pszRefused;  // null: described
    } aCases[] = {
        {"a utf8mb4 type past 32 bits",
         {Column("c", "char(255)", "", kUtf8), Column("big", "varchar(99999999999)", "", kUtf8),
          Column("d", "char(255)", "", kUtf8)},
         {},
         L"big"},
        {"a latin1 type past 31 bits", {Column("big", "varchar(99999999999)", "", kLatin1)}, {}, L"big"},
        {"a record past 31 bits",
         {Column("a", "varchar(700000000)", "", kLatin1), Column("b", "varchar(700000000)", "", kLatin1),
          Column("c", "varchar(700000000)", "", kLatin1), Column("d", "varchar(700000000)", "", kLatin1)},
         {},
         L"d"},
        {"a composite key past 31 bits",
         {Column("a", "varchar(700000000)", "", kLatin1), Column("b", "varchar(700000000)", "", kLatin1),
          Column("c", "varchar(700000000)", "", kLatin1)},
         {Key("1", "k", "1", "a"), Key("1", "k", "2", "b")},
         L"k"},
        {"the largest record that fits",
         {Column("a", "varchar(700000000)", "", kLatin1), Column("b", "varchar(700000000)", "", kLatin1),
          Column("c", "varchar(700000000)", "", kLatin1), Column("d", "varchar(47483643)", "", kLatin1)},
         {},
         nullptr},
    };
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.pszCase);
        Fake().scripts = {
            {"SHOW FULL COLUMNS FROM `t`", {FullColumns(c.columns)}},
            {"SHOW INDEX FROM `t`", {Index(c.keys)}},
        };
        m_pclError->Reset();
        if (m_pclDescription != nullptr)
            m_pclDescription->nRelease();
        Describe(OpenConnection(), L"t");
        if (c.pszRefused == nullptr) {
            ASSERT_EQ(1, m_bDescribed) << m_pclError->pszGetError();
            EXPECT_EQ(2147483647u, m_pclDescription->nGetMemoryRecordSize());
            continue;
        }
        EXPECT_EQ(0, m_bDescribed);
        EXPECT_EQ(kItemBeyondRecord, m_pclError->dwGetErrorId()) << m_pclError->pszGetError();
        EXPECT_TRUE(vxtest::bDumpHas(*m_pclError, std::wstring(L"La rubrique <") + c.pszRefused + L"> de <t>"))
            << m_pclError->pszGetError();
    }
}

}  // namespace
