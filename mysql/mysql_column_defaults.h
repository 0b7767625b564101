#pragma once

// What a column's default is, as MySQL servers show it. SHOW COLUMNS gives
// the default's text: a literal as its value (abc, 5, 2009-03-14), an
// expression or a function as its text ((1 + 1), concat('x','y'),
// current_timestamp()). Such a default of the server's own is no literal of
// the item: it is described as the server's, and an add that leaves the
// item NULL lets the server apply it.
//
// Where the text alone tells: an item of numbers takes only a number, a
// date or time item only digits and separators, a BIT column's literal is
// written b'...', and MySQL marks an expression DEFAULT_GENERATED in Extra.
// For a text or binary item any text could be its literal: MariaDB (from
// 10.2.7) says so in its catalog, where information_schema.COLUMNS writes a
// literal default quoted ('abc') and an expression as it is.
#include "native/model/item_type.h"

class CNAItemDescription;

enum class eMySQLDefault
{
    Literal,
    Server,
    // A text that may be either: the catalog tells.
    AskCatalog,
};

// The kind of a default that is not NULL, for the item (its type), the
// column's type text, the default's text and Extra, as SHOW COLUMNS gives
// them.
eMySQLDefault MySQLDefaultKind(const CNAItemDescription* pclItem, const wchar_t* pszType, const wchar_t* pszDefault,
                               const wchar_t* pszExtra);
// Whether Extra marks a generated column (VIRTUAL, STORED or PERSISTENT).
bool bMySQLGeneratedColumn(const wchar_t* pszExtra);
// Whether Extra marks a column the server numbers (AUTO_INCREMENT).
bool bMySQLAutoIncrement(const wchar_t* pszExtra);
// Whether Extra marks a column the server sets at each update of its row
// (ON UPDATE CURRENT_TIMESTAMP: MariaDB writes "on update
// current_timestamp()", MySQL "on update CURRENT_TIMESTAMP").
bool bMySQLSetAtUpdate(const wchar_t* pszExtra);
// Whether MariaDB's catalog writes a column's default as a literal: quoted.
bool bMariaDBCatalogLiteral(const wchar_t* pszCatalogDefault);
