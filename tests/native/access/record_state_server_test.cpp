// What the host's record names, and so what its next write changes, after
// a read by record number 0 that finds no row, after a transaction rolled
// back, and after the host's own delete, through the table object and
// through a host query by slot 16 and by the execution object (slot 33).
// Each case makes its table with the admin's rows, stands on a row, runs
// its steps as the host does (items set in the record buffer, writes,
// reads by record number, the driver's transactions, another connection's
// SQL), checks each step's answer and the error the host reads, that a
// write refused because the record names no row (user error 101) sends
// nothing, and reads the whole table back through the raw client:
// - a read by record number 0 of a row another connection deleted, moved
//   or changed, or that a query's WHERE no longer meets, fails with user
//   error 13 and leaves the record as it was (a row without a key named
//   byte for byte, as a write names it: never its collation twin); a record that names no row
//   (after a write the server changed) is refused with 101, and the next
//   modify too: neither ever puts a row back as an add;
// - the host's own delete is put back by an INSERT alone: never an UPDATE
//   of a twin, nor of a row another connection added with the deleted key
//   (the server then refuses the duplicate);
// - a delete, a modify or an add rolled back (a level of the driver's,
//   an inner level inside a committed one, a transaction begun in SQL
//   text or held with autocommit off) leaves a record that names no row
//   until read again: the next write is refused with 101, never sent by
//   values the server undid; a commit keeps what the writes left;
// - right after an add, a write of the value an item already holds sends
//   nothing (the table's trigger before updates would change the row);
// - a table that keeps its rows' versions: a write that leaves two rows
//   alike in every column names no row, and the next write is refused.
// Run again through the client library that reports MariaDB 10.4 or MySQL
// 8.0 (tests/CMakeLists.txt).
#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "native/access/statement.h"
#include "native/driver/driver_sql.h"
#include "native/driver/wide_text_value.h"
#include "native/model/data_source_description.h"
#include "native/sql/host_sql_types.h"
#include "tests/host/db/standin_parsed_query.h"
#include "tests/host/db/standin_query_execution.h"
#include "tests/host/db/standin_sql_parse.h"
#include "tests/mysql/mysql_connection_support.h"
#include "tests/native/access/table_server_fixture.h"

namespace {

using vxtest::FromUtf8;
using vxtest::RawRow;
using vxtest::RawRows;

enum class Do
{
    kSet,       // the items of the text ("w=7,id=5"; NULL sets NULL) in the record buffer
    kSetHeld,   // the item of the text set to the value it holds
    kModify,    // bHModifie of record number 0
    kDelete,    // bHSupprime of record number 0
    kAdd,       // bHAjoute
    kReadZero,  // bHLit of record number 0
    kBegin,     // the driver's transaction: begin (a level inside an active one),
    kCommit,    // commit of the innermost level,
    kRollBack,  // roll-back of the innermost level
    kOther,     // another connection runs the text (<t> the table)
    kHostSql,   // the host's connection runs the text (the driver's own road)
    kHostText,  // the host runs the text as a query sent as written, in a context of its own
    // A second record on the table, in a context of its own: through the
    // host's road (the table, or its query by the same slot and mode), or
    // beside it (the query by slot 16 beside the table, the table beside a
    // query), standing on the row of the text ("id=7"); then its reads and
    // writes, as the host's.
    kSecondOpen,
    kSecondBeside,
    kSecondPick,
    kSecondSet,
    kSecondModify,
    kSecondDelete,
    kSecondReadZero,
    kPick,          // the host's record stands on the row of the text, read from the first
    kReopen,        // the host's table closed and opened again (its query run again), standing on the row of the text
    kKillSession,   // the admin client kills the host's session
    kSqlFunctions,  // the host runs the text through its SQL functions, on its connection
    kNext,           // the host's record reads the next row of its browse,
    kPrevious,       // the previous one;
    kSecondNext,     // the second record's, the same
    kSecondPrevious,
};

struct Step
{
    Do eDo;
    const char* pszText = nullptr;
    // 1 done; else the user error the host reads (0: the step answers 0,
    // whatever the error).
    unsigned nAnswer = 1;
    // Done, and nothing sent (a refusal of user error 101 sends nothing
    // too, always).
    bool bSendsNothing = false;
};

struct Case
{
    const char* pszName;
    const char* pszCreate;  // CREATE TABLE <t> ...
    const char* pszRows;    // VALUES of INSERT INTO <t>
    // The host query over <t>, or null for the table alone.
    const wchar_t* pszQuery;
    // The row the host stands on: "item=text", or null for the first.
    const char* pszPick;
    std::vector<Step> steps;
    const char* pszCheck;            // what the check reads of each row
    std::vector<const char*> rows;  // the rows then, "v|v", in any order
    // A trigger made on <t> once the rows are in ("BEFORE UPDATE ON <t> ...").
    const char* pszTrigger = nullptr;
    // The query is run on the table itself too.
    bool bTableToo = false;
};

constexpr unsigned kAsWritten = 4;
constexpr unsigned kRowGone = 13;
constexpr unsigned kNamesNoRow = 101;

std::string Replaced(std::string s, const std::string& sTable)
{
    for (size_t n = s.find("<t>"); n != std::string::npos; n = s.find("<t>", n))
        s.replace(n, 3, sTable);
    return s;
}

const std::vector<Case>& Cases()
{
    static const std::vector<Case> cases = {
        // --- A read by record number 0 that finds no row.
        {"a keyed row another connection deleted", "(id INT NOT NULL PRIMARY KEY, w INT)", "(5, 0), (6, 0)",
         L"SELECT id, w FROM <t>", "id=5",
         {{Do::kOther, "DELETE FROM <t> WHERE id = 5"}, {Do::kReadZero, nullptr, kRowGone}, {Do::kSet, "w=8"},
          {Do::kModify, nullptr, kRowGone}},
         "id, w", {"6|0"}, nullptr, true},
        {"a row without a key another connection deleted", "(a INT, w INT)", "(1, 0), (2, 0)", L"SELECT a, w FROM <t>",
         "a=1",
         {{Do::kOther, "DELETE FROM <t> WHERE a = 1"}, {Do::kReadZero, nullptr, kRowGone}, {Do::kSet, "w=8"},
          {Do::kModify, nullptr, kRowGone}, {Do::kDelete, nullptr, kRowGone}},
         "a, w", {"2|0"}, nullptr, true},
        {"a row without a key whose other column another connection changed", "(a INT, s VARCHAR(8), w INT)",
         "(1, 'a', 0), (2, 'b', 0)", L"SELECT a, s, w FROM <t>", "a=1",
         {{Do::kOther, "UPDATE <t> SET s = 'x' WHERE a = 1"}, {Do::kReadZero, nullptr, kRowGone}, {Do::kSet, "w=8"},
          {Do::kModify, nullptr, kRowGone}},
         "a, s, w", {"1|x|0", "2|b|0"}, nullptr, true},
        // The name of a row without a key is every column byte for byte, for
        // the read as for the write: 'Ä' for 'ä' under a _ci collation is
        // another row, which the read must not take for the one deleted.
        {"a row without a key deleted beside its collation twin",
         "(a INT, s VARCHAR(8) CHARACTER SET utf8mb3 COLLATE utf8mb3_general_ci, w INT)", "(1, 'ä', 0), (1, 'Ä', 0)",
         L"SELECT a, s, w FROM <t>", "s=ä",
         {{Do::kOther, "DELETE FROM <t> WHERE HEX(s) = 'C3A4'"}, {Do::kReadZero, nullptr, kRowGone},
          {Do::kSet, "w=8"}, {Do::kModify, nullptr, kRowGone}},
         "a, s, w", {"1|Ä|0"}, nullptr, true},
        // A join's rows are no table's and never written: read again by the
        // items' values in the join's own names (the cp1251 text as the
        // server sent it), never by a table's column the join holds twice.
        {"a row of a join read again", "(a INT, s VARCHAR(8) CHARACTER SET cp1251, w INT)", "(1, 'a', 0)",
         L"SELECT x.a, x.s, x.w FROM <t> x JOIN <t> y ON y.a = x.a", nullptr, {{Do::kReadZero}}, "a, s, w",
         {"1|a|0"}},
        {"a key another connection moved", "(id INT NOT NULL PRIMARY KEY, w INT)", "(5, 0), (6, 0)",
         L"SELECT id, w FROM <t>", "id=5",
         {{Do::kOther, "UPDATE <t> SET id = 7 WHERE id = 5"}, {Do::kReadZero, nullptr, kRowGone}, {Do::kSet, "w=8"},
          {Do::kModify, nullptr, kRowGone}},
         "id, w", {"7|0", "6|0"}, nullptr, true},
        // A modify refused because the row is gone leaves the record as the
        // host set it: an add of it then writes what the host typed, a row
        // of its own (the query holding its rows whole too).
        {"an add after a modify of a row another connection deleted", "(id INT NOT NULL PRIMARY KEY, w INT)",
         "(5, 0), (6, 0)", L"SELECT id, w FROM <t>", "id=5",
         {{Do::kOther, "DELETE FROM <t> WHERE id = 5"}, {Do::kSet, "w=8"}, {Do::kModify, nullptr, kRowGone},
          {Do::kAdd}},
         "id, w", {"5|8", "6|0"}, nullptr, true},
        {"an add after a modify of a row another connection deleted, a query with its own LIMIT",
         "(id INT NOT NULL PRIMARY KEY, w INT)", "(5, 0), (6, 0)", L"SELECT id, w FROM <t> ORDER BY id LIMIT 5",
         "id=5",
         {{Do::kOther, "DELETE FROM <t> WHERE id = 5"}, {Do::kSet, "w=8"}, {Do::kModify, nullptr, kRowGone},
          {Do::kSet, "id=9"}, {Do::kAdd}},
         "id, w", {"9|8", "6|0"}},
        // The trigger moves the key: the record names no row, and neither
        // the read nor the next modify adds the row again.
        {"a key a trigger before updates moved", "(id INT NOT NULL PRIMARY KEY, w INT)", "(5, 0)",
         L"SELECT id, w FROM <t>", nullptr,
         {{Do::kSet, "w=7"}, {Do::kModify}, {Do::kReadZero, nullptr, kNamesNoRow}, {Do::kSet, "w=8"},
          {Do::kModify, nullptr, kNamesNoRow}, {Do::kReadZero, nullptr, kNamesNoRow},
          {Do::kDelete, nullptr, kNamesNoRow}},
         "id, w", {"105|7"}, "BEFORE UPDATE ON <t> FOR EACH ROW SET NEW.id = NEW.id + 100", true},
        // The query's WHERE no longer meets the row written or added: the
        // record keeps the row, which the next modify changes.
        {"a row the query's WHERE no longer meets", "(rid INT NOT NULL, c2 INT NULL)", "(1, NULL)",
         L"SELECT x.rid, x.c2 FROM <t> x WHERE x.c2 IS NULL", nullptr,
         {{Do::kSet, "c2=5"}, {Do::kModify}, {Do::kReadZero, nullptr, kRowGone}, {Do::kSet, "c2=6"}, {Do::kModify}},
         "rid, c2", {"1|6"}},
        {"a row added that the query's WHERE does not meet", "(rid INT NOT NULL, c2 INT NULL)", "(1, NULL)",
         L"SELECT rid, c2 FROM <t> WHERE c2 IS NULL", nullptr,
         {{Do::kSet, "rid=1002,c2=3"}, {Do::kAdd}, {Do::kReadZero, nullptr, kRowGone}, {Do::kSet, "c2=4"},
          {Do::kModify}},
         "rid, c2", {"1|NULL", "1002|4"}},
        // The server cuts the DATETIME(0) an add through a query wrote, and
        // the query leaves out a column of a table without a key: the record
        // names no row, nothing sent.
        {"a row added whose date-time the server cut", "(rid INT NOT NULL, c1 TIMESTAMP(4) NULL, c2 DATETIME(0) NULL)",
         "(4, NULL, '1969-12-31 23:59:59')", L"SELECT rid, c2 FROM <t> ORDER BY c2 DESC", nullptr,
         {{Do::kSet, "rid=1000,c2=20200101100000123"}, {Do::kAdd}, {Do::kReadZero, nullptr, kNamesNoRow},
          {Do::kSet, "rid=1001"}, {Do::kModify, nullptr, kNamesNoRow}},
         "rid, c2", {"4|1969-12-31 23:59:59", "1000|2020-01-01 10:00:00"}},
        // A value the add wrote into a unique key a row may leave NULL names
        // the added row (no other row holds it), the row beside it left as
        // it was. Integers the host wrote into every column name it too, as
        // the server stores them: of a twin, the modify changes one.
        {"a row added through a query whose key may be NULL", "(rid INT NOT NULL, c2 VARCHAR(8) NULL, UNIQUE KEY (c2))",
         "(3, 'a')", L"SELECT x.rid, x.c2 FROM <t> x", nullptr,
         {{Do::kSet, "rid=6000,c2=b"}, {Do::kAdd}, {Do::kSet, "rid=6001"}, {Do::kModify}}, "rid, c2",
         {"3|a", "6001|b"}},
        {"a twin added through a query, every column an integer",
         "(rid INT NOT NULL, c1 BIGINT NULL, c2 TINYINT UNSIGNED NULL, UNIQUE KEY (c2))", "(1, 5, NULL)",
         L"SELECT rid, c1, c2 FROM <t>", nullptr, {{Do::kAdd}, {Do::kSet, "c1=9"}, {Do::kModify}}, "rid, c1, c2",
         {"1|5|NULL", "1|9|NULL"}},
        // --- The host's own delete is put back by an INSERT alone.
        {"a delete put back beside a twin", "(a INT, w INT)", "(1, 0), (1, 0), (2, 0)", L"SELECT a, w FROM <t>",
         "a=1", {{Do::kDelete}, {Do::kSet, "w=8"}, {Do::kModify}}, "a, w", {"1|0", "1|8", "2|0"}, nullptr, true},
        {"a delete whose key another connection added since", "(id INT NOT NULL PRIMARY KEY, w INT)",
         "(5, 0), (6, 0)", L"SELECT id, w FROM <t>", "id=5",
         {{Do::kDelete}, {Do::kOther, "INSERT INTO <t> VALUES (5, 9)"}, {Do::kSet, "w=8"}, {Do::kModify, nullptr, 22}},
         "id, w", {"5|9", "6|0"}, nullptr, true},
        {"a delete committed, then put back", "(id INT NOT NULL PRIMARY KEY, w INT)", "(5, 0), (6, 0)",
         L"SELECT id, w FROM <t>", "id=5",
         {{Do::kBegin}, {Do::kDelete}, {Do::kCommit}, {Do::kSet, "w=8"}, {Do::kModify}}, "id, w", {"5|8", "6|0"},
         nullptr, true},
        // A read by record number 0 of the row deleted finds none, and leaves
        // the mark of the delete: the modify still puts the row back.
        {"an add and its delete committed, read by record number 0, then put back",
         "(id INT NOT NULL PRIMARY KEY, w INT)", "(5, 0)", L"SELECT id, w FROM <t>", nullptr,
         {{Do::kSet, "id=6"}, {Do::kBegin}, {Do::kAdd}, {Do::kDelete}, {Do::kCommit},
          {Do::kReadZero, nullptr, kRowGone}, {Do::kSet, "w=8"}, {Do::kModify}},
         "id, w", {"5|0", "6|8"}, nullptr, true},
        // --- Writes rolled back.
        {"a delete rolled back, then the row deleted by another connection", "(id INT NOT NULL PRIMARY KEY, w INT)",
         "(5, 0), (6, 0)", L"SELECT id, w FROM <t>", "id=5",
         {{Do::kBegin}, {Do::kDelete}, {Do::kRollBack}, {Do::kOther, "DELETE FROM <t> WHERE id = 5"},
          {Do::kSet, "w=8"}, {Do::kModify, nullptr, kNamesNoRow}, {Do::kReadZero, nullptr, kNamesNoRow}},
         "id, w", {"6|0"}, nullptr, true},
        {"a delete rolled back without a key", "(a INT, w INT)", "(1, 0), (2, 0)", L"SELECT a, w FROM <t>", "a=1",
         {{Do::kBegin}, {Do::kDelete}, {Do::kRollBack}, {Do::kOther, "DELETE FROM <t> WHERE a = 1"},
          {Do::kSet, "w=8"}, {Do::kModify, nullptr, kNamesNoRow}},
         "a, w", {"2|0"}, nullptr, true},
        {"a modify rolled back beside a row of the values it wrote", "(a INT, w INT)", "(1, 7), (1, 0)",
         L"SELECT a, w FROM <t>", "w=0",
         {{Do::kBegin}, {Do::kSet, "w=7"}, {Do::kModify}, {Do::kRollBack}, {Do::kSet, "w=8"},
          {Do::kModify, nullptr, kNamesNoRow}, {Do::kDelete, nullptr, kNamesNoRow}},
         "a, w", {"1|7", "1|0"}, nullptr, true},
        {"a key modify rolled back, the key then added by another connection", "(id INT NOT NULL PRIMARY KEY, w INT)",
         "(5, 0)", L"SELECT id, w FROM <t>", nullptr,
         {{Do::kBegin}, {Do::kSet, "id=7"}, {Do::kModify}, {Do::kRollBack}, {Do::kOther, "INSERT INTO <t> VALUES (7, 3)"},
          {Do::kSet, "w=8"}, {Do::kModify, nullptr, kNamesNoRow}, {Do::kReadZero, nullptr, kNamesNoRow}},
         "id, w", {"5|0", "7|3"}, nullptr, true},
        {"an add rolled back", "(a INT, w INT)", "(1, 0)", L"SELECT a, w FROM <t>", nullptr,
         {{Do::kSet, "a=2"}, {Do::kBegin}, {Do::kAdd}, {Do::kRollBack}, {Do::kReadZero, nullptr, kNamesNoRow},
          {Do::kSet, "w=8"}, {Do::kModify, nullptr, kNamesNoRow}},
         "a, w", {"1|0"}, nullptr, true},
        // An inner level committed waits for the level around it.
        {"an inner level committed inside one rolled back", "(id INT NOT NULL PRIMARY KEY, w INT)", "(5, 0)",
         L"SELECT id, w FROM <t>", nullptr,
         {{Do::kBegin}, {Do::kBegin}, {Do::kSet, "w=7"}, {Do::kModify}, {Do::kCommit}, {Do::kRollBack},
          {Do::kSet, "w=8"}, {Do::kModify, nullptr, kNamesNoRow}},
         "id, w", {"5|0"}, nullptr, true},
        // The record's latest write was rolled back with the inner level;
        // the outer level's write is kept.
        {"an inner level rolled back inside one committed", "(id INT NOT NULL PRIMARY KEY, w INT)", "(5, 0)",
         L"SELECT id, w FROM <t>", nullptr,
         {{Do::kBegin}, {Do::kSet, "w=5"}, {Do::kModify}, {Do::kBegin}, {Do::kSet, "w=7"}, {Do::kModify},
          {Do::kRollBack}, {Do::kSet, "w=8"}, {Do::kModify, nullptr, kNamesNoRow}, {Do::kCommit}},
         "id, w", {"5|5"}, nullptr, true},
        {"levels committed keep what they wrote", "(a INT, w INT)", "(1, 0), (1, 5)", L"SELECT a, w FROM <t>", "w=0",
         {{Do::kBegin}, {Do::kSet, "w=7"}, {Do::kModify}, {Do::kBegin}, {Do::kCommit}, {Do::kCommit},
          {Do::kSet, "w=8"}, {Do::kModify}},
         "a, w", {"1|8", "1|5"}, nullptr, true},
        {"a transaction begun in SQL text, rolled back", "(a INT, w INT)", "(1, 7), (1, 0)", nullptr, "w=0",
         {{Do::kHostSql, "START TRANSACTION"}, {Do::kSet, "w=7"}, {Do::kModify}, {Do::kHostSql, "ROLLBACK"},
          {Do::kSet, "w=8"}, {Do::kModify, nullptr, kNamesNoRow}},
         "a, w", {"1|7", "1|0"}},
        {"a transaction begun in SQL text, committed by the host's text", "(a INT, w INT)", "(1, 7), (1, 0)",
         nullptr, "w=0",
         {{Do::kHostSql, "START TRANSACTION"}, {Do::kSet, "w=5"}, {Do::kModify}, {Do::kHostText, "COMMIT"},
          {Do::kSet, "w=8"}, {Do::kModify}},
         "a, w", {"1|7", "1|8"}},
        {"a transaction begun in SQL text, rolled back by the host's text", "(a INT, w INT)", "(1, 7), (1, 0)",
         nullptr, "w=0",
         {{Do::kHostSql, "START TRANSACTION"}, {Do::kSet, "w=7"}, {Do::kModify}, {Do::kHostText, "ROLLBACK"},
          {Do::kSet, "w=8"}, {Do::kModify, nullptr, kNamesNoRow}},
         "a, w", {"1|7", "1|0"}},
        // The session's own transaction with autocommit off: rolled back,
        // or committed by the BEGIN of a level.
        {"autocommit off, rolled back", "(a INT, w INT)", "(1, 7), (1, 0)", nullptr, "w=0",
         {{Do::kHostSql, "SET autocommit = 0"}, {Do::kSet, "w=7"}, {Do::kModify}, {Do::kHostSql, "ROLLBACK"},
          {Do::kSet, "w=8"}, {Do::kModify, nullptr, kNamesNoRow}, {Do::kHostSql, "SET autocommit = 1"}},
         "a, w", {"1|7", "1|0"}},
        {"autocommit off, committed by a level's begin", "(a INT, w INT)", "(1, 7), (1, 0)", nullptr, "w=0",
         {{Do::kHostSql, "SET autocommit = 0"}, {Do::kSet, "w=5"}, {Do::kModify}, {Do::kBegin}, {Do::kCommit},
          {Do::kSet, "w=8"}, {Do::kModify}, {Do::kHostSql, "SET autocommit = 1"}},
         "a, w", {"1|7", "1|8"}},
        // --- A write of the value an item holds right after an add or a
        // modify sends nothing (the trigger would change the row): a memo
        // the write wrote among them.
        {"a write of the values held right after an add",
         "(id INT NOT NULL PRIMARY KEY, s VARCHAR(8), m TEXT CHARACTER SET ucs2 NULL, b BIT(1), w INT)",
         "(5, 'a', 'b', 1, 0)", L"SELECT id, s, m, b, w FROM <t>", nullptr,
         {{Do::kSet, "id=6"}, {Do::kSet, "m=q"}, {Do::kAdd}, {Do::kSetHeld, "s"}, {Do::kSetHeld, "m"},
          {Do::kSetHeld, "b"}, {Do::kSetHeld, "w"}, {Do::kModify, nullptr, 1, true}, {Do::kSet, "m=q"},
          {Do::kModify, nullptr, 1, true}},
         "id, s, m, HEX(b), w", {"5|a|b|1|0", "6|a|q|1|0"}, "BEFORE UPDATE ON <t> FOR EACH ROW SET NEW.w = NEW.w + 100",
         true},
        {"a write of the values held right after a modify of a memo",
         "(a INT, m TEXT NULL, w INT)", "(1, 'b', 0), (2, 'c', 0)", L"SELECT a, m, w FROM <t>", "a=1",
         {{Do::kSet, "m=q"}, {Do::kModify}, {Do::kSetHeld, "m"}, {Do::kSetHeld, "w"}, {Do::kModify, nullptr, 1, true},
          {Do::kSet, "m=q"}, {Do::kModify, nullptr, 1, true}},
         "a, m, w", {"1|q|0", "2|c|0"}, nullptr, true},
        // An add the server refuses leaves the values the host typed; the
        // row is still the one read: a memo set back to its value as read
        // sends nothing, one left as typed is written.
        {"a write of the values read after an add the server refused",
         "(id INT NOT NULL PRIMARY KEY, m BLOB NULL, w INT)", "(5, 'b', 0)", L"SELECT id, m, w FROM <t>", nullptr,
         {{Do::kSet, "m=q"}, {Do::kAdd, nullptr, 22}, {Do::kSet, "m=b"}, {Do::kModify, nullptr, 1, true}},
         "id, m, w", {"5|b|0"}, "BEFORE UPDATE ON <t> FOR EACH ROW SET NEW.w = NEW.w + 100", true},
        {"a write of the memo typed before an add the server refused",
         "(id INT NOT NULL PRIMARY KEY, m BLOB NULL, w INT)", "(5, 'b', 0)", L"SELECT id, m, w FROM <t>", nullptr,
         {{Do::kSet, "m=q"}, {Do::kAdd, nullptr, 22}, {Do::kModify}},
         "id, m, w", {"5|q|100"}, "BEFORE UPDATE ON <t> FOR EACH ROW SET NEW.w = NEW.w + 100", true},
        // Memos of other sets than the connection's, written by an add, then
        // given back or typed again by the host.
        {"a write of the memo texts held right after an add",
         "(id INT NOT NULL PRIMARY KEY, m TEXT CHARACTER SET cp1251, l TEXT CHARACTER SET latin1, "
         "u TEXT CHARACTER SET utf8mb4, w INT)",
         "(6, 'е', 'e', 'е', 0)", L"SELECT id, m, l, u, w FROM <t>", nullptr,
         {{Do::kSet, "id=5,m=ё,l=é,u=ё"}, {Do::kAdd}, {Do::kSetHeld, "m"}, {Do::kSetHeld, "l"}, {Do::kSetHeld, "u"},
          {Do::kModify, nullptr, 1, true}, {Do::kSet, "m=ё,l=é,u=ё"}, {Do::kModify, nullptr, 1, true}},
         "id, m, l, u, w", {"5|ё|é|ё|0", "6|е|e|е|0"}, "BEFORE UPDATE ON <t> FOR EACH ROW SET NEW.w = NEW.w + 100",
         true},
        // --- A table that keeps its rows' versions.
        {"a system-versioned table without a key, twins after a modify", "(a INT, w INT) WITH SYSTEM VERSIONING",
         "(1, 7), (1, 0)", L"SELECT a, w FROM <t>", "w=0",
         {{Do::kSet, "w=7"}, {Do::kModify}, {Do::kSet, "w=8"}, {Do::kModify, nullptr, kNamesNoRow},
          {Do::kDelete, nullptr, kNamesNoRow}},
         "a, w", {"1|7", "1|7"}, nullptr, true},
        {"a system-versioned table without a key, a copy added", "(a INT, w INT) WITH SYSTEM VERSIONING", "(1, 0)",
         L"SELECT a, w FROM <t>", nullptr, {{Do::kAdd}, {Do::kSet, "w=8"}, {Do::kModify, nullptr, kNamesNoRow}},
         "a, w", {"1|0", "1|0"}, nullptr, true},
        {"a system-versioned table without a key, rows apart", "(a INT, w INT) WITH SYSTEM VERSIONING",
         "(1, 5), (1, 0)", L"SELECT a, w FROM <t>", "w=0",
         {{Do::kSet, "w=7"}, {Do::kModify}, {Do::kSet, "w=8"}, {Do::kModify}}, "a, w", {"1|5", "1|8"}, nullptr,
         true},
        {"a system-versioned table with a key", "(id INT NOT NULL PRIMARY KEY, w INT) WITH SYSTEM VERSIONING",
         "(5, 0), (6, 0)", L"SELECT id, w FROM <t>", "id=5",
         {{Do::kSet, "w=7"}, {Do::kModify}, {Do::kSet, "w=8"}, {Do::kModify}}, "id, w", {"5|8", "6|0"}, nullptr,
         true},
        // --- Writes undone, as every record of the connection weighs them:
        // a record that read a row an undone write gave names no row until
        // read again, wherever the undo comes from; one that read a row no
        // undone write gave keeps naming it.
        {"a second record that read a row a rolled-back level moved there", "(id INT NOT NULL PRIMARY KEY, w INT)",
         "(5, 1), (7, 2)", L"SELECT id, w FROM <t>", "id=7",
         {{Do::kBegin}, {Do::kSet, "id=9"}, {Do::kModify}, {Do::kPick, "id=5"}, {Do::kSet, "id=7"}, {Do::kModify},
          {Do::kSecondOpen, "id=7"}, {Do::kRollBack}, {Do::kSecondSet, "w=8"},
          {Do::kSecondModify, nullptr, kNamesNoRow}, {Do::kSecondDelete, nullptr, kNamesNoRow},
          {Do::kSecondReadZero, nullptr, kNamesNoRow}},
         "id, w", {"5|1", "7|2"}, nullptr, true},
        {"a record beside that read a row a rolled-back level moved there, then read again",
         "(id INT NOT NULL PRIMARY KEY, w INT)", "(5, 1), (7, 2)", L"SELECT id, w FROM <t>", "id=7",
         {{Do::kBegin}, {Do::kSet, "id=9"}, {Do::kModify}, {Do::kPick, "id=5"}, {Do::kSet, "id=7"}, {Do::kModify},
          {Do::kSecondBeside, "id=7"}, {Do::kRollBack}, {Do::kSecondSet, "w=8"},
          {Do::kSecondModify, nullptr, kNamesNoRow}, {Do::kSecondPick, "id=7"}, {Do::kSecondSet, "w=3"},
          {Do::kSecondModify}},
         "id, w", {"5|1", "7|3"}, nullptr, true},
        {"a second record without a key that read a row a rolled-back level made its twin", "(a INT, w INT)",
         "(1, 0), (2, 0)", L"SELECT a, w FROM <t>", "a=2",
         {{Do::kBegin}, {Do::kSet, "w=5"}, {Do::kModify}, {Do::kPick, "a=1"}, {Do::kSet, "a=2"}, {Do::kModify},
          {Do::kSecondOpen, "w=0"}, {Do::kRollBack}, {Do::kSecondSet, "w=8"},
          {Do::kSecondModify, nullptr, kNamesNoRow}, {Do::kSecondDelete, nullptr, kNamesNoRow}},
         "a, w", {"1|0", "2|0"}, nullptr, true},
        {"the host's table opened again inside a rolled-back level", "(id INT NOT NULL PRIMARY KEY, w INT)",
         "(5, 1), (7, 2)", L"SELECT id, w FROM <t>", "id=7",
         {{Do::kBegin}, {Do::kSet, "id=9"}, {Do::kModify}, {Do::kPick, "id=5"}, {Do::kSet, "id=7"}, {Do::kModify},
          {Do::kReopen, "id=7"}, {Do::kRollBack}, {Do::kSet, "w=8"}, {Do::kModify, nullptr, kNamesNoRow}},
         "id, w", {"5|1", "7|2"}, nullptr, true},
        // Read after the undone write or before it, a row it never gave is
        // written as read: no refusal.
        {"second records that read rows a rolled-back level never gave", "(id INT NOT NULL PRIMARY KEY, w INT)",
         "(5, 1), (6, 0), (7, 2)", L"SELECT id, w FROM <t>", "id=7",
         {{Do::kSecondBeside, "id=5"}, {Do::kBegin}, {Do::kSet, "w=4"}, {Do::kModify}, {Do::kSecondOpen, "id=6"},
          {Do::kRollBack}, {Do::kSecondSet, "w=8"}, {Do::kSecondModify}},
         "id, w", {"5|1", "6|8", "7|2"}, nullptr, true},
        // A text key tells the rows apart as an integer does.
        {"a second record that read a text key a rolled-back level moved there",
         "(s VARCHAR(8) NOT NULL PRIMARY KEY, w INT)", "('a', 1), ('b', 2), ('c', 0)", L"SELECT s, w FROM <t>", "s=b",
         {{Do::kBegin}, {Do::kSet, "s=x"}, {Do::kModify}, {Do::kPick, "s=a"}, {Do::kSet, "s=b"}, {Do::kModify},
          {Do::kSecondOpen, "s=b"}, {Do::kRollBack}, {Do::kSecondSet, "w=8"},
          {Do::kSecondModify, nullptr, kNamesNoRow}},
         "s, w", {"a|1", "b|2", "c|0"}, nullptr, true},
        {"a second record that read a text key a rolled-back level never gave",
         "(s VARCHAR(8) NOT NULL PRIMARY KEY, w INT)", "('a', 1), ('b', 2), ('c', 0)", L"SELECT s, w FROM <t>", "s=b",
         {{Do::kBegin}, {Do::kSet, "s=x"}, {Do::kModify}, {Do::kPick, "s=a"}, {Do::kSet, "s=b"}, {Do::kModify},
          {Do::kSecondOpen, "s=c"}, {Do::kRollBack}, {Do::kSecondSet, "w=8"}, {Do::kSecondModify}},
         "s, w", {"a|1", "b|2", "c|8"}, nullptr, true},
        {"a second record that read before a rolled-back level wrote its row", "(a INT, w INT)",
         "(1, 0), (2, 0)", L"SELECT a, w FROM <t>", "a=2",
         {{Do::kSecondOpen, "a=2"}, {Do::kBegin}, {Do::kSet, "w=4"}, {Do::kModify}, {Do::kRollBack},
          {Do::kSecondSet, "w=8"}, {Do::kSecondModify}},
         "a, w", {"1|0", "2|8"}, nullptr, true},
        {"a second record that read a row a rolled-back inner level gave", "(id INT NOT NULL PRIMARY KEY, w INT)",
         "(5, 1), (7, 2)", L"SELECT id, w FROM <t>", "id=7",
         {{Do::kBegin}, {Do::kBegin}, {Do::kSet, "w=4"}, {Do::kModify}, {Do::kSecondOpen, "id=7"}, {Do::kRollBack},
          {Do::kSecondSet, "w=8"}, {Do::kSecondModify, nullptr, kNamesNoRow}, {Do::kCommit}},
         "id, w", {"5|1", "7|2"}, nullptr, true},
        // The host's ROLLBACK TO SAVEPOINT text, in a level or in a
        // transaction begun by text: every span open is undone.
        {"a modify undone by the host's ROLLBACK TO SAVEPOINT in a level", "(a INT, w INT)", "(1, 7), (1, 0)",
         L"SELECT a, w FROM <t>", "w=0",
         {{Do::kBegin}, {Do::kHostText, "SAVEPOINT s12"}, {Do::kSet, "w=7"}, {Do::kModify},
          {Do::kSecondOpen, "w=7"}, {Do::kHostText, "ROLLBACK TO SAVEPOINT s12"}, {Do::kSet, "w=8"},
          {Do::kModify, nullptr, kNamesNoRow}, {Do::kSecondSet, "w=9"}, {Do::kSecondModify, nullptr, kNamesNoRow},
          {Do::kCommit}},
         "a, w", {"1|7", "1|0"}, nullptr, true},
        {"a modify undone by the host's ROLLBACK TO SAVEPOINT in a transaction begun by text", "(a INT, w INT)",
         "(1, 7), (1, 0)", L"SELECT a, w FROM <t>", "w=0",
         {{Do::kHostText, "START TRANSACTION"}, {Do::kHostText, "SAVEPOINT s12"}, {Do::kSet, "w=7"}, {Do::kModify},
          {Do::kHostText, "ROLLBACK TO SAVEPOINT s12"}, {Do::kSet, "w=8"}, {Do::kModify, nullptr, kNamesNoRow},
          {Do::kHostText, "COMMIT"}},
         "a, w", {"1|7", "1|0"}, nullptr, true},
        {"a key move undone by the host's ROLLBACK TO among other statements", "(id INT NOT NULL PRIMARY KEY, w INT)",
         "(5, 0)", L"SELECT id, w FROM <t>", nullptr,
         {{Do::kBegin}, {Do::kSqlFunctions, "SAVEPOINT s12"}, {Do::kSet, "id=7"}, {Do::kModify},
          {Do::kSqlFunctions, "DO 0; ROLLBACK WORK TO s12"}, {Do::kOther, "INSERT INTO <t> VALUES (7, 3)"},
          {Do::kSet, "w=8"}, {Do::kModify, nullptr, kNamesNoRow}, {Do::kCommit}},
         "id, w", {"5|0", "7|3"}, nullptr, true},
        // A row the host's own text wrote inside the level, which the
        // driver does not see: read after it, it names no row once undone.
        {"a second record that read a row the host's text wrote in a rolled-back level",
         "(id INT NOT NULL PRIMARY KEY, w INT)", "(5, 1), (7, 2)", L"SELECT id, w FROM <t>", "id=5",
         {{Do::kBegin}, {Do::kSqlFunctions, "UPDATE <t> SET id = 9 WHERE id = 7"},
          {Do::kSqlFunctions, "UPDATE <t> SET id = 7 WHERE id = 5"}, {Do::kSecondOpen, "id=7"}, {Do::kRollBack},
          {Do::kSecondSet, "w=8"}, {Do::kSecondModify, nullptr, kNamesNoRow}},
         "id, w", {"5|1", "7|2"}, nullptr, true},
        // The host's plain ROLLBACK text inside a level undoes at once: the
        // modify before the level's end is refused, not sent.
        // The rows a browse held since the undone write are read again: a
        // value set back to what an undone write gave is a change, sent.
        {"a browse after a rolled-back level reads its rows again", "(id INT NOT NULL PRIMARY KEY, w INT)",
         "(5, 0), (6, 0)", L"SELECT id, w FROM <t>", "id=5",
         {{Do::kBegin}, {Do::kSet, "w=7"}, {Do::kModify}, {Do::kNext}, {Do::kRollBack}, {Do::kPrevious},
          {Do::kSet, "w=7"}, {Do::kModify}},
         "id, w", {"5|7", "6|0"}, nullptr, true},
        {"a second record's browse after a rolled-back level reads its rows again",
         "(id INT NOT NULL PRIMARY KEY, w INT)", "(5, 0), (6, 0)", L"SELECT id, w FROM <t>", "id=5",
         {{Do::kBegin}, {Do::kSet, "w=7"}, {Do::kModify}, {Do::kSecondOpen, "id=5"}, {Do::kSecondNext},
          {Do::kRollBack}, {Do::kSecondPrevious}, {Do::kSecondSet, "w=7"}, {Do::kSecondModify}},
         "id, w", {"5|7", "6|0"}, nullptr, true},
        {"a modify after the host's ROLLBACK text inside a level", "(a INT, w INT)", "(1, 7), (1, 0)",
         L"SELECT a, w FROM <t>", "w=0",
         {{Do::kBegin}, {Do::kSet, "w=7"}, {Do::kModify}, {Do::kHostText, "ROLLBACK"}, {Do::kSet, "w=8"},
          {Do::kModify, nullptr, kNamesNoRow}, {Do::kRollBack}},
         "a, w", {"1|7", "1|0"}, nullptr, true},
        {"a second record that read a row before the host's ROLLBACK text in its SQL functions",
         "(id INT NOT NULL PRIMARY KEY, w INT)", "(5, 1), (7, 2)", L"SELECT id, w FROM <t>", "id=7",
         {{Do::kBegin}, {Do::kSet, "id=9"}, {Do::kModify}, {Do::kPick, "id=5"}, {Do::kSet, "id=7"}, {Do::kModify},
          {Do::kSecondBeside, "id=7"}, {Do::kSqlFunctions, "rollback work"}, {Do::kSecondSet, "w=8"},
          {Do::kSecondModify, nullptr, kNamesNoRow}, {Do::kSet, "w=8"}, {Do::kModify, nullptr, kNamesNoRow},
          {Do::kRollBack}},
         "id, w", {"5|1", "7|2"}, nullptr, true},
        // A roll-back that is the first statement to meet the lost session
        // succeeds; the next read opens a session anew.
        {"a level rolled back as the first statement after its session was killed",
         "(id INT NOT NULL PRIMARY KEY, w INT)", "(5, 0), (6, 0)", L"SELECT id, w FROM <t>", "id=5",
         {{Do::kBegin}, {Do::kSet, "w=7"}, {Do::kModify}, {Do::kKillSession}, {Do::kRollBack},
          {Do::kSecondOpen, "id=6"}, {Do::kSet, "w=8"}, {Do::kModify, nullptr, kNamesNoRow}, {Do::kPick, "id=5"},
          {Do::kSet, "w=8"}, {Do::kModify}},
         "id, w", {"5|8", "6|0"}, nullptr, true},
        {"an inner level rolled back as the first statement after its session was killed",
         "(id INT NOT NULL PRIMARY KEY, w INT)", "(5, 0), (6, 0)", L"SELECT id, w FROM <t>", "id=5",
         {{Do::kBegin}, {Do::kBegin}, {Do::kSet, "w=7"}, {Do::kModify}, {Do::kKillSession}, {Do::kRollBack},
          {Do::kRollBack}, {Do::kSecondOpen, "id=6"}, {Do::kSet, "w=8"}, {Do::kModify, nullptr, kNamesNoRow},
          {Do::kPick, "id=5"}, {Do::kSet, "w=8"}, {Do::kModify}},
         "id, w", {"5|8", "6|0"}, nullptr, true},
        // The read that meets the loss marks the levels ended, which undoes
        // their writes at once: the host's modify before its roll-back is
        // refused, not sent.
        {"a level whose lost session a read met", "(id INT NOT NULL PRIMARY KEY, w INT)", "(5, 0), (6, 0)",
         L"SELECT id, w FROM <t>", "id=5",
         {{Do::kBegin}, {Do::kSet, "w=7"}, {Do::kModify}, {Do::kSecondOpen, "id=6"}, {Do::kKillSession},
          {Do::kSecondReadZero, nullptr, 22}, {Do::kSet, "w=8"}, {Do::kModify, nullptr, kNamesNoRow},
          {Do::kRollBack}, {Do::kSecondPick, "id=6"}, {Do::kPick, "id=5"}, {Do::kSet, "w=8"}, {Do::kModify}},
         "id, w", {"5|8", "6|0"}, nullptr, true},
        {"a level whose killed session the host's ROLLBACK text met first", "(id INT NOT NULL PRIMARY KEY, w INT)",
         "(5, 0), (6, 0)", L"SELECT id, w FROM <t>", "id=5",
         {{Do::kBegin}, {Do::kSet, "w=7"}, {Do::kModify}, {Do::kKillSession}, {Do::kHostText, "ROLLBACK"},
          {Do::kSet, "w=8"}, {Do::kModify, nullptr, kNamesNoRow}, {Do::kRollBack}, {Do::kSecondOpen, "id=6"},
          {Do::kPick, "id=5"}, {Do::kSet, "w=8"}, {Do::kModify}},
         "id, w", {"5|8", "6|0"}, nullptr, true},
        {"a transaction begun by text rolled back by its text as the first statement after its session was killed",
         "(id INT NOT NULL PRIMARY KEY, w INT)", "(5, 0), (6, 0)", L"SELECT id, w FROM <t>", "id=5",
         {{Do::kHostText, "START TRANSACTION"}, {Do::kSet, "w=7"}, {Do::kModify}, {Do::kKillSession},
          {Do::kHostText, "ROLLBACK"}, {Do::kSecondOpen, "id=6"}, {Do::kSet, "w=8"},
          {Do::kModify, nullptr, kNamesNoRow}, {Do::kPick, "id=5"}, {Do::kSet, "w=8"}, {Do::kModify}},
         "id, w", {"5|8", "6|0"}, nullptr, true},
    };
    return cases;
}

class RecordState : public vxtest::TableOnServer
{
protected:
    void TearDown() override
    {
        vxtest::TableOnServer::TearDown();
        // The driver's data accesses held the parses until here.
        m_parsed.clear();
    }

    // The host's connection, one for every case.
    StandinConnectionDescription& Connection()
    {
        if (!m_host)
            m_host = std::make_unique<vxtest::ServerHost>(L"", vxtest::MariadbRoute::Socket, nullptr, m_db.Name());
        return m_host->Host();
    }
    // The table by slot 16 or 33 (the query), or opened (no query).
    INATable* Open(const std::string& sTable, const wchar_t* pszQuery, int nSlot, StandinContext& context,
                   unsigned nMode = 0)
    {
        StandinConnectionDescription& host = Connection();
        EXPECT_EQ(1, m_piDriver->bOpenConnection(&host)) << vxtest::ToUtf8(DriverError()->pszGetError());
        INADataSourceDescription* piSource = m_piDriver->piGetTableDesc(FromUtf8(sTable).c_str(), &host);
        EXPECT_NE(nullptr, piSource) << vxtest::ToUtf8(DriverError()->pszGetError());
        if (piSource == nullptr)
            return nullptr;
        m_descriptions.push_back(piSource);
        INATable* piTable = nullptr;
        if (pszQuery == nullptr) {
            piTable = m_piDriver->piGetTable(&host, piSource);
            EXPECT_NE(nullptr, piTable) << vxtest::ToUtf8(DriverError()->pszGetError());
            if (piTable == nullptr)
                return nullptr;
            m_tables.push_back(piTable);
            EXPECT_EQ(1, piTable->bHOuvre(&context, kAccess, nullptr)) << ErrorOf(piTable, context);
            return piTable;
        }
        auto* pclSource = dynamic_cast<CNADataSourceDescription*>(piSource);
        const vxstandin::SqlCatalog catalog{
            [pclSource](const std::wstring&) -> INADataSourceDescription* { return pclSource; },
            [pclSource](const std::wstring&, const std::wstring& sItem) -> INAItemDescription* {
                return pclSource->pclNAGetItemNoRef(sItem.c_str(), 0);
            }};
        std::wstring sQuery = pszQuery;
        for (size_t n = sQuery.find(L"<t>"); n != std::wstring::npos; n = sQuery.find(L"<t>", n))
            sQuery.replace(n, 3, FromUtf8(sTable));
        m_parsed.push_back(std::make_unique<StandinParsedQuery>(vxstandin::ParseSelect(sQuery, catalog)));
        StandinQueryExecution execution(0, L"");
        const int bDone = nSlot == 33 ? m_piDriver->bHExecuteRequeteSQLEx(&piTable, &context, L"Q", &host,
                                                                            m_parsed.back().get(), nMode, &execution)
                                      : m_piDriver->bHExecuteRequeteSQL(&piTable, &context, L"Q", &host,
                                                                          m_parsed.back().get(), nMode);
        EXPECT_EQ(1, bDone) << ErrorOf(piTable, context);
        if (piTable != nullptr)
            m_tables.push_back(piTable);
        return piTable;
    }
    // The item's value in the host's record buffer, or "NULL".
    std::wstring Item(INATable* piTable, StandinContext& context, const std::wstring& sItem)
    {
        CNAQFRecord* pclRecord = nullptr;
        if (piTable->bGetRecord(&context, &pclRecord) != 1 || pclRecord == nullptr)
            return L"(no record)";
        INADataSourceDescription* piSource = piTable->piGetDataSourceDescription();
        INAItemDescription* piItem = piSource != nullptr ? piSource->piNAGetItem(sItem.c_str()) : nullptr;
        std::wstring sValue = L"(no item)";
        if (piItem != nullptr) {
            sValue = L"NULL";
            if (pclRecord->vbItemValueDefined(piItem, 0)) {
                CAny value;
                static_cast<const CNAQFRecord*>(pclRecord)->vGetItemValue(&value, piItem, 0);
                const wchar_t* psz = NA_pszWideTextOf(&value);
                sValue = psz != nullptr ? psz : L"";
            }
            piItem->nExternalRelease();
        }
        if (piSource != nullptr)
            piSource->nExternalRelease();
        EXPECT_EQ(1, piTable->bSetRecord(&context, pclRecord));
        return sValue;
    }
    // The item set as the host sets it: as text, NULL, or (bHeld) the very
    // value it holds, given back; a memo by its memo index, any other item
    // in the record buffer.
    void SetItem(INATable* piTable, StandinContext& context, const std::wstring& sItem, const std::wstring& sValue,
                 bool bHeld)
    {
        INADataSourceDescription* piSource = piTable->piGetDataSourceDescription();
        ASSERT_NE(nullptr, piSource);
        const unsigned nMemo = MemoIndex(piSource, sItem);
        if (nMemo < piSource->nGetNumMemos()) {
            piSource->nExternalRelease();
            CAny value;
            if (bHeld)
                ASSERT_EQ(1, piTable->bGetBLOB(&context, nMemo, &value)) << ErrorOf(piTable, context);
            else
                ASSERT_TRUE(NA_bSetWideText(&value, ZLTYPE_DSTRW, sValue.c_str()));
            EXPECT_EQ(1, piTable->bSetBLOB(&context, nMemo, &value)) << ErrorOf(piTable, context);
            return;
        }
        CNAQFRecord* pclRecord = nullptr;
        ASSERT_EQ(1, piTable->bGetRecord(&context, &pclRecord));
        INAItemDescription* piItem = piSource->piNAGetItem(sItem.c_str());
        ASSERT_NE(nullptr, piItem) << vxtest::ToUtf8(sItem.c_str());
        CAny value;
        if (bHeld)
            static_cast<const CNAQFRecord*>(pclRecord)->vGetItemValue(&value, piItem, 0);
        else
            ASSERT_TRUE(NA_bSetWideText(&value, ZLTYPE_DSTRW, sValue == L"NULL" ? L"" : sValue.c_str()));
        pclRecord->vSetItemValue(piItem, &value, 0);
        if (!bHeld)
            pclRecord->vSetItemValueDefined(piItem, sValue == L"NULL" ? 0 : 1, 0);
        piItem->nExternalRelease();
        piSource->nExternalRelease();
        ASSERT_EQ(1, piTable->bSetRecord(&context, pclRecord));
    }
    // The statements the host's session received (the counter's own one
    // taken off); -1 where the session is lost.
    long Sent()
    {
        const long nQuestions = vxtest::SessionCounter(Driver(), &Connection(), "Questions");
        return nQuestions < 0 ? -1 : nQuestions + 1;
    }

    // The record stands on the row whose item holds the text ("id=7"),
    // read from the first.
    void Pick(INATable* piTable, StandinContext& context, const char* pszPick)
    {
        eNA_LOCKTYPE eLock = kLock;
        ASSERT_EQ(1, piTable->bHLitxxx(&context, L"", NADirection::kFirst, 1, kLock, &eLock, 0))
            << ErrorOf(piTable, context);
        if (pszPick == nullptr)
            return;
        const std::vector<std::string> pick = vxtest::SplitOn<std::string>(pszPick, "=");
        while (!bOut(piTable, context, L"") && Item(piTable, context, FromUtf8(pick[0])) != FromUtf8(pick[1]))
            ASSERT_EQ(1, piTable->bHLitxxx(&context, L"", NADirection::kNext, 1, kLock, &eLock, 0))
                << ErrorOf(piTable, context);
        ASSERT_FALSE(bOut(piTable, context, L"")) << "the row " << pszPick;
    }
    // The admin client kills the host's session, and waits until it is
    // gone.
    void KillSession()
    {
        CNAConnectionDescription* pclConnection = Driver()->_pclGetConnection(&Connection());
        ASSERT_NE(nullptr, pclConnection);
        const auto id = vxtest::ValueOnHandle(*static_cast<CMySQLConnection*>(pclConnection), "SELECT CONNECTION_ID()");
        Driver()->nReleaseConnection(pclConnection);
        ASSERT_TRUE(id.has_value());
        ASSERT_TRUE(m_client.bExecute("KILL CONNECTION " + *id)) << m_client.sError();
        for (int i = 0; i < 10000; ++i) {
            if (m_client.Value("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = " + *id) ==
                std::optional<std::string>("0"))
                return;
            usleep(500);
        }
        FAIL() << "session " << *id << " still listed";
    }

    void RunCase(const Case& c, int nSlot, unsigned nMode, int nCase);

    std::unique_ptr<vxtest::ServerHost> m_host;
    std::vector<std::unique_ptr<StandinParsedQuery>> m_parsed;
};

void RecordState::RunCase(const Case& c, int nSlot, unsigned nMode, int nCase)
{
    const std::string sTable = "t" + std::to_string(nCase);
    ASSERT_TRUE(m_client.bExecute("CREATE TABLE " + sTable + " " + c.pszCreate)) << m_client.sError();
    ASSERT_TRUE(m_client.bExecute("INSERT INTO " + sTable + " VALUES " + c.pszRows)) << m_client.sError();
    if (c.pszTrigger != nullptr)
        ASSERT_TRUE(m_client.bExecute("CREATE TRIGGER " + sTable + "_u " + Replaced(c.pszTrigger, sTable)))
            << m_client.sError();
    StandinContext& context = Context(7, static_cast<unsigned long>(nCase));
    INATable* piTable = Open(sTable, nSlot == 0 ? nullptr : c.pszQuery, nSlot, context, nMode);
    ASSERT_NE(nullptr, piTable);
    StandinConnectionDescription& host = Connection();

    // The host stands on its row.
    eNA_LOCKTYPE eLock = kLock;
    Pick(piTable, context, c.pszPick);
    if (HasFatalFailure())
        return;
    // The second record, once opened.
    INATable* piSecond = nullptr;
    StandinContext* pSecond = nullptr;

    int nStep = 0;
    for (const Step& step : c.steps) {
        SCOPED_TRACE("step " + std::to_string(++nStep));
        const long nBefore = step.bSendsNothing || step.nAnswer == kNamesNoRow ? Sent() : 0;
        int bDone = 1;
        // The record whose answer the step checks.
        INATable* piActing = piTable;
        StandinContext* pActing = &context;
        switch (step.eDo) {
        case Do::kSet:
            for (const std::string& sPair : vxtest::SplitOn<std::string>(step.pszText, ",")) {
                const std::vector<std::string> pair = vxtest::SplitOn<std::string>(sPair, "=");
                SetItem(piTable, context, FromUtf8(pair[0]), FromUtf8(pair[1]), false);
            }
            continue;
        case Do::kSetHeld:
            SetItem(piTable, context, FromUtf8(step.pszText), L"", true);
            continue;
        case Do::kModify:
            bDone = piTable->bHModifie(&context, 0, 0, kLock);
            break;
        case Do::kDelete:
            bDone = piTable->bHSupprime(&context, 0, kLock);
            break;
        case Do::kAdd:
            bDone = piTable->bHAjoute(&context, 0, kLock);
            break;
        case Do::kReadZero:
            bDone = piTable->bHLit(&context, 0, kLock, &eLock);
            break;
        case Do::kBegin:
            ASSERT_EQ(1, m_piDriver->bTransactionBegin(&host, L"")) << vxtest::ToUtf8(DriverError()->pszGetError());
            continue;
        case Do::kCommit:
            ASSERT_EQ(1, m_piDriver->bTransactionCommit(&host, L"")) << vxtest::ToUtf8(DriverError()->pszGetError());
            continue;
        case Do::kRollBack:
            ASSERT_EQ(1, m_piDriver->bTransactionRollBack(&host, L""))
                << vxtest::ToUtf8(DriverError()->pszGetError());
            continue;
        case Do::kOther:
            ASSERT_TRUE(m_client.bExecute(Replaced(step.pszText, sTable))) << m_client.sError();
            continue;
        case Do::kHostText: {
            vxstandin::ParsedQuerySpec spec;
            spec.text = FromUtf8(step.pszText);
            spec.eType = TYPEREQUETE_NONE;
            m_parsed.push_back(std::make_unique<StandinParsedQuery>(spec));
            INATable* piText = nullptr;
            StandinContext& other = Context(8, static_cast<unsigned long>(nCase * 100 + nStep));
            EXPECT_EQ(1, m_piDriver->bHExecuteRequeteSQL(&piText, &other, L"S", &host, m_parsed.back().get(),
                                                         kAsWritten))
                << ErrorOf(piText, other);
            if (piText != nullptr)
                m_tables.push_back(piText);
            continue;
        }
        case Do::kHostSql: {
            CNAConnectionDescription* pclConnection = Driver()->_pclGetConnection(&host);
            ASSERT_NE(nullptr, pclConnection);
            CNAError clError;
            EXPECT_EQ(1, pclConnection->bExecuteQueryNoResult(&clError, FromUtf8(step.pszText).c_str()))
                << vxtest::ToUtf8(clError.pszGetError());
            Driver()->nReleaseConnection(pclConnection);
            continue;
        }
        case Do::kSecondOpen:
        case Do::kSecondBeside: {
            // The host's road, or the other one: the query by slot 16
            // beside the table, the table beside a query.
            const bool bQuery = (step.eDo == Do::kSecondOpen) == (nSlot != 0);
            const wchar_t* pszQuery = c.pszQuery != nullptr ? c.pszQuery : L"SELECT * FROM <t>";
            pSecond = &Context(9, static_cast<unsigned long>(nCase * 100 + nStep));
            piSecond = Open(sTable, bQuery ? pszQuery : nullptr, bQuery && nSlot != 0 ? nSlot : bQuery ? 16 : 0,
                            *pSecond, bQuery ? nMode : 0);
            ASSERT_NE(nullptr, piSecond);
            Pick(piSecond, *pSecond, step.pszText);
            continue;
        }
        case Do::kSecondPick:
            ASSERT_NE(nullptr, piSecond);
            Pick(piSecond, *pSecond, step.pszText);
            continue;
        case Do::kSecondSet:
            ASSERT_NE(nullptr, piSecond);
            for (const std::string& sPair : vxtest::SplitOn<std::string>(step.pszText, ",")) {
                const std::vector<std::string> pair = vxtest::SplitOn<std::string>(sPair, "=");
                SetItem(piSecond, *pSecond, FromUtf8(pair[0]), FromUtf8(pair[1]), false);
            }
            continue;
        case Do::kSecondModify:
        case Do::kSecondDelete:
        case Do::kSecondReadZero:
            ASSERT_NE(nullptr, piSecond);
            piActing = piSecond;
            pActing = pSecond;
            bDone = step.eDo == Do::kSecondModify   ? piSecond->bHModifie(pSecond, 0, 0, kLock)
                    : step.eDo == Do::kSecondDelete ? piSecond->bHSupprime(pSecond, 0, kLock)
                                                    : piSecond->bHLit(pSecond, 0, kLock, &eLock);
            break;
        case Do::kPick:
            Pick(piTable, context, step.pszText);
            continue;
        case Do::kNext:
        case Do::kPrevious:
        case Do::kSecondNext:
        case Do::kSecondPrevious: {
            const bool bSecond = step.eDo == Do::kSecondNext || step.eDo == Do::kSecondPrevious;
            INATable* piBrowse = bSecond ? piSecond : piTable;
            StandinContext* pBrowse = bSecond ? pSecond : &context;
            ASSERT_NE(nullptr, piBrowse);
            const bool bNext = step.eDo == Do::kNext || step.eDo == Do::kSecondNext;
            ASSERT_EQ(1, piBrowse->bHLitxxx(pBrowse, L"", bNext ? NADirection::kNext : NADirection::kPrevious, 1,
                                            kLock, &eLock, 0))
                << ErrorOf(piBrowse, *pBrowse);
            ASSERT_FALSE(bOut(piBrowse, *pBrowse, L""));
            continue;
        }
        case Do::kReopen:
            if (nSlot == 0) {
                EXPECT_EQ(1, piTable->bHFerme(&context)) << ErrorOf(piTable, context);
                EXPECT_EQ(1, piTable->bHOuvre(&context, kAccess, nullptr)) << ErrorOf(piTable, context);
            } else {
                piTable = Open(sTable, c.pszQuery, nSlot, context, nMode);
                ASSERT_NE(nullptr, piTable);
            }
            Pick(piTable, context, step.pszText);
            continue;
        case Do::kKillSession:
            KillSession();
            continue;
        case Do::kSqlFunctions: {
            CNADriverSQL* pclSQL = Driver()->pclGetDriverSQL();
            ASSERT_NE(nullptr, pclSQL);
            CNAConnectionDescription* pclConnection = Driver()->_pclGetConnection(&host);
            ASSERT_NE(nullptr, pclConnection);
            const int nConnection = static_cast<int>(pclConnection->nGetConnectionNumber());
            Driver()->nReleaseConnection(pclConnection);
            int nStatement = 0;
            const std::wstring sText = FromUtf8(Replaced(step.pszText, sTable));
            EXPECT_EQ(1, pclSQL->bExecute(&nStatement, nConnection, sText.c_str(), nullptr, 0))
                << vxtest::ToUtf8(static_cast<CNAError*>(pclSQL->piGetLastError())->pszGetError());
            if (nStatement != 0)
                EXPECT_EQ(1, pclSQL->bFreeStmt(nConnection, nStatement, 0));
            continue;
        }
        }
        // A lost session counts nothing: only a live one says what was sent.
        const auto sentSince = [&] {
            const long nAfter = Sent();
            return nBefore < 0 || nAfter < 0 ? 0 : nAfter - nBefore - 1;
        };
        if (step.nAnswer == 1) {
            EXPECT_EQ(1, bDone) << ErrorOf(piActing, *pActing);
            if (step.bSendsNothing)
                EXPECT_EQ(0, sentSince()) << "nothing sent";
            continue;
        }
        EXPECT_EQ(0, bDone);
        if (step.nAnswer == 0)
            continue;
        INAError* piError = piActing->piGetLastError(pActing);
        ASSERT_NE(nullptr, piError);
        EXPECT_EQ(step.nAnswer, piError->dwGetErrorId()) << ErrorOf(piActing, *pActing);
        if (step.nAnswer == kNamesNoRow)
            EXPECT_EQ(0, sentSince()) << "nothing sent";
    }

    RawRows expected;
    for (const char* pszRow : c.rows) {
        RawRow row;
        for (const std::string& sValue : vxtest::SplitOn<std::string>(pszRow, "|"))
            row.push_back(sValue == "NULL" ? std::nullopt : std::optional<std::string>(sValue));
        expected.push_back(row);
    }
    auto after = m_client.Query("SELECT " + std::string(c.pszCheck) + " FROM " + sTable);
    ASSERT_TRUE(after.has_value()) << m_client.sError();
    const size_t nColumns = expected.front().size();
    EXPECT_EQ(vxtest::SortedHexRows(expected, nColumns), vxtest::SortedHexRows(*after, nColumns));
}

TEST_F(RecordState, WritesChangeOnlyARowTheServerHoldsAsTheRecordNamesIt)
{
    // Slot 16 with query modes 0 and 8 (a query the host runs to modify
    // its table), slot 33, the table.
    const struct
    {
        int nSlot;
        unsigned nMode;
    } roads[] = {{16, 0}, {16, 8}, {33, 0}, {0, 0}};
    int nCase = 0;
    for (const Case& c : Cases()) {
        for (const auto& road : roads) {
            const int nSlot = road.nSlot;
            if ((nSlot == 0) != (c.pszQuery == nullptr) && !(nSlot == 0 && c.bTableToo))
                continue;
            SCOPED_TRACE(std::string(c.pszName) +
                         (nSlot == 0 ? ", the table"
                                     : ", slot " + std::to_string(nSlot) + ", mode " + std::to_string(road.nMode)));
            RunCase(c, nSlot, road.nMode, ++nCase);
        }
    }
}

}  // namespace
