#pragma once

// What a view shows of the table under it, read from the definition the
// server's catalog gives (information_schema.VIEWS.VIEW_DEFINITION), which
// the server writes in one form whatever the CREATE VIEW said:
//   select `db`.`t`.`a` AS `a`,`db`.`t`.`b` + 1 AS `c` from `db`.`t` [`x`] [where ...]
// A view is read only where it reads one table (no join, no union, no
// grouping, no DISTINCT: those are no view a row is written through): each
// column of the view is then a column of that table, by its name there, or
// an expression the server computes. Anything else (an empty definition,
// which a user without the SHOW VIEW privilege is given, a form not
// foreseen) is a view that is not read: the caller knows nothing of what
// the server may write through it.
#include <string>
#include <vector>

struct stMySQLViewSource
{
    // The table under the view: its database (empty where the definition
    // does not name one) and its name.
    std::wstring sSchema;
    std::wstring sTable;
    struct stCOLUMN
    {
        // The view's column, and the table's column it shows (empty: an
        // expression).
        std::wstring sName;
        std::wstring sTableColumn;
    };
    std::vector<stCOLUMN> columns;
};

// Whether the definition reads one table, and what of it; *pSource is
// filled only then. Never throws (a definition that memory cannot hold is
// not read).
bool bReadMySQLViewSource(const wchar_t* pszDefinition, stMySQLViewSource* pSource);
