// The parsed-query adapter over stand-in parses: the lists it takes, the
// keys and the best parse item it chooses over one and two tables, whether
// the query allows H-operations, the table and alias questions with the
// shared physical-name buffer, the host calls that fail, and the references
// it takes and gives back.
#include <gtest/gtest.h>

#include <cwchar>
#include <stdexcept>
#include <string>

#include "native/sql/sql_lexis.h"
#include "native/sql/sql_parser_info.h"
#include "tests/host/db/standin_data_source_description.h"
#include "tests/host/db/standin_parsed_query.h"
#include "tests/host/db/standin_query_parameters.h"
#include "tests/native/model/model_fixture.h"

namespace {

using vxstandin::ExpressionSpec;
using vxstandin::ItemSpec;
using vxstandin::ParsedQuerySpec;
using vxstandin::Span;

// Four separate bits of an item description's key flags, combined with | in the cases below and
// given as the seventh field of an item.
constexpr uint16_t kPrimary = 0x8000;
constexpr uint16_t kUnique = 0x4000;
constexpr uint16_t kDuplicates = 0x2000;
constexpr uint16_t kComposite = 0x1000;

// Each test builds a parse, wraps it in an adapter through Adapt and drops that adapter with
// REF_Release. Most then check with bBalanced that every reference the adapter took on the parse
// and its descriptions was given back.
class ParserInfo : public vxtest::ModelTest
{
protected:
    // The adapter over the parse, with one reference held by the test.
    CSQLParserInfo* Adapt(StandinParsedQuery& query, INAQueryParametersValue* values = nullptr, int bWithoutClauses = 0)
    {
        // The constructor reads the parse's lists at once; the test's REF_AddRef is the reference
        // that the matching REF_Release at the end of each test drops.
        auto* adapter = new CSQLParserInfo(m_pclError, &query, values, bWithoutClauses);
        REF_AddRef(adapter);
        return adapter;
    }
    // Returns a std::wstring so that EXPECT_EQ compares text rather than pointers; a null item
    // reads "(none)", which the case tables use for "no such key".
    static std::wstring Name(const IInfoRubrique* item) { return item != nullptr ? item->pszGetNom() : L"(none)"; }
};

// One table of four items, A plain, B a key with duplicates, C unique but
// nullable, D unique and never NULL; the description is of version 9, so
// its NULL constraint is read.
class KeyedTable
{
public:
    // A is text of size 11; B, C and D are four-byte integers whose flags make B a key with
    // duplicates and C and D unique keys.
    KeyedTable()
        : table({{L"A", NA_IT_TEXTE, 11},
                 {L"B", NA_IT_I4, 4, 1, 0, 0, kDuplicates},
                 {L"C", NA_IT_I4, 4, 1, 0, 0, kUnique},
                 {L"D", NA_IT_I4, 4, 1, 0, 0, kUnique}},
                L"T")
    {
        // Version 9 on every item is what makes the adapter read bNullAllowed at all;
        // NeverNullByTheDescriptionsVersion shows that version 8 ignores it.
        for (size_t i = 0; i < table.nItems(); ++i)
            table.Item(i).SetVersion(9);
        // Only D refuses NULL, so of the two unique items only D can be the best key; C stays a
        // unique key only.
        table.Item(3).bNullAllowed = 0;
    }
    // An output item that names the n-th column of T and carries its description, which is what
    // lets the adapter read that column's key flags.
    ItemSpec Item(size_t n) { return {.item = table.Item(n).name, .table = L"T", .description = &table.Item(n)}; }

    StandinDataSourceDescription table;
};

TEST_F(ParserInfo, TakesTheListsOfTheParse)
{
    // The WHERE keyword starts at offset 19 of this text: 7 characters for "SELECT ", 5 for "A, B
    // ", 5 for "FROM ", 2 for "T ". That offset is the whereStart given to the parse.
    const std::wstring text = L"SELECT A, B FROM T WHERE A > 1 GROUP BY A, B HAVING B > 2 ORDER BY B DESC";
    KeyedTable host;
    // The ORDER BY element's nIndex counts output items from 0, so index 1 is B; direction 1
    // stands for the DESC in the text.
    StandinParsedQuery query({.text = text,
                              .from = {{.name = L"T", .position = Span(text, L"T", 1)}},
                              .items = {host.Item(0), host.Item(1)},
                              .groupBy = {{.item = L"A", .itemAlias = L"A"}, {.item = L"B", .itemAlias = L"B"}},
                              .orderBy = {{.nIndex = 1, .nDirection = 1}},
                              .whereStart = 19,
                              .where = ExpressionSpec{.eOperator = 13},
                              .having = ExpressionSpec{.eOperator = 13}});
    CSQLParserInfo* adapter = Adapt(query);
    // With no final ';', pszGetRequete hands back the parse's text unchanged.
    EXPECT_STREQ(text.c_str(), adapter->pszGetRequete());
    EXPECT_EQ(TYPEREQUETE_SELECT, adapter->eGetTypeRequete());
    EXPECT_EQ(19, adapter->nGetWhereStart());
    // Only whereStart is given to the parse, so the ORDER BY start reads 0 and the query end reads
    // -1.
    EXPECT_EQ(0, adapter->nGetOrderByStart());
    EXPECT_EQ(-1, adapter->nGetQueryEnd());
    EXPECT_EQ(query.Where(), adapter->piGetWhereExpressionNoRef());
    EXPECT_EQ(query.Having(), adapter->piGetHavingExpressionNoRef());

    // The enumerators take 1 to start again from the first element and 0 for the next one. Past
    // the end they keep answering null until they are started again.
    ASSERT_EQ(1, adapter->nGetFichierFromNbr());
    EXPECT_EQ(query.From(0), adapter->piEnumFichierFrom(1));
    EXPECT_EQ(nullptr, adapter->piEnumFichierFrom(0));
    EXPECT_EQ(nullptr, adapter->piEnumFichierFrom(0)) << "stays at the end";
    EXPECT_EQ(query.From(0), adapter->piEnumFichierFrom(1)) << "restarts";

    // piGetRubriqueOUT, unlike the enumerator, takes an index from 0. An index outside 0 to count
    // - 1, on either side, gives null.
    ASSERT_EQ(2, adapter->nGetRubriqueOUTNbr());
    EXPECT_EQ(query.Item(0), adapter->piEnumRubriqueOUT(1));
    EXPECT_EQ(query.Item(1), adapter->piEnumRubriqueOUT(0));
    EXPECT_EQ(nullptr, adapter->piEnumRubriqueOUT(0));
    EXPECT_EQ(query.Item(1), adapter->piGetRubriqueOUT(1));
    EXPECT_EQ(nullptr, adapter->piGetRubriqueOUT(2));
    EXPECT_EQ(nullptr, adapter->piGetRubriqueOUT(-1));
    EXPECT_EQ(query.Item(1), adapter->piEnumRubriqueOUT(L"b")) << "names compare without regard to case";
    EXPECT_EQ(nullptr, adapter->piEnumRubriqueOUT(L"Z"));

    // The GROUP BY elements are copies, the ORDER BY elements the host's.
    ASSERT_EQ(2, adapter->nGetRubriqueClauseGroupeNbr());
    // The GROUP BY elements are the adapter's own copies, so they are checked by name. The ORDER
    // BY elements are the parse's own objects, so they are compared by pointer.
    IInfoGroupe* group = adapter->piEnumRubriqueClauseGroupe(1);
    ASSERT_NE(nullptr, group);
    EXPECT_STREQ(L"A", group->pszGetNomRubrique());
    EXPECT_STREQ(L"B", adapter->piEnumRubriqueClauseGroupe(0)->pszGetNomRubriqueAlias());
    EXPECT_EQ(nullptr, adapter->piEnumRubriqueClauseGroupe(0));
    EXPECT_EQ(query.OrderBy(0), adapter->piEnumRubriqueClauseOrder(1));
    EXPECT_EQ(nullptr, adapter->piEnumRubriqueClauseOrder(0));

    // The first ORDER BY element's item is the best parse item, before any
    // key.
    EXPECT_EQ(L"B", Name(adapter->piGetOrderByItem()));
    // Both names come from the item the first ORDER BY element points at, here B, even though A
    // comes first in the select list.
    EXPECT_STREQ(L"B", adapter->pszGetBestParseItem());
    EXPECT_STREQ(L"B", adapter->pszGetOrderByItem());
    EXPECT_EQ(nullptr, adapter->piEnumRubriqueUpdate(1)) << "a SELECT has no assignments";

    // The adapter released each item description it read while choosing keys, so B's description
    // has no reference left once the adapter is gone.
    REF_Release(adapter);
    EXPECT_TRUE(query.bBalanced());
    EXPECT_EQ(0, host.table.Item(1).Refs().nBalance()) << "item descriptions given back";
}

// piGetBestKey asks for a unique item that is never NULL, piGetUniqueKey for any unique item, and
// piGetKey for any key, duplicates included. piGetBestParseItem takes the best of these and
// otherwise falls back to the first item.
TEST_F(ParserInfo, KeysOverOneTable)
{
    KeyedTable host;
    struct Case
    {
        const char* what;
        std::vector<int> items;
        const wchar_t *bestKey, *uniqueKey, *key, *best;
    };
    // Trace of the second case, items A, C, B: no item is both unique and never NULL, so there is
    // no best key. C is unique, and it is preferred to B's duplicates as the key, so C is also the
    // best parse item.
    const Case cases[] = {
        {"every kind, the never-NULL one wins all three", {0, 1, 2, 3}, L"D", L"D", L"D", L"D"},
        {"unique nullable, then duplicates", {0, 2, 1}, L"(none)", L"C", L"C", L"C"},
        {"duplicates only", {0, 1}, L"(none)", L"(none)", L"B", L"B"},
        {"no key: the first item", {0}, L"(none)", L"(none)", L"(none)", L"A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The case's indices pick which of the table's items become output items, and in what
        // order, which matters for the "first item" fallback.
        ParsedQuerySpec spec{.text = L"SELECT ... FROM T", .from = {{.name = L"T"}}};
        for (int n : c.items)
            spec.items.push_back(host.Item(static_cast<size_t>(n)));
        StandinParsedQuery query(spec);
        CSQLParserInfo* adapter = Adapt(query);
        EXPECT_EQ(c.bestKey, Name(adapter->piGetBestKey()));
        EXPECT_EQ(c.uniqueKey, Name(adapter->piGetUniqueKey()));
        EXPECT_EQ(c.key, Name(adapter->piGetKey()));
        EXPECT_EQ(c.best, Name(adapter->piGetBestParseItem()));
        // With no ORDER BY, pszGetOrderByItem gives null, while the best parse item is still
        // chosen from the keys.
        EXPECT_EQ(nullptr, adapter->pszGetOrderByItem()) << "no ORDER BY";
        REF_Release(adapter);
        EXPECT_TRUE(query.bBalanced());
    }
}

// Whether a unique item is never NULL: version 9 descriptions are read for bNullAllowed; version 8
// ones only count auto-identifier types, and the primary flag counts on its own. A composite
// primary key is never chosen, even when it is declared never NULL.
TEST_F(ParserInfo, NeverNullByTheDescriptionsVersion)
{
    struct Case
    {
        const char* what;
        eNA_ITEMTYPE type;
        uint16_t flags;
        int version, nullAllowed;
        bool best;
    };
    const Case cases[] = {
        {"version 9, NULL not allowed", NA_IT_I4, kUnique, 9, 0, true},
        {"version 9, NULL allowed", NA_IT_I4, kUnique, 9, 1, false},
        {"version 8 reads no constraint", NA_IT_I4, kUnique, 8, 0, false},
        {"version 8, auto-identifier", NA_IT_IDAUTO4, kUnique, 8, 1, true},
        {"version 8, 8-byte auto-identifier", NA_IT_IDAUTO, kUnique, 8, 1, true},
        {"primary", NA_IT_I4, kPrimary | kUnique, 9, 1, true},
        {"composite primary key", NA_IT_BINAIRE, kPrimary | kUnique | kComposite, 9, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One four-byte item K, with the case's type and flags, in a table T.
        StandinDataSourceDescription table({{L"K", c.type, 4, 1, 0, 0, c.flags}}, L"T");
        table.Item(0).SetVersion(c.version);
        table.Item(0).bNullAllowed = c.nullAllowed;
        StandinParsedQuery query({.text = L"SELECT K FROM T",
                                  .from = {{.name = L"T"}},
                                  .items = {{.item = L"K", .table = L"T", .description = &table.Item(0)}}});
        CSQLParserInfo* adapter = Adapt(query);
        // piGetBestKey and bRubriqueUniqueNotNull agree in every case: an item is the best key
        // exactly when it is unique and never NULL.
        EXPECT_EQ(c.best, adapter->piGetBestKey() != nullptr);
        EXPECT_EQ(c.best ? 1 : 0, adapter->bRubriqueUniqueNotNull(query.Item(0)));
        REF_Release(adapter);
    }
}

// Over two FROM tables no key is chosen, not even U's primary X. The best parse item is then the
// ORDER BY item when there is one, else the first output item.
TEST_F(ParserInfo, TwoTablesHaveNoKeys)
{
    KeyedTable host;
    const std::wstring text = L"SELECT T.D, U.X FROM T, U";
    StandinDataSourceDescription other({{L"X", NA_IT_I4, 4, 1, 0, 0, kPrimary | kUnique}}, L"U");
    ItemSpec x{.item = L"X", .table = L"U", .description = &other.Item(0)};
    for (bool bOrderBy : {false, true}) {
        SCOPED_TRACE(bOrderBy ? "ORDER BY U.X" : "no ORDER BY");
        ParsedQuerySpec spec{.text = text, .from = {{.name = L"T"}, {.name = L"U"}}, .items = {host.Item(3), x}};
        if (bOrderBy)
            spec.orderBy = {{.nIndex = 1}};
        StandinParsedQuery query(spec);
        CSQLParserInfo* adapter = Adapt(query);
        EXPECT_EQ(nullptr, adapter->piGetBestKey());
        EXPECT_EQ(nullptr, adapter->piGetUniqueKey());
        EXPECT_EQ(nullptr, adapter->piGetKey());
        EXPECT_EQ(bOrderBy ? L"X" : L"D", Name(adapter->piGetBestParseItem()));
        EXPECT_EQ(0, adapter->bRubriqueUnique(query.Item(0)));
        EXPECT_EQ(0, adapter->bRubriqueUniqueNotNull(query.Item(1)));
        // With two tables the adapter never asks for an item description, so the key questions
        // cost no host call.
        EXPECT_EQ(0, query.Item(0)->nDescriptionCalls) << "no item description asked for";
        REF_Release(adapter);
    }
}

TEST_F(ParserInfo, UniqueAnswersOfOtherItems)
{
    // C is the unique key; D, unique and never NULL, is the best key; a
    // computed item is never unique.
    KeyedTable host;
    // The copy keeps C's description and unique flag; only the name and bIsItem change, so bIsItem
    // alone is what makes E count as computed.
    ItemSpec computed = host.Item(2);
    computed.name = L"E";
    computed.bIsItem = 0;
    // The output items are C, A, D, E in that order, so Item(0) is C and Item(2) is D below.
    StandinParsedQuery query(
        {.text = L"SELECT ...", .from = {{.name = L"T"}}, .items = {host.Item(2), host.Item(0), host.Item(3), computed}});
    CSQLParserInfo* adapter = Adapt(query);
    // D became all three keys at once.
    EXPECT_EQ(L"D", Name(adapter->piGetUniqueKey()));
    // C is unique by its description even though D took the unique-key slot: bRubriqueUnique reads
    // each item on its own.
    EXPECT_EQ(1, adapter->bRubriqueUnique(query.Item(0))) << "by its description";
    EXPECT_EQ(0, adapter->bRubriqueUnique(query.Item(1)));
    EXPECT_EQ(1, adapter->bRubriqueUnique(query.Item(2)));
    EXPECT_EQ(0, adapter->bRubriqueUnique(query.Item(3)));
    EXPECT_EQ(0, adapter->bRubriqueUniqueNotNull(query.Item(0)));
    EXPECT_EQ(1, adapter->bRubriqueUniqueNotNull(query.Item(2)));
    EXPECT_EQ(nullptr, adapter->piGetItemDescription(query.Item(3))) << "a computed item has none";
    // piGetItemDescription hands the caller a reference of its own. The balance of 1 is that
    // reference, which the caller must drop with nExternalRelease.
    INAItemDescription* description = adapter->piGetItemDescription(query.Item(1));
    ASSERT_EQ(&host.table.Item(0), description);
    EXPECT_EQ(1, host.table.Item(0).Refs().nBalance()) << "a reference for the caller";
    description->nExternalRelease();
    REF_Release(adapter);
    EXPECT_TRUE(query.bBalanced());
}

// bHOperationAllowed answers 0 for DISTINCT, an aggregate, a computed item, or a GROUP BY, and 1
// for a plain select list.
TEST_F(ParserInfo, HOperations)
{
    ItemSpec plain{.item = L"A", .table = L"T"};
    ItemSpec count{.name = L"N",
                   .text = L"COUNT(*)",
                   .eKind = IInfoRubrique::KIND_AGGREGATE,
                   .expression = ExpressionSpec{.eOperator = 28}};
    ItemSpec upper{.name = L"U",
                   .text = L"UPPER(A)",
                   .eKind = IInfoRubrique::KIND_EXPRESSION,
                   .bIsItem = 0,
                   .expression = ExpressionSpec{.eOperator = 45, .operands = {{.item = L"A"}}}};
    // A function the host still relates to a table item is no aggregate.
    ItemSpec related = upper;
    // The same UPPER expression, now marked as an item: the cases show that bIsItem, not the
    // operator, decides.
    related.bIsItem = 1;
    struct Case
    {
        const char* what;
        std::wstring text;
        std::vector<ItemSpec> items;
        bool bGroupBy;
        int bWithoutClauses;
        int allowed;
    };
    // DISTINCT is only recognised all upper or all lower case and followed by a blank. A GROUP BY
    // stops counting once the adapter is built without clauses.
    const Case cases[] = {
        {"plain", L"SELECT A FROM T", {plain}, false, 0, 1},
        {"DISTINCT", L"SELECT DISTINCT A FROM T", {plain}, false, 0, 0},
        {"distinct", L"select distinct A from T", {plain}, false, 0, 0},
        {"Distinct is not recognised", L"SELECT Distinct A FROM T", {plain}, false, 0, 1},
        {"DISTINCT without a blank after it", L"SELECT DISTINCT(A) FROM T", {plain}, false, 0, 1},
        {"an aggregate", L"SELECT COUNT(*) FROM T", {count}, false, 0, 0},
        {"a computed item", L"SELECT UPPER(A) FROM T", {upper}, false, 0, 0},
        {"an expression the host relates to an item", L"SELECT UPPER(A) FROM T", {related}, false, 0, 1},
        {"GROUP BY", L"SELECT A FROM T GROUP BY A", {plain}, true, 0, 0},
        {"GROUP BY left out", L"SELECT A FROM T GROUP BY A", {plain}, true, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ParsedQuerySpec spec{.text = c.text, .from = {{.name = L"T"}}, .items = c.items};
        if (c.bGroupBy)
            spec.groupBy = {{.item = L"A"}};
        StandinParsedQuery query(spec);
        CSQLParserInfo* adapter = Adapt(query, nullptr, c.bWithoutClauses);
        EXPECT_EQ(c.allowed, adapter->bHOperationAllowed());
        REF_Release(adapter);
        EXPECT_TRUE(query.bBalanced());
    }
}

// Built without clauses, the adapter drops GROUP BY, ORDER BY and HAVING but keeps the WHERE. With
// no ORDER BY, the best parse item falls back to the first item, A.
TEST_F(ParserInfo, WithoutClausesLeavesOutGroupByOrderByAndHaving)
{
    const std::wstring text = L"SELECT A, B FROM T GROUP BY A, B HAVING B > 1 ORDER BY B";
    StandinParsedQuery query({.text = text,
                              .from = {{.name = L"T"}},
                              .items = {{.item = L"A"}, {.item = L"B"}},
                              .groupBy = {{.item = L"A"}},
                              .orderBy = {{.nIndex = 1}},
                              .where = ExpressionSpec{.eOperator = 9},
                              .having = ExpressionSpec{.eOperator = 13}});
    CSQLParserInfo* adapter = Adapt(query, nullptr, 1);
    EXPECT_EQ(0, adapter->nGetRubriqueClauseGroupeNbr());
    EXPECT_EQ(0, adapter->nGetRubriqueClauseOrderNbr());
    EXPECT_EQ(nullptr, adapter->piGetOrderByItem());
    EXPECT_EQ(L"A", Name(adapter->piGetBestParseItem()));
    EXPECT_EQ(query.Where(), adapter->piGetWhereExpressionNoRef()) << "the WHERE tree is always taken";
    EXPECT_EQ(nullptr, adapter->piGetHavingExpressionNoRef());

    // Filled again with the clauses: the former lists go, the new come.
    adapter->Set(&query, nullptr, 0);
    // Refilled with clauses, the GROUP BY, HAVING and ORDER BY come back, so B is best again. The
    // balance of 1 shows that refilling with the same parse does not hold it twice.
    EXPECT_EQ(1, adapter->nGetRubriqueClauseGroupeNbr());
    EXPECT_EQ(2, adapter->nGetRubriqueOUTNbr());
    EXPECT_EQ(L"B", Name(adapter->piGetBestParseItem()));
    EXPECT_EQ(query.Having(), adapter->piGetHavingExpressionNoRef());
    EXPECT_EQ(1, query.Refs().nBalance()) << "the same parse held once";
    REF_Release(adapter);
    EXPECT_TRUE(query.bBalanced());
}

// An UPDATE's assignments are enumerated like the other lists (1 restarts, 0 moves on). Refilling
// the adapter with an INSERT swaps the assignments for the insertion list and releases the first
// parse.
TEST_F(ParserInfo, UpdateAndInsertItems)
{
    StandinParsedQuery update({.text = L"UPDATE T SET A = 1, B = 2",
                               .eType = TYPEREQUETE_UPDATE,
                               .from = {{.name = L"T"}},
                               .updates = {{.column = {.item = L"A"}, .value = {.eOperator = 48}},
                                           {.column = {.item = L"B"}, .value = {.eOperator = 48}}}});
    CSQLParserInfo* adapter = Adapt(update);
    // Each assignment's column is a GROUP BY-like element read through piGetColumn; the value
    // expression is not checked here.
    IInfoAffectation* first = adapter->piEnumRubriqueUpdate(1);
    ASSERT_NE(nullptr, first);
    EXPECT_STREQ(L"A", first->piGetColumn()->pszGetNomRubrique());
    EXPECT_STREQ(L"B", adapter->piEnumRubriqueUpdate(0)->piGetColumn()->pszGetNomRubrique());
    EXPECT_EQ(nullptr, adapter->piEnumRubriqueUpdate(0));
    EXPECT_EQ(nullptr, adapter->piEnumRubriqueInsert(1));

    StandinParsedQuery insert({.text = L"INSERT INTO T (A) VALUES (1)",
                               .eType = TYPEREQUETE_INSERT,
                               .inserts = {{.item = L"A", .value = {.eOperator = 48}}}});
    adapter->Set(&insert, nullptr, 0);
    EXPECT_EQ(nullptr, adapter->piEnumRubriqueUpdate(1));
    IInfoInsertion* column = adapter->piEnumRubriqueInsert(1);
    ASSERT_NE(nullptr, column);
    EXPECT_STREQ(L"A", column->pszGetNomRubrique());
    EXPECT_EQ(0, update.Refs().nBalance()) << "the former parse released";
    REF_Release(adapter);
    EXPECT_TRUE(update.bBalanced());
    EXPECT_TRUE(insert.bBalanced());
}

// bIsTableAlias writes its out argument on every path. For an alias it answers 1 with a null
// description. For a table's own name or another known table it answers 0 and hands over that
// description with a reference. For an unknown name it answers 0 with null.
TEST_F(ParserInfo, TableAliasesAndDescriptions)
{
    StandinDataSourceDescription customer({{L"ID", NA_IT_I4, 4}}, L"CUSTOMER");
    StandinDataSourceDescription orders({{L"ID", NA_IT_I4, 4}}, L"ORDERS");
    StandinDataSourceDescription other({{L"ID", NA_IT_I4, 4}}, L"OTHER");
    StandinParsedQuery query({.text = L"SELECT C.ID FROM CUSTOMER C, ORDERS",
                              .from = {{.name = L"CUSTOMER", .alias = L"C", .description = &customer},
                                       {.name = L"ORDERS", .description = &orders}},
                              .descriptions = {{L"OTHER", &other}}});
    CSQLParserInfo* adapter = Adapt(query);
    // Preset to a non-null value so the next check proves that an alias really writes null.
    INADataSourceDescription* description = &other;
    // Aliases compare without regard to case: "c" finds the alias C.
    EXPECT_EQ(1, adapter->bIsTableAlias(L"c", &description));
    EXPECT_EQ(nullptr, description);
    EXPECT_EQ(0, adapter->bIsTableAlias(L"ORDERS", &description)) << "a table written without an alias";
    EXPECT_EQ(&orders, description);
    EXPECT_EQ(1, orders.Refs().nBalance());
    description->nExternalRelease();
    // OTHER is in no FROM clause; its description comes from the parse's other descriptions, with
    // a reference the caller must release.
    EXPECT_EQ(0, adapter->bIsTableAlias(L"OTHER", &description)) << "not in the FROM list";
    EXPECT_EQ(&other, description);
    description->nExternalRelease();
    // A null out argument is accepted; the answer is still 0 because CUSTOMER is written under its
    // alias C.
    EXPECT_EQ(0, adapter->bIsTableAlias(L"CUSTOMER", nullptr)) << "a table's name under an alias is no alias";
    EXPECT_EQ(0, adapter->bIsTableAlias(L"NONE", &description));
    EXPECT_EQ(nullptr, description);

    description = adapter->piGetNADataSourceDescription(L"other");
    EXPECT_EQ(&other, description);
    description->nExternalRelease();
    // From here on, the parse throws when asked for a description. The adapter turns that into a
    // null description and a 0 answer instead of letting the exception through.
    query.SetThrow(vxstandin::THROW_DATA_SOURCE);
    EXPECT_EQ(nullptr, adapter->piGetNADataSourceDescription(L"OTHER")) << "a failing host answers null";
    EXPECT_EQ(0, adapter->bIsTableAlias(L"OTHER", &description));
    EXPECT_EQ(nullptr, description);
    REF_Release(adapter);
    EXPECT_TRUE(query.bBalanced());
    EXPECT_TRUE(customer.bBalanced() && orders.bBalanced() && other.bBalanced());
}

// pszGetPhysicalName writes each answer into one shared buffer of PHYSICAL_NAME_CAPACITY
// characters. Every call overwrites it, so a returned pointer is only good until the next call.
TEST_F(ParserInfo, PhysicalNamesInOneSharedBuffer)
{
    // A 300-character name, longer than the buffer, to show that it gets cut.
    const std::wstring longName(300, L'N');
    StandinDataSourceDescription described({{L"ID", NA_IT_I4, 4}}, L"DESCRIBED");
    described.name = L"described_db";
    StandinParsedQuery query({.text = L"SELECT ...",
                              .from = {{.name = L"CUSTOMER", .alias = L"C", .physicalName = L"cust_db"},
                                       {.name = L"ORDERS", .description = &described},
                                       {.name = L"LINES"}},
                              .items = {{.item = L"ID", .table = L"CUSTOMER", .tableAlias = L"C"},
                                        {.item = L"ID", .table = L"LINES"}},
                              .physicalNames = {{L"LONG", longName}}});
    CSQLParserInfo* adapter = Adapt(query);
    const wchar_t* first = adapter->pszGetPhysicalName(L"C");
    ASSERT_NE(nullptr, first);
    EXPECT_STREQ(L"cust_db", first);
    EXPECT_EQ(CSQLParserInfo::PHYSICAL_NAME_CAPACITY, query.nLastNameCapacity()) << "the host is given the capacity";
    const wchar_t* second = adapter->pszGetPhysicalName(L"LONG");
    EXPECT_EQ(first, second) << "one buffer, valid until the next call";
    // Of the 300 characters, the first 260 come back.
    EXPECT_EQ(std::wstring(260, L'N'), second) << "cut to the buffer";
    // LINES has no physical name and no description, so asking by its name gives null.
    EXPECT_EQ(nullptr, adapter->pszGetPhysicalName(L"LINES"));

    // Asked for an item, the adapter looks up the item's table alias, and falls back to the item's
    // table name when the host gives no physical name.
    EXPECT_STREQ(L"cust_db", adapter->pszGetPhysicalName(query.Item(0))) << "by the item's table alias";
    EXPECT_STREQ(L"LINES", adapter->pszGetPhysicalName(query.Item(1))) << "else the item's table name";

    // Per FROM index, the name is the physical name if one is given, else the description's name,
    // else the table name. An index past the last table gives an empty string.
    EXPECT_STREQ(L"cust_db", adapter->csGetFichierFrom_DBTableName(0).pszGet());
    EXPECT_STREQ(L"described_db", adapter->csGetFichierFrom_DBTableName(1).pszGet());
    EXPECT_STREQ(L"LINES", adapter->csGetFichierFrom_DBTableName(2).pszGet());
    EXPECT_EQ(0, adapter->csGetFichierFrom_DBTableName(3).nTaille());

    // Once the host throws on physical names, asking by alias gives null, while asking by item and
    // by FROM index fall back to the written table name.
    query.SetThrow(vxstandin::THROW_PHYSICAL_NAME);
    EXPECT_EQ(nullptr, adapter->pszGetPhysicalName(L"C"));
    EXPECT_STREQ(L"CUSTOMER", adapter->pszGetPhysicalName(query.Item(0)));
    EXPECT_STREQ(L"CUSTOMER", adapter->csGetFichierFrom_DBTableName(0).pszGet());
    REF_Release(adapter);
    EXPECT_TRUE(query.bBalanced());
}

// Lookup by table alias and item name, both compared without regard to case. An empty or null
// alias matches the first item of that name. Under an alias only plain items match, so NAME2,
// though it carries O, is found only without one.
TEST_F(ParserInfo, ItemsByTableAliasAndName)
{
    StandinParsedQuery query({.text = L"SELECT C.NAME, O.NAME, UPPER(C.NAME) AS NAME2 FROM CUSTOMER C, ORDERS O",
                              .from = {{.name = L"CUSTOMER", .alias = L"C"}, {.name = L"ORDERS", .alias = L"O"}},
                              .items = {{.item = L"NAME", .table = L"CUSTOMER", .tableAlias = L"C"},
                                        {.item = L"NAME", .table = L"ORDERS", .tableAlias = L"O"},
                                        {.alias = L"NAME2",
                                         .tableAlias = L"O",
                                         .eKind = IInfoRubrique::KIND_EXPRESSION,
                                         .bIsItem = 0}}});
    CSQLParserInfo* adapter = Adapt(query);
    EXPECT_EQ(query.Item(1), adapter->piGetInfoRubriqueFromAlias(L"o", L"name"));
    EXPECT_EQ(query.Item(0), adapter->piGetInfoRubriqueFromAlias(L"", L"NAME")) << "without alias: the first";
    EXPECT_EQ(query.Item(0), adapter->piGetInfoRubriqueFromAlias(nullptr, L"NAME"));
    EXPECT_EQ(nullptr, adapter->piGetInfoRubriqueFromAlias(L"O", L"NAME2")) << "only plain items under an alias";
    EXPECT_EQ(query.Item(2), adapter->piGetInfoRubriqueFromAlias(nullptr, L"NAME2"));
    // The static form with no parse answers null rather than failing.
    EXPECT_EQ(nullptr, CSQLParserInfo::g_piGetInfoRubriqueFromAlias(nullptr, L"C", L"NAME"));
    query.SetThrow(vxstandin::THROW_ENUM_RUBRIQUE);
    EXPECT_EQ(nullptr, adapter->piGetInfoRubriqueFromAlias(L"C", L"NAME")) << "a failing host answers null";
    REF_Release(adapter);
    EXPECT_TRUE(query.bBalanced());
}

// The query is taken in the constructor: a host call that throws there
// must not leave the parse, its FROM tables or the error object held.
TEST_F(ParserInfo, AHostFailingWhileTheQueryIsTakenLeavesNothingHeld)
{
    // EnumRubrique throws from the start, so the constructor fails while it reads the output
    // items.
    StandinParsedQuery query({.text = L"SELECT A FROM T", .from = {{.name = L"T"}}, .items = {{.item = L"A"}}});
    query.SetThrow(vxstandin::THROW_ENUM_RUBRIQUE);
    EXPECT_THROW(new CSQLParserInfo(m_pclError, &query, nullptr, 0), std::runtime_error);
    EXPECT_TRUE(query.bBalanced());
    // The error object's count is back to 1, which means the constructor gave back the reference
    // it took before throwing.
    EXPECT_EQ(1u, m_pclError->nGetRef());
}

// When the host throws on item descriptions, D cannot be read as a key, so no key is chosen. The
// best parse item still falls back to the first item, and every description reference is given
// back.
TEST_F(ParserInfo, AFailingItemDescriptionChoosesNoKey)
{
    KeyedTable host;
    StandinParsedQuery query({.text = L"SELECT D FROM T", .from = {{.name = L"T"}}, .items = {host.Item(3)}});
    query.SetThrow(vxstandin::THROW_ITEM_DESCRIPTION);
    CSQLParserInfo* adapter = Adapt(query);
    EXPECT_EQ(nullptr, adapter->piGetBestKey());
    EXPECT_EQ(L"D", Name(adapter->piGetBestParseItem()));
    EXPECT_EQ(nullptr, adapter->piGetItemDescription(query.Item(0)));
    EXPECT_EQ(0, adapter->bRubriqueUnique(query.Item(0)));
    REF_Release(adapter);
    EXPECT_TRUE(query.bBalanced());
    EXPECT_TRUE(host.table.bBalanced());
}

// Both forms answer 1 only for exactly one FROM table whose element kinds include 38 or 24. The
// other kinds tested (5 and 2), no element, two tables or no table all give 0.
TEST_F(ParserInfo, AutoIdentifierOfASingleTable)
{
    struct Case
    {
        const char* what;
        std::vector<std::vector<int>> tables;
        int expected;
    };
    const Case cases[] = {
        {"kind 38", {{5, 38}}, 1},
        {"kind 24", {{24}}, 1},
        {"no auto-identifier", {{5, 2}}, 0},
        {"no element", {{}}, 0},
        {"two tables", {{38}, {5}}, 0},
        {"no table", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ParsedQuerySpec spec{.text = L"SELECT * FROM T"};
        for (const auto& kinds : c.tables)
            spec.from.push_back({.name = L"T", .elementKinds = kinds});
        StandinParsedQuery query(spec);
        // The static form reads the parse directly, and the adapter's method is checked to give
        // the same answer.
        EXPECT_EQ(c.expected, CSQLParserInfo::g_bQueryContainIdAuto(&query));
        CSQLParserInfo* adapter = Adapt(query);
        EXPECT_EQ(c.expected, adapter->bQueryContainIdAuto());
        REF_Release(adapter);
    }
    EXPECT_EQ(0, CSQLParserInfo::g_bQueryContainIdAuto(nullptr));
}

TEST_F(ParserInfo, BindVariablesAndNoParse)
{
    // Values marked prepared, so bHPrepareRequeteCalled is expected to answer 1.
    StandinQueryParameters values;
    values.SetPrepared(1);
    StandinParsedQuery query({.text = L"SELECT A FROM T WHERE A = {p}"});
    CSQLParserInfo* adapter = Adapt(query, &values);
    // The adapter holds one reference on the values, and piGetUserBindVariable gives the caller a
    // second one, which it releases itself.
    EXPECT_EQ(1, values.Refs().nBalance());
    EXPECT_EQ(1, adapter->bHPrepareRequeteCalled());
    INAQueryParametersValue* held = adapter->piGetUserBindVariable();
    EXPECT_EQ(&values, held);
    EXPECT_EQ(2, values.Refs().nBalance());
    held->nExternalRelease();

    // Emptied: no parse, no values.
    adapter->Set(nullptr, nullptr, 0);
    // Emptied with a null parse, the adapter gives back both the parse and the values. Every
    // answer goes to its empty value: no text, no type, WHERE start 0 and end -1, H-operations
    // allowed.
    EXPECT_EQ(0, values.Refs().nBalance());
    EXPECT_TRUE(query.bBalanced());
    EXPECT_EQ(nullptr, adapter->pszGetRequete());
    EXPECT_EQ(TYPEREQUETE_NONE, adapter->eGetTypeRequete());
    EXPECT_EQ(0, adapter->bHPrepareRequeteCalled());
    EXPECT_EQ(nullptr, adapter->piGetUserBindVariable());
    EXPECT_EQ(nullptr, adapter->pszGetBestParseItem());
    EXPECT_EQ(nullptr, adapter->pszGetPhysicalName(L"T"));
    EXPECT_EQ(0, adapter->nGetWhereStart());
    EXPECT_EQ(-1, adapter->nGetWhereEnd());
    EXPECT_EQ(1, adapter->bHOperationAllowed());
    EXPECT_EQ(nullptr, adapter->pclGetQueryParserInfoNoRef()) << "no record attached";
    REF_Release(adapter);
}

TEST_F(ParserInfo, OperatorClasses)
{
    // Of the four codes tried, only those from 27 to 31 count as grouping columns: 27 and 31 do,
    // 26 and 32 do not.
    for (int op : {26, 27, 31, 32})
        EXPECT_EQ(op >= 27 && op <= 31, CSQLParserInfo::s_bIsGroupmentColumn(static_cast<eOPEXPRESSION>(op))) << op;
    // The two lists sit on both sides of each boundary of s_bIsFunction's ranges, so a shifted
    // bound would fail here.
    const int functions[] = {6, 8, 27, 34, 39, 42, 46, 50, 57, 59, 66, 68, 72, 74, 95, 97, 103, 108, 136, 148, 150, 151, 155};
    const int others[] = {-1, 0, 5, 9, 26, 32, 33, 40, 41, 47, 48, 49, 58, 67, 73, 96, 104, 107, 109, 135, 149, 152, 154, 156};
    for (int op : functions)
        EXPECT_EQ(1, CSQLParserInfo::s_bIsFunction(static_cast<eOPEXPRESSION>(op))) << op;
    for (int op : others)
        EXPECT_EQ(0, CSQLParserInfo::s_bIsFunction(static_cast<eOPEXPRESSION>(op))) << op;
}

}  // namespace

namespace {

// bQueryResultsetLimited reads the text once, keeps the answer whatever connection asks next, and
// forgets it when the adapter is refilled with Set. A non-SELECT is never limited.
TEST_F(ParserInfo, ResultsetLimitedAskedOnceAndKept)
{
    struct Case
    {
        const wchar_t* text;
        int limited;
        int type = TYPEREQUETE_SELECT;
    };
    // TOP counts only as a word of its own (TOPAZ is a name), and anything inside a sub-query, a
    // derived table or a comment is left out of the judgement.
    const Case cases[] = {
        {L"SELECT A FROM T LIMIT 10", 1},
        {L"SELECT TOP 10 A FROM T", 1},
        {L"SELECT TOPAZ FROM T", 0},
        {L"SELECT A FROM T", 0},
        {L"UPDATE T SET A = 1 LIMIT 1", 0, TYPEREQUETE_UPDATE},
        // A clause behind the ORDER BY list, or a string the text ends in,
        // holds a SELECT's rows whole as its own LIMIT does.
        {L"SELECT A FROM T ORDER BY A FOR UPDATE", 1},
        {L"/* first */ SELECT A FROM T LOCK IN SHARE MODE", 1},
        {L"SELECT A FROM T ORDER BY A OFFSET 2 ROWS FETCH NEXT 3 ROWS ONLY", 1},
        {L"SELECT A FROM T WHERE B = 'x", 1},
        {L"SELECT A, SUM(B) OVER (ORDER BY A) FROM T", 1},
        {L"SELECT A, SUM(B) OVER w FROM T WINDOW w AS ()", 1},
        {L"SELECT A FROM T WHERE B IN (SELECT SUM(C) OVER () FROM U)", 0},
        {L"SELECT A FROM T /* FOR UPDATE */", 0},
        {L"UPDATE T SET A = 'x", 0, TYPEREQUETE_UPDATE},
        // The driver writes only into a text it has read every part of: a
        // window inside an expression, a WITH, a query in parentheses, an
        // INTO before the FROM, a set operation, a versioned comment the
        // reading cannot judge (no server's version here) are held whole;
        // a final ';' ends the one statement, and inside a sub-query (a
        // derived table, a condition's) anything goes.
        {L"SELECT A, ROUND(AVG(B) OVER (), 2) FROM T", 1},
        {L"SELECT A, (ROW_NUMBER() OVER (ORDER BY A)) FROM T", 1},
        {L"SELECT A FROM (SELECT A, ROW_NUMBER() OVER () AS R FROM T) X", 0},
        {L"WITH C AS (SELECT 1 AS K) SELECT A FROM T", 1},
        {L"SELECT A FROM (WITH C AS (SELECT 1 AS K) SELECT K AS A FROM C) X", 0},
        {L"(SELECT A FROM T ORDER BY A)", 1},
        {L"SELECT A, B INTO @a, @b FROM T", 1},
        {L"SELECT A FROM T UNION SELECT B FROM U", 1},
        {L"SELECT A FROM T INTERSECT SELECT B FROM U", 1},
        {L"SELECT A FROM T EXCEPT SELECT B FROM U", 1},
        {L"SELECT A FROM (SELECT A FROM T UNION ALL SELECT B FROM U) X", 0},
        {L"SELECT A FROM T WHERE B IN (SELECT C FROM U EXCEPT SELECT D FROM V)", 0},
        {L"SELECT A FROM T GROUP BY A WITH ROLLUP", 1},
        {L"SELECT A FROM T /*!50000 WHERE B > 1 */", 1},
        {L"SELECT A FROM T /*! WHERE B > 1 */", 0},
        {L"SELECT A FROM T ORDER BY A;", 0},
        {L"SELECT A FROM T ORDER BY A ; -- the end", 0},
        {L"SELECT A FROM T ORDER BY A FOR UPDATE;", 1},
        {L"SELECT SUBSTRING(A FROM 1 FOR 2) FROM T", 0},
        // A user variable assigned outside a sub-query: each statement would
        // assign it again. Read, in a string, a named parameter, inside a
        // sub-query: a plain SELECT.
        {L"SELECT A, (@n:=IFNULL(@n,0)+1) AS R FROM T", 1},
        {L"SELECT A, @n := A FROM T ORDER BY A", 1},
        {L"SELECT A FROM T WHERE B > @n", 0},
        {L"SELECT A FROM T WHERE B = ':='", 0},
        {L"SELECT A FROM T WHERE B = :v", 0},
        {L"SELECT A FROM (SELECT A, @n:=A AS R FROM T) X", 0},
    };
    // A second connection, used only to show that the kept answer does not depend on which
    // connection asks.
    CNAConnectionDescription* other = vxtest::NewTestConnection(&m_hostConnection);
    REF_AddRef(other);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text, c.text + std::wcslen(c.text)));
        StandinParsedQuery query({.text = c.text, .eType = c.type});
        CSQLParserInfo* adapter = Adapt(query);
        // The count is taken after construction, so the checks below measure only the reads that
        // bQueryResultsetLimited itself adds.
        const int reads = query.nTextReads();
        EXPECT_EQ(c.limited, adapter->bQueryResultsetLimited(m_pclConnection));
        EXPECT_EQ(reads + 1, query.nTextReads());
        EXPECT_EQ(c.limited, adapter->bQueryResultsetLimited(other)) << "kept, whatever the connection";
        EXPECT_EQ(reads + 1, query.nTextReads()) << "not asked again";
        // Filled again, the query is asked again.
        adapter->Set(&query, nullptr, 0);
        EXPECT_EQ(c.limited, adapter->bQueryResultsetLimited(other));
        REF_Release(adapter);
    }
    REF_Release(other);
}

// The query's own LIMIT, which the command moves behind an ORDER BY of its
// own, and the other clauses the server takes only there, are found as the
// server reads the text under the session's sql_mode: never in a comment,
// nor in a sub-query; an apostrophe in a comment hides nothing; right
// behind a quoted name and between vertical tabs or form feeds it is one;
// a backslash ends a string only under NO_BACKSLASH_ESCAPES, a double
// quote holds a name only under ANSI_QUOTES; a versioned comment is code or
// a comment as the server of the reading's version takes it.
TEST_F(ParserInfo, TheQuerysOwnLimitIsFoundAsTheServerReadsTheText)
{
    constexpr unsigned kMariaDB = NASqlMode::nWithMariaDB(0, 101119);
    const struct
    {
        const wchar_t* text;
        // The expectation is given as the rest of the text from the tail's start, so a wrong
        // offset shows up as a different text.
        const wchar_t* limit;  // the text from the LIMIT on; null: none
        unsigned mode = 0;     // the session's sql_mode (NASqlMode)
    } cases[] = {
        {L"SELECT A FROM T LIMIT 5", L"LIMIT 5"},
        {L"SELECT A FROM T /* LIMIT 1 */", nullptr},
        {L"SELECT A FROM T ORDER BY A -- LIMIT 1", nullptr},
        {L"SELECT A FROM T # LIMIT 1\n", nullptr},
        {L"SELECT A FROM T /* it's */ LIMIT 5", L"LIMIT 5"},
        {L"SELECT A FROM T -- it's\nLIMIT 5", L"LIMIT 5"},
        {L"SELECT A FROM `T`LIMIT 5", L"LIMIT 5"},
        {L"SELECT A FROM T\vLIMIT\v5", L"LIMIT\v5"},
        {L"SELECT A FROM T\fLIMIT\f5", L"LIMIT\f5"},
        {L"SELECT A FROM T /*!LIMIT 5*/", L"LIMIT 5*/"},
        {L"SELECT A FROM (SELECT A FROM T LIMIT 5) X", nullptr},
        {L"SELECT A FROM T WHERE B = 'LIMIT 5'", nullptr},
        {L"SELECT A FROM T ORDER BY A FOR UPDATE SKIP LOCKED", L"FOR UPDATE SKIP LOCKED"},
        {L"SELECT A FROM T ORDER BY A LOCK IN SHARE MODE", L"LOCK IN SHARE MODE"},
        {L"SELECT A FROM T ORDER BY A FETCH FIRST 3 ROWS ONLY", L"FETCH FIRST 3 ROWS ONLY"},
        {L"SELECT A FROM T ORDER BY A OFFSET 2 ROWS", L"OFFSET 2 ROWS"},
        {L"SELECT A FROM T ORDER BY A LIMIT 1 FOR UPDATE", L"LIMIT 1 FOR UPDATE"},
        {L"SELECT A FROM T LIMIT 1 INTO @a", L"LIMIT 1 INTO @a"},
        {L"SELECT A FROM T WHERE B = (SELECT C FROM U FOR UPDATE)", nullptr},
        {L"SELECT A FROM T WHERE B = 'x\\' LIMIT 5 -- '", nullptr},
        {L"SELECT A FROM T WHERE B = 'x\\' LIMIT 5 -- '", L"LIMIT 5 -- '", NASqlMode::kNoBackslashEscapes},
        {L"SELECT A FROM T WHERE B = \"x\\\" FOR UPDATE -- \"", nullptr},
        {L"SELECT A FROM T WHERE B = \"x\\\" FOR UPDATE -- \"", L"FOR UPDATE -- \"", NASqlMode::kAnsiQuotes},
        // Read as a MariaDB server of that version reads a versioned
        // comment: one above its version (or of MySQL's 5.7 on, but for its
        // own mark) is skipped whole, a quote in it hides nothing.
        {L"SELECT A FROM T /*M!999999 ' */ ORDER BY A LIMIT 3 /* ' */", nullptr},
        {L"SELECT A FROM T /*M!999999 ' */ ORDER BY A LIMIT 3 /* ' */", L"LIMIT 3 /* ' */", kMariaDB},
        {L"SELECT A FROM T /*!50700 LIMIT 5 */", nullptr, kMariaDB},
        {L"SELECT A FROM T /*M!50700 LIMIT 5 */", L"LIMIT 5 */", kMariaDB},
        {L"SELECT A FROM T /*!101119 LIMIT 5 */", L"LIMIT 5 */", kMariaDB},
        {L"SELECT A FROM T /*!101120 LIMIT 5 */", nullptr, kMariaDB},
        {L"SELECT A FROM T /*!99999 x /* LIMIT 1 */ LIMIT 2 */ LIMIT 5", L"LIMIT 5", kMariaDB},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text, c.text + std::wcslen(c.text)));
        StandinParsedQuery query({.text = c.text});
        CSQLParserInfo* adapter = Adapt(query);
        // Set before the first question, so the text is read under the case's sql_mode; a mode of
        // 0 sets neither ANSI_QUOTES nor NO_BACKSLASH_ESCAPES and gives no server version.
        adapter->SetSqlMode(c.mode);
        // The offset in the text where the query's own tail (a LIMIT or a clause that only the end
        // of the statement takes) starts, or -1 when there is none.
        const long nLimit = adapter->nGetTailStart();
        if (c.limit == nullptr)
            EXPECT_EQ(-1, nLimit);
        else
            EXPECT_EQ(std::wstring(c.limit), nLimit < 0 ? L"(none)" : std::wstring(c.text + nLimit));
        REF_Release(adapter);
    }
}

// A final ';' ends the one statement: the query's text is what stands
// before it (with its blanks and comments before the ';'), where whatever
// the driver writes goes. A ';' in a string, a comment or parentheses, or
// one with a statement behind it, is none.
TEST_F(ParserInfo, AFinalSemicolonIsLeftOutOfTheText)
{
    // pszGetRequete drops a single final ';', together with any blanks and comments after it, but
    // keeps what stands before it. A second ';', a statement after it, or a ';' hidden in a string
    // or comment leaves the text whole.
    const struct
    {
        const wchar_t* text;
        const wchar_t* query;
        unsigned mode = 0;
    } cases[] = {
        {L"SELECT A FROM T;", L"SELECT A FROM T"},
        {L"SELECT A FROM T ORDER BY A ;\n -- the end\n", L"SELECT A FROM T ORDER BY A "},
        {L"SELECT A FROM T -- a\n; /* b */ # c", L"SELECT A FROM T -- a\n"},
        {L"SELECT A FROM T WHERE B = ';'", L"SELECT A FROM T WHERE B = ';'"},
        {L"SELECT A FROM T /* ; */", L"SELECT A FROM T /* ; */"},
        {L"SELECT A FROM T; SELECT 1", L"SELECT A FROM T; SELECT 1"},
        {L"SELECT A FROM T;;", L"SELECT A FROM T;;"},
        {L"SELECT A FROM T WHERE B = 'x\\'; -- '", L"SELECT A FROM T WHERE B = 'x\\'; -- '"},
        {L"SELECT A FROM T WHERE B = 'x\\'; -- '", L"SELECT A FROM T WHERE B = 'x\\'",
         NASqlMode::kNoBackslashEscapes},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text, c.text + std::wcslen(c.text)));
        StandinParsedQuery query({.text = c.text});
        CSQLParserInfo* adapter = Adapt(query);
        adapter->SetSqlMode(c.mode);
        // Compared as std::wstring, so a text cut at the wrong place fails with both strings
        // shown.
        EXPECT_EQ(std::wstring(c.query), std::wstring(adapter->pszGetRequete()));
        REF_Release(adapter);
    }
}

}  // namespace
