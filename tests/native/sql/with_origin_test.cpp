// The table's column a WITH's output column stands for, as the text tells
// it: found only for a plain column of one table (or of an earlier WITH
// that selects one), unknown for anything whose collation the text does
// not fix, and no WITH for a name the opening WITH clause does not define.
#include "native/sql/with_origin.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <string>

#include "native/sql/sql_lexis.h"

namespace {

struct Case
{
    const wchar_t* pszText;
    const wchar_t* pszWith;
    const wchar_t* pszColumn;
    stWithOrigin::eWithFound eFound;
    // "db.table.column" when found.
    const wchar_t* pszOrigin;
    unsigned nSqlMode = 0;
};

std::wstring Origin(const stWithOrigin& origin)
{
    return origin.sDB + L"." + origin.sTable + L"." + origin.sColumn;
}

TEST(WithOrigin, APlainColumnOfOneTableIsFoundAndAnythingElseIsUnknown)
{
    using E = stWithOrigin;
    const Case cases[] = {
        {L"WITH k AS (SELECT rid, c2 FROM t) SELECT rid, c2 FROM k", L"k", L"c2", E::kColumn, L".t.c2"},
        {L"with K as (select distinct T.c2 as z from d.t as T where c2 > 'a)' order by 1) select z from k", L"k",
         L"z", E::kColumn, L"d.t.c2"},
        {L"WITH `k w` AS (SELECT /* x, ) */ `c``2` FROM t -- )\n) SELECT 1", L"K W", L"c`2", E::kColumn, L".t.c`2"},
        {L"(WITH k (a, b) AS (SELECT rid, c2 FROM t x) SELECT b FROM k)", L"k", L"b", E::kColumn, L".t.c2"},
        {L"WITH k AS (SELECT * FROM t) SELECT c2 FROM k", L"k", L"c2", E::kColumn, L".t.c2"},
        {L"WITH k AS (SELECT t.* FROM t) SELECT c2 FROM k", L"k", L"c2", E::kColumn, L".t.c2"},
        // An earlier WITH followed to its table; a later one hides nothing.
        {L"WITH j AS (SELECT c2 AS y FROM t), k AS (SELECT y AS z FROM j) SELECT z FROM k", L"k", L"z", E::kColumn,
         L".t.c2"},
        {L"WITH k AS (SELECT c2 FROM j), j AS (SELECT 1 AS c2) SELECT c2 FROM k", L"k", L"c2", E::kColumn, L".j.c2"},
        // Names the WITH clause does not define, or no clause that opens the text.
        {L"WITH k AS (SELECT c2 FROM t) SELECT c2 FROM t", L"t", L"c2", E::kNoWith, nullptr},
        {L"SELECT c2 FROM (WITH k AS (SELECT c2 FROM t) SELECT c2 FROM k) d", L"k", L"c2", E::kNoWith, nullptr},
        {L"SELECT 'WITH k AS (SELECT c2 FROM t)'", L"k", L"c2", E::kNoWith, nullptr},
        // Whatever the text does not tie to one table's column.
        {L"WITH k AS (SELECT CONCAT(c2, '') AS c2 FROM t) SELECT c2 FROM k", L"k", L"c2", E::kUnknown, nullptr},
        {L"WITH k AS (SELECT c2 COLLATE latin1_bin AS c2 FROM t) SELECT c2 FROM k", L"k", L"c2", E::kUnknown, nullptr},
        {L"WITH k AS (SELECT c2 FROM t UNION SELECT c2 FROM u) SELECT c2 FROM k", L"k", L"c2", E::kUnknown, nullptr},
        {L"WITH k AS (SELECT c2 FROM t, u) SELECT c2 FROM k", L"k", L"c2", E::kUnknown, nullptr},
        {L"WITH k AS (SELECT c2 FROM t JOIN u USING (id)) SELECT c2 FROM k", L"k", L"c2", E::kUnknown, nullptr},
        {L"WITH k AS (SELECT c2 FROM (SELECT c2 FROM t) d) SELECT c2 FROM k", L"k", L"c2", E::kUnknown, nullptr},
        {L"WITH k AS (SELECT u.c2 FROM t) SELECT c2 FROM k", L"k", L"c2", E::kUnknown, nullptr},
        {L"WITH k AS (SELECT c2 FROM t) SELECT c3 FROM k", L"k", L"c3", E::kUnknown, nullptr},
        {L"WITH k (a) AS (SELECT rid, c2 FROM t) SELECT a FROM k", L"k", L"a", E::kUnknown, nullptr},
        {L"WITH k (a) AS (SELECT * FROM t) SELECT a FROM k", L"k", L"a", E::kUnknown, nullptr},
        {L"WITH RECURSIVE k AS (SELECT c2 FROM t) SELECT c2 FROM k", L"k", L"c2", E::kUnknown, nullptr},
        {L"WITH k AS (SELECT c2 FROM t), k AS (SELECT c3 FROM t) SELECT c2 FROM k", L"k", L"c2", E::kUnknown,
         nullptr},
        {L"WITH k AS SELECT c2 FROM t", L"k", L"c2", E::kUnknown, nullptr},
        {L"WITH k AS (SELECT c2 FROM t", L"k", L"c2", E::kUnknown, nullptr},
        // A double-quoted text is a name under ANSI_QUOTES, a string
        // otherwise.
        {L"WITH k AS (SELECT \"c2\" FROM t) SELECT c2 FROM k", L"k", L"c2", E::kColumn, L".t.c2",
         NASqlMode::kAnsiQuotes},
        {L"WITH k AS (SELECT \"c2\" FROM t) SELECT c2 FROM k", L"k", L"c2", E::kUnknown, nullptr},
    };
    for (const Case& c : cases) {
        const std::wstring sText(c.pszText);
        SCOPED_TRACE(std::string(sText.begin(), sText.end()));
        const stWithOrigin origin = NA_WithOrigin(c.pszText, static_cast<long>(std::wcslen(c.pszText)), c.nSqlMode,
                                                  c.pszWith, c.pszColumn);
        EXPECT_EQ(c.eFound, origin.eFound);
        if (c.pszOrigin != nullptr && origin.eFound == stWithOrigin::kColumn)
            EXPECT_EQ(std::wstring(c.pszOrigin), Origin(origin));
    }
}

}  // namespace
