#pragma once

// The column of a table a WITH's output column stands for, read from the
// query's text. The server names a WITH's own name as the table of the
// result's columns it gives, a name no catalog knows; such a column compares
// on the server in the collation of the table's column the WITH selects. The
// text tells which one only when the WITH selects a plain column of one
// table (or of an earlier WITH that does): anything else is unknown, never
// guessed.
#include <string>

struct stWithOrigin
{
    enum eWithFound
    {
        // The main query defines no WITH of that name: a table, a view or a
        // derived table, which the catalog or the query's description knows.
        kNoWith,
        // A column of a table: sDB empty for the WITH's own database.
        kColumn,
        // An expression, a join, a set operation, a recursive WITH, a text
        // the reading cannot follow: where the server compares it is unknown.
        kUnknown,
    };
    eWithFound eFound = kNoWith;
    std::wstring sDB;
    std::wstring sTable;
    std::wstring sColumn;
};

// The origin of the column sColumn of the WITH named sWith in the WITH
// clause that opens the text (names in backquotes, strings and double quotes
// by the sql_mode given, NASqlMode). Names compare with ASCII case ignored.
stWithOrigin NA_WithOrigin(const wchar_t* pszText, long nText, unsigned nSqlMode, const std::wstring& sWith,
                           const std::wstring& sColumn);
