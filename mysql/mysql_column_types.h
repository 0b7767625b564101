#pragma once

// A MySQL table's column types as SHOW COLUMNS writes them ("time(6)",
// "bit(64)", "varchar(20)" with its collation): where the framework's rule
// for type names gives an item that cannot hold the column's values, the
// item a MySQL column needs instead, and the one column type whose values
// are written back in another form than they are read (YEAR, read as a
// date, written as its year).
#include <cstdint>
#include <string>

#include "native/model/item_type.h"

// Corrects the item type and size that the framework's type-name rule gave
// for this MySQL column type; any other type is left as it is:
// - TIME: HEURE of 10 bytes, the digits HHMMSSmmm and a terminator;
// - BIT(n): BINAIRE of n + 2 bytes, as the result columns' mapping gives it;
// - BINARY(n): BINAIRE of n + 2 bytes;
// - GEOMETRY and its kinds (POINT, POLYGON ...): MEMOBINAIRE;
// - a UNICODE item of a utf8mb4 column: room for two UTF-16 units a
//   character (those past U+FFFF take two);
// - a text of utf16, utf16le or utf32: UNICODE of that room, MEMOUNICODE,
//   where the rule gave an 8-bit item.
void MySQLColumnItemType(const wchar_t* pszType, const wchar_t* pszCollation, eNA_ITEMTYPE* peType,
                         unsigned* pnSize);

// The fraction-of-a-second digits of a TIME(n), DATETIME(n) or
// TIMESTAMP(n) (0 to 6); 0 for any other type.
int nMySQLFractionDigits(const wchar_t* pszType);

// Whether a column of that collation holds characters latin1 has not: any
// text collation but latin1's and ascii's (none: not a text column).
bool bMySQLTextBeyondLatin1(const wchar_t* pszCollation);

// The character set a collation belongs to, as the server names it: the
// collation's name up to its first '_' ("ascii" of "ascii_general_ci"),
// "binary" for binary; empty for none (not a text column), and for a name
// of other characters than letters, digits and '_', which SQL text would
// not take as it is.
std::wstring MySQLCollationCharset(const wchar_t* pszCollation);

// Whether the column type is YEAR.
bool bMySQLYearType(const wchar_t* pszType);

// The most bytes of weight by which the server sorts a value of the column
// type: a CHAR(n) or VARCHAR(n) n times 6 (two bytes a level, up to three
// levels), a BINARY(n) or VARBINARY(n) n, a TEXT, a BLOB or a JSON without
// bound (UINT32_MAX); 0 for every other type, whose sort key is whole.
uint32_t nMySQLSortWeightBytes(const wchar_t* pszType);
