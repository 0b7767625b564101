#pragma once

// One case of the differential test, as plain data: a random table (its
// columns, keys and rows), the connection the host opens, what it opens (the
// table, or a host query over it in parsed form or sent as written) and the
// steps it takes there. A case is drawn from a seed and an index alone, so
// that it can be drawn again; shrinking keeps some of its rows, columns and
// steps (Keep), and the case drawn again and cut the same way is the same.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace diff {

// The families of column kinds; each decides how its values are drawn, how
// the host may write it and how it is compared.
enum class Family
{
    Integer,
    Decimal,
    Float,
    Double,
    Date,
    DateTime,
    Time,
    Timestamp,
    Year,
    Bit,
    Char,  // CHAR and VARCHAR
    Text,
    Binary,  // BINARY and VARBINARY
    Blob,
    Enum,
    Set,
    Json,
};

struct Column
{
    std::string name;
    std::string type;      // the SQL type, character set and collation
    std::string kindName;  // what the coverage counts ("VARCHAR cp1251_bin")
    Family family = Family::Integer;
    bool nullable = true;
    // A default of the server's own (an expression), or a generated column.
    std::string serverDefault;
    std::string generated;
    int generatedFrom = -1;  // the column a generated one is computed from
    int fraction = 0;       // digits of a second
    bool eightBit = false;  // a single-byte character set: an 8-bit item
    // Values as SQL literals; rows and steps name them by index.
    std::vector<std::string> values;
    // The host's text of each value (UTF-8), for the kinds the host
    // searches and writes; empty otherwise. Bytes for a binary item and the
    // host's NULL are marked (HostBytes, kHostNull).
    std::vector<std::string> hostValues;
    // The SQL literal of what each host value stands for, where it is not
    // the value's own (a date-time the item holds to the millisecond, a
    // value absent from the rows); empty: values.
    std::vector<std::string> hostSql;
    // The values the rows draw from (the first ones); those after them are
    // searched and written only: values absent from the table, NULL. The
    // steps draw from stepFrom on: the values before it (a date-time past
    // the millisecond, a zero in a date) no host item can give.
    int rowValues = -1;
    int stepFrom = 0;
    bool autoIncrement = false;
    // A date-time the server sets to its clock at each update of the row.
    bool onUpdate = false;

    bool bWritable() const { return !hostValues.empty() && generated.empty() && !autoIncrement; }
    bool bIndexable() const
    {
        return family != Family::Text && family != Family::Blob && family != Family::Json;
    }
    bool bTextual() const { return family == Family::Char; }
    int nRowValues() const { return rowValues < 0 ? static_cast<int>(values.size()) : rowValues; }
};

// Whether the family's item is a text (a generic search on it is a LIKE).
inline bool bTextItem(Family family)
{
    return family == Family::Char || family == Family::Text || family == Family::Enum || family == Family::Set ||
           family == Family::Json;
}

// The host's NULL among a column's host values, and the mark of a binary
// item's bytes.
inline const std::string kHostNull = std::string(1, '\x01');
inline std::string HostBytes(const std::string& sBytes)
{
    return std::string(1, '\x02') + sBytes;
}
// The SQL literal of what the host's value of the column stands for.
std::string HostLiteral(const Column& col, int nValue);
// A date-time or time expression cut to the milliseconds an item holds.
std::string MillisCut(const std::string& e);
inline bool bHostNull(const Column& col, int nValue)
{
    const size_t n = static_cast<size_t>(nValue);
    return n < col.hostValues.size() && col.hostValues[n] == kHostNull;
}

struct Key
{
    enum Shape
    {
        Primary,
        Unique,
        Index,
    } shape = Index;
    std::vector<int> columns;  // indexes into Schema::columns
    int prefix = 0;            // a key on the first characters of its text
};

// The row of a table: its identity (rid, shared by exact twins only) and
// each column's value by index (-1: NULL).
struct Row
{
    int rid = 0;
    std::vector<int> values;
};

// A host query over the table, as data: rendered against the columns a
// case keeps.
struct QuerySpec
{
    enum Way
    {
        Slot16,        // bHExecuteRequeteSQL, mode 0
        Execution,     // bHExecuteRequeteSQLEx with an execution object
        AsWritten,     // mode 4
        Modify8,       // bHExecuteRequeteSQL, mode 8: a query the host runs to modify its table
    } way = Slot16;
    bool alias = false;
    bool aliasAs = false;
    // The columns selected beside rid (every column: the query may write).
    std::vector<int> columns;
    bool allColumns = false;
    std::vector<bool> itemAliases;  // per selected column
    int computedFrom = -1;          // an integer column: "c*2 AS d"
    // WHERE column op literal (an integer column), when whereColumn >= 0.
    int whereColumn = -1;
    std::string whereOp;
    std::string whereValue;
    // The literal as the host's named parameter (":p" in the host's text),
    // bound to whereValue, and to whereValue2 when the query runs again.
    bool whereParameter = false;
    std::string whereValue2;
    // A condition of its own on a column (whereTextColumn): a text compared
    // or LIKE, a date in the host's form, IS [NOT] NULL; "@" stands for the
    // column's name.
    int whereTextColumn = -1;
    std::string whereText;
    // The table joined to itself on rid (alias y): rows read, writes refused.
    bool join = false;
    // ORDER BY elements.
    struct Order
    {
        int column = -1;
        enum Form
        {
            Name,        // the item's name or alias
            Position,    // its place in the list
            Lower,       // LOWER(c), a text
            Collate,     // c COLLATE x
            CollateExpr, // (c COLLATE x)
            Times2,      // c*2, an integer
        } form = Name;
        bool desc = false;
        std::string collation;
    };
    std::vector<Order> order;
    int limit = -1;  // with ORDER BY only, completed with rid
    int offset = -1;
    // DISTINCT c, or c, COUNT(*) GROUP BY c: rows that stand for no single
    // row (no rid).
    enum Grouping
    {
        None,
        Distinct,
        GroupBy,
    } grouping = None;
    int groupColumn = -1;
    // Texts the driver holds whole: a window function inside an expression
    // of an integer column (windowColumn) as the item "w" (window: 1
    // ROUND(AVG(c) OVER (), 2), 2 IFNULL(LAG(c) OVER (ORDER BY rid), 0), 3
    // (ROW_NUMBER() OVER (ORDER BY rid)), 4 COALESCE(SUM(c) OVER (), 0); 0
    // none), a WITH clause before the SELECT, the SELECT in parentheses; and
    // a final ';' (semicolon).
    int window = 0;
    int windowColumn = -1;
    bool with = false;
    bool parenthesised = false;
    bool semicolon = false;

    // The shapes of a query a step runs beside the case's source (Op::Shape):
    // per selected column, the column whose name its output takes (-1: its
    // own, or itemAliases' "a" name); an item named after its column
    // (namedColumn): 1 SUM, 2 MIN, 3 MAX (by groupColumn, GROUP BY; with
    // having, HAVING MAX(namedColumn) >= havingValue), 4 COALESCE(c, 0),
    // 5 40 - c (beside rid); the WITH read by its own name (k), the
    // SELECT inside it; a set operation (1 UNION ALL, 2 UNION, 3 INTERSECT,
    // 4 EXCEPT) with a second SELECT of the same items on the table
    // (setCopy: on its copy, whose rids are 500 on) whose WHERE is
    // setWhereColumn >= setWhereValue; a lock clause (1 FOR UPDATE, 2 LOCK
    // IN SHARE MODE); the LIMIT's form (0 LIMIT n OFFSET m, 1 LIMIT m, n,
    // 2 OFFSET m ROWS FETCH FIRST n ROWS ONLY); INTO user variables after
    // the LIMIT; a user variable numbering the rows as rn; rows repeated
    // whole (rid left out).
    std::vector<int> aliasOf;
    int named = 0;
    int namedColumn = -1;
    bool having = false;
    std::string havingValue;
    bool withName = false;
    int setOp = 0;
    bool setCopy = false;
    int setWhereColumn = -1;
    std::string setWhereValue;
    int lock = 0;
    int limitForm = 0;
    bool into = false;
    bool userVariable = false;
    bool noRid = false;
};

enum class Op
{
    Browse,   // first (last) then next (previous) until out, by an item
    Walk,     // first, next k times, then previous k times
    Search,   // exact or generic, then next while found
    Filter,   // bounds on an item, browsed, then the filter off
    Count,
    Modify,   // bHModifie of the current record, one item set
    Write,    // bHEcrit of the current record, one item set
    Delete,
    Add,      // the current record added under a new rid, one item set
    Foreign,  // a second connection writes
    RecordNumber,  // the current record's number, read again by it
    Position,      // a position saved k on in a browse, the browse moved away, then its return
    ForeignWrite,  // the second connection changes or deletes the record, then the host modifies it
    Transaction,   // a modify in a transaction, committed or rolled back
    DeleteAdd,     // the record deleted, then added again as the record holds it
    DeleteByNumber,  // a record deleted by its number while the host stands on another
    FilterSearch,  // a filter on an item (of the table or a query), a search inside it, the filter off
    Execute,       // the query run again, its parameter bound to its other value
    RecordState,   // writes of a record (in a transaction or not), the second connection's, record 0, a last modify
    Level,         // writes in a level, a second data access reading inside it, the level's end, both records written
    SavedAdd,      // an add, a position saved on it, the add undone or deleted, then the return
    Shape,         // a query of another shape run beside the source, read and written
};

// One of a record's writes in a RecordState step.
struct Write
{
    Op op = Op::Modify;  // Modify, Delete or Add
    int column = -1;     // the column a modify sets, or an add's (-1: the copy as read)
    int value = -1;
    int rid = 0;         // an add's new rid
};

struct Step
{
    Op op = Op::Count;
    int item = -1;  // a column (its item) or a key's item (-100 - key); -1 none
    bool backward = false;
    bool exact = true;
    int k = 0;
    int column = -1;  // the column a write sets, or a search's
    int value = -1;   // index into that column's values
    int value2 = -1;
    int foreign = 0;  // 0 update, 1 delete, 2 insert
    int rid = 0;      // a foreign write's row, an add's new rid
    bool commit = false;  // a transaction's end; a return to a position that keeps it
    // A RecordState step: the record k on, then the second connection's
    // exact twin of its row (twin), its writes (in a transaction: 1
    // committed, 2 rolled back; 0 none), the second connection's write of
    // the row (foreign: 1 delete, 2 update of foreignColumn to value2, 3 a
    // copy as rid with foreignColumn set to value2, -1 as it is), a read by
    // record number 0 (readZero), a last modify or write (last; Op::Count
    // none) setting column to value.
    std::vector<Write> writes;
    int transaction = 0;
    bool twin = false;
    int foreignColumn = -1;
    bool readZero = false;
    Op last = Op::Count;
    // A level (Op::Level): the second data access (access: 0 the table by
    // a context of its own, 1 a query of every column by slot 16, 2 the
    // same by the execution object, 3 by slot 16 in mode 8 leaving out the
    // table's integer key), which reads the record k2 on, before the
    // writes (secondFirst) or after them; the level's end (end: 0 rolled
    // back, 1 committed, 2 a SAVEPOINT before the writes and the host's
    // ROLLBACK TO SAVEPOINT text, 3 the host's ROLLBACK text; for 2 and 3
    // the level then committed where commit), then the second record's
    // modify of secondColumn to secondValue and the first's last write.
    // A saved add (Op::SavedAdd): the add of the record k on as rid (column
    // set to value), a position saved on it, then undone (foreign 0: in a
    // level rolled back) or deleted (1: by the second connection), another
    // record read, and the return (commit: kept).
    int access = 0;
    int k2 = 0;
    bool secondFirst = false;
    int end = 0;
    int secondColumn = -1;
    int secondValue = -1;
    // A query of another shape (Op::Shape) and the steps taken on it; with
    // repeats, the second connection first adds that many copies of the
    // rows (taken out again after).
    QuerySpec shape;
    std::vector<Step> shapeSteps;
    int repeats = 0;
};

struct Connection
{
    bool tcp = false;
    bool unicode = true;
    int cacheSize = 0;  // 0: not given
};

struct Case
{
    uint64_t seed = 0;
    int index = 0;
    bool openFaults = false;  // drawn with twins in place of rows, unique keys' NULLs at random
    std::vector<Column> columns;  // rid is not among them
    std::vector<Key> keys;
    std::vector<Row> rows;
    Connection connection;
    bool query = false;
    QuerySpec spec;
    std::vector<Step> steps;
    // A trigger before inserts that changes a column: its SQL expression of
    // NEW.<column> (the trigger is given again each insert, so it must give
    // the same value to what it already gave).
    int triggerColumn = -1;
    std::string triggerExpression;
    // A trigger before updates that changes a column at each update of a
    // row (not idempotent: a second update changes it again).
    int updateTriggerColumn = -1;
    std::string updateTriggerExpression;
    // The host opens an updatable view over the table in place of the table.
    bool view = false;
};

// What a shrunk case keeps of the drawn one, by index; empty lists keep all.
struct Keep
{
    bool all = true;
    std::vector<int> rows, columns, steps;
};

// The case of this seed and index, drawn afresh; with bOpenFaults also the
// shapes the fixed seeds leave as they were (docs/differential.md); in
// nNewSteps percent of the cases also the steps of a record's state and the
// query texts held whole, each from a generator of its own, after the rest
// (0: the case as drawn before them).
Case Draw(uint64_t nSeed, int nIndex, bool bOpenFaults, int nNewSteps = 0);
// The case cut to what keep keeps: dropped columns leave the keys, the
// query's elements and the steps that name them.
Case Cut(const Case& drawn, const Keep& keep);

// SQL of the case: the table's CREATE (under a name), the rows' INSERTs.
std::string CreateSql(const Case& c, const std::string& sTable);
std::vector<std::string> InsertSqls(const Case& c, const std::string& sTable);
// What the table needs before its rows: its trigger; none when it has none.
std::vector<std::string> BeforeRowsSqls(const Case& c, const std::string& sTable);
// The host query's text over the table (its name), its parameter's value
// written in (the second with bChanged), and the server's SQL of its order
// (the ORDER BY expressions without positions and aliases).
std::string QueryText(const Case& c, const std::string& sTable, bool bChanged = false);
// The text the host runs: its parameter named, not written in.
std::string HostQueryText(const Case& c, const std::string& sTable);
// The name of the query's parameter in the host's text.
inline const char* const kParameterName = "p";
std::string QueryOrderExpressions(const Case& c);
// The name of the table alias or table in the query.
std::string QueryTableRef(const Case& c, const std::string& sTable);
// The output names of the query's items, in order (rid first where there
// is one).
std::vector<std::string> QueryItems(const Case& c);
// The column of each output item (-1 for rid or a computed item, -2 for
// the aggregate).
std::vector<int> QueryItemColumns(const Case& c);
// The name of an item of the table (a column, or a key of several).
std::string ItemName(const Case& c, int nItem);
// The server's ORDER BY of that item.
std::string ItemOrder(const Case& c, int nItem, const std::string& sPrefix = "");
// The case in words, for a replayable report.
std::string Describe(const Case& c);
std::string OpName(Op op);
// Keep as the text --replay takes after the seed and index.
std::string KeepText(const Keep& keep);
bool bParseKeep(const std::string& s, Keep* pKeep);

}  // namespace diff
