#pragma once

// The host's SQL module stood in for on a SELECT: a small parser that turns
// the text of a query into the description the parsed-query stand-in hands
// out (standin_parsed_query.h), with every position taken from the text, as
// the host's module gives them.
//
//     [WITH name AS (...), ...] [(...] SELECT [DISTINCT] items [INTO ...]
//         FROM table [alias] [JOIN table [alias] ON cond] [WHERE cond]
//         [GROUP BY items] [HAVING cond] [ORDER BY elements] [LIMIT ...]
//         [...)] [;]
//
// What the host's module reads of a WITH before the SELECT, of a query in
// parentheses, of an INTO before the FROM and of a set operation (UNION,
// INTERSECT, EXCEPT and the queries behind it) is the main SELECT's: the
// rest stays text only. A final ';' ends the statement. A table the WITH
// names is one the catalog does not know: its columns carry no description,
// and an unqualified name no other table has is taken for its own.
//
// Items are columns (optionally qualified), integers, text literals,
// arithmetic, function calls, comparisons (LIKE, IS [NOT] NULL among them)
// joined by AND and OR, user variables ("@name") and assignments to them
// (":="); a column carries its description in the table it names, or in
// the first FROM table the catalog gives it for, wherever it stands (the
// WHERE, the HAVING, an aggregate's argument), as the host's module
// describes a column however an alias shadows it; and an item may carry AS
// and its alias (a word, or a
// name in backquotes, where a doubled quote stands for one, as in a string).
// An ORDER BY element names an output item (by its name, its alias
// or its place) with what follows it (COLLATE, a direction) left in the
// text, or is an expression of its own (in parentheses for a column with a
// COLLATE). The LIMIT clause, or another that may follow the ORDER BY list
// (OFFSET, FETCH, FOR, LOCK, INTO, PROCEDURE), and what follows stay text
// only: the host's parse places none of it, nor of a WINDOW clause; a
// function's OVER and its window are part of its item. A name in double
// quotes is read as one in backquotes. Comments are read as blanks, as the server
// reads them (the content of a versioned one as text of the query, but for
// a version of six digits from 200000 on, which no server of the tests
// reaches: a comment). Operator codes are the host's where the driver
// tests them (comparisons, LIKE, aggregates 27-31, LOWER 46, UPPER 45); the
// others are numbered here. A computed item is typed as an integer, or as a
// text for LOWER and UPPER. A named parameter (":name") is a literal holding
// the value the host binds to the name, placed on the placeholder.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/host/db/standin_parsed_query.h"

class INAItemDescription;
class INADataSourceDescription;

namespace vxstandin {

struct SqlCatalog
{
    // The module's description of a table, and of a table's item; null when
    // it has none. Neither is counted.
    std::function<INADataSourceDescription*(const std::wstring& table)> table;
    std::function<INAItemDescription*(const std::wstring& table, const std::wstring& item)> item;
};

// A value the host binds to a named parameter of the text (compared
// without regard to case).
struct SqlParameter
{
    std::wstring name;
    std::shared_ptr<CAny> value;
};

// The parse of a SELECT; throws std::invalid_argument on a text outside the
// forms above, or with a parameter bound to no value.
ParsedQuerySpec ParseSelect(const std::wstring& text, const SqlCatalog& catalog,
                            const std::vector<SqlParameter>& parameters = {});
// The placeholders of the text's named parameters, in text order: where the
// host's module puts the values of a query it sends as written.
std::vector<SQLPosition> ParameterPlaces(const std::wstring& text);

}  // namespace vxstandin
