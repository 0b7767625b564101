// A view's definition as the server's catalog gives it: the one table it
// reads and the table's column behind each of its columns, or none where a
// column is an expression; a definition of any other form (a join, a
// union, a grouping, DISTINCT, an empty definition as a user without the
// SHOW VIEW privilege is given) is not read, however near it comes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mysql/mysql_view_source.h"

namespace {

struct ViewCase
{
    const char* pszName;
    const wchar_t* pszDefinition;
    bool bRead;
    const wchar_t* pszSchema = L"";
    const wchar_t* pszTable = L"";
    // "view column=table column" (nothing after '=' for an expression).
    std::vector<std::wstring> columns = {};
};

std::vector<std::wstring> Columns(const stMySQLViewSource& source)
{
    std::vector<std::wstring> columns;
    for (const stMySQLViewSource::stCOLUMN& stColumn : source.columns)
        columns.push_back(stColumn.sName + L"=" + stColumn.sTableColumn);
    return columns;
}

TEST(MySQLViewSource, ReadsTheOneTableAndItsColumnsBehindTheView)
{
    const ViewCase cases[] = {
        {"MariaDB's form", L"select `db`.`b1`.`id` AS `id`,`db`.`b1`.`s` AS `ss` from `db`.`b1`", true, L"db", L"b1",
         {L"id=id", L"ss=s"}},
        {"a WHERE", L"select `db`.`b`.`id` AS `id` from `db`.`b` where `db`.`b`.`id` > 0", true, L"db", L"b",
         {L"id=id"}},
        {"an alias of the table", L"select `x`.`id` AS `i`,`x`.`w` AS `w` from `db`.`b` `x` where `x`.`w` = 'a,b'",
         true, L"db", L"b", {L"i=id", L"w=w"}},
        {"expressions, with commas, quotes and FROM inside",
         L"select `db`.`b`.`id` + 0 AS `x`,concat(`db`.`b`.`s`,',',' from ') AS `c`,"
         L"extract(day from `db`.`b`.`d`) AS `e`,`db`.`b`.`d` AS `d` from `db`.`b`",
         true, L"db", L"b", {L"x=", L"c=", L"e=", L"d=d"}},
        {"names holding backquotes, dots, blanks and AS",
         L"select `d b`.`t``1`.`a.b` AS `x AS `` y`,`d b`.`t``1`.`c` AS `c` from `d b`.`t``1`", true, L"d b",
         L"t`1", {L"x AS ` y=a.b", L"c=c"}},
        {"a table without its database", L"select `t`.`a` AS `a` from `t`", true, L"", L"t", {L"a=a"}},
        {"an alias given with AS", L"select `x`.`a` AS `a` from `db`.`t` AS `x`", true, L"db", L"t", {L"a=a"}},
        {"a text with an escaped quote", L"select 'it\\'s' AS `q`,`db`.`t`.`a` AS `a` from `db`.`t`", true, L"db",
         L"t", {L"q=", L"a=a"}},
        // Not read.
        {"a join", L"select `db`.`a`.`x` AS `x` from (`db`.`a` join `db`.`b` on(`db`.`a`.`x` = `db`.`b`.`x`))",
         false},
        {"a list of tables", L"select `db`.`a`.`x` AS `x` from `db`.`a` join `db`.`b`", false},
        {"a grouping", L"select `db`.`a`.`x` AS `x` from `db`.`a` group by `db`.`a`.`x`", false},
        {"a union", L"select `db`.`a`.`x` AS `x` from `db`.`a` union select `db`.`b`.`x` AS `x` from `db`.`b`",
         false},
        {"DISTINCT", L"select distinct `db`.`a`.`x` AS `x` from `db`.`a`", false},
        {"a column of another table", L"select `y`.`x` AS `x` from `db`.`a` `z`", false},
        {"a column of the table by its name beside an alias", L"select `a`.`x` AS `x` from `db`.`a` `z`", false},
        {"no table", L"select 1 AS `one`", false},
        {"an empty definition", L"", false},
        {"a quote left open", L"select 'a AS `x` from `db`.`t`", false},
        {"a parenthesis left open", L"select (`db`.`t`.`a` AS `x` from `db`.`t`", false},
        {"a name left open", L"select `db`.`t`.`a` AS `x from `db`.`t`", false},
    };
    for (const ViewCase& c : cases) {
        SCOPED_TRACE(c.pszName);
        stMySQLViewSource source;
        source.sTable = L"untouched";
        ASSERT_EQ(c.bRead, bReadMySQLViewSource(c.pszDefinition, &source));
        if (!c.bRead) {
            EXPECT_EQ(L"untouched", source.sTable);
            continue;
        }
        EXPECT_EQ(c.pszSchema, source.sSchema);
        EXPECT_EQ(c.pszTable, source.sTable);
        EXPECT_EQ(c.columns, Columns(source));
    }
    EXPECT_FALSE(bReadMySQLViewSource(nullptr, nullptr));
}

}  // namespace
