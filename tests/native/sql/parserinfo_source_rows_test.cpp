// Whether a row of a query's result is one row of its table, as the text
// says (what the parse does not: a set operation, DISTINCT, INTO): a set
// operation joining the text's SELECTs, in parentheses or not, an INTO or a
// PROCEDURE makes the rows no table's, one inside a sub-query, a derived table or a WITH, or a
// word in a string, a quoted name or a comment does not.
#include <gtest/gtest.h>

#include <string>

#include "native/sql/sql_parser_info.h"
#include "tests/host/db/standin_parsed_query.h"
#include "tests/native/model/model_fixture.h"

namespace {

class ParserInfoSourceRows : public vxtest::ModelTest
{
};

TEST_F(ParserInfoSourceRows, ASetOperationOfTheTextsSelectsNamesNoSourceRow)
{
    const struct
    {
        const wchar_t* pszText;
        const wchar_t* pszWhy;  // null: the rows are the table's
    } cases[] = {
        {L"SELECT k, w FROM a WHERE k = 3 UNION ALL SELECT k, w FROM b WHERE k = 3", L"UNION"},
        {L"SELECT k FROM a INTERSECT SELECT k FROM b", L"INTERSECT"},
        {L"select k from a except select k from b order by k", L"EXCEPT"},
        {L"(SELECT k FROM a) UNION (SELECT k FROM b)", L"UNION"},
        {L"((SELECT k FROM a) UNION ALL (SELECT k FROM b))", L"UNION"},
        {L"(SELECT k FROM a UNION SELECT k FROM b)", L"UNION"},
        {L"SELECT DISTINCT k FROM a UNION SELECT k FROM b", L"UNION"},
        {L"SELECT DISTINCT k FROM a", L"DISTINCT"},
        {L"SELECT k FROM a WHERE k IN (SELECT 3 UNION SELECT 4)", nullptr},
        {L"SELECT t.k FROM (SELECT k FROM a UNION SELECT k FROM b) AS t", nullptr},
        {L"SELECT k, (SELECT 1 UNION SELECT 2 LIMIT 1) AS x FROM a", nullptr},
        {L"WITH c AS (SELECT 1 AS k UNION SELECT 2) SELECT k FROM a", nullptr},
        {L"SELECT 'UNION' AS u, `union` FROM a /* UNION */ WHERE k = 1 -- EXCEPT", nullptr},
        {L"(SELECT k FROM a ORDER BY k LIMIT 3)", nullptr},
        // An INTO fills variables (or a file), a PROCEDURE gives its
        // analysis: no row of the table, but in a sub-query.
        {L"SELECT k, w FROM a WHERE k = 3 INTO @x, @y", L"INTO"},
        {L"SELECT k FROM a ORDER BY k LIMIT 1 INTO OUTFILE '/tmp/k'", L"INTO"},
        {L"SELECT k FROM a PROCEDURE ANALYSE()", L"PROCEDURE"},
        {L"SELECT k, 'INTO' AS i FROM a WHERE k IN (SELECT k FROM b) /* INTO @x */", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::wstring(c.pszText));
        StandinParsedQuery query({.text = c.pszText});
        auto* adapter = new CSQLParserInfo(m_pclError, &query, nullptr, 0);
        REF_AddRef(adapter);
        const wchar_t* pszWhy = adapter->pszWhyNoSourceRow();
        if (c.pszWhy == nullptr)
            EXPECT_EQ(nullptr, pszWhy);
        else
            EXPECT_STREQ(c.pszWhy, pszWhy != nullptr ? pszWhy : L"(none)");
        REF_Release(adapter);
    }
}

}  // namespace
