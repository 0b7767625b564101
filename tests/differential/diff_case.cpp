// A case cut to what a shrink keeps, and its SQL and words: the table's
// CREATE and INSERTs, the host query's text and the server's form of its
// order, the names of the items the host reads by, the case printed for a
// replay.
#include <algorithm>
#include <functional>
#include <sstream>

#include "tests/differential/diff_case.h"

namespace diff {
namespace {

// Linear search: n is kept when it appears anywhere in the list. Duplicates do no harm, and an
// empty list keeps nothing.
bool bKept(const std::vector<int>& kept, int n)
{
    return std::find(kept.begin(), kept.end(), n) != kept.end();
}

// The separator goes only between parts, and only once something has been written. {"a", "b"} with
// ", " gives "a, b", but {"", "b"} gives "b", because s is still empty when "b" comes.
std::string Join(const std::vector<std::string>& parts, const std::string& sWith)
{
    std::string s;
    for (const std::string& part : parts)
        s += (s.empty() ? "" : sWith) + part;
    return s;
}

// Comma-separated decimals in list order: {0, 2, 5} gives "0,2,5", and an empty list gives "".
// This is the form bParseKeep reads back.
std::string Indexes(const std::vector<int>& list)
{
    std::string s;
    // Appended: g++ 12 takes a literal put in front of a temporary string
    // for an overlapping copy at -O2 (-Wrestrict).
    for (int n : list)
        s.append(s.empty() ? "" : ",").append(std::to_string(n));
    return s;
}

// The query's elements cut to the columns kept (mapped to their new
// indexes, -1 for a column dropped): those that name a dropped column go.
template <class MappedOf>
void MapSpec(const QuerySpec& drawn, const MappedOf& Mapped, QuerySpec* pSpec)
{
    // The result is built in place. drawn must not be the same object as *pSpec, since the lists
    // are cleared below before drawn's copies of them are read; the Shape step in Cut copies its
    // spec first for this reason.
    QuerySpec& q = *pSpec;
    // Every field not mapped below carries over from drawn unchanged.
    q = drawn;
    q.columns.clear();
    q.itemAliases.clear();
    q.aliasOf.clear();
    // columns, itemAliases and aliasOf run in parallel. aliasOf may be shorter than columns, and
    // an item past its end has no alias. Kept items inside that prefix stay a prefix, so the new
    // aliasOf still lines up with the new columns.
    for (size_t i = 0; i < drawn.columns.size(); ++i) {
        const int n = Mapped(drawn.columns[i]);
        if (n < 0)
            continue;
        q.columns.push_back(n);
        q.itemAliases.push_back(drawn.itemAliases[i]);
        if (i < drawn.aliasOf.size()) {
            // An output named after a column dropped takes its own name.
            const int nOf = drawn.aliasOf[i] >= 0 ? Mapped(drawn.aliasOf[i]) : -1;
            // Example for the loop below: columns {2, 5} with aliasOf {5, -1} means item 0 is
            // output as column 5's name while column 5 is item 1 under its own name. At j = 1 the
            // clash is found and aliasOf[0] becomes -1.
            q.aliasOf.push_back(nOf);
        }
    }
    // An output named after a column kept must not meet another output of
    // that name: such a name goes back to the column's own.
    for (size_t i = 0; i < q.aliasOf.size(); ++i)
        for (size_t j = 0; j < q.columns.size() && q.aliasOf[i] >= 0; ++j)
            if (q.columns[j] == q.aliasOf[i] && (j >= q.aliasOf.size() || q.aliasOf[j] < 0))
                q.aliasOf[i] = -1;
    // With Cut's Mapped a negative index (unset) passes through unchanged, so only elements that
    // named a dropped column become -1.
    q.computedFrom = Mapped(q.computedFrom);
    q.whereColumn = Mapped(q.whereColumn);
    // A parameter is kept only while its WHERE column is, since the host text puts it in that
    // WHERE.
    q.whereParameter = q.whereParameter && q.whereColumn >= 0;
    q.whereTextColumn = Mapped(q.whereTextColumn);
    // The text condition has its '@' filled with this column in Text, so it goes with the column.
    if (q.whereTextColumn < 0)
        q.whereText.clear();
    q.groupColumn = Mapped(q.groupColumn);
    q.windowColumn = Mapped(q.windowColumn);
    if (q.windowColumn < 0)
        q.window = 0;
    // A grouping reads its group column, so without one the query falls back to a plain item list.
    if (q.grouping != QuerySpec::None && q.groupColumn < 0)
        q.grouping = QuerySpec::None;
    q.namedColumn = Mapped(q.namedColumn);
    // named 1 to 3 are aggregates (SUM, MIN, MAX in NamedExpression's table) and only make sense
    // with a group. Forms above 3 are per-row items and need only their own column.
    if (q.namedColumn < 0 || (q.named <= 3 && q.groupColumn < 0))
        q.named = 0;
    q.setWhereColumn = Mapped(q.setWhereColumn);
    // A set operation's second SELECT filters on setWhereColumn, so it cannot stay without it.
    if (q.setWhereColumn < 0)
        q.setOp = 0;
    std::vector<QuerySpec::Order> order;
    // o is a copy: its column is rewritten, and an element whose column was dropped is left out.
    // The order of the rest is kept.
    for (QuerySpec::Order o : drawn.order)
        if ((o.column = Mapped(o.column)) >= 0)
            order.push_back(o);
    q.order = order;
    // Limit and offset go when no ordering is left, so a limit is never left on an unordered
    // query.
    if (q.order.empty())
        q.limit = q.offset = -1;
}

}  // namespace

// Applies a Keep to a drawn case: rows, columns and steps are kept by their indexes in drawn.
// Keys, triggers, the query and each step are then remapped to the new column numbers, and
// anything naming a dropped column or key goes.
Case Cut(const Case& drawn, const Keep& keep)
{
    if (keep.all)
        return drawn;
    Case c = drawn;
    // Columns: old index to new; a generated column goes with its source.
    std::vector<int> map(drawn.columns.size(), -1);
    c.columns.clear();
    for (size_t i = 0; i < drawn.columns.size(); ++i) {
        const Column& col = drawn.columns[i];
        if (!bKept(keep.columns, static_cast<int>(i)))
            continue;
        if (col.generatedFrom >= 0 && map[static_cast<size_t>(col.generatedFrom)] < 0)
            continue;
        map[i] = static_cast<int>(c.columns.size());
        c.columns.push_back(col);
        if (col.generatedFrom >= 0)
            c.columns.back().generatedFrom = map[static_cast<size_t>(col.generatedFrom)];
    }
    // Negative values are sentinels, not columns, and pass through; only real indexes are looked
    // up.
    auto Mapped = [&](int n) { return n >= 0 ? map[static_cast<size_t>(n)] : n; };
    // A trigger whose column went becomes -1, and BeforeRowsSqls then writes no trigger for it.
    c.triggerColumn = Mapped(drawn.triggerColumn);
    c.updateTriggerColumn = Mapped(drawn.updateTriggerColumn);
    c.keys.clear();
    // Old key index to new, -1 for a key dropped. Steps that name a key by -100 - k read it below.
    std::vector<int> keyMap(drawn.keys.size(), -1);
    for (size_t k = 0; k < drawn.keys.size(); ++k) {
        Key key = drawn.keys[k];
        bool bWhole = true;
        // A key with any column dropped goes whole. Once one column fails, && skips mapping the
        // rest, which is harmless as the key is discarded.
        for (int& n : key.columns)
            bWhole = bWhole && (n = Mapped(n)) >= 0;
        if (!bWhole)
            continue;
        keyMap[k] = static_cast<int>(c.keys.size());
        c.keys.push_back(key);
    }
    c.rows.clear();
    // Each kept row keeps its rid, and its values are filtered in drawn's column order so they
    // line up with c.columns.
    for (size_t r = 0; r < drawn.rows.size(); ++r) {
        if (!bKept(keep.rows, static_cast<int>(r)))
            continue;
        Row row;
        row.rid = drawn.rows[r].rid;
        for (size_t i = 0; i < drawn.columns.size(); ++i)
            if (map[i] >= 0)
                row.values.push_back(drawn.rows[r].values[i]);
        c.rows.push_back(row);
    }
    // The query's elements that name a dropped column go.
    MapSpec(drawn.spec, Mapped, &c.spec);
    // Steps: those that name a dropped column or key go.
    std::function<bool(Step&)> bMapStep = [&](Step& step) {
        // Items at -100 and below name key -100 - item. For example, -102 is key 2, and if key 2
        // became key 0 the item becomes -100. Other negatives (no item, rid) are left as they are.
        if (step.item <= -100) {
            const int k = keyMap[static_cast<size_t>(-100 - step.item)];
            if (k < 0)
                return false;
            step.item = -100 - k;
        } else if (step.item >= 0 && (step.item = Mapped(step.item)) < 0) {
            return false;
        }
        // Each of these column slots that is set must survive, or the whole step goes.
        for (int* pn : {&step.column, &step.foreignColumn, &step.secondColumn})
            if (*pn >= 0 && (*pn = Mapped(*pn)) < 0)
                return false;
        for (Write& w : step.writes)
            if (w.column >= 0 && (w.column = Mapped(w.column)) < 0)
                return false;
        if (step.op == Op::Shape) {
            // Copied before MapSpec writes step.shape, both so the source is not the target and so
            // the checks below can compare before and after.
            const QuerySpec shape = step.shape;
            MapSpec(shape, Mapped, &step.shape);
            std::vector<Step> kept;
            // Nested steps are dropped one by one; losing some of them does not drop the shape.
            for (Step inner : step.shapeSteps)
                if (bMapStep(inner))
                    kept.push_back(inner);
            step.shapeSteps = kept;
            // A shape that lost what makes it goes whole.
            if ((shape.named > 0 && step.shape.named == 0) || (shape.setOp > 0 && step.shape.setOp == 0) ||
                (!shape.columns.empty() && step.shape.columns.empty()))
                return false;
        }
        return true;
    };
    c.steps.clear();
    // Steps are filtered by their index in drawn, then mapped; their order is kept.
    for (size_t s = 0; s < drawn.steps.size(); ++s) {
        if (!bKept(keep.steps, static_cast<int>(s)))
            continue;
        Step step = drawn.steps[s];
        if (bMapStep(step))
            c.steps.push_back(step);
    }
    return c;
}

// rid always leads as an INT NOT NULL column, then each column's definition, then the keys. A
// generated column takes AS expression in place of a nullability.
std::string CreateSql(const Case& c, const std::string& sTable)
{
    std::vector<std::string> parts = {"rid INT NOT NULL"};
    for (const Column& col : c.columns) {
        std::string s = col.name + " " + col.type;
        if (!col.generated.empty())
            s += " AS " + col.generated;
        else
            s += col.nullable ? " NULL" : " NOT NULL";
        if (col.autoIncrement)
            s += " AUTO_INCREMENT";
        if (!col.serverDefault.empty())
            s += " DEFAULT " + col.serverDefault;
        if (col.onUpdate)
            s += " DEFAULT '2000-01-01 00:00:00' ON UPDATE CURRENT_TIMESTAMP(" + std::to_string(col.fraction) + ")";
        parts.push_back(s);
    }
    for (size_t k = 0; k < c.keys.size(); ++k) {
        const Key& key = c.keys[k];
        std::vector<std::string> names;
        // A prefix applies to every column of the key: columns a and b with prefix 4 give "a(4),
        // b(4)".
        for (int n : key.columns)
            names.push_back(key.prefix > 0 ? std::string(c.columns[static_cast<size_t>(n)].name)
                                                 .append("(")
                                                 .append(std::to_string(key.prefix))
                                                 .append(")")
                                           : c.columns[static_cast<size_t>(n)].name);
        // Keys are named k1, k2, … by their position in c.keys, the same names ItemName returns. A
        // primary key is written without it.
        const std::string sName = std::string("k").append(std::to_string(k + 1));
        parts.push_back(key.shape == Key::Primary  ? "PRIMARY KEY (" + Join(names, ", ") + ")"
                        : key.shape == Key::Unique ? "UNIQUE KEY " + sName + " (" + Join(names, ", ") + ")"
                                                   : "KEY " + sName + " (" + Join(names, ", ") + ")");
    }
    return "CREATE TABLE " + sTable + " (" + Join(parts, ", ") + ")";
}

// One INSERT per row, rid first. Generated columns are left out of both the name list and the
// values, since the server computes them.
std::vector<std::string> InsertSqls(const Case& c, const std::string& sTable)
{
    std::vector<std::string> names = {"rid"};
    for (const Column& col : c.columns)
        if (col.generated.empty())
            names.push_back(col.name);
    std::vector<std::string> out;
    for (const Row& row : c.rows) {
        std::vector<std::string> values = {std::to_string(row.rid)};
        for (size_t i = 0; i < c.columns.size(); ++i) {
            const Column& col = c.columns[i];
            if (!col.generated.empty())
                continue;
            const int n = row.values[i];
            // A row value is an index into the column's drawn literals, and a negative one writes
            // NULL.
            values.push_back(n < 0 ? "NULL" : col.values[static_cast<size_t>(n)]);
        }
        // INSERT IGNORE lets a row that clashes on a unique or primary key be skipped instead of
        // failing the whole setup.
        out.push_back("INSERT IGNORE INTO " + sTable + " (" + Join(names, ", ") + ") VALUES (" + Join(values, ", ") +
                      ")");
    }
    return out;
}

namespace {

// A trigger that sets the column to the expression of NEW.<column> ("@").
std::string TriggerSql(const Case& c, const std::string& sTable, const char* pszWhen, int nColumn,
                       const std::string& sExpressionOf)
{
    // Each '@' in the expression becomes NEW.<column>, for example "@ + 1" on column a gives
    // "NEW.a + 1".
    const std::string sColumn = "NEW." + c.columns[static_cast<size_t>(nColumn)].name;
    std::string sExpression = sExpressionOf;
    for (size_t nAt = sExpression.find('@'); nAt != std::string::npos; nAt = sExpression.find('@', nAt + 1)) {
        sExpression.replace(nAt, 1, sColumn);
        // The search resumes just past the inserted text, so an '@' inside the column name is not
        // replaced again.
        nAt += sColumn.size() - 1;
    }
    // The trigger is named after the table with "_t" for INSERT and "_u" for UPDATE, chosen by the
    // first letter of pszWhen.
    return std::string("CREATE TRIGGER ").append(sTable).append(pszWhen[0] == 'I' ? "_t" : "_u").append(" BEFORE ")
               .append(pszWhen).append(" ON ").append(sTable).append(" FOR EACH ROW SET ").append(sColumn)
               .append(" = ").append(sExpression);
}

}  // namespace

// At most one insert trigger and one update trigger, each only when its column is set. Describe
// prints them between the CREATE and the INSERTs.
std::vector<std::string> BeforeRowsSqls(const Case& c, const std::string& sTable)
{
    std::vector<std::string> out;
    if (c.triggerColumn >= 0)
        out.push_back(TriggerSql(c, sTable, "INSERT", c.triggerColumn, c.triggerExpression));
    if (c.updateTriggerColumn >= 0)
        out.push_back(TriggerSql(c, sTable, "UPDATE", c.updateTriggerColumn, c.updateTriggerExpression));
    return out;
}

// The host's own spelling of value nValue when one is given and not empty, otherwise the SQL
// literal. nValue must be a valid index into col.values.
std::string HostLiteral(const Column& col, int nValue)
{
    const size_t n = static_cast<size_t>(nValue);
    return n < col.hostSql.size() && !col.hostSql[n].empty() ? col.hostSql[n] : col.values[n];
}

std::string MillisCut(const std::string& e)
{
    // Only a value with digits past the third takes the subtraction: the
    // server's arithmetic refuses a zero in a date ('2020-00-00').
    const std::string sMicro = "MICROSECOND(" + e + ") % 1000";
    // Example: a value ending .123456 has MICROSECOND 123456, 456 after % 1000, and 456
    // microseconds taken off gives .123000. A value ending .123000 is returned as it is.
    return "IF(" + sMicro + " = 0, " + e + ", " + e + " - INTERVAL (" + sMicro + ") MICROSECOND)";
}

std::string QueryTableRef(const Case& c, const std::string& sTable)
{
    // The name the query's columns are qualified by: x when the query aliases the table.
    return c.spec.alias ? "x" : sTable;
}

namespace {

std::string Prefix(const Case& c)
{
    // Prefix for column references in the query text, matching QueryTableRef.
    return c.spec.alias ? "x." : "";
}

// The output name of a selected column.
std::string OutputName(const Case& c, int nColumn)
{
    // The first selected item of the column decides. An alias to another column gives that
    // column's name, and an item alias gives "a" plus the name, so b becomes "ab". A column not
    // selected (an order on an unselected column) keeps its own name.
    const QuerySpec& q = c.spec;
    for (size_t i = 0; i < q.columns.size(); ++i)
        if (q.columns[i] == nColumn) {
            if (i < q.aliasOf.size() && q.aliasOf[i] >= 0)
                return c.columns[static_cast<size_t>(q.aliasOf[i])].name;
            return q.itemAliases[i] ? "a" + c.columns[static_cast<size_t>(nColumn)].name
                                    : c.columns[static_cast<size_t>(nColumn)].name;
        }
    return c.columns[static_cast<size_t>(nColumn)].name;
}

bool bAliased(const Case& c, int nColumn)
{
    // True when the column's first selected item carries an AS of either kind.
    const QuerySpec& q = c.spec;
    for (size_t i = 0; i < q.columns.size(); ++i)
        if (q.columns[i] == nColumn)
            return q.itemAliases[i] || (i < q.aliasOf.size() && q.aliasOf[i] >= 0);
    return false;
}

// An item named after its column (an aggregate, or an expression beside
// rid), as the server computes it.
std::string NamedExpression(const Case& c, const std::string& sPrefix)
{
    // Callers reach this only with named above 0; the empty form at index 0 has no '@' to replace.
    // Example: named 5 on column c with prefix "x." gives "40 - x.c".
    const QuerySpec& q = c.spec;
    const std::string sColumn = sPrefix + c.columns[static_cast<size_t>(q.namedColumn)].name;
    static const char* const kForms[] = {"", "SUM(@)", "MIN(@)", "MAX(@)", "COALESCE(@, 0)", "40 - @"};
    std::string e = kForms[q.named];
    e.replace(e.find('@'), 1, sColumn);
    return e;
}

int Position(const Case& c, int nColumn)
{
    const QuerySpec& q = c.spec;
    // The 1-based select-list position for ORDER BY n, counting rid as item 1, so selected item i
    // is position i + 2. An unselected column gets 1, rid's position.
    for (size_t i = 0; i < q.columns.size(); ++i)
        if (q.columns[i] == nColumn)
            return static_cast<int>(i) + 2;
    return 1;
}

}  // namespace

// The names the host reads the result by, in the order Text writes the items. DISTINCT gives only
// the group column. GROUP BY gives the group column and the aggregate, named after its column or
// "n" for COUNT(*).
std::vector<std::string> QueryItems(const Case& c)
{
    const QuerySpec& q = c.spec;
    if (q.grouping == QuerySpec::Distinct)
        return {c.columns[static_cast<size_t>(q.groupColumn)].name};
    if (q.grouping == QuerySpec::GroupBy)
        return {c.columns[static_cast<size_t>(q.groupColumn)].name,
                q.named > 0 ? c.columns[static_cast<size_t>(q.namedColumn)].name : "n"};
    std::vector<std::string> items;
    if (!q.noRid)
        items.push_back("rid");
    for (int n : q.columns)
        items.push_back(OutputName(c, n));
    if (q.computedFrom >= 0)
        items.push_back("d");
    if (q.window > 0)
        items.push_back("w");
    if (q.named > 3)
        items.push_back(c.columns[static_cast<size_t>(q.namedColumn)].name);
    if (q.userVariable)
        items.push_back("rn");
    return items;
}

// Runs in parallel with QueryItems: the table column behind each item. -1 marks a computed item
// (rid, d, w, the named expression, rn), and -2 a group's aggregate.
std::vector<int> QueryItemColumns(const Case& c)
{
    const QuerySpec& q = c.spec;
    if (q.grouping == QuerySpec::Distinct)
        return {q.groupColumn};
    if (q.grouping == QuerySpec::GroupBy)
        return {q.groupColumn, -2};
    std::vector<int> items;
    if (!q.noRid)
        items.push_back(-1);
    for (int n : q.columns)
        items.push_back(n);
    if (q.computedFrom >= 0)
        items.push_back(-1);
    if (q.window > 0)
        items.push_back(-1);
    if (q.named > 3)
        items.push_back(-1);
    if (q.userVariable)
        items.push_back(-1);
    return items;
}

namespace {

// sWhereValue goes into the text verbatim, as a literal or a parameter marker. Grouped queries
// return early with only their own clauses.
std::string Text(const Case& c, const std::string& sTable, const std::string& sWhereValue)
{
    const QuerySpec& q = c.spec;
    const std::string p = Prefix(c);
    // The alias is written with or without AS. The join is a self-join on rid under y, so it adds
    // no rows.
    const std::string sFrom = " FROM " + sTable + (q.alias ? (q.aliasAs ? " AS x" : " x") : "") +
                              (q.join ? " JOIN " + sTable + " AS y ON y.rid = x.rid" : "");
    if (q.grouping != QuerySpec::None && q.named > 0) {
        // An aggregate named after its column, by a group, its HAVING on
        // the column's MAX, its ORDER BY on the output's name.
        const std::string sColumn = p + c.columns[static_cast<size_t>(q.groupColumn)].name;
        const std::string& sNamed = c.columns[static_cast<size_t>(q.namedColumn)].name;
        // Example: group g, named 1 on column v, no alias: "SELECT g, SUM(v) AS v FROM t GROUP BY
        // g".
        std::string sText = "SELECT " + sColumn + ", " + NamedExpression(c, p) + " AS " + sNamed + sFrom;
        if (q.whereColumn >= 0)
            sText += " WHERE " + p + c.columns[static_cast<size_t>(q.whereColumn)].name + " " + q.whereOp + " " +
                     sWhereValue;
        sText += " GROUP BY " + sColumn;
        if (q.having)
            sText += " HAVING MAX(" + p + sNamed + ") >= " + q.havingValue;
        // Only the first order element's direction is used here, and it orders by the aggregate's
        // output name.
        if (!q.order.empty())
            sText += " ORDER BY " + sNamed + (q.order.front().desc ? " DESC" : "");
        return sText;
    }
    // A plain grouping has no WHERE, order or limit: DISTINCT on the column, or COUNT(*) as n by
    // it.
    if (q.grouping != QuerySpec::None) {
        const std::string sColumn = p + c.columns[static_cast<size_t>(q.groupColumn)].name;
        return q.grouping == QuerySpec::Distinct ? "SELECT DISTINCT " + sColumn + sFrom
                                                 : "SELECT " + sColumn + ", COUNT(*) AS n" + sFrom + " GROUP BY " +
                                                       sColumn;
    }
    std::vector<std::string> items;
    if (!q.noRid)
        items.push_back(p + "rid");
    for (size_t i = 0; i < q.columns.size(); ++i) {
        const std::string& sName = c.columns[static_cast<size_t>(q.columns[i])].name;
        if (i < q.aliasOf.size() && q.aliasOf[i] >= 0)
            items.push_back(p + sName + " AS " + c.columns[static_cast<size_t>(q.aliasOf[i])].name);
        else
            items.push_back(p + sName + (q.itemAliases[i] ? " AS a" + sName : ""));
    }
    if (q.computedFrom >= 0)
        items.push_back(p + c.columns[static_cast<size_t>(q.computedFrom)].name + "*2 AS d");
    // '@' becomes the window's column and '#' the rid ordering. Example: window 2 on v, no alias,
    // gives "IFNULL(LAG(v) OVER (ORDER BY rid), 0) AS w".
    if (q.window > 0) {
        const std::string sColumn = p + c.columns[static_cast<size_t>(q.windowColumn)].name;
        static const char* const kWindows[] = {"", "ROUND(AVG(@) OVER (), 2)", "IFNULL(LAG(@) OVER (ORDER BY #), 0)",
                                               "(ROW_NUMBER() OVER (ORDER BY #))", "COALESCE(SUM(@) OVER (), 0)"};
        std::string sWindow = kWindows[q.window];
        for (size_t nAt; (nAt = sWindow.find_first_of("@#")) != std::string::npos;)
            sWindow.replace(nAt, 1, sWindow[nAt] == '@' ? sColumn : p + "rid");
        items.push_back(sWindow + " AS w");
    }
    if (q.named > 3)
        items.push_back(NamedExpression(c, p) + " AS " + c.columns[static_cast<size_t>(q.namedColumn)].name);
    if (q.userVariable)
        items.push_back("(@n:=IFNULL(@n,0)+1) AS rn");
    // The WITH read by its own name: the table's rows inside it, its own
    // items outside, read from k.
    std::string sWithInside;
    std::string sOuterFrom = sFrom;
    // Inside the WITH the table is read unaliased, so columns there carry no prefix. Its WHERE
    // moves inside.
    if (q.withName) {
        std::vector<std::string> inside = {"rid"};
        for (int n : q.columns)
            inside.push_back(c.columns[static_cast<size_t>(n)].name);
        sWithInside = "SELECT " + Join(inside, ", ") + " FROM " + sTable;
        if (q.whereColumn >= 0)
            sWithInside += " WHERE " + c.columns[static_cast<size_t>(q.whereColumn)].name + " " + q.whereOp + " " +
                           sWhereValue;
        sOuterFrom = " FROM k";
    }
    std::string s = "SELECT " + Join(items, ", ") + sOuterFrom;
    if (q.withName) {
        s = "WITH k AS (" + sWithInside + ") " + s;
        // The WITH form orders by output names and returns here, so no text condition, set
        // operation, limit, INTO, lock, parentheses or outer WITH is added to it.
        if (!q.order.empty()) {
            std::vector<std::string> elements;
            for (const QuerySpec::Order& o : q.order)
                elements.push_back(OutputName(c, o.column) + (o.desc ? " DESC" : ""));
            s += " ORDER BY " + Join(elements, ", ");
        }
        return s;
    }
    if (q.whereColumn >= 0)
        s += " WHERE " + p + c.columns[static_cast<size_t>(q.whereColumn)].name + " " + q.whereOp + " " +
             sWhereValue;
    if (q.whereTextColumn >= 0) {
        std::string sCondition = q.whereText;
        const std::string sColumn = p + c.columns[static_cast<size_t>(q.whereTextColumn)].name;
        // Only the first '@' of the condition is filled with the column.
        sCondition.replace(sCondition.find('@'), 1, sColumn);
        s += (q.whereColumn >= 0 ? " AND " : " WHERE ") + sCondition;
    }
    if (!q.order.empty()) {
        std::vector<std::string> elements;
        for (const QuerySpec::Order& o : q.order) {
            const std::string sColumn = p + c.columns[static_cast<size_t>(o.column)].name;
            // An item with an AS is ordered by its output name, and any other by its column
            // reference.
            const std::string sItem = bAliased(c, o.column) ? OutputName(c, o.column) : sColumn;
            std::string e;
            switch (o.form) {
            case QuerySpec::Order::Name:
                // An item named after its column is ordered by its name,
                // which the server reads as the item.
                e = o.column == q.namedColumn && q.named > 3 ? c.columns[static_cast<size_t>(o.column)].name : sItem;
                break;
            case QuerySpec::Order::Position: e = std::to_string(Position(c, o.column)); break;
            case QuerySpec::Order::Lower: e = "LOWER(" + sColumn + ")"; break;
            case QuerySpec::Order::Collate: e = sItem + " COLLATE " + o.collation; break;
            case QuerySpec::Order::CollateExpr: e = "(" + sColumn + " COLLATE " + o.collation + ")"; break;
            case QuerySpec::Order::Times2: e = sColumn + "*2"; break;
            }
            elements.push_back(e + (o.desc ? " DESC" : ""));
        }
        // With a limit, rid ends the order so that rows equal on the chosen elements come in one
        // order and the limit cuts the same rows each time.
        if (q.limit >= 0)
            elements.push_back(p + "rid");
        s += " ORDER BY " + Join(elements, ", ");
    }
    if (q.setOp > 0) {
        // The same items of the table (or its copy) behind a set operation.
        static const char* const kOps[] = {"", " UNION ALL ", " UNION ", " INTERSECT ", " EXCEPT "};
        // The second SELECT reads rid and the selected columns, unprefixed, from t or from its
        // copy t plus "u", filtered by setWhereColumn >= setWhereValue.
        std::vector<std::string> second = {"rid"};
        for (int n : q.columns)
            second.push_back(c.columns[static_cast<size_t>(n)].name);
        s += std::string(kOps[q.setOp]) + "SELECT " + Join(second, ", ") + " FROM " + sTable +
             (q.setCopy ? "u" : "") + " WHERE " + c.columns[static_cast<size_t>(q.setWhereColumn)].name + " >= " +
             q.setWhereValue;
    }
    if (q.limit >= 0) {
        // Example: limit 3, offset 2. Form 1 gives "LIMIT 2, 3", form 2 gives "OFFSET 2 ROWS FETCH
        // FIRST 3 ROWS ONLY", and the default gives "LIMIT 3 OFFSET 2". Form 1 without an offset
        // takes the default, and form 2 without one uses offset 0.
        const int nOffset = q.offset >= 0 ? q.offset : 0;
        if (q.limitForm == 1 && q.offset >= 0)
            s += " LIMIT " + std::to_string(q.offset) + ", " + std::to_string(q.limit);
        else if (q.limitForm == 2)
            s += " OFFSET " + std::to_string(nOffset) + " ROWS FETCH FIRST " + std::to_string(q.limit) + " ROWS ONLY";
        else
            s += " LIMIT " + std::to_string(q.limit) + (q.offset >= 0 ? " OFFSET " + std::to_string(q.offset) : "");
    }
    if (q.into) {
        std::vector<std::string> variables;
        // One variable per item QueryItems names, from @v0: three items give "INTO @v0, @v1, @v2".
        for (size_t n = 0; n < QueryItems(c).size(); ++n)
            variables.push_back("@v" + std::to_string(n));
        s += " INTO " + Join(variables, ", ");
    }
    if (q.lock > 0)
        s += q.lock == 1 ? " FOR UPDATE" : " LOCK IN SHARE MODE";
    // Parentheses go on first, so the constant WITH below stands outside them.
    if (q.parenthesised)
        s = "(" + s + ")";
    if (q.with)
        s = "WITH k AS (SELECT 1 AS k) " + s;
    return s;
}

}  // namespace

std::string QueryText(const Case& c, const std::string& sTable, bool bChanged)
{
    // The server's form with a literal. bChanged picks the second value only for a parameterised
    // query, as when it is run again.
    return Text(c, sTable, c.spec.whereParameter && bChanged ? c.spec.whereValue2 : c.spec.whereValue);
}

std::string HostQueryText(const Case& c, const std::string& sTable)
{
    // The host's form: the parameter marker in place of the literal when parameterised, and a
    // trailing semicolon when asked for.
    return Text(c, sTable, c.spec.whereParameter ? std::string(":") + kParameterName : c.spec.whereValue) +
           (c.spec.semicolon ? ";" : "");
}

// The server's reading of the ORDER BY. A name or position resolves to its column, or to the named
// expression it stands for, and both collation forms read alike. No rid is appended for a limit.
std::string QueryOrderExpressions(const Case& c)
{
    std::vector<std::string> elements;
    const std::string p = Prefix(c);
    for (const QuerySpec::Order& o : c.spec.order) {
        const std::string sColumn = p + c.columns[static_cast<size_t>(o.column)].name;
        std::string e;
        switch (o.form) {
        case QuerySpec::Order::Name:
        case QuerySpec::Order::Position:
            e = o.column == c.spec.namedColumn && c.spec.named > 3 ? NamedExpression(c, p) : sColumn;
            break;
        case QuerySpec::Order::Lower: e = "LOWER(" + sColumn + ")"; break;
        case QuerySpec::Order::Collate:
        case QuerySpec::Order::CollateExpr: e = sColumn + " COLLATE " + o.collation; break;
        case QuerySpec::Order::Times2: e = sColumn + "*2"; break;
        }
        elements.push_back(e + (o.desc ? " DESC" : ""));
    }
    return Join(elements, ", ");
}

std::string ItemName(const Case& c, int nItem)
{
    // A column item gives its name. A key item gives PRIMARY or k<index+1>, as CreateSql names it.
    // Any other negative gives "".
    if (nItem >= 0)
        return c.columns[static_cast<size_t>(nItem)].name;
    if (nItem <= -100) {
        const size_t k = static_cast<size_t>(-100 - nItem);
        return c.keys[k].shape == Key::Primary ? "PRIMARY" : std::string("k").append(std::to_string(k + 1));
    }
    return "";
}

std::string ItemOrder(const Case& c, int nItem, const std::string& sPrefix)
{
    // The columns an item orders by: a column itself, or a key's columns in key order, joined by
    // ", ".
    if (nItem >= 0)
        return sPrefix + c.columns[static_cast<size_t>(nItem)].name;
    std::vector<std::string> names;
    for (int n : c.keys[static_cast<size_t>(-100 - nItem)].columns)
        names.push_back(sPrefix + c.columns[static_cast<size_t>(n)].name);
    return Join(names, ", ");
}

std::string OpName(Op op)
{
    // Words for a step's operation in Describe, with "?" for a value outside the switch.
    switch (op) {
    case Op::Browse: return "browse";
    case Op::Walk: return "walk";
    case Op::Search: return "search";
    case Op::Filter: return "filter";
    case Op::Count: return "count";
    case Op::Modify: return "modify";
    case Op::Write: return "write";
    case Op::Delete: return "delete";
    case Op::Add: return "add";
    case Op::Foreign: return "second-connection write";
    case Op::RecordNumber: return "record number";
    case Op::Position: return "saved position";
    case Op::ForeignWrite: return "modify after the second connection's write";
    case Op::Transaction: return "modify in a transaction";
    case Op::DeleteAdd: return "delete, then add";
    case Op::DeleteByNumber: return "delete by record number";
    case Op::FilterSearch: return "search inside a filter";
    case Op::Execute: return "query run again, its parameter changed";
    case Op::RecordState: return "record's state";
    case Op::Level: return "a level read by a second data access";
    case Op::SavedAdd: return "a position saved on an added row";
    case Op::Shape: return "a query of another shape";
    }
    return "?";
}

namespace {

// A record's state step in words.
template <class ValueOf>
std::string RecordStateWords(const Case& c, const Step& st, const ValueOf& Value)
{
    // "name = value", with the value spelled by the caller's Value.
    auto Set = [&](int nColumn, int nValue) {
        const Column& col = c.columns[static_cast<size_t>(nColumn)];
        return col.name + " = " + Value(col, nValue);
    };
    std::string s = ": the record " + std::to_string(st.k) + " on";
    if (st.twin)
        s += ", its exact twin added by the second connection";
    // transaction 0 is none, 1 ends committed and 2 ends rolled back, as printed after the writes.
    s += st.transaction == 0 ? "" : ", in a transaction";
    for (const Write& w : st.writes) {
        s += ", " + OpName(w.op);
        if (w.op == Op::Add)
            s += " as rid " + std::to_string(w.rid);
        if (w.op != Op::Delete && w.column >= 0)
            s += " " + Set(w.column, w.value);
    }
    s += st.transaction == 1 ? ", committed" : st.transaction == 2 ? ", rolled back" : "";
    // foreign 1 deletes the row, 2 changes one column and 3 copies it under rid. Case 2 prints
    // only when its column is set.
    if (st.foreign == 1)
        s += ", the row deleted by the second connection";
    else if (st.foreign == 2 && st.foreignColumn >= 0)
        s += ", the row's " + Set(st.foreignColumn, st.value2) + " by the second connection";
    else if (st.foreign == 3)
        s += ", the row copied as rid " + std::to_string(st.rid) +
             (st.foreignColumn >= 0 ? " with " + Set(st.foreignColumn, st.value2) : "") + " by the second connection";
    if (st.readZero)
        s += ", read by record number 0";
    // A final Count is printed with nothing after it.
    if (st.last != Op::Count && st.column >= 0)
        s += ", " + OpName(st.last) + " " + Set(st.column, st.value);
    return s;
}

// A level step in words.
template <class ValueOf>
std::string LevelWords(const Case& c, const Step& st, const ValueOf& Value)
{
    auto Set = [&](int nColumn, int nValue) {
        const Column& col = c.columns[static_cast<size_t>(nColumn)];
        return col.name + " = " + Value(col, nValue);
    };
    static const char* const kAccess[] = {"the table opened again", "a query of every column by slot 16",
                                          "a query of every column by the execution object",
                                          "a query by slot 16 in mode 8 without the integer key"};
    // access picks the second reader from kAccess, so it must be 0 to 3.
    const std::string sSecond = std::string(", ") + kAccess[st.access] + " reads the record " +
                                std::to_string(st.k2) + " on";
    std::string s = ": the record " + std::to_string(st.k) + " on, a level begun";
    if (st.end == 2)
        s += ", SAVEPOINT s1 by the host's text";
    if (st.secondFirst)
        s += sSecond;
    for (const Write& w : st.writes) {
        s += ", " + OpName(w.op);
        if (w.op == Op::Add)
            s += " as rid " + std::to_string(w.rid);
        if (w.op != Op::Delete && w.column >= 0)
            s += " " + Set(w.column, w.value);
    }
    // secondFirst moves the second reader's read before the writes instead of after them.
    if (!st.secondFirst)
        s += sSecond;
    static const char* const kEnds[] = {", the level rolled back", ", the level committed",
                                        ", ROLLBACK TO SAVEPOINT s1 by the host's text", ", ROLLBACK by the host's text"};
    // end indexes kEnds (0 to 3). Ends 2 and 3 are the host's own text and are followed by the
    // level's own commit or rollback.
    s += kEnds[st.end];
    if (st.end >= 2)
        s += st.commit ? ", then the level committed" : ", then the level rolled back";
    if (st.secondColumn >= 0)
        s += ", the second record's modify " + Set(st.secondColumn, st.secondValue);
    if (st.last != Op::Count && st.column >= 0)
        s += ", the first record's " + OpName(st.last) + " " + Set(st.column, st.value);
    return s;
}

}  // namespace

// Prints the case for a replay against a table t: the CREATE, the triggers and the INSERTs, the
// connection, the query or the open, then each step numbered from 1.
std::string Describe(const Case& c)
{
    std::ostringstream out;
    out << "  " << CreateSql(c, "t") << "\n";
    for (const std::string& sql : BeforeRowsSqls(c, "t"))
        out << "  " << sql << "\n";
    for (const std::string& s : InsertSqls(c, "t"))
        out << "  " << s << "\n";
    out << "  connection: " << (c.connection.tcp ? "TCP" : "socket")
        << (c.connection.unicode ? "" : ", VX Unicode Support=0")
        << (c.connection.cacheSize ? ", VX Cache Size=" + std::to_string(c.connection.cacheSize) : "") << "\n";
    if (c.query) {
        // Indexed by spec.way, so way must be 0 to 3.
        static const char* const kWays[] = {"slot 16", "execution object", "sent as written", "slot 16, mode 8"};
        out << "  query (" << kWays[c.spec.way] << "): " << HostQueryText(c, "t") << "\n";
        if (c.spec.whereParameter)
            out << "  its parameter :" << kParameterName << " = " << c.spec.whereValue << ", run again "
                << c.spec.whereValue2 << "\n";
    } else {
        out << (c.view ? "  opened through CREATE VIEW tv AS SELECT * FROM t\n" : "  the table opened\n");
    }
    // Computed once; the empty list stands when the table is opened instead of queried.
    const std::vector<std::string> queryItems = c.query ? QueryItems(c) : std::vector<std::string>{};
    // -1 is no item and -3 is rid. A column the query selects prints as the query's item name,
    // found through the parallel QueryItemColumns, and anything else as ItemName gives it.
    auto Item = [&](int n) -> std::string {
        if (n == -1)
            return "no item";
        if (n == -3)
            return "rid";
        if (c.query && n >= 0) {
            const std::vector<int> cols = QueryItemColumns(c);
            for (size_t i = 0; i < cols.size(); ++i)
                if (cols[i] == n)
                    return queryItems[i];
        }
        return ItemName(c, n);
    };
    // A step on a column the generator draws no values for (a generated
    // column, a default of the server's) reaches no driver, but is printed.
    auto Value = [](const Column& col, int n) -> std::string {
        return n >= 0 && static_cast<size_t>(n) < col.values.size() ? col.values[static_cast<size_t>(n)]
                                                                     : "(no value)";
    };
    for (size_t s = 0; s < c.steps.size(); ++s) {
        const Step& st = c.steps[s];
        out << "  step " << s + 1 << ": " << OpName(st.op);
        switch (st.op) {
        case Op::Browse: out << " by " << Item(st.item) << (st.backward ? " from the last" : " from the first"); break;
        case Op::Walk: out << " by " << Item(st.item) << ", " << st.k << " on and back"; break;
        // k is the value index searched for inside the filter's range.
        case Op::FilterSearch:
            if (st.item >= 0) {
                const Column& col = c.columns[static_cast<size_t>(st.item)];
                out << " by " << Item(st.item) << ": filter " << Value(col, st.value) << " to "
                    << Value(col, st.value2) << ", search " << Value(col, st.k);
            }
            break;
        case Op::Search:
        case Op::Filter:
            out << " by " << Item(st.item) << (st.op == Op::Search ? (st.exact ? " exact " : " generic ") : " ");
            if (st.item >= 0) {
                const Column& col = c.columns[static_cast<size_t>(st.item)];
                out << Value(col, st.value);
                if (st.op == Op::Filter)
                    out << " to " << Value(col, st.value2);
            }
            if (st.op == Op::Search && st.backward)
                out << " backwards";
            break;
        case Op::Modify:
        case Op::Write:
        case Op::Add:
            if (st.op == Op::Add)
                out << " as rid " << st.rid;
            if (st.column >= 0)
                out << ", " << c.columns[static_cast<size_t>(st.column)].name << " = "
                    << Value(c.columns[static_cast<size_t>(st.column)], st.value);
            break;
        case Op::Position:
            out << " by " << Item(st.item) << ", saved " << st.k << " on, moved to the "
                << (st.backward ? "last" : "first") << (st.commit ? ", returned to and kept" : ", returned to");
            break;
        case Op::ForeignWrite:
        case Op::Transaction:
            if (st.op == Op::ForeignWrite)
                out << ": the record " << st.k << " on, " << (st.foreign == 1 ? "deleted" : "updated")
                    << " by the second connection";
            else
                out << ": the record " << st.k << " on, " << (st.commit ? "committed" : "rolled back");
            if (st.column >= 0)
                out << ", " << c.columns[static_cast<size_t>(st.column)].name << " = "
                    << Value(c.columns[static_cast<size_t>(st.column)], st.value);
            break;
        case Op::DeleteAdd:
        case Op::DeleteByNumber:
            out << ": the record " << st.k << " on" << (st.op == Op::DeleteAdd ? ", added as rid " : "");
            if (st.op == Op::DeleteAdd)
                out << st.rid;
            break;
        case Op::RecordState: out << RecordStateWords(c, st, Value); break;
        case Op::Level: out << LevelWords(c, st, Value); break;
        case Op::SavedAdd:
            out << ": the record " << st.k << " on added as rid " << st.rid;
            if (st.column >= 0)
                out << ", " << c.columns[static_cast<size_t>(st.column)].name << " = "
                    << Value(c.columns[static_cast<size_t>(st.column)], st.value);
            out << (st.foreign == 0 ? " in a level" : "") << ", a position saved on it, "
                << (st.foreign == 0 ? "the level rolled back" : "the row deleted by the second connection")
                << ", the first record read, the return" << (st.commit ? " kept" : "");
            break;
        case Op::Shape: {
            // A copy of the case with the step's spec as its query, so HostQueryText writes the
            // nested query.
            Case shaped = c;
            shaped.query = true;
            shaped.spec = st.shape;
            static const char* const kWays[] = {"slot 16", "execution object", "sent as written", "slot 16, mode 8"};
            out << " (" << kWays[st.shape.way] << "): " << HostQueryText(shaped, "t");
            if (st.repeats > 0)
                out << ", over " << st.repeats << " rows holding two values of the column, in a table of their own";
            if (st.shape.setCopy)
                out << " (tu: a copy of t, its rids from 500 on)";
            for (const Step& inner : st.shapeSteps) {
                out << "; " << OpName(inner.op);
                if (inner.op == Op::Modify && inner.column >= 0)
                    out << " " << c.columns[static_cast<size_t>(inner.column)].name << " = "
                        << Value(c.columns[static_cast<size_t>(inner.column)], inner.value);
                else if (inner.item >= 0)
                    out << " by " << c.columns[static_cast<size_t>(inner.item)].name;
            }
            break;
        }
        case Op::Foreign:
            // foreign 0 updates and 1 deletes; any other value inserts a copy under rid.
            out << ": " << (st.foreign == 0 ? "update" : st.foreign == 1 ? "delete" : "insert a copy as")
                << " rid " << st.rid;
            if (st.foreign == 0)
                out << ", " << c.columns[static_cast<size_t>(st.column)].name << " = "
                    << Value(c.columns[static_cast<size_t>(st.column)], st.value);
            break;
        // Steps with nothing beyond their name, such as delete, count, record number and execute,
        // print only that.
        default: break;
        }
        out << "\n";
    }
    return out.str();
}

std::string KeepText(const Keep& keep)
{
    // "" stands for keeping all. bParseKeep refuses it, since it needs three parts.
    if (keep.all)
        return "";
    // Example: rows {0, 3}, columns {1}, no steps gives "r=0,3;c=1;s=". An empty list reads back
    // as empty.
    return "r=" + Indexes(keep.rows) + ";c=" + Indexes(keep.columns) + ";s=" + Indexes(keep.steps);
}

// Reads KeepText's form: parts split by ';', each a letter r, c or s and '=' and comma-separated
// numbers. A repeated letter adds to the same list and counts as another part. *pKeep is written
// only when all three parts parse.
bool bParseKeep(const std::string& s, Keep* pKeep)
{
    Keep keep;
    keep.all = false;
    std::istringstream in(s);
    std::string part;
    int nParts = 0;
    while (std::getline(in, part, ';')) {
        if (part.size() < 2 || part[1] != '=')
            return false;
        std::vector<int>* pList =
            part[0] == 'r' ? &keep.rows : part[0] == 'c' ? &keep.columns : part[0] == 's' ? &keep.steps : nullptr;
        if (pList == nullptr)
            return false;
        std::istringstream numbers(part.substr(2));
        std::string n;
        while (std::getline(numbers, n, ',')) {
            // Digits only and at most six of them, so std::stoi never sees a sign or overflows. An
            // empty entry such as "1,,2" fails.
            if (n.empty() || n.find_first_not_of("0123456789") != std::string::npos || n.size() > 6)
                return false;
            pList->push_back(std::stoi(n));
        }
        ++nParts;
    }
    if (nParts != 3)
        return false;
    *pKeep = keep;
    return true;
}

}  // namespace diff
