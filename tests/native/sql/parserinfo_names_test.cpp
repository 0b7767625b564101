// What a name of a host's query stands for where it stands, as the server
// reads it (MariaDB 10.11, checked on the tests' server): the select list,
// the WHERE and an output item's own expression see the FROM's columns
// only; a GROUP BY element and an aggregate's argument in the HAVING see
// them first, then the aliases; the HAVING elsewhere sees an alias first,
// but for a column the rows are grouped by; a node the host describes is
// its column; where a FROM table is not described the driver cannot tell
// and leaves the name to the server. Also which output items only the
// result can type, and that such a SELECT is held whole.
#include <gtest/gtest.h>

#include "native/sql/sql_parser_info.h"
#include "tests/host/db/standin_data_source_description.h"
#include "tests/host/db/standin_parsed_query.h"
#include "tests/native/model/model_fixture.h"

namespace {

using Place = CSQLParserInfo::eNamePlace;

class ParserInfoNames : public vxtest::ModelTest
{
protected:
    CSQLParserInfo* Adapt(StandinParsedQuery& query, int bWithoutClauses = 0)
    {
        auto* adapter = new CSQLParserInfo(m_pclError, &query, nullptr, bWithoutClauses);
        REF_AddRef(adapter);
        return adapter;
    }
};

// SELECT G, MIN(W) AS W, G * 10 AS V, S AS X FROM T GROUP BY G: the table
// has the columns G, W and S (none when it is not described).
vxstandin::ParsedQuerySpec Query(INADataSourceDescription* piTable)
{
    const vxstandin::ExpressionSpec min{.eOperator = OPEXP_AGGREGATE_FIRST + 2, .operands = {{.item = L"W"}}};
    const vxstandin::ExpressionSpec times{.eOperator = 3, .operands = {{.item = L"G"}, {.eOperator = OPEXP_LITERAL}}};
    return {.text = L"SELECT G, MIN(W) AS W, G * 10 AS V, S AS X FROM T GROUP BY G",
            .from = {{.name = L"T", .description = piTable}},
            .items = {{.item = L"G", .table = L"T"},
                      {.alias = L"W", .eKind = IInfoRubrique::KIND_AGGREGATE, .bIsItem = 0, .expression = min,
                       .dwCalculValue = 1},
                      {.alias = L"V", .eKind = IInfoRubrique::KIND_EXPRESSION, .bIsItem = 0, .expression = times,
                       .dwCalculValue = 1},
                      {.alias = L"X", .item = L"S", .table = L"T"}},
            .groupBy = {{.item = L"G", .itemAlias = L"G"}}};
}

TEST_F(ParserInfoNames, ANameIsAnAliasOnlyWhereTheServerReadsItSo)
{
    StandinDataSourceDescription table({{L"G", NA_IT_I4, 4}, {L"W", NA_IT_I4, 4}, {L"S", NA_IT_I4, 4}}, L"T");
    StandinItemDescription& column = table.Item(1);
    const struct
    {
        const char* pszWhy;
        bool bDescribedTable;
        const wchar_t* pszTable;
        const wchar_t* pszName;
        bool bDescribedNode;
        Place ePlace;
        int nItem;  // the output item named; -1 none
    } cases[] = {
        {"the WHERE sees columns only", true, L"", L"W", false, CSQLParserInfo::NAME_COLUMNS_ONLY, -1},
        {"the WHERE never sees an alias", true, L"", L"V", false, CSQLParserInfo::NAME_COLUMNS_ONLY, -1},
        {"the HAVING sees the alias first", true, L"", L"W", false, CSQLParserInfo::NAME_HAVING, 1},
        {"the HAVING sees an alias no column bears", true, L"", L"V", false, CSQLParserInfo::NAME_HAVING, 2},
        {"a node the host describes is its column", true, L"", L"W", true, CSQLParserInfo::NAME_HAVING, -1},
        {"the HAVING sees the column the rows are grouped by", true, L"", L"G", false, CSQLParserInfo::NAME_HAVING,
         -1},
        {"an aggregate's argument sees the column first", true, L"", L"W", false,
         CSQLParserInfo::NAME_HAVING_AGGREGATE, -1},
        {"an aggregate's argument sees an alias no column bears", true, L"", L"V", false,
         CSQLParserInfo::NAME_HAVING_AGGREGATE, 2},
        {"the GROUP BY sees the column first", true, L"", L"W", false, CSQLParserInfo::NAME_GROUP_BY, -1},
        {"the GROUP BY sees an alias no column bears", true, L"", L"V", false, CSQLParserInfo::NAME_GROUP_BY, 2},
        {"the GROUP BY sees a plain item's alias", true, L"", L"X", false, CSQLParserInfo::NAME_GROUP_BY, 3},
        {"no output item of the name", true, L"", L"Q", false, CSQLParserInfo::NAME_HAVING, -1},
        // A qualified name: a column of its table, or the host's name of an
        // output item under that table where the table has none.
        {"a qualified column", true, L"T", L"W", false, CSQLParserInfo::NAME_COLUMNS_ONLY, -1},
        {"a qualified name its table has no column of", true, L"T", L"X", false, CSQLParserInfo::NAME_COLUMNS_ONLY,
         3},
        // Over a table the module does not describe, whether it has such a
        // column is not known: the server reads the name.
        {"undescribed, the GROUP BY", false, L"", L"V", false, CSQLParserInfo::NAME_GROUP_BY, -1},
        {"undescribed, an aggregate's argument", false, L"", L"V", false, CSQLParserInfo::NAME_HAVING_AGGREGATE, -1},
        {"undescribed, the HAVING sees the alias first", false, L"", L"V", false, CSQLParserInfo::NAME_HAVING, 2},
        {"undescribed, the HAVING, grouped by a name", false, L"", L"G", false, CSQLParserInfo::NAME_HAVING, -1},
        {"undescribed, a qualified name", false, L"T", L"X", false, CSQLParserInfo::NAME_COLUMNS_ONLY, -1},
    };
    StandinParsedQuery described(Query(&table));
    StandinParsedQuery undescribed(Query(nullptr));
    CSQLParserInfo* adapters[] = {Adapt(undescribed), Adapt(described)};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszWhy);
        StandinParsedQuery& query = c.bDescribedTable ? described : undescribed;
        IInfoRubrique* piWanted = c.nItem >= 0 ? query.Item(static_cast<size_t>(c.nItem)) : nullptr;
        EXPECT_EQ(piWanted, adapters[c.bDescribedTable ? 1 : 0]->piOutputNamed(
                                c.pszTable, c.pszName, c.bDescribedNode ? &column : nullptr, c.ePlace));
    }
    for (CSQLParserInfo* adapter : adapters)
        REF_Release(adapter);
    EXPECT_TRUE(described.bBalanced() && undescribed.bBalanced());
    EXPECT_TRUE(table.bBalanced());
}

// A condition's parse over a result names the result's items wherever its
// names stand.
TEST_F(ParserInfoNames, AConditionsNamesAreTheResultsItems)
{
    StandinDataSourceDescription table({{L"G", NA_IT_I4, 4}, {L"W", NA_IT_I4, 4}, {L"S", NA_IT_I4, 4}}, L"T");
    StandinParsedQuery query(Query(&table));
    CSQLParserInfo* adapter = Adapt(query, 1);
    EXPECT_EQ(query.Item(1), adapter->piOutputNamed(L"", L"W", nullptr, CSQLParserInfo::NAME_COLUMNS_ONLY));
    EXPECT_EQ(query.Item(2), adapter->piOutputNamed(L"", L"V", nullptr, CSQLParserInfo::NAME_COLUMNS_ONLY));
    REF_Release(adapter);
}

// An output item that names a column the module does not describe (a
// WITH's own name, a derived table) takes its type from the result alone,
// and such a SELECT is held whole; a computed item never is such an item.
TEST_F(ParserInfoNames, AnItemOfNoDescribedTableIsTypedFromTheResult)
{
    StandinDataSourceDescription table({{L"K", NA_IT_I4, 4}}, L"T");
    const vxstandin::ExpressionSpec one{.eOperator = OPEXP_LITERAL};
    const struct
    {
        const char* pszWhy;
        vxstandin::ItemSpec item;
        int bUndescribed;
    } cases[] = {
        {"a column the module describes", {.item = L"K", .table = L"T", .description = &table.Item(0)}, 0},
        {"a column of a table it does not know", {.item = L"K", .table = L"C"}, 1},
        {"a computed item",
         {.alias = L"K", .eKind = IInfoRubrique::KIND_EXPRESSION, .bIsItem = 0, .expression = one, .dwCalculValue = 1},
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszWhy);
        // Not limited otherwise: a plain SELECT.
        StandinParsedQuery query({.text = L"SELECT K FROM T", .items = {c.item}});
        CSQLParserInfo* adapter = Adapt(query);
        EXPECT_EQ(c.bUndescribed, adapter->bUndescribedItem());
        EXPECT_EQ(c.bUndescribed, adapter->bQueryResultsetLimited(m_pclConnection));
        REF_Release(adapter);
        EXPECT_TRUE(query.bBalanced());
    }
}

}  // namespace
