// The server's own values name the row the host stands on, through the table
// object on the run's server: a modify (bHModifie) or a delete (bHSupprime)
// changes exactly that row and only the items the host changed, and a
// browse goes on from the row it read. Each case makes its table with the
// admin's exact bytes, opens it as the host does on a connection with or
// without "VX Unicode Support", stands on a row, acts, and reads the whole
// table back through the raw client, byte for byte:
// - keys the host's item holds inexactly (a latin1 byte the Unicode
//   connection's 8-bit item shows as '?', a utf8mb4 text the connection
//   without Unicode shows as '?', DATETIME(6) beyond milliseconds, DECIMAL
//   beyond the host's digits, FLOAT beyond its 6 digits, a TIMESTAMP in the
//   hour a daylight-saving change repeats, a composite key of such a text and
//   an integer), each beside a decoy row whose key is what the host sees;
// - a table without a unique key holding twins, case twins, blank twins,
//   fraction twins and float twins: one row changes, the host's;
// - a row another connection changed before the write: user error 13 of
//   type 9, for a delete as for a modify, and nothing changes;
// - adds whose row the server stores otherwise than the host wrote it (a
//   trigger before inserts on a key, on a table without a key, filling a
//   NOT NULL key, beside an automatic identifier; an AUTO_INCREMENT column
//   that is no unique key; a text cut or converted; a TIME(6) or
//   DATETIME(6) key the item holds to milliseconds): the write after the
//   add changes the row stored, the host reads what the server filled, and
//   the add's INSERT (from the server's general log) returns the row exactly
//   where it must; an older server names the row by a key of known value
//   (a binary one by every byte, 0xFF too) or refuses the write (user
//   error 101);
// - a modify the server stores more of than it writes (a trigger before
//   updates moving an integer, a text, a date or the primary key, an ON
//   UPDATE column beside a twin or a row apart, NULL written into a
//   TIMESTAMP key beside such a column or under such a trigger, a unique key
//   generated from the column written while another connection adds a row
//   of the old key): the record takes what the server stored, or names no
//   row and the next modify or delete is refused (user error 101, nothing
//   sent), the row beside it never changed; the same through updatable
//   views (the trigger, the AUTO_INCREMENT key and the ON UPDATE column of
//   the table under them, a computed column, a table under the view the
//   user cannot see) and for a user the catalog hides a table's triggers
//   from (no TRIGGER privilege, the server taken for MySQL 8.0): an added
//   copy no key of known value names is refused;
// - a text cut or converted by a modify of a row without a key, in every
//   character set: the next modify finds the row, and the server takes the
//   comparison; likewise a number, a date-time or a BIT the server rounds,
//   cuts or clips (DECIMAL(5,2), DOUBLE(8,2), FLOAT(7,2), DATETIME,
//   DATETIME(2), TIME, BIT(4)) and values it converts (a 2-digit YEAR, an
//   ENUM or a SET by number or case), without a key and as the key;
// - two writes without a read: a row deleted, added again from the record
//   that still holds it, then modified (the added row changes, nothing is
//   put back beside it, and a record that names no row is refused, also
//   once a read by record number 0 was refused); a modify after a
//   transaction that wrote the row was committed;
// - added copies of zero-in-date values (2020-00-00) stored as they are;
//   added keys the server rounds or cuts, and a BIT it clips, named as
//   stored on every server;
// - a negative TIME: every read that reaches its row refused with user
//   error 53 naming the item, in blocks of each size, also on a table the
//   host opens with its own description (items of no source table), and
//   the browse goes on past it;
// - zero date-times in strict and empty sql_mode: a modify of another item
//   writes that item only, a modify of nothing sends nothing;
// - browses, searches and filters by a key holding values the connection
//   shows as '?', a browse whose order a nullable unique key completes,
//   exact twins whose unique key (single, or composite) is NULL, a
//   composite unique key with NULL parts browsed by itself, zero dates
//   of a NOT NULL key (which the server's "IS NULL" finds), ties completed
//   by a nullable ENUM unique key and a YEAR primary key holding 0, or by
//   every column with a YEAR 0 among them, keys on an
//   ENUM and a SET (ordered by the member's number), texts alike past the
//   server's default sort length (also on a session opened again after the
//   first was killed), in blocks of 1, 2 and 7 rows, both ways: each row
//   once, in the server's order of whole values, and the browse ends.
// Run again through the client library that reports MariaDB 10.4 or MySQL
// 8.0 (tests/CMakeLists.txt), every write runs as that server's, on each
// connection.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "native/access/statement.h"
#include "native/driver/na_error.h"
#include "native/model/qf_record.h"
#include "native/model/variant_any.h"
#include "tests/host/db/standin_data_source_description.h"
#include "tests/mysql/mysql_connection_support.h"
#include "tests/native/access/table_server_fixture.h"
#include "tests/support/client_wrapper.h"
#include "tests/support/general_log.h"

namespace {

using vxtest::FromUtf8;
using vxtest::RawRows;

using NADirection::kFirst;
using NADirection::kLast;
using NADirection::kNext;
using NADirection::kPrevious;
// The value the host writes into w.
constexpr int kWritten = 77;

enum class Act
{
    kModify,         // w set to kWritten
    kModifyNothing,  // the record written back unchanged
    kDelete,
    kBrowse,         // by the key, first to last, or last to first
    kSearch,         // exact search of the value on the key, while found
    kFilter,         // a filter on the key from the value to the second one
    kAddModify,      // the row added as the host holds it, then w set to kWritten without a read
    kAddDelete,      // the row added, then deleted without a read
    kReadRefused,    // every read that reaches the picked row fails, naming the picked item
    kWriteThenModify,  // the add's item set and modified, then w set to kWritten without a read
    kDeleteAddModify,  // the row deleted, added again as the record still holds it, then w set to kWritten
    kCommitThenModify,  // w set to kWritten - 1 in a transaction, committed, then w set to kWritten
    kWriteThenDelete,   // the add's item set and modified, then the row deleted without a read
};

// The connections a case runs on.
enum Connections : unsigned
{
    kUnicode = 1,
    kNoUnicode = 2,
    kBoth = 3,
    // A Unicode connection to the run's server taken for MariaDB 10.4, which
    // cannot return the row an INSERT stored.
    kOlder = 4,
    // A Unicode connection as a user without the TRIGGER privilege, taken
    // for MySQL 8.0 from its first description on, which lists a table's
    // triggers only to a holder of that privilege (through the client
    // library its catalog lists none): the driver cannot tell the table's
    // triggers, and the server cannot return the row an INSERT stored.
    kHidden = 8,
};

struct Case
{
    const char* pszName;
    const char* pszCreate;       // CREATE TABLE <t> ... (the name is the runner's)
    const char* pszRows;         // VALUES ... of INSERT INTO <t>, in the admin's sql_mode ''
    unsigned nConnections;
    std::vector<Act> acts;
    // The row the host stands on: the item it browses by, and the item and
    // text that it must read there (first row when no item).
    const wchar_t* pszKey;
    const wchar_t* pszPickItem;
    const wchar_t* pszPickText;
    // The server's name of that row, and what the check reads of each row
    // (w, when written, by its name).
    const char* pszHostRow;
    const char* pszCheck;
    // What happens on the server before the host writes (another connection).
    const char* pszMeanwhile = nullptr;
    // The check's column the server itself moves when a modify is sent (a
    // TIMESTAMP ON UPDATE, read as whether it kept its value): 0 after a
    // modify of w.
    const char* pszMovedByUpdate = nullptr;
    // The session's settings before the host reads.
    const wchar_t* pszSession = nullptr;
    // Browses: the value searched or filtered from, the filter's end, and
    // the server's WHERE of the rows to read.
    const wchar_t* pszValue = nullptr;
    const wchar_t* pszValueTo = nullptr;
    const char* pszWhere = nullptr;
    // What the host's connection sends once the host stands on its row (a
    // browse: after its first read).
    const wchar_t* pszAfterRead = nullptr;
    // Adds: an item the host sets before the add or the first write (NULL,
    // a number, or a text in quotes), the statements the add sends (to a
    // server that returns the stored row, and to one that cannot), and
    // whether the older server refuses the write that follows (user error
    // 101, nothing sent).
    const wchar_t* pszAddItem = nullptr;
    const wchar_t* pszAddValue = nullptr;
    int nAddStatements = 1;
    int nOlderAddStatements = 1;
    bool bOlderRefuses = false;
    // The host stands on the last row by the key (no pick).
    bool bLast = false;
    // A search's value as bytes (a BIT key), in place of pszValue's text.
    const char* pszValueBytes = nullptr;
    // The body of a BEFORE INSERT trigger the admin makes once the rows are
    // in ("SET NEW.id = NEW.id + 100").
    const char* pszTrigger = nullptr;
    // A second item the host sets before the add or the first write.
    const wchar_t* pszSecondItem = nullptr;
    const wchar_t* pszSecondValue = nullptr;
    // An item whose value the server makes at the add (checked as the
    // host reads it after the add, beside the add's item left NULL).
    const wchar_t* pszFilledItem = nullptr;
    // What the add's INSERT holds, in the server's general log, on a server
    // that returns the stored row (it returns one there exactly when this
    // says RETURNING; an older server is never asked for one).
    const char* pszAddSends = nullptr;
    // The added row holds what the host's row holds (the table's one row),
    // but for the add's item.
    bool bCopied = false;
    // A text column's expression default, which MariaDB's catalog alone
    // tells from a literal (MySQL marks it in SHOW COLUMNS, which MariaDB
    // does not): not run as MySQL through the client library.
    bool bMariaDBCatalog = false;
    // The body of a BEFORE UPDATE trigger the admin makes once the rows are
    // in.
    const char* pszUpdateTrigger = nullptr;
    // The table the host opens is a view over the case's table, which is
    // then <t>b: "SELECT ... FROM <b>"; bBaseHidden: the table lies in a
    // database the host's user cannot see (the view reads it as its
    // definer's).
    const char* pszView = nullptr;
    bool bBaseHidden = false;
    // What another connection does between the host's two writes.
    const char* pszBetweenWrites = nullptr;
    // After the first write of two, the host reads pszFilledItem as the
    // server reads this of the host's row (the item's name by default).
    const char* pszFilledRead = nullptr;
    // The write after the first write is refused, nothing sent: the record
    // names no row (user error 101), on every connection.
    bool bRefusedAfterWrite = false;
    // The host opens the table with its own description, as from its
    // analysis: the driver's items and keys, but items of no source table.
    bool bHostItems = false;
};

// Texts alike in their first 600 characters: their weight (three bytes a
// character in utf8mb3_bin) runs past the server's default sort length.
constexpr const char* kLongTexts =
    "(id INT NOT NULL, s VARCHAR(700) CHARACTER SET utf8mb3 COLLATE utf8mb3_bin NOT NULL PRIMARY KEY, c3 INT, "
    "KEY k2 (s, c3))";
constexpr const char* kLongTextRows =
    "(1, 'b', 1), (2, CONCAT(REPEAT('a', 600), 'c'), 2), (3, CONCAT(REPEAT('a', 600), 'b'), 3), "
    "(4, CONCAT(REPEAT('a', 600), 'd'), 0), (5, REPEAT('a', 601), 9)";

// A time zone whose change at 2023-10-29 01:00:00 UTC from +02:00 to +01:00
// repeats the local hour from 02:00.
constexpr const char* kZone = "VX/Repeat";

const std::vector<Case>& Cases()
{
    static const std::vector<Case> cases = {
        // --- Keys the host's item holds inexactly, beside a decoy.
        {"latin1 byte 0x81", "(k VARCHAR(8) CHARACTER SET latin1 NOT NULL PRIMARY KEY, tag CHAR(1), w INT)",
         "(X'81', 'p', 1), ('?', 'q', 1)", kBoth, {Act::kModify, Act::kDelete}, L"k", L"tag", L"p", "tag = 'p'",
         "HEX(k), tag, w"},
        {"utf8mb4 text", "(k VARCHAR(8) CHARACTER SET utf8mb4 NOT NULL PRIMARY KEY, tag CHAR(1), w INT)",
         "(_utf8mb4 X'E6BCA2', 'p', 1), ('?', 'q', 1)", kBoth, {Act::kModify, Act::kDelete}, L"k", L"tag", L"p",
         "tag = 'p'", "HEX(k), tag, w"},
        {"DATETIME(6)", "(k DATETIME(6) NOT NULL PRIMARY KEY, tag CHAR(1), w INT)",
         "('2020-01-01 10:00:00.123456', 'p', 1), ('2020-01-01 10:00:00.123', 'q', 1)", kBoth,
         {Act::kModify, Act::kDelete}, L"k", L"tag", L"p", "tag = 'p'", "CAST(k AS CHAR), tag, w"},
        {"DECIMAL(65,30)", "(k DECIMAL(65,30) NOT NULL PRIMARY KEY, tag CHAR(1), w INT)",
         "(0.100000000000000000000000000001, 'p', 1), (0.1, 'q', 1)", kBoth, {Act::kModify, Act::kDelete}, L"k",
         L"tag", L"p", "tag = 'p'", "CAST(k AS CHAR), tag, w"},
        {"FLOAT", "(k FLOAT NOT NULL PRIMARY KEY, tag CHAR(1), w INT)", "(16777217, 'p', 1), (16777200, 'q', 1)",
         kBoth, {Act::kModify, Act::kDelete}, L"k", L"tag", L"p", "tag = 'p'", "CAST(k + 0e0 AS CHAR), tag, w"},
        {"TIMESTAMP in a repeated hour", "(k TIMESTAMP(6) NOT NULL PRIMARY KEY, tag CHAR(1), w INT)",
         "(FROM_UNIXTIME(1698543000), 'p', 1), (FROM_UNIXTIME(1698539400), 'q', 1)", kBoth,
         {Act::kModify, Act::kDelete}, L"k", L"tag", L"p", "tag = 'p'", "CAST(UNIX_TIMESTAMP(k) AS CHAR), tag, w",
         nullptr, nullptr, L"SET SESSION time_zone = 'VX/Repeat'"},
        {"cp1251 text", "(k VARCHAR(8) CHARACTER SET cp1251 NOT NULL PRIMARY KEY, tag CHAR(1), w INT)",
         "(_cp1251 X'C6', 'p', 1), ('?', 'q', 1)", kBoth, {Act::kModify, Act::kDelete}, L"k", L"tag", L"p",
         "tag = 'p'", "HEX(k), tag, w"},
        {"composite key of a text and an integer",
         "(n INT NOT NULL, k VARCHAR(8) CHARACTER SET utf8mb4 NOT NULL, tag CHAR(1), w INT, PRIMARY KEY (n, k))",
         "(1, _utf8mb4 X'E6BCA2', 'p', 1), (1, '?', 'q', 1), (0, 'z', 'r', 1)", kBoth, {Act::kModify, Act::kDelete},
         L"n", L"tag", L"p", "tag = 'p'", "n, HEX(k), tag, w"},
        // --- No unique key: every column names the row, one row changes.
        {"twins", "(a INT, s VARCHAR(8), d DATETIME(6), f FLOAT, w INT, KEY (a))",
         "(1, 'a', '2020-01-01 10:00:00.5', 0.1, 1), (1, 'a', '2020-01-01 10:00:00.5', 0.1, 1)", kBoth,
         {Act::kModify, Act::kDelete}, L"a", nullptr, nullptr, "1", "a, HEX(s), CAST(d AS CHAR), f + 0e0, w"},
        {"case twins", "(a INT, s VARCHAR(8) COLLATE utf8mb4_general_ci, w INT, KEY (a))", "(1, 'a', 1), (1, 'A', 1)",
         kBoth, {Act::kModify, Act::kDelete}, L"a", L"s", L"A", "BINARY s = 'A'", "a, HEX(s), w"},
        {"blank twins", "(a INT, s VARCHAR(8), w INT, KEY (a))", "(1, 'a', 1), (1, 'a ', 1)", kBoth,
         {Act::kModify, Act::kDelete}, L"a", L"s", L"a ", "HEX(s) = '6120'", "a, HEX(s), w"},
        {"fraction twins", "(a INT, d DATETIME(6), w INT, KEY (a, d))",
         "(1, '2020-01-01 10:00:00.123456', 1), (1, '2020-01-01 10:00:00.123457', 1)", kBoth,
         {Act::kModify, Act::kDelete}, L"a", nullptr, nullptr, "d = '2020-01-01 10:00:00.123456'",
         "a, CAST(d AS CHAR), w"},
        {"float twins", "(a INT, f FLOAT, w INT, KEY (a, f))", "(1, 16777216, 1), (1, 16777218, 1)", kBoth,
         {Act::kModify, Act::kDelete}, L"a", nullptr, nullptr, "f = 16777216e0", "a, CAST(f + 0e0 AS CHAR), w"},
        // --- Another connection changed the row before the write.
        {"keyed row deleted meanwhile", "(k INT NOT NULL PRIMARY KEY, tag CHAR(1), w INT)",
         "(1, 'p', 1), (2, 'q', 1)", kUnicode, {Act::kModify, Act::kDelete}, L"k", L"tag", L"p", "0",
         "k, tag, w", "DELETE FROM <t> WHERE tag = 'p'"},
        {"row without key changed meanwhile", "(a INT, s VARCHAR(8), w INT, KEY (a))", "(1, 'a', 1), (2, 'b', 1)",
         kUnicode, {Act::kModify, Act::kDelete}, L"a", L"s", L"a", "0", "a, s, w",
         "UPDATE <t> SET s = 'x' WHERE s = 'a'"},
        // --- Zero date-times, strict and not: only what the host changes is
        // written, and a modify of nothing sends nothing (u would move).
        {"zero date-times, strict",
         "(id INT NOT NULL PRIMARY KEY, w INT, z DATETIME NULL, n DATETIME NOT NULL, "
         "t TIMESTAMP NOT NULL DEFAULT '2000-01-01 00:00:00', "
         "u TIMESTAMP NULL DEFAULT '2000-01-01 00:00:00' ON UPDATE CURRENT_TIMESTAMP)",
         "(1, 1, '0000-00-00 00:00:00', '0000-00-00 00:00:00', '0000-00-00 00:00:00', '2000-01-01 00:00:00')",
         kUnicode, {Act::kModify, Act::kModifyNothing}, L"id", nullptr, nullptr, "1",
         "id, w, CAST(z AS CHAR), CAST(n AS CHAR), CAST(t AS CHAR), u = '2000-01-01 00:00:00'", nullptr,
         "u = '2000-01-01 00:00:00'", L"SET SESSION sql_mode = 'STRICT_TRANS_TABLES,NO_ZERO_DATE,NO_ZERO_IN_DATE,ERROR_FOR_DIVISION_BY_ZERO'"},
        {"zero date-times, empty sql_mode",
         "(id INT NOT NULL PRIMARY KEY, w INT, z DATETIME NULL, n DATETIME NOT NULL, "
         "t TIMESTAMP NOT NULL DEFAULT '2000-01-01 00:00:00', "
         "u TIMESTAMP NULL DEFAULT '2000-01-01 00:00:00' ON UPDATE CURRENT_TIMESTAMP)",
         "(1, 1, '0000-00-00 00:00:00', '0000-00-00 00:00:00', '0000-00-00 00:00:00', '2000-01-01 00:00:00')",
         kBoth, {Act::kModify, Act::kModifyNothing}, L"id", nullptr, nullptr, "1",
         "id, w, CAST(z AS CHAR), CAST(n AS CHAR), CAST(t AS CHAR), u = '2000-01-01 00:00:00'", nullptr,
         "u = '2000-01-01 00:00:00'", L"SET SESSION sql_mode = ''"},
        {"zero date-times naming a row without a key, strict", "(a INT, z DATETIME NULL, t TIMESTAMP NULL DEFAULT NULL, w INT, KEY (a))",
         "(1, '0000-00-00 00:00:00', '0000-00-00 00:00:00', 1), (1, '2020-01-01 00:00:00', '0000-00-00 00:00:00', 1)",
         kBoth, {Act::kModify, Act::kDelete}, L"a", nullptr, nullptr, "z = '0000-00-00 00:00:00'",
         "a, CAST(z AS CHAR), CAST(t AS CHAR), w", nullptr, nullptr,
         L"SET SESSION sql_mode = 'STRICT_TRANS_TABLES,NO_ZERO_DATE,NO_ZERO_IN_DATE'"},
        // --- Browses by keys the connection shows as '?'.
        {"utf8mb4 key shown as '?'",
         "(id INT NOT NULL PRIMARY KEY, s VARCHAR(8) CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci, KEY (s))",
         "(1, 'a'), (2, _utf8mb4 X'C481'), (3, 'b'), (4, _utf8mb4 X'E6BCA2'), (5, '?'), (6, _utf8mb4 X'E5AD97'), "
         "(7, 'A'), (8, 'c'), (9, '?'), (10, _utf8mb4 X'C3A4'), (11, _utf8mb4 X'E6BCA2'), (12, NULL), "
         "(13, _utf8mb4 X'C481'), (14, 'b')",
         kNoUnicode, {Act::kBrowse, Act::kSearch, Act::kFilter}, L"s", nullptr, nullptr, nullptr, "id", nullptr,
         nullptr, nullptr, L"a", L"b", "s = 'a'"},
        {"cp1251 key shown as '?'",
         "(id INT NOT NULL PRIMARY KEY, s VARCHAR(8) CHARACTER SET cp1251, KEY (s))",
         "(1, 'a'), (2, _cp1251 X'C6'), (3, 'b'), (4, '?'), (5, _cp1251 X'E6'), (6, _cp1251 X'C6'), (7, 'c')",
         kNoUnicode, {Act::kBrowse, Act::kSearch, Act::kFilter}, L"s", nullptr, nullptr, nullptr, "id", nullptr,
         nullptr, nullptr, L"?", L"c", "s = '?'"},
        {"latin1 key of undefined bytes",
         "(id INT NOT NULL PRIMARY KEY, s VARCHAR(8) CHARACTER SET latin1, KEY (s))",
         "(1, X'81'), (2, '?'), (3, X'8D'), (4, 'a'), (5, X'81'), (6, X'8F'), (7, 'A'), (8, X'90'), (9, X'9D'), "
         "(10, '?'), (11, X'8181')",
         kUnicode, {Act::kBrowse, Act::kSearch, Act::kFilter}, L"s", nullptr, nullptr, nullptr, "id", nullptr,
         nullptr, nullptr, L"?", L"a", "s = '?'"},
        // --- An added copy is named by what the server stored for it, never
        // by the row read before; an older server names it by its unique
        // key, and without one the write after the add is refused.
        {"added copy without a key", "(tag CHAR(1), dt DATETIME(6), w INT)",
         "('p', '2024-01-01 10:00:00.123456', 0)", kBoth | kOlder, {Act::kAddModify, Act::kAddDelete}, L"tag",
         nullptr, nullptr, "1", "tag, CAST(dt AS CHAR), w", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
         nullptr, nullptr, nullptr, 1, 1, true},
        {"added copy of a text the connection shows as '?'", "(tag CHAR(1), s VARCHAR(8) CHARACTER SET utf8mb4, w INT)",
         "('p', _utf8mb4 X'E6BCA2', 0)", kBoth | kOlder, {Act::kAddModify, Act::kAddDelete}, L"tag", nullptr,
         nullptr, "1", "tag, HEX(s), w", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
         nullptr, 1, 1, true},
        // Integers keep nothing of the server's: an added copy is named by
        // its items as written, on every server (either twin may go).
        // A unique key with a NULL part names no row: the copy is not
        // taken for the row it was copied from.
        {"added copy beside a composite unique key with a NULL part",
         "(tag CHAR(1), y INT, t TIMESTAMP(5) NULL, x BIGINT UNSIGNED NULL, w INT, UNIQUE KEY k (t, x))",
         "('p', 1, NULL, 7, 0)", kUnicode | kOlder, {Act::kAddModify, Act::kAddDelete}, L"tag", nullptr, nullptr,
         "1", "tag, y, CAST(t AS CHAR), x, w", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, L"y",
         L"2", 1, 1, true},
        {.pszName = "added copy of integers without a key", .pszCreate = "(x INT, w INT)", .pszRows = "(1, 0)",
         .nConnections = kUnicode | kOlder, .acts = {Act::kAddModify, Act::kAddDelete}, .pszKey = L"x",
         .pszHostRow = "1", .pszCheck = "x, w", .pszAddSends = "VALUES ( 1 , 0 )"},
        // A default of the server's applies to a NULL left only: a value
        // the host holds there is written and names the row with the rest.
        {.pszName = "added copy of integers with a default of the server's written",
         .pszCreate = "(x INT NULL DEFAULT (1+1), w INT)", .pszRows = "(5, 1)",
         .nConnections = kUnicode | kOlder, .acts = {Act::kAddModify, Act::kAddDelete}, .pszKey = L"x",
         .pszHostRow = "1", .pszCheck = "x, w", .pszAddSends = "VALUES ( 5 , 1 )"},
        {"added row with a default of the server's", "(x INT NULL DEFAULT (1+1), w INT)", "(NULL, 1)",
         kUnicode | kOlder, {Act::kAddModify, Act::kAddDelete}, L"w", nullptr, nullptr, "1", "x, w", nullptr,
         nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 1, 1, true},
        {"added row with a generated column", "(a INT, g INT AS (a * 2) VIRTUAL, w INT)", "(1, DEFAULT, 1)",
         kUnicode | kOlder, {Act::kAddModify, Act::kAddDelete}, L"w", nullptr, nullptr, "1", "a, g, w", nullptr,
         nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, L"a", L"3", 1, 1, true},
        {.pszName = "added row whose key the server fills",
         .pszCreate = "(id CHAR(36) NOT NULL DEFAULT (UUID()) PRIMARY KEY, x INT NULL DEFAULT (1+1), w INT)",
         .pszRows = "(UUID(), NULL, 1)", .nConnections = kUnicode | kOlder,
         .acts = {Act::kAddModify, Act::kAddDelete}, .pszKey = L"w", .pszHostRow = "1", .pszCheck = "id, x, w",
         .pszAddItem = L"id", .bOlderRefuses = true, .bMariaDBCatalog = true},
        {"added row with a key and a default of the server's",
         "(id INT NOT NULL PRIMARY KEY, x INT NULL DEFAULT (1+1), w INT)", "(1, NULL, 1)", kUnicode | kOlder,
         {Act::kAddModify, Act::kAddDelete}, L"id", nullptr, nullptr, "1", "id, x, w", nullptr, nullptr, nullptr,
         nullptr, nullptr, nullptr, nullptr, L"id", L"2", 1, 2, false},
        // The server stores other integers than the host wrote (a trigger
        // on insert): the added copy is named by what it stored, never by
        // the row it was copied from; an older server names it by nothing.
        {.pszName = "added copy whose key a trigger changes",
         .pszCreate = "(id INT NOT NULL PRIMARY KEY, w INT)", .pszRows = "(5, 0)",
         .nConnections = kUnicode | kOlder, .acts = {Act::kAddModify, Act::kAddDelete}, .pszKey = L"id",
         .pszHostRow = "1", .pszCheck = "id, w", .bOlderRefuses = true, .pszTrigger = "SET NEW.id = NEW.id + 100",
         .pszAddSends = "RETURNING `id`,`w`"},
        {.pszName = "added copy without a key whose column a trigger changes", .pszCreate = "(a INT, w INT)",
         .pszRows = "(1, 0)", .nConnections = kUnicode | kOlder, .acts = {Act::kAddModify, Act::kAddDelete},
         .pszKey = L"a", .pszHostRow = "1", .pszCheck = "a, w", .bOlderRefuses = true,
         .pszTrigger = "SET NEW.a = NEW.a + 100", .pszAddSends = "RETURNING `a`,`w`"},
        {.pszName = "added row whose NOT NULL key a trigger fills",
         .pszCreate = "(id INT NOT NULL PRIMARY KEY, w INT)", .pszRows = "(5, 0)",
         .nConnections = kUnicode | kOlder, .acts = {Act::kAddModify, Act::kAddDelete}, .pszKey = L"id",
         .pszHostRow = "1", .pszCheck = "id, w", .pszAddItem = L"id", .bOlderRefuses = true,
         .pszTrigger = "SET NEW.id = COALESCE(NEW.id, 7)", .pszAddSends = "RETURNING `id`,`w`"},
        // An automatic identifier the server gave names the row whatever
        // the trigger did; on an older server the row is read back by it.
        {.pszName = "added row with an automatic identifier whose text a trigger changes",
         .pszCreate = "(id INT NOT NULL AUTO_INCREMENT PRIMARY KEY, s VARCHAR(8), w INT)", .pszRows = "(1, 'a', 0)",
         .nConnections = kUnicode | kOlder, .acts = {Act::kAddModify, Act::kAddDelete}, .pszKey = L"id",
         .pszHostRow = "1", .pszCheck = "id, s, w", .nOlderAddStatements = 2,
         .pszTrigger = "SET NEW.s = CONCAT(NEW.s, '!')", .pszFilledItem = L"s",
         .pszAddSends = "RETURNING `id`,`s`,`w`"},
        // Every column the server fills comes back: an AUTO_INCREMENT column
        // that is no unique key, left NULL.
        {.pszName = "added row whose AUTO_INCREMENT column is no unique key",
         .pszCreate = "(id INT NOT NULL AUTO_INCREMENT, w INT, KEY (id))", .pszRows = "(5, 0)",
         .nConnections = kUnicode | kOlder, .acts = {Act::kAddModify, Act::kAddDelete}, .pszKey = L"id",
         .pszHostRow = "1", .pszCheck = "id, w", .pszAddItem = L"id", .bOlderRefuses = true,
         .pszAddSends = "RETURNING `id`,NULL"},
        {.pszName = "added row whose AUTO_INCREMENT column is no unique key, beside a primary key",
         .pszCreate = "(k INT NOT NULL PRIMARY KEY, id INT NOT NULL AUTO_INCREMENT, w INT, KEY (id))",
         .pszRows = "(5, 5, 0)", .nConnections = kUnicode | kOlder, .acts = {Act::kAddModify, Act::kAddDelete},
         .pszKey = L"k", .pszHostRow = "1", .pszCheck = "k, id, w", .pszAddItem = L"id", .nOlderAddStatements = 2,
         .pszSecondItem = L"k", .pszSecondValue = L"6", .pszAddSends = "RETURNING NULL,`id`,NULL"},
        // Read back by a binary unique key of every byte value: beside it a
        // row holding the bytes that are a text of the connection.
        {.pszName = "added row read back by a binary unique key holding 0xFF",
         .pszCreate = "(id INT NOT NULL AUTO_INCREMENT, k VARBINARY(1100) NULL, w INT, UNIQUE KEY (k), KEY (id))",
         .pszRows = "(5, X'00', 0), (7, X'41', 0)", .nConnections = kBoth | kOlder,
         .acts = {Act::kAddModify, Act::kAddDelete}, .pszKey = L"id", .pszHostRow = "1", .pszCheck = "id, HEX(k), w",
         .pszAddItem = L"id", .nOlderAddStatements = 2, .bLast = true, .pszSecondItem = L"k",
         .pszSecondValue = L"X'FF00FE'"},
        // A text the server cuts or converts (an empty sql_mode): the added
        // row is named by what it stored.
        {.pszName = "added copy whose text key the server cuts",
         .pszCreate = "(k VARCHAR(3) CHARACTER SET utf8mb4 NOT NULL PRIMARY KEY, w INT)", .pszRows = "('xyz', 0)",
         .nConnections = kBoth | kOlder, .acts = {Act::kAddModify, Act::kAddDelete}, .pszKey = L"k",
         .pszHostRow = "1", .pszCheck = "HEX(k), w", .pszSession = L"SET SESSION sql_mode = ''",
         .pszAddItem = L"k", .pszAddValue = L"'abcdef'"},
        {.pszName = "added copy whose ascii text key the server converts",
         .pszCreate = "(k VARCHAR(8) CHARACTER SET ascii NOT NULL PRIMARY KEY, w INT)", .pszRows = "('xyz', 0)",
         .nConnections = kBoth | kOlder, .acts = {Act::kAddModify, Act::kAddDelete}, .pszKey = L"k",
         .pszHostRow = "1", .pszCheck = "HEX(k), w", .pszSession = L"SET SESSION sql_mode = ''",
         .pszAddItem = L"k", .pszAddValue = L"'\u00e9'"},
        {.pszName = "added copy without a key whose texts the server cuts and converts",
         .pszCreate = "(tag CHAR(1), s VARCHAR(3) CHARACTER SET ascii, w INT)", .pszRows = "('p', 'x', 0), ('q', 'a?', 0)",
         .nConnections = kBoth | kOlder, .acts = {Act::kAddModify, Act::kAddDelete}, .pszKey = L"tag",
         .pszHostRow = "1", .pszCheck = "tag, HEX(s), w", .pszSession = L"SET SESSION sql_mode = ''",
         .pszAddItem = L"s", .pszAddValue = L"'a\u00e9cdef'", .bOlderRefuses = true},
        // --- A row deleted and added again, then modified without a read;
        // a row modified after a transaction that wrote it was committed:
        // the modify changes the row the host holds, and only it.
        {.pszName = "two writes of a keyed row", .pszCreate = "(k INT NOT NULL PRIMARY KEY, tag CHAR(1), w INT)",
         .pszRows = "(1, 'p', 1), (2, 'q', 1)", .nConnections = kUnicode,
         .acts = {Act::kDeleteAddModify, Act::kCommitThenModify}, .pszKey = L"k", .pszPickItem = L"tag",
         .pszPickText = L"p", .pszHostRow = "tag = 'p'", .pszCheck = "k, tag, w"},
        {.pszName = "two writes of a row without a key",
         .pszCreate = "(a INT, s VARCHAR(8), d DATETIME(6), f FLOAT, w INT, KEY (a))",
         .pszRows = "(1, 'a', '2020-01-01 10:00:00.5', 0.1, 1), (1, 'b', '2020-01-01 10:00:00.5', 0.1, 1)",
         .nConnections = kBoth | kOlder, .acts = {Act::kDeleteAddModify, Act::kCommitThenModify}, .pszKey = L"a",
         .pszPickItem = L"s", .pszPickText = L"a", .pszHostRow = "s = 'a'",
         .pszCheck = "a, s, CAST(d AS CHAR), f + 0e0, w", .bOlderRefuses = true},
        {.pszName = "two writes of a row with an automatic identifier",
         .pszCreate = "(id INT NOT NULL AUTO_INCREMENT PRIMARY KEY, tag CHAR(1), w INT)",
         .pszRows = "(1, 'p', 1), (2, 'q', 1)", .nConnections = kUnicode | kOlder,
         .acts = {Act::kDeleteAddModify, Act::kCommitThenModify}, .pszKey = L"id", .pszPickItem = L"tag",
         .pszPickText = L"p", .pszHostRow = "tag = 'p'", .pszCheck = "tag, w"},
        {.pszName = "two writes of a keyed row of a text and a date-time",
         .pszCreate = "(k INT NOT NULL PRIMARY KEY, s VARCHAR(8), d DATETIME(3), w INT)",
         .pszRows = "(1, 'p', '2020-01-01 10:00:00.5', 1), (2, 'q', '2020-01-01 10:00:00.5', 1)",
         .nConnections = kBoth | kOlder, .acts = {Act::kDeleteAddModify, Act::kCommitThenModify}, .pszKey = L"k",
         .pszPickItem = L"s", .pszPickText = L"p", .pszHostRow = "s = 'p'", .pszCheck = "k, s, w"},
        {.pszName = "two writes of a row without a key of texts and zero dates",
         .pszCreate = "(s VARCHAR(8) CHARACTER SET latin1, c CHAR(4), d DATE, t TIMESTAMP(3) NULL, w INT, KEY (s))",
         .pszRows = "('p', 'a ', '2020-00-00', '2020-01-01 10:00:00.5', 1), (X'81', 'b', '0000-00-00', NULL, 1)",
         .nConnections = kBoth | kOlder, .acts = {Act::kDeleteAddModify, Act::kCommitThenModify}, .pszKey = L"s",
         .pszPickItem = L"c", .pszPickText = L"a", .pszHostRow = "s = 'p'", .pszCheck = "HEX(s), c, CAST(d AS CHAR), w",
         .pszSession = L"SET SESSION sql_mode = ''", .bOlderRefuses = true},
        // --- Zero-in-date values where the sql_mode allows them: an added
        // copy is named by what the server stored.
        {.pszName = "added copy of zero-in-date values without a key",
         .pszCreate = "(tag CHAR(1), d DATE, t DATETIME, w INT)",
         .pszRows = "('p', '2020-00-00', '0000-00-00 00:00:00', 0)", .nConnections = kBoth | kOlder,
         .acts = {Act::kAddModify, Act::kAddDelete}, .pszKey = L"tag", .pszHostRow = "1",
         .pszCheck = "tag, CAST(d AS CHAR), w", .pszSession = L"SET SESSION sql_mode = ''",
         .bOlderRefuses = true, .bCopied = true},
        {.pszName = "added copy of zero-in-date values beside a key",
         .pszCreate = "(id INT NOT NULL PRIMARY KEY, d DATE NOT NULL, t DATETIME(3) NULL, w INT, KEY (d))",
         .pszRows = "(1, '2020-00-00', '2020-01-00 10:00:00.5', 0)", .nConnections = kBoth | kOlder,
         .acts = {Act::kAddModify, Act::kAddDelete}, .pszKey = L"d", .pszHostRow = "1",
         .pszCheck = "id, CAST(d AS CHAR), CAST(t AS CHAR), w", .pszSession = L"SET SESSION sql_mode = ''",
         .pszAddItem = L"id", .pszAddValue = L"2", .bCopied = true},
        {.pszName = "added copy of a zero-in-date key",
         .pszCreate = "(d DATE NOT NULL PRIMARY KEY, w INT)", .pszRows = "('2020-00-00', 0)",
         .nConnections = kUnicode, .acts = {Act::kAddModify, Act::kAddDelete}, .pszKey = L"d", .pszHostRow = "1",
         .pszCheck = "CAST(d AS CHAR), w", .pszSession = L"SET SESSION sql_mode = ''", .pszAddItem = L"d",
         .pszAddValue = L"'20200100'"},
        // A value the server rounds or cuts at the add names the added row
        // as stored: returned, or on an older server by the key as stored.
        {.pszName = "added row whose DECIMAL key the server rounds",
         .pszCreate = "(k DECIMAL(5,2) NOT NULL PRIMARY KEY, w INT)", .pszRows = "(1, 0)",
         .nConnections = kBoth | kOlder, .acts = {Act::kAddModify, Act::kAddDelete}, .pszKey = L"k",
         .pszHostRow = "1", .pszCheck = "CAST(k AS CHAR), w", .pszAddItem = L"k", .pszAddValue = L"'2.005'"},
        {.pszName = "added row whose DATETIME key the server cuts",
         .pszCreate = "(k DATETIME NOT NULL PRIMARY KEY, w INT)", .pszRows = "('2000-01-01', 0)",
         .nConnections = kBoth | kOlder, .acts = {Act::kAddModify, Act::kAddDelete}, .pszKey = L"k",
         .pszHostRow = "1", .pszCheck = "CAST(k AS CHAR), w", .pszAddItem = L"k",
         .pszAddValue = L"'20200101100000600'"},
        {.pszName = "added row without a key whose BIT the server clips",
         .pszCreate = "(b BIT(4), w INT)", .pszRows = "(0, 0)", .nConnections = kUnicode | kOlder,
         .acts = {Act::kAddModify, Act::kAddDelete}, .pszKey = L"w", .pszHostRow = "1", .pszCheck = "HEX(b), w",
         .pszSession = L"SET SESSION sql_mode = ''", .pszAddItem = L"b", .pszAddValue = L"255",
         .bOlderRefuses = true},
        // A key the item holds to milliseconds: the copy's key is what the
        // item held, and the row it was copied from, alike to the
        // millisecond, is not changed with it.
        {.pszName = "added copy of a TIME(6) key past milliseconds",
         .pszCreate = "(k TIME(6) NOT NULL PRIMARY KEY, tag CHAR(1), w INT)",
         .pszRows = "('10:00:00.000001', 'p', 0)", .nConnections = kBoth | kOlder,
         .acts = {Act::kAddModify, Act::kAddDelete}, .pszKey = L"k", .pszHostRow = "1",
         .pszCheck = "CAST(k AS CHAR), tag, w"},
        {.pszName = "added copy of a DATETIME(6) unique key past milliseconds",
         .pszCreate = "(tag CHAR(1), d DATETIME(6) NULL, w INT, UNIQUE KEY (d))",
         .pszRows = "('p', '2024-01-01 10:00:00.123456', 0)", .nConnections = kBoth | kOlder,
         .acts = {Act::kAddModify, Act::kAddDelete}, .pszKey = L"tag", .pszHostRow = "1",
         .pszCheck = "tag, CAST(d AS CHAR), w"},
        // --- The server stores more than a modify writes (a trigger before
        // updates, an ON UPDATE column, a generated unique key, NULL written
        // into a TIMESTAMP key): the record takes what it stored, read back
        // by a condition that can meet that row only, or names no row, and
        // the next write is refused (user error 101, nothing sent). The row
        // beside it, alike in what the write left, never changes.
        {.pszName = "a trigger before updates moving an integer, no key", .pszCreate = "(a INT, w INT)",
         .pszRows = "(1, 0), (1, 7)", .nConnections = kUnicode | kOlder | kHidden,
         .acts = {Act::kWriteThenModify, Act::kWriteThenDelete}, .pszKey = L"a", .pszPickItem = L"w",
         .pszPickText = L"0", .pszHostRow = "a = 101", .pszCheck = "a, w", .pszAddItem = L"w", .pszAddValue = L"7",
         .pszUpdateTrigger = "SET NEW.a = NEW.a + 100", .bRefusedAfterWrite = true},
        {.pszName = "a trigger before updates moving a text, no key", .pszCreate = "(s VARCHAR(8), w INT)",
         .pszRows = "('a', 0), ('a', 7)", .nConnections = kBoth | kOlder,
         .acts = {Act::kWriteThenModify, Act::kWriteThenDelete}, .pszKey = L"s", .pszPickItem = L"w",
         .pszPickText = L"0", .pszHostRow = "s = 'ax'", .pszCheck = "s, w", .pszAddItem = L"w", .pszAddValue = L"7",
         .pszUpdateTrigger = "SET NEW.s = CONCAT(NEW.s, 'x')", .bRefusedAfterWrite = true},
        {.pszName = "a trigger before updates moving a date, no key", .pszCreate = "(d DATE, w INT)",
         .pszRows = "('2020-01-01', 0), ('2020-01-01', 7)", .nConnections = kBoth | kOlder,
         .acts = {Act::kWriteThenModify, Act::kWriteThenDelete}, .pszKey = L"d", .pszPickItem = L"w",
         .pszPickText = L"0", .pszHostRow = "d = '2020-01-02'", .pszCheck = "CAST(d AS CHAR), w", .pszAddItem = L"w",
         .pszAddValue = L"7", .pszUpdateTrigger = "SET NEW.d = NEW.d + INTERVAL 1 DAY", .bRefusedAfterWrite = true},
        // A trigger may set the key itself: no value names the row stored.
        {.pszName = "a trigger before updates moving the primary key",
         .pszCreate = "(id INT NOT NULL PRIMARY KEY, w INT)", .pszRows = "(1, 0), (2, 7)",
         .nConnections = kUnicode | kOlder, .acts = {Act::kWriteThenModify, Act::kWriteThenDelete}, .pszKey = L"id",
         .pszHostRow = "id = 101", .pszCheck = "id, w", .pszAddItem = L"w", .pszAddValue = L"7",
         .pszUpdateTrigger = "SET NEW.id = NEW.id + 100", .bRefusedAfterWrite = true},
        {.pszName = "a trigger before updates of another column beside a primary key",
         .pszCreate = "(id INT NOT NULL PRIMARY KEY, n INT, w INT)", .pszRows = "(1, 0, 0), (2, 1, 7)",
         .nConnections = kUnicode, .acts = {Act::kWriteThenModify}, .pszKey = L"id", .pszHostRow = "id = 1",
         .pszCheck = "id, n, w", .pszAddItem = L"w", .pszAddValue = L"7", .pszUpdateTrigger = "SET NEW.n = NEW.n + 1",
         .bRefusedAfterWrite = true},
        // The server's clock: twins in every other column cannot be told
        // apart once the host's row has it; a row that differs in another
        // column is read back, and named by its clock.
        {.pszName = "an ON UPDATE column beside a twin, no key",
         .pszCreate = "(a INT, ts TIMESTAMP NOT NULL DEFAULT '2000-01-01 00:00:00' ON UPDATE CURRENT_TIMESTAMP, w INT)",
         .pszRows = "(1, '2000-01-01 00:00:00', 0), (1, '2000-01-01 00:00:00', 7)", .nConnections = kBoth | kOlder,
         .acts = {Act::kWriteThenModify, Act::kWriteThenDelete}, .pszKey = L"a", .pszPickItem = L"w",
         .pszPickText = L"0", .pszHostRow = "ts > '2000-01-01 00:00:00'",
         .pszCheck = "a, ts = '2000-01-01 00:00:00', w", .pszAddItem = L"w", .pszAddValue = L"7",
         .bRefusedAfterWrite = true},
        {.pszName = "an ON UPDATE column, no key",
         .pszCreate = "(a INT, ts TIMESTAMP NOT NULL DEFAULT '2000-01-01 00:00:00' ON UPDATE CURRENT_TIMESTAMP, w INT)",
         .pszRows = "(1, '2000-01-01 00:00:00', 0), (1, '2000-01-01 00:00:00', 5)", .nConnections = kBoth | kOlder,
         .acts = {Act::kWriteThenModify, Act::kWriteThenDelete}, .pszKey = L"a", .pszPickItem = L"w",
         .pszPickText = L"0", .pszHostRow = "ts > '2000-01-01 00:00:00'",
         .pszCheck = "a, ts = '2000-01-01 00:00:00', w", .pszAddItem = L"w", .pszAddValue = L"7"},
        {.pszName = "an ON UPDATE column beside a primary key",
         .pszCreate = "(id INT NOT NULL PRIMARY KEY, ts TIMESTAMP NOT NULL DEFAULT '2000-01-01 00:00:00' ON UPDATE "
                      "CURRENT_TIMESTAMP, w INT)",
         .pszRows = "(1, '2000-01-01 00:00:00', 0), (2, '2000-01-01 00:00:00', 0)", .nConnections = kBoth | kOlder,
         .acts = {Act::kWriteThenModify}, .pszKey = L"id", .pszHostRow = "id = 1",
         .pszCheck = "id, ts = '2000-01-01 00:00:00', w", .pszSession = L"SET SESSION time_zone = '+00:00'",
         .pszAddItem = L"w", .pszAddValue = L"7", .pszFilledItem = L"ts",
         .pszFilledRead = "DATE_FORMAT(ts, '%Y%m%d%H%i%s000')"},
        // NULL written into a TIMESTAMP unique key (the server stores its
        // clock) while the server also moves another column: the row is not
        // named by the column it moved, nor by a DECIMAL its item holds
        // less of; beside it a row alike in the rest.
        {.pszName = "NULL into a TIMESTAMP key under a trigger before updates",
         .pszCreate = "(k INT, d DECIMAL(65,30), ts TIMESTAMP NOT NULL DEFAULT '2000-01-01 00:00:00', w INT, "
                      "UNIQUE (ts))",
         .pszRows = "(1, 0.100000000000000000000000000001, '2030-01-01 00:00:00', 7), "
                    "(1, 0.200000000000000000000000000001, '2031-01-01 00:00:00', 7)",
         .nConnections = kBoth | kOlder, .acts = {Act::kWriteThenModify, Act::kWriteThenDelete}, .pszKey = L"ts",
         .pszHostRow = "k = 101", .pszCheck = "k, CAST(d AS CHAR), ts < '2030-01-01', w",
         .pszSession = L"SET SESSION sql_mode = '', explicit_defaults_for_timestamp = OFF", .pszAddItem = L"ts",
         .pszUpdateTrigger = "SET NEW.k = NEW.k + 100", .bRefusedAfterWrite = true},
        {.pszName = "NULL into a TIMESTAMP key beside an ON UPDATE column",
         .pszCreate = "(k INT, d DECIMAL(65,30), ts TIMESTAMP NOT NULL DEFAULT '2000-01-01 00:00:00', u TIMESTAMP "
                      "NULL DEFAULT NULL ON UPDATE CURRENT_TIMESTAMP, w INT, UNIQUE (ts))",
         .pszRows = "(1, 0.100000000000000000000000000001, '2030-01-01 00:00:00', NULL, 7), "
                    "(1, 0.200000000000000000000000000001, '2031-01-01 00:00:00', NULL, 7)",
         .nConnections = kBoth | kOlder, .acts = {Act::kWriteThenModify, Act::kWriteThenDelete}, .pszKey = L"ts",
         .pszHostRow = "ts < '2030-01-01'", .pszCheck = "k, CAST(d AS CHAR), ts < '2030-01-01', u IS NULL, w",
         .pszSession = L"SET SESSION sql_mode = '', explicit_defaults_for_timestamp = OFF", .pszAddItem = L"ts",
         .bRefusedAfterWrite = true},
        {.pszName = "NULL into a TIMESTAMP key beside an ON UPDATE column, the other row apart",
         .pszCreate = "(k INT, d DECIMAL(65,30), ts TIMESTAMP NOT NULL DEFAULT '2000-01-01 00:00:00', u TIMESTAMP "
                      "NULL DEFAULT NULL ON UPDATE CURRENT_TIMESTAMP, w INT, UNIQUE (ts))",
         .pszRows = "(1, 0.100000000000000000000000000001, '2030-01-01 00:00:00', NULL, 7), "
                    "(1, 0.200000000000000000000000000001, '2031-01-01 00:00:00', NULL, 5)",
         .nConnections = kBoth | kOlder, .acts = {Act::kWriteThenModify, Act::kWriteThenDelete}, .pszKey = L"ts",
         .pszHostRow = "ts < '2030-01-01'", .pszCheck = "k, CAST(d AS CHAR), ts < '2030-01-01', u IS NULL, w",
         .pszSession = L"SET SESSION sql_mode = '', explicit_defaults_for_timestamp = OFF", .pszAddItem = L"ts"},
        // A unique key the server generates from the column written: the
        // next write is named by the key as it now is, also once another
        // connection added a row of the old one.
        {.pszName = "a unique key generated from the column written",
         .pszCreate = "(a INT, g INT AS (a + 100) STORED UNIQUE, w INT)", .pszRows = "(1, DEFAULT, 0)",
         .nConnections = kBoth | kOlder, .acts = {Act::kWriteThenModify, Act::kWriteThenDelete}, .pszKey = L"a",
         .pszHostRow = "a = 2", .pszCheck = "a, g, w", .pszAddItem = L"a", .pszAddValue = L"2",
         .pszFilledItem = L"g", .pszBetweenWrites = "INSERT INTO <t> (a, w) VALUES (1, 5)"},
        // --- Through an updatable view, the table under it: its trigger,
        // its AUTO_INCREMENT key (the view shows neither, nor a key).
        {.pszName = "added copy through a view whose table's trigger changes the key",
         .pszCreate = "(id INT NOT NULL PRIMARY KEY, w INT)", .pszRows = "(5, 0)", .nConnections = kUnicode | kOlder,
         .acts = {Act::kAddModify, Act::kAddDelete}, .pszKey = L"id", .pszHostRow = "1", .pszCheck = "id, w",
         .bOlderRefuses = true, .pszTrigger = "SET NEW.id = NEW.id + 100", .pszAddSends = "RETURNING `id`,`w`",
         .pszView = "SELECT id, w FROM <b>"},
        {.pszName = "added row through a view over an AUTO_INCREMENT key left NULL",
         .pszCreate = "(id INT NOT NULL AUTO_INCREMENT PRIMARY KEY, w INT)", .pszRows = "(1, 0)",
         .nConnections = kUnicode | kOlder, .acts = {Act::kAddModify, Act::kAddDelete}, .pszKey = L"id",
         .pszHostRow = "1", .pszCheck = "id, w", .pszAddItem = L"id", .bOlderRefuses = true,
         .pszAddSends = "RETURNING `id`,NULL", .pszView = "SELECT x.id, x.w FROM <b> x"},
        {.pszName = "a view over a table with a trigger before updates, no key", .pszCreate = "(a INT, w INT)",
         .pszRows = "(1, 0), (1, 7)", .nConnections = kUnicode | kOlder,
         .acts = {Act::kWriteThenModify, Act::kWriteThenDelete}, .pszKey = L"a", .pszPickItem = L"w",
         .pszPickText = L"0", .pszHostRow = "a = 101", .pszCheck = "a, w", .pszAddItem = L"w", .pszAddValue = L"7",
         .pszUpdateTrigger = "SET NEW.a = NEW.a + 100", .pszView = "SELECT a, w FROM <b> WHERE a > 0",
         .bRefusedAfterWrite = true},
        {.pszName = "a view over a table with an ON UPDATE column and a computed column, no key",
         .pszCreate = "(a INT, ts TIMESTAMP NOT NULL DEFAULT '2000-01-01 00:00:00' ON UPDATE CURRENT_TIMESTAMP, w INT)",
         .pszRows = "(1, '2000-01-01 00:00:00', 0), (1, '2000-01-01 00:00:00', 5)", .nConnections = kUnicode | kOlder,
         .acts = {Act::kWriteThenModify}, .pszKey = L"a", .pszPickItem = L"w", .pszPickText = L"0",
         .pszHostRow = "moved", .pszCheck = "a, moved, w", .pszAddItem = L"w", .pszAddValue = L"7",
         .pszFilledItem = L"moved",
         .pszView = "SELECT a, w, ts > '2000-01-01' AS moved FROM <b>"},
        // A view over a table the host's user cannot see: the catalog cannot
        // tell what the server sets there, so any column.
        {.pszName = "a view over a table the user cannot see", .pszCreate = "(id INT NOT NULL PRIMARY KEY, w INT)",
         .pszRows = "(5, 0)", .nConnections = kUnicode | kOlder,
         .acts = {Act::kAddModify, Act::kAddDelete, Act::kWriteThenModify}, .pszKey = L"id", .pszHostRow = "id = 6",
         .pszCheck = "id, w", .pszAddItem = L"id", .pszAddValue = L"6", .bOlderRefuses = true,
         .pszAddSends = "RETURNING `id`,`w`", .pszView = "SELECT id, w FROM <b>", .bBaseHidden = true,
         .bRefusedAfterWrite = true},
        // --- Triggers the catalog does not show the user (no TRIGGER
        // privilege, a server that hides them): the server may set any
        // column, and an added row no key of known value names is refused.
        {.pszName = "added copy whose key a hidden trigger changes",
         .pszCreate = "(id INT NOT NULL PRIMARY KEY, w INT)", .pszRows = "(5, 0)", .nConnections = kHidden,
         .acts = {Act::kAddModify, Act::kAddDelete}, .pszKey = L"id", .pszHostRow = "1", .pszCheck = "id, w",
         .bOlderRefuses = true, .pszTrigger = "SET NEW.id = NEW.id + 100"},
        {.pszName = "added copy whose text key a hidden trigger changes",
         .pszCreate = "(k VARCHAR(8) NOT NULL PRIMARY KEY, w INT)", .pszRows = "('a', 0)", .nConnections = kHidden,
         .acts = {Act::kAddModify, Act::kAddDelete}, .pszKey = L"k", .pszHostRow = "1", .pszCheck = "k, w",
         .bOlderRefuses = true, .pszTrigger = "SET NEW.k = CONCAT(NEW.k, 'x')"},
        {.pszName = "added copy whose unique key a hidden trigger changes",
         .pszCreate = "(tag CHAR(1), u INT NULL, w INT, UNIQUE KEY (u))", .pszRows = "('p', 5, 0)",
         .nConnections = kHidden, .acts = {Act::kAddModify, Act::kAddDelete}, .pszKey = L"tag", .pszHostRow = "1",
         .pszCheck = "tag, u, w", .bOlderRefuses = true, .pszTrigger = "SET NEW.u = NEW.u + 100"},
        {.pszName = "added copy without a key whose column a hidden trigger changes", .pszCreate = "(a INT, w INT)",
         .pszRows = "(1, 0)", .nConnections = kHidden, .acts = {Act::kAddModify, Act::kAddDelete}, .pszKey = L"a",
         .pszHostRow = "1", .pszCheck = "a, w", .bOlderRefuses = true, .pszTrigger = "SET NEW.a = NEW.a + 100"},
        // A table without a trigger is no table the catalog shows none of.
        {.pszName = "added copy of integers without a key, triggers hidden", .pszCreate = "(x INT, w INT)",
         .pszRows = "(1, 0)", .nConnections = kHidden, .acts = {Act::kAddModify, Act::kAddDelete}, .pszKey = L"x",
         .pszHostRow = "1", .pszCheck = "x, w", .bOlderRefuses = true},
        // --- TIME, BIT and TIMESTAMP as the server reads them.
        {"TIME without a key", "(x TIME(6), tag CHAR(1), w INT)",
         "('12:00:00.000001', 'p', 1), ('12:00:00', 'q', 1)", kBoth, {Act::kModify, Act::kDelete}, L"tag", L"tag",
         L"p", "tag = 'p'", "CAST(x AS CHAR), tag, w"},
        {"TIME(3) key", "(k TIME(3) NOT NULL PRIMARY KEY, tag CHAR(1), w INT)",
         "('12:00:00.123', 'p', 1), ('12:00:00', 'q', 1)", kUnicode,
         {Act::kModify, Act::kDelete}, L"tag", L"tag", L"p", "tag = 'p'", "CAST(k AS CHAR), tag, w"},
        {"browse completed by a nullable unique key after another column",
         "(r INT NOT NULL, id INT NULL, s DATE NULL, UNIQUE KEY (id), KEY (s))",
         "(1, 3, '2020-01-01'), (2, 1, '2020-01-01'), (3, 2, '2020-01-01'), (4, 5, NULL), (5, 4, '2020-01-02'), "
         "(6, 6, '2020-01-01')",
         kUnicode, {Act::kBrowse}, L"s", nullptr, nullptr, nullptr, "id"},
        {"exact twins beside a nullable unique key browsed by it",
         "(id INT NOT NULL, s YEAR NULL, UNIQUE KEY (s))",
         "(1, NULL), (1, NULL), (6, 2001), (2, NULL), (3, 1999), (2, NULL)", kUnicode, {Act::kBrowse}, L"s", nullptr,
         nullptr, nullptr, "id"},
        {"exact twins whose composite unique key has a NULL part",
         "(id INT NOT NULL, s INT NULL, t DECIMAL(5,2) NULL, UNIQUE KEY (s, t))",
         "(4, 0, NULL), (4, 0, NULL), (6, 0, NULL), (7, 0, 0.01), (8, 0, 1.50), (2, NULL, 0.01), (3, NULL, 0.01), "
         "(9, 5, NULL), (10, 5, 2)",
         kUnicode, {Act::kBrowse}, L"s", nullptr, nullptr, nullptr, "id"},
        {"a composite unique key with NULL parts browsed by it, beside a primary key",
         "(id INT NOT NULL, s BINARY(3) NULL, t VARCHAR(8) COLLATE utf8mb4_german2_ci NULL, "
         "p BINARY(3) NOT NULL PRIMARY KEY, UNIQUE KEY k (s, t))",
         "(1, X'61', 'Ä', X'FF00FF'), (2, NULL, NULL, X''), (5, NULL, NULL, X'4100'), (6, X'62', NULL, X'01')",
         kBoth, {Act::kBrowse}, L"k", nullptr, nullptr, nullptr, "id"},
        // A composite unique key with NULL parts names no row: a block goes
        // on among the rows equal to it, by the key that completes it.
        {"composite unique key with NULL parts browsed by it",
         "(id INT NOT NULL, s DATETIME(6) NULL, b SMALLINT NULL, c BINARY(3) NOT NULL PRIMARY KEY, "
         "UNIQUE KEY k (s, b))",
         "(2, NULL, NULL, 'a'), (1, NULL, NULL, 'A'), (5, '2020-01-01 10:00:00.123', -1, ''), "
         "(3, '2020-01-01 10:00:00.123', NULL, 'b'), (4, '2020-01-01 10:00:00.123', NULL, 'c')",
         kUnicode, {Act::kBrowse}, L"k", nullptr, nullptr, nullptr, "id"},
        {"ties of a key before a nullable ENUM unique key and a YEAR 0 primary key",
         "(id INT NOT NULL, s DATE NULL, e ENUM('x','y','zz','') NULL, y YEAR NOT NULL, PRIMARY KEY (y), "
         "UNIQUE KEY (e), KEY (s))",
         "(1, '1000-01-01', NULL, 0), (2, '1000-01-01', 'y', 1901), (3, '1000-01-01', '', 1999), "
         "(4, '1000-01-01', NULL, 2000), (5, '1000-01-01', 'x', 2001), (6, '2020-01-01', 'zz', 2155)",
         kBoth, {Act::kBrowse}, L"s", nullptr, nullptr, nullptr, "id"},
        // A TIMESTAMP names no row exactly: the next block goes on by every
        // column, a YEAR 0 among them, compared as its year (as a date the
        // server reads 2000, and the row came again).
        {"ties completed by every column, a YEAR 0 among them",
         "(id INT NOT NULL, s TINYINT NULL, c CHAR(6) COLLATE utf8mb4_unicode_520_ci NOT NULL, "
         "t TIMESTAMP(3) NOT NULL, y YEAR NULL, PRIMARY KEY (c, t), KEY (s))",
         "(1, 5, '', '2020-01-01 10:00:00', 0), (3, 5, 'abc', '2020-01-01 10:00:00', 2000), "
         "(4, 5, 'abc', '2020-01-01 10:00:01', 0), (2, 5, '', '2020-01-01 10:00:01', 1901)",
         kBoth, {Act::kBrowse}, L"s", nullptr, nullptr, nullptr, "id"},
        {"zero dates of a NOT NULL key browsed",
         "(id INT NOT NULL PRIMARY KEY, s DATE NOT NULL, KEY (s))",
         "(1, '0000-00-00'), (2, '2020-01-01'), (3, '0000-00-00'), (4, '1000-01-01'), (5, '2020-01-01')", kUnicode,
         {Act::kBrowse}, L"s", nullptr, nullptr, nullptr, "id"},
        {"TIME key browsed",
         "(id INT NOT NULL PRIMARY KEY, s TIME(6), KEY (s))",
         "(1, '12:00:00.000001'), (2, '12:00:00'), (3, '00:00:00'), (4, '12:00:00.000001'), (5, '23:59:59.999999'), "
         "(6, NULL), (7, '12:00:00.0005')",
         kUnicode, {Act::kBrowse}, L"s", nullptr, nullptr, nullptr, "id"},
        {"BIT key, strict", "(k BIT(8) NOT NULL PRIMARY KEY, tag CHAR(1), w INT)",
         "(b'10000001', 'p', 1), (0, 'q', 1)", kUnicode, {Act::kModify, Act::kDelete}, L"tag", L"tag", L"p",
         "tag = 'p'", "HEX(k), tag, w", nullptr, nullptr, L"SET SESSION sql_mode = DEFAULT"},
        {"BIT key, empty sql_mode", "(k BIT(8) NOT NULL PRIMARY KEY, tag CHAR(1), w INT)",
         "(b'10000001', 'p', 1), (0, 'q', 1)", kUnicode, {Act::kModify, Act::kDelete}, L"tag", L"tag", L"p",
         "tag = 'p'", "HEX(k), tag, w", nullptr, nullptr, L"SET SESSION sql_mode = ''"},
        {"BIT without a key, empty sql_mode", "(b BIT(8), w INT, KEY (b))", "(b'10000001', 1), (0, 1)", kUnicode,
         {Act::kModify, Act::kDelete}, L"b", nullptr, nullptr, "b = 0x81", "HEX(b), w", nullptr, nullptr,
         L"SET SESSION sql_mode = ''", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 1, 1, false, true},
        {"BIT key browsed and searched", "(id INT NOT NULL PRIMARY KEY, s BIT(8), KEY (s))",
         "(1, b'10000001'), (2, 0), (3, b'1'), (4, b'10000001'), (5, NULL), (6, b'11111111'), (7, b'1000000')",
         kUnicode, {Act::kBrowse, Act::kSearch}, L"s", nullptr, nullptr, nullptr, "id", nullptr, nullptr,
         L"SET SESSION sql_mode = DEFAULT", nullptr, nullptr, "s = 0x81", nullptr, nullptr, nullptr, 1, 1, false,
         false, "\x81"},
        // Texts alike in their first 600 characters, whose weight runs past
        // the server's default sort length (1024 bytes), browsed by a
        // composite key beginning with the primary key.
        {"long texts alike in their first 600 characters", kLongTexts, kLongTextRows, kBoth, {Act::kBrowse}, L"k2",
         nullptr, nullptr, nullptr, "id"},
        // An ENUM or a SET is ordered by the member's number, not its text;
        // the empty member and the error value (0) read alike.
        {"ENUM key browsed and searched", "(id INT NOT NULL PRIMARY KEY, s ENUM('x','y','zz','a',''), KEY (s))",
         "(1, 'zz'), (2, 'x'), (3, 'a'), (4, NULL), (5, 'y'), (6, 'zz'), (7, ''), (8, 0), (9, 'x'), (10, 'a')", kBoth,
         {Act::kBrowse, Act::kSearch}, L"s", nullptr, nullptr, nullptr, "id", nullptr, nullptr, nullptr, L"zz",
         nullptr, "s = 'zz'"},
        {"SET key browsed", "(id INT NOT NULL PRIMARY KEY, s SET('x','y','zz'), KEY (s))",
         "(1, 'zz'), (2, 'x,y'), (3, 'y'), (4, NULL), (5, ''), (6, 'x,zz'), (7, 'x'), (8, 'y'), (9, 'y,zz')", kBoth,
         {Act::kBrowse}, L"s", nullptr, nullptr, nullptr, "id"},
        {"ENUM key of the empty member beside the error value",
         "(k ENUM('a','') NOT NULL PRIMARY KEY, tag CHAR(1), w INT)", "(2, 'p', 1), (0, 'q', 1)", kBoth,
         {Act::kModify, Act::kDelete}, L"tag", L"tag", L"p", "tag = 'p'", "k + 0, tag, w"},
        {"TIMESTAMP key after a zone change", "(k TIMESTAMP(6) NOT NULL PRIMARY KEY, tag CHAR(1), w INT)",
         "('2024-01-01 10:00:00', 'p', 1), ('2024-01-01 10:00:01', 'q', 1)", kBoth, {Act::kModify, Act::kDelete},
         L"tag", L"tag", L"p", "tag = 'p'", "CAST(UNIX_TIMESTAMP(k) AS CHAR), tag, w", nullptr, nullptr, nullptr,
         nullptr, nullptr, nullptr, L"SET time_zone = '+09:00'"},
        {"TIMESTAMP key browsed across a zone change",
         "(id INT NOT NULL PRIMARY KEY, s TIMESTAMP(6) NULL DEFAULT NULL, KEY (s))",
         "(1, '2024-01-01 10:00:00'), (2, '2024-01-01 11:00:00'), (3, '2024-01-01 12:00:00'), "
         "(4, '2024-01-01 13:00:00'), (5, '2024-01-01 14:00:00'), (6, '2024-01-01 15:00:00'), "
         "(7, '2024-01-01 10:30:00')",
         kBoth, {Act::kBrowse}, L"s", nullptr, nullptr, nullptr, "id", nullptr, nullptr, nullptr, nullptr, nullptr,
         nullptr, L"SET time_zone = '-09:00'"},
        // --- A search value reaches the server as the host gave it.
        {"cp1251 key searched by a character beyond code page 1252",
         "(id INT NOT NULL PRIMARY KEY, s VARCHAR(8) CHARACTER SET cp1251, KEY (s))",
         "(1, _utf8mb4 X'D191'), (2, '?'), (3, _utf8mb4 X'D191'), (4, _utf8mb4 X'D0B5'), (5, 'a')", kUnicode,
         {Act::kSearch}, L"s", nullptr, nullptr, nullptr, "id", nullptr, nullptr, nullptr, L"\u0451", nullptr,
         "s = _utf8mb4 X'D191'"},
        // --- Long values are named within the packet.
        {"long text without a key", "(tag CHAR(1), s LONGTEXT, w INT)",
         "('p', REPEAT('a', 5000000), 1), ('q', CONCAT(REPEAT('a', 4999999), 'b'), 1)", kUnicode,
         {Act::kModify, Act::kDelete}, L"tag", L"tag", L"p", "tag = 'p'", "tag, MD5(s), w"},
        {"long blob without a key", "(tag CHAR(1), b LONGBLOB, w INT)",
         "('p', REPEAT(X'00FF', 4500000), 1), ('q', CONCAT(REPEAT(X'00FF', 4499999), X'00FE'), 1)", kUnicode,
         {Act::kModify, Act::kDelete}, L"tag", L"tag", L"p", "tag = 'p'", "tag, MD5(b), w"},
        // --- A TIME no time of day holds is refused, naming its item.
        {"negative TIME read by it", "(x TIME(6), w INT)", "('-00:00:00.000001', 1), ('00:00:00', 2)", kBoth,
         {Act::kReadRefused}, L"x", L"x"},
        {"negative TIME read by its key", "(x TIME(6), w INT, KEY (x))", "('-00:00:00.000001', 1), ('00:00:00', 2)",
         kBoth, {Act::kReadRefused}, L"x", L"x"},
        {"negative TIME read by its primary key", "(x TIME(6) NOT NULL PRIMARY KEY, w INT)",
         "('-00:00:00.000001', 1), ('00:00:00', 2)", kBoth, {Act::kReadRefused}, L"x", L"x"},
        {"negative TIME read by its unique key beside a primary key",
         "(id INT NOT NULL PRIMARY KEY, x TIME(6) NULL, w INT, UNIQUE KEY (x))",
         "(1, '00:00:00', 2), (2, '-00:00:00.000001', 1)", kBoth, {Act::kReadRefused}, L"x", L"x"},
        {"negative TIME read by another item", "(x TIME, w INT)", "('-838:59:59', 1), ('00:00:00', 2)", kBoth,
         {Act::kReadRefused}, L"w", L"x"},
        {.pszName = "negative TIME read by it, the host's description", .pszCreate = "(x TIME(6), w INT)",
         .pszRows = "('-00:00:00.000001', 1), ('00:00:00', 2)", .nConnections = kBoth, .acts = {Act::kReadRefused},
         .pszKey = L"x", .pszPickItem = L"x", .bHostItems = true},
        {.pszName = "negative TIME read by its key, the host's description",
         .pszCreate = "(x TIME(6), w INT, KEY (x))", .pszRows = "('-00:00:00.000001', 1), ('00:00:00', 2)",
         .nConnections = kBoth, .acts = {Act::kReadRefused}, .pszKey = L"x", .pszPickItem = L"x",
         .bHostItems = true},
    };
    return cases;
}

// A text written by a modify of a row without a key, in each character set,
// cut or converted by the server (an empty sql_mode): the next modify names
// the row by what the server stored, and the server takes its comparison
// (no illegal mix of collations). Beside it rows holding what was stored.
const std::vector<Case>& WrittenTextCases()
{
    struct Set
    {
        const char* pszCharset;
        // A character the set cannot hold, stored as '?' (none where it
        // holds every one, or where the item or the connection lacks every
        // such one: a latin1 item holds what latin1 holds, and a text it
        // lacks is refused before it is sent).
        const wchar_t* pszConverted;
        // The character is one latin1 lacks: a connection without Unicode
        // refuses it before it is sent.
        bool bUnicodeOnly = false;
    };
    // A collation other than its set's default, too (a conversion alone
    // would give the default's).
    static const Set sets[] = {{"latin1", nullptr},
                               {"latin1 COLLATE latin1_general_cs", nullptr},
                               {"ascii", L"'a\u00E9'"},
                               {"cp1251", L"'a\u00E9'"},
                               {"utf8mb3", L"'a\U0001F600'", true},
                               {"utf8mb4", nullptr},
                               {"utf8mb4 COLLATE utf8mb4_bin", nullptr},
                               {"ucs2", L"'a\U0001F600'", true},
                               {"utf16", nullptr},
                               {"utf32", nullptr},
                               {"binary", nullptr}};
    // The cases' texts, which stay where they are as more come.
    static std::deque<std::string> texts;
    static std::vector<Case> cases;
    if (!cases.empty())
        return cases;
    for (const Set& set : sets) {
        for (const wchar_t* pszValue : {static_cast<const wchar_t*>(L"'abcdef'"), set.pszConverted}) {
            if (pszValue == nullptr)
                continue;
            texts.push_back(std::string("text ") + (pszValue[2] == L'b' ? "cut" : "converted") + " in " +
                            set.pszCharset);
            const char* pszName = texts.back().c_str();
            texts.push_back(std::string("(tag CHAR(1), s VARCHAR(3) CHARACTER SET ") + set.pszCharset +
                            ", w INT, KEY (tag))");
            cases.push_back({.pszName = pszName, .pszCreate = texts.back().c_str(),
                             .pszRows = "('p', 'x', 1), ('q', 'abc', 1), ('q', 'a?', 1), ('p', 'ab', 1)",
                             .nConnections = set.bUnicodeOnly && pszValue == set.pszConverted ? kUnicode : kBoth,
                             .acts = {Act::kWriteThenModify}, .pszKey = L"tag",
                             .pszPickItem = L"s", .pszPickText = L"x", .pszHostRow = "tag = 'p' AND s <> 'ab'",
                             .pszCheck = "tag, HEX(s), w", .pszSession = L"SET SESSION sql_mode = ''",
                             .pszAddItem = L"s", .pszAddValue = pszValue});
        }
    }
    return cases;
}

// An ASCII wide text as bytes.
std::string Narrow(const wchar_t* psz)
{
    std::string s;
    for (; psz != nullptr && *psz != 0; ++psz)
        s += static_cast<char>(*psz);
    return s;
}

// A value written by a modify that the server stores otherwise than the
// host wrote it (rounded, cut, a 2-digit year, a member by its number or
// case): the next modify names the row by what the server stored, on a
// table without a key (every column names the row) and where the value is
// the key.
const std::vector<Case>& WrittenValueCases()
{
    struct Value
    {
        const char* pszType;
        const char* pszInitial;
        const wchar_t* pszWritten;
        const char* pszRead;  // what the check reads of x
    };
    static const Value values[] = {
        {"FLOAT", "0", L"16777217", "CAST(x + 0e0 AS CHAR)"},
        {"FLOAT(7,2)", "0", L"'1.005'", "CAST(x + 0e0 AS CHAR)"},
        {"DOUBLE(8,2)", "0", L"'1.005'", "CAST(x AS CHAR)"},
        {"DECIMAL(5,2)", "0", L"'1.005'", "CAST(x AS CHAR)"},
        {"DATETIME", "'2000-01-01'", L"'20200101100000600'", "CAST(x AS CHAR)"},
        {"DATETIME(2)", "'2000-01-01'", L"'20200101100000456'", "CAST(x AS CHAR)"},
        {"TIME", "'00:00:00'", L"'100000600'", "CAST(x AS CHAR)"},
        {"TIMESTAMP NULL", "'2000-01-01'", L"'20200101100000600'", "CAST(x AS CHAR)"},
        {"TIMESTAMP(1) NULL", "'2000-01-01'", L"'20200101100000650'", "CAST(x AS CHAR)"},
        {"YEAR", "2000", L"20", "CAST(x AS CHAR)"},
        {"BIT(4)", "0", L"255", "HEX(x)"},
        {"BINARY(3)", "X'FF00FF'", L"X'4100'", "HEX(x)"},
        {"VARBINARY(2)", "X'FF'", L"X'414243'", "HEX(x)"},
        {"ENUM('a','b','c')", "'a'", L"'2'", "x + 0"},
        {"ENUM('a','b','c')", "'a'", L"'B'", "x + 0"},
        {"SET('a','b','c')", "'a'", L"'3'", "x + 0"},
    };
    static std::deque<std::string> texts;
    static std::vector<Case> cases;
    if (!cases.empty())
        return cases;
    for (const Value& value : values) {
        for (const bool bKey : {false, true}) {
            // A BINARY written shorter than its length, on a row named by
            // every column, is still refused at the next write (user error
            // 13): its bytes compared there are not yet the padded ones.
            if (!bKey && std::string(value.pszType).rfind("BINARY(", 0) == 0)
                continue;
            texts.push_back(std::string(value.pszType) + " written as " + Narrow(value.pszWritten) +
                            (bKey ? ", the key" : ", without a key"));
            const char* pszName = texts.back().c_str();
            texts.push_back(bKey ? std::string("(x ") + value.pszType + " NOT NULL PRIMARY KEY, tag CHAR(1), w INT, KEY (tag))"
                                 : std::string("(tag CHAR(1), x ") + value.pszType + ", w INT, KEY (tag))");
            const char* pszCreate = texts.back().c_str();
            texts.push_back(bKey ? std::string("(") + value.pszInitial + ", 'p', 1)"
                                 : std::string("('p', ") + value.pszInitial + ", 1), ('q', " + value.pszInitial + ", 1)");
            const char* pszRows = texts.back().c_str();
            texts.push_back(std::string("tag, ") + value.pszRead + ", w");
            cases.push_back({.pszName = pszName, .pszCreate = pszCreate, .pszRows = pszRows, .nConnections = kBoth,
                             .acts = {Act::kWriteThenModify}, .pszKey = L"tag", .pszPickItem = L"tag",
                             .pszPickText = L"p", .pszHostRow = "tag = 'p'", .pszCheck = texts.back().c_str(),
                             .pszSession = L"SET SESSION sql_mode = ''", .pszAddItem = L"x",
                             .pszAddValue = value.pszWritten});
        }
    }
    return cases;
}

std::string Replaced(std::string s, const std::string& sTable)
{
    for (size_t n = s.find("<t>"); n != std::string::npos; n = s.find("<t>"))
        s.replace(n, 3, sTable);
    return s;
}

class RowIdentity : public vxtest::TableOnServer
{
protected:
    // The host's connection description of these extended keys, made once
    // and kept until the driver has gone.
    StandinConnectionDescription& Connection(const std::wstring& sKeys)
    {
        auto& held = m_connections[sKeys];
        if (!held)
            held = std::make_unique<vxtest::ServerHost>(sKeys, vxtest::MariadbRoute::Socket, nullptr, m_db.Name());
        return held->Host();
    }
    // The time zone of the repeated hour, made by the admin when the server
    // has none of that name.
    void MakeZone()
    {
        vxtest::RawClient admin = vxtest::ConnectAsAdmin();
        auto known = admin.Value(std::string("SELECT COUNT(*) FROM mysql.time_zone_name WHERE Name = '") + kZone + "'");
        ASSERT_TRUE(known.has_value()) << admin.sError();
        if (*known != "0")
            return;
        ASSERT_TRUE(admin.bExecute("INSERT INTO mysql.time_zone (Use_leap_seconds) VALUES ('N')")) << admin.sError();
        const std::string sId = admin.Value("SELECT LAST_INSERT_ID()").value_or("0");
        // The name last: a zone is known by its name only once it is whole.
        // Another run of this test (through the client library that reports
        // another server) may name its own meanwhile: either serves.
        for (const std::string& s :
             {"INSERT INTO mysql.time_zone_transition_type (Time_zone_id, Transition_type_id, `Offset`, Is_DST, "
              "Abbreviation) VALUES (" + sId + ", 0, 7200, 1, 'VXS'), (" + sId + ", 1, 3600, 0, 'VXW')",
              "INSERT INTO mysql.time_zone_transition (Time_zone_id, Transition_time, Transition_type_id) VALUES (" +
                  sId + ", 0, 0), (" + sId + ", 1698541200, 1)",
              "INSERT IGNORE INTO mysql.time_zone_name (Name, Time_zone_id) VALUES ('" + std::string(kZone) + "', " + sId + ")"})
            ASSERT_TRUE(admin.bExecute(s)) << admin.sError();
    }

    // What the host reads in the record buffer: the item's text, "NULL", or
    // the number.
    std::wstring Read(INATable* piTable, StandinContext& context, INADataSourceDescription* piSource,
                      const wchar_t* pszItem)
    {
        CNAQFRecord* pclRecord = nullptr;
        if (piTable->bGetRecord(&context, &pclRecord) != 1 || pclRecord == nullptr)
            return L"(no record)";
        INAItemDescription* piItem = piSource->piNAGetItem(pszItem);
        std::wstring sValue = L"(no item)";
        if (piItem != nullptr) {
            CAny value;
            if (!pclRecord->vbItemValueDefined(piItem, 0)) {
                sValue = L"NULL";
            } else {
                static_cast<const CNAQFRecord*>(pclRecord)->vGetItemValue(&value, piItem, 0);
                const wchar_t* psz = NA_pszWideTextOf(&value);
                sValue = psz != nullptr ? psz : L"";
            }
            piItem->nExternalRelease();
        }
        EXPECT_EQ(1, piTable->bSetRecord(&context, pclRecord));
        return sValue;
    }
    int Move(INATable* piTable, StandinContext& context, const wchar_t* pszKey, eNA_PARSEDIRECTION eDirection)
    {
        eNA_LOCKTYPE eLock = kLock;
        return piTable->bHLitxxx(&context, pszKey, eDirection, 1, kLock, &eLock, 0);
    }
    static std::string ErrorText(INATable* piTable, StandinContext& context)
    {
        INAError* piError = piTable->piGetLastError(&context);
        const wchar_t* psz = piError != nullptr ? piError->pszGetError() : nullptr;
        std::string s;
        for (; psz != nullptr && *psz != 0; ++psz)
            s += *psz < 128 ? static_cast<char>(*psz) : '.';
        return s;
    }

    // One case on one connection with one act; bOlder takes the server for
    // MariaDB 10.4, bHidden is the connection of a user without the TRIGGER
    // privilege that takes it for MySQL 8.0.
    void Run(const Case& c, const std::wstring& sKeys, Act eAct, bool bForward = true, bool bOlder = false,
             bool bHidden = false);
    // The database, apart from the test's, that holds the tables under the
    // views of cases whose table the host's user cannot see.
    std::string HiddenDatabase() const { return "vxbase_" + std::to_string(getpid()); }
    // The connection of a user who holds every privilege on the test's
    // database but TRIGGER (made once for the test).
    StandinConnectionDescription& HiddenConnection()
    {
        if (!m_hidden) {
            m_account = {"vxnotrig_" + std::to_string(getpid()), "pw-notrig"};
            vxtest::RawClient admin = vxtest::ConnectAsAdmin();
            EXPECT_TRUE(admin.bExecute("CREATE USER IF NOT EXISTS '" + m_account.sUser + "'@'localhost' IDENTIFIED BY '" +
                                       m_account.sPassword + "'"))
                << admin.sError();
            EXPECT_TRUE(admin.bExecute("GRANT SELECT, INSERT, UPDATE, DELETE, CREATE, DROP, INDEX ON " + m_db.Quoted() +
                                       ".* TO '" + m_account.sUser + "'@'localhost'"))
                << admin.sError();
            m_hidden = std::make_unique<vxtest::ServerHost>(L"", vxtest::MariadbRoute::Socket, &m_account, m_db.Name());
        }
        return m_hidden->Host();
    }
    // The host writes a value into the row it stands on, then modifies it
    // again (or deletes it) without reading it.
    void RunWriteThenModify(const Case& c, const std::string& sTable, StandinConnectionDescription& host,
                            INATable* piTable, StandinContext& context, INADataSourceDescription* piSource, Act eAct);
    // The write failed because the record names no row (user error 101).
    void ExpectNamesNoRow(INATable* piTable, StandinContext& context, int bDone)
    {
        EXPECT_EQ(0, bDone);
        INAError* piError = piTable->piGetLastError(&context);
        ASSERT_NE(nullptr, piError);
        EXPECT_EQ(101u, piError->dwGetErrorId()) << ErrorText(piTable, context);
    }
    // The server's rows as the check reads them (its last column names the
    // host's row, which must be one), the host's w set to kWritten where
    // bWritten, and the count of the check's columns.
    void ExpectHostRowWritten(const Case& c, const std::string& sCheck, bool bWritten, RawRows* pExpected,
                              size_t* pnColumns);
    // The host writes its row twice without reading it: after a delete and
    // an add of the same values, or after a transaction it committed.
    void RunTwoWrites(const Case& c, const std::string& sTable, StandinConnectionDescription& host,
                      INATable* piTable, StandinContext& context, INADataSourceDescription* piSource, Act eAct,
                      bool bOlder);
    // The host's write of its row after a first write without a read: w set
    // to kWritten and modified, or the row deleted; refused where bRefused
    // (user error 101, nothing sent); the rows the check reads then are the
    // expected ones.
    void WriteAgain(StandinConnectionDescription& host, INATable* piTable, StandinContext& context,
                    INADataSourceDescription* piSource, bool bDelete, bool bRefused, const std::string& sCheck,
                    const RawRows& expected, size_t nColumns);
    // The host adds the row it stands on, then writes it without reading it
    // again.
    void RunAdd(const Case& c, const std::string& sTable, StandinConnectionDescription& host, INATable* piTable,
                StandinContext& context, INADataSourceDescription* piSource, Act eAct, bool bOlder);
    // What the host's connection sends, through the driver's connection.
    void SendOnHostConnection(StandinConnectionDescription& host, const wchar_t* pszSQL)
    {
        CNAConnectionDescription* pclConnection = Driver()->_pclGetConnection(&host);
        ASSERT_NE(nullptr, pclConnection);
        CNAError clError;
        EXPECT_EQ(1, pclConnection->bExecuteQueryNoResult(&clError, pszSQL)) << clError.pszGetError();
        Driver()->nReleaseConnection(pclConnection);
    }
    // The server's thread of the host's connection, as the general log
    // names it.
    std::string ThreadOf(StandinConnectionDescription& host)
    {
        CNAConnectionDescription* pclConnection = Driver()->_pclFindConnection(&host);
        if (pclConnection == nullptr)
            return "0";
        const vxtest::HandleCell id =
            vxtest::ValueOnHandle(*static_cast<CMySQLConnection*>(pclConnection), "SELECT CONNECTION_ID()");
        Driver()->nReleaseConnection(pclConnection);
        return id.value_or("0");
    }
    void TearDown() override
    {
        vxtest::RawClient admin = vxtest::ConnectAsAdmin();
        (void)admin.bExecute("DROP DATABASE IF EXISTS " + HiddenDatabase());
        if (m_hidden)
            (void)admin.bExecute("DROP USER IF EXISTS '" + m_account.sUser + "'@'localhost'");
        vxtest::TableOnServer::TearDown();
    }
    long Statements(StandinConnectionDescription& host)
    {
        // The counter's own statement is one more.
        return vxtest::SessionCounter(Driver(), &host, "Questions") + 1;
    }
    void SetItem(INATable* piTable, StandinContext& context, INADataSourceDescription* piSource,
                 const wchar_t* pszItem, const wchar_t* pszValue)
    {
        CNAQFRecord* pclRecord = nullptr;
        ASSERT_EQ(1, piTable->bGetRecord(&context, &pclRecord));
        INAItemDescription* piItem = piSource->piNAGetItem(pszItem);
        ASSERT_NE(nullptr, piItem);
        CAny value;
        const size_t nLength = pszValue != nullptr ? std::wcslen(pszValue) : 0;
        if (pszValue == nullptr) {
            value.SetNull();
        } else if (nLength >= 3 && pszValue[0] == L'X' && pszValue[1] == L'\'' && pszValue[nLength - 1] == L'\'') {
            // Bytes, as a host gives a binary item.
            std::string sBytes;
            for (size_t i = 2; i + 2 < nLength; i += 2)
                sBytes += static_cast<char>(std::stoi(std::wstring(pszValue + i, 2), nullptr, 16));
            value.__SetType(ZLTYPE_BIN, 0);
            (void)value.Objet().SetValue(sBytes.data(), static_cast<unsigned long>(sBytes.size()));
        } else if (nLength >= 2 && pszValue[0] == L'\'' && pszValue[nLength - 1] == L'\'') {
            ASSERT_TRUE(NA_bSetWideText(&value, ZLTYPE_DSTRW, std::wstring(pszValue + 1, nLength - 2).c_str()));
        } else {
            (void)value.SetI4(std::stoi(pszValue));
        }
        pclRecord->vSetItemValue(piItem, &value, 0);
        piItem->nExternalRelease();
        ASSERT_EQ(1, piTable->bSetRecord(&context, pclRecord));
    }

    // The host's own description of the driver's: the same items, types,
    // sizes and keys, none naming its source table (kept until the driver
    // has let it go).
    INADataSourceDescription* HostDescription(INADataSourceDescription* piDriverSource)
    {
        std::vector<StandinItemRow> rows;
        std::deque<std::wstring> names;
        for (unsigned i = 0; i < piDriverSource->nGetNumItems(); ++i) {
            INAItemDescription* piItem = piDriverSource->piNAGetItem(i);
            if (piItem == nullptr)
                continue;
            names.emplace_back(piItem->pszGetName());
            const uint16_t wKey = piItem->bPrimary()  ? 0x8000
                                  : piItem->bUnique() ? 0x4000
                                  : piItem->bIsKey()  ? 0x2000
                                                      : 0;
            rows.push_back({names.back().c_str(), piItem->eNAGetItemType(), piItem->nGetItemSize(),
                            piItem->nGetDimension(), piItem->nGetIntegerPart(), piItem->nGetDecimalPart(), wKey});
            piItem->nExternalRelease();
        }
        m_hostDescriptions.push_back(
            std::make_unique<StandinDataSourceDescription>(rows, piDriverSource->pszGetLogicalName()));
        return m_hostDescriptions.back().get();
    }

    std::map<std::wstring, std::unique_ptr<vxtest::ServerHost>> m_connections;
    std::unique_ptr<vxtest::ServerHost> m_hidden;
    vxtest::MariadbAccount m_account;
    std::deque<std::unique_ptr<StandinDataSourceDescription>> m_hostDescriptions;
    int m_nTable = 0;
    // The server's general log while the cases run.
    vxtest::GeneralLog m_log;
};

void RowIdentity::Run(const Case& c, const std::wstring& sKeys, Act eAct, bool bForward, bool bOlder, bool bHidden)
{
    const std::string sTable = "t" + std::to_string(++m_nTable);
    // The server's order of whole texts, never of their first 1024 bytes of
    // weight.
    ASSERT_TRUE(m_client.bExecute("SET SESSION sql_mode = '', time_zone = '+00:00', max_sort_length = 65536"))
        << m_client.sError();
    // The case's table, or the table under the case's view (in a database
    // of its own, made by the admin, where the host's user cannot see it).
    vxtest::RawClient admin;
    if (c.bBaseHidden) {
        admin = vxtest::ConnectAsAdmin();
        ASSERT_TRUE(admin.bExecute("SET SESSION sql_mode = ''")) << admin.sError();
        ASSERT_TRUE(admin.bExecute("CREATE DATABASE IF NOT EXISTS " + HiddenDatabase())) << admin.sError();
    }
    vxtest::RawClient& maker = c.bBaseHidden ? admin : m_client;
    const std::string sBase = c.pszView == nullptr ? sTable
                              : c.bBaseHidden      ? HiddenDatabase() + "." + sTable + "b"
                                                   : sTable + "b";
    ASSERT_TRUE(maker.bExecute("CREATE TABLE " + sBase + " " + c.pszCreate)) << maker.sError();
    ASSERT_TRUE(maker.bExecute("INSERT INTO " + sBase + " VALUES " + c.pszRows)) << maker.sError();
    if (c.pszTrigger != nullptr)
        ASSERT_TRUE(maker.bExecute("CREATE TRIGGER " + sBase + "_i BEFORE INSERT ON " + sBase + " FOR EACH ROW " +
                                   c.pszTrigger))
            << maker.sError();
    if (c.pszUpdateTrigger != nullptr)
        ASSERT_TRUE(maker.bExecute("CREATE TRIGGER " + sBase + "_u BEFORE UPDATE ON " + sBase + " FOR EACH ROW " +
                                   c.pszUpdateTrigger))
            << maker.sError();
    if (c.pszView != nullptr) {
        std::string sView = c.pszView;
        sView.replace(sView.find("<b>"), 3, sBase);
        ASSERT_TRUE(maker.bExecute("CREATE SQL SECURITY DEFINER VIEW " + m_db.Quoted() + "." + sTable + " AS " +
                                   sView))
            << maker.sError();
    }
    StandinConnectionDescription& host = bHidden ? HiddenConnection() : Connection(sKeys);
    if (bHidden) {
        // Taken for MySQL 8.0 before the table is described.
        CNAConnectionDescription* pclConnection = Driver()->_pclGetConnection(&host);
        ASSERT_NE(nullptr, pclConnection);
        pclConnection->SetServerVersion(L"8.0.36");
        Driver()->nReleaseConnection(pclConnection);
    }
    // The run's MariaDB lists the table's triggers to that user: through the
    // client library its catalog shows it none, as MySQL does.
    const bool bHideTriggers = bHidden && !vxtest::WrappedServerVersion().empty();
    if (bHideTriggers)
        ASSERT_EQ(0, setenv("VX_WRAPPED_NO_TRIGGERS", "1", 1));
    INADataSourceDescription* piSource = m_piDriver->piGetTableDesc(FromUtf8(sTable).c_str(), &host);
    if (bHideTriggers)
        ASSERT_EQ(0, unsetenv("VX_WRAPPED_NO_TRIGGERS"));
    ASSERT_NE(nullptr, piSource) << DriverError()->pszGetError();
    m_descriptions.push_back(piSource);
    if (c.bHostItems)
        piSource = HostDescription(piSource);
    INATable* piTable = Table(piSource, &host);
    ASSERT_NE(nullptr, piTable);
    StandinContext& context = Context(static_cast<unsigned long>(1000 + m_nTable));
    ASSERT_EQ(1, piTable->bHOuvre(&context, kAccess, nullptr)) << ErrorText(piTable, context);
    if (c.pszSession != nullptr)
        SendOnHostConnection(host, c.pszSession);
    // Through the client library the connection already has its older
    // server's version.
    if (bOlder && vxtest::WrappedServerVersion().empty()) {
        CNAConnectionDescription* pclConnection = Driver()->_pclGetConnection(&host);
        ASSERT_NE(nullptr, pclConnection);
        pclConnection->SetServerVersion(L"10.4.33-MariaDB");
        Driver()->nReleaseConnection(pclConnection);
    }

    if (eAct == Act::kReadRefused) {
        // Every read that reaches the row (w = 1) is refused, naming the
        // item, never read as another value: from the first row (the browse
        // then goes on past it, also in blocks of one row), from the last one
        // backwards, and by searches.
        const auto refused = [&](int bDone, const char* pszRoad) {
            SCOPED_TRACE(pszRoad);
            EXPECT_EQ(0, bDone);
            INAError* piError = piTable->piGetLastError(&context);
            ASSERT_NE(nullptr, piError);
            EXPECT_EQ(53u, piError->dwGetErrorId()) << ErrorText(piTable, context);
            const wchar_t* pszItem = piError->pszGetItemName();
            EXPECT_EQ(std::wstring(c.pszPickItem), pszItem != nullptr ? pszItem : L"(none)")
                << ErrorText(piTable, context);
            EXPECT_NE(std::string::npos, ErrorText(piTable, context).find("<" + Narrow(c.pszPickItem) + ">"))
                << ErrorText(piTable, context);
        };
        refused(Move(piTable, context, c.pszKey, kFirst), "first");
        eNA_LOCKTYPE eLock = kLock;
        // The browse goes on past the row.
        ASSERT_EQ(1, Move(piTable, context, c.pszKey, kNext)) << ErrorText(piTable, context);
        EXPECT_EQ(L"2", Read(piTable, context, piSource, L"w"));
        ASSERT_EQ(1, Move(piTable, context, c.pszKey, kLast)) << ErrorText(piTable, context);
        EXPECT_EQ(L"2", Read(piTable, context, piSource, L"w"));
        refused(Move(piTable, context, c.pszKey, kPrevious), "previous");
        // A search of the row's w, and one by the item browsed from its
        // start (a generic search of nothing).
        CAny value;
        (void)value.SetI4(1);
        refused(piTable->bHRecherche(&context, L"w", &value, 1, 1, kLock, &eLock, 1, 0), "search of w");
        CAny nothing;
        ASSERT_TRUE(NA_bSetWideText(&nothing, ZLTYPE_DSTRW, L""));
        refused(piTable->bHRecherche(&context, c.pszKey, &nothing, 0, 1, kLock, &eLock, 1, 0), "generic search");
        return;
    }

    if (eAct == Act::kBrowse || eAct == Act::kSearch || eAct == Act::kFilter) {
        // Each row once, in the server's order, and the browse ends.
        std::string sWhere;
        if (eAct == Act::kSearch)
            sWhere = std::string(" WHERE ") + c.pszWhere;
        else if (eAct == Act::kFilter)
            sWhere = " WHERE s >= '" + Narrow(c.pszValue) + "' AND s <= '" + Narrow(c.pszValueTo) + "'";
        auto expected = m_client.Query("SELECT id FROM " + sTable + sWhere + " ORDER BY s" +
                                       (bForward ? "" : " DESC") + ", id" + (bForward ? "" : " DESC"));
        ASSERT_TRUE(expected.has_value()) << m_client.sError();
        std::vector<std::wstring> wanted;
        for (const auto& row : *expected)
            wanted.push_back(FromUtf8(row[0].value_or("NULL")));
        std::vector<std::wstring> seen;
        eNA_LOCKTYPE eLock = kLock;
        if (eAct == Act::kSearch) {
            CAny value;
            if (c.pszValueBytes != nullptr) {
                value.__SetType(ZLTYPE_BIN, 0);
                ASSERT_LE(NA_nSetAnyBytes(value, c.pszValueBytes, std::strlen(c.pszValueBytes)), 99);
            } else
                ASSERT_TRUE(NA_bSetWideText(&value, ZLTYPE_DSTRW, c.pszValue));
            ASSERT_EQ(1, piTable->bHRecherche(&context, c.pszKey, &value, 1, 1, kLock, &eLock, bForward ? 1 : 0, 0))
                << ErrorText(piTable, context);
        } else {
            if (eAct == Act::kFilter) {
                CAny low, high;
                ASSERT_TRUE(NA_bSetWideText(&low, ZLTYPE_DSTRW, c.pszValue));
                ASSERT_TRUE(NA_bSetWideText(&high, ZLTYPE_DSTRW, c.pszValueTo));
                ASSERT_EQ(1, piTable->bHFiltre(&context, c.pszKey, &low, 1, &high, 1, nullptr))
                    << ErrorText(piTable, context);
            }
            ASSERT_EQ(1, Move(piTable, context, c.pszKey, bForward ? kFirst : kLast)) << ErrorText(piTable, context);
        }
        if (c.pszAfterRead != nullptr)
            SendOnHostConnection(host, c.pszAfterRead);
        while (!bOut(piTable, context, c.pszKey) && (eAct != Act::kSearch || bFound(piTable, context, c.pszKey)) &&
               seen.size() <= wanted.size() + 2) {
            seen.push_back(Read(piTable, context, piSource, L"id"));
            ASSERT_EQ(1, Move(piTable, context, c.pszKey, bForward ? kNext : kPrevious)) << ErrorText(piTable, context);
        }
        EXPECT_EQ(wanted, seen);
        return;
    }

    // The host stands on its row.
    ASSERT_EQ(1, Move(piTable, context, c.pszKey, c.bLast ? kLast : kFirst)) << ErrorText(piTable, context);
    while (c.pszPickItem != nullptr && !bOut(piTable, context, c.pszKey) &&
           Read(piTable, context, piSource, c.pszPickItem) != c.pszPickText)
        ASSERT_EQ(1, Move(piTable, context, c.pszKey, kNext)) << ErrorText(piTable, context);
    ASSERT_FALSE(bOut(piTable, context, c.pszKey)) << "the host's row";
    if (c.pszMeanwhile != nullptr) {
        ASSERT_TRUE(m_client.bExecute(Replaced(c.pszMeanwhile, sTable))) << m_client.sError();
    }
    if (c.pszAfterRead != nullptr)
        SendOnHostConnection(host, c.pszAfterRead);
    // A server that cannot return the row an INSERT stored.
    const bool bNoReturning = bOlder || bHidden;
    if (eAct == Act::kAddModify || eAct == Act::kAddDelete) {
        RunAdd(c, sTable, host, piTable, context, piSource, eAct, bNoReturning);
        return;
    }
    if (eAct == Act::kWriteThenModify || eAct == Act::kWriteThenDelete) {
        RunWriteThenModify(c, sTable, host, piTable, context, piSource, eAct);
        return;
    }
    if (eAct == Act::kDeleteAddModify || eAct == Act::kCommitThenModify) {
        RunTwoWrites(c, sTable, host, piTable, context, piSource, eAct, bNoReturning);
        return;
    }

    // What the server holds now, and which of its rows is the host's.
    const std::string sCheck = "SELECT " + std::string(c.pszCheck) + ", (" + c.pszHostRow + ") FROM " + sTable;
    auto before = m_client.Query(sCheck);
    ASSERT_TRUE(before.has_value()) << m_client.sError();
    const size_t nColumns = (*before)[0].size() - 1;
    // w is the check's column named w, when the case reads it; the moved
    // one, the column the case names.
    size_t nW = nColumns, nMoved = nColumns;
    const std::vector<std::string> items = vxtest::SplitOn<std::string>(c.pszCheck, ", ");
    for (size_t nIndex = 0; nIndex < items.size(); ++nIndex) {
        if (items[nIndex] == "w")
            nW = nIndex;
        if (c.pszMovedByUpdate != nullptr && items[nIndex] == c.pszMovedByUpdate)
            nMoved = nIndex;
    }
    RawRows expected;
    bool bHostRowFound = false;
    for (const auto& row : *before) {
        const bool bHost = !bHostRowFound && row[nColumns] == std::optional<std::string>("1");
        bHostRowFound = bHostRowFound || bHost;
        if (bHost && eAct == Act::kDelete)
            continue;
        expected.push_back(row);
        if (bHost && eAct == Act::kModify && nW < nColumns)
            expected.back()[nW] = std::to_string(kWritten);
        if (bHost && eAct == Act::kModify && nMoved < nColumns)
            expected.back()[nMoved] = "0";
    }
    const bool bFails = c.pszMeanwhile != nullptr;
    EXPECT_EQ(!bFails, bHostRowFound) << "the check names the host's row";

    int bDone = 0;
    if (eAct == Act::kDelete) {
        bDone = piTable->bHSupprime(&context, 0, kLock);
    } else {
        CNAQFRecord* pclRecord = nullptr;
        ASSERT_EQ(1, piTable->bGetRecord(&context, &pclRecord));
        if (eAct == Act::kModify) {
            INAItemDescription* piW = piSource->piNAGetItem(L"w");
            ASSERT_NE(nullptr, piW);
            CAny value;
            (void)value.SetI4(kWritten);
            pclRecord->vSetItemValue(piW, &value, 0);
            piW->nExternalRelease();
        }
        ASSERT_EQ(1, piTable->bSetRecord(&context, pclRecord));
        bDone = piTable->bHModifie(&context, 0, 0, kLock);
    }
    if (bFails) {
        // The row is no longer there as read: nothing changes, and the
        // host reads why.
        EXPECT_EQ(0, bDone);
        INAError* piError = piTable->piGetLastError(&context);
        ASSERT_NE(nullptr, piError);
        EXPECT_EQ(NA_ERR_NO_ROW_CHANGED, piError->eGetErrorType()) << ErrorText(piTable, context);
        EXPECT_EQ(13u, piError->dwGetErrorId()) << ErrorText(piTable, context);
    } else {
        EXPECT_EQ(1, bDone) << ErrorText(piTable, context);
    }
    auto after = m_client.Query(sCheck);
    ASSERT_TRUE(after.has_value()) << m_client.sError();
    EXPECT_EQ(vxtest::SortedHexRows(expected, nColumns), vxtest::SortedHexRows(*after, nColumns));
}

void RowIdentity::RunAdd(const Case& c, const std::string& sTable, StandinConnectionDescription& host,
                         INATable* piTable, StandinContext& context, INADataSourceDescription* piSource, Act eAct,
                         bool bOlder)
{
    const std::string sCheck = "SELECT " + std::string(c.pszCheck) + " FROM " + sTable;
    auto before = m_client.Query(sCheck);
    ASSERT_TRUE(before.has_value()) << m_client.sError();
    if (c.pszAddItem != nullptr)
        SetItem(piTable, context, piSource, c.pszAddItem, c.pszAddValue);
    if (c.pszSecondItem != nullptr)
        SetItem(piTable, context, piSource, c.pszSecondItem, c.pszSecondValue);
    const std::string sThread = ThreadOf(host);
    const long nBeforeAdd = Statements(host);
    ASSERT_EQ(1, piTable->bHAjoute(&context, 0, kLock)) << ErrorText(piTable, context);
    EXPECT_EQ(bOlder ? c.nOlderAddStatements : c.nAddStatements, Statements(host) - nBeforeAdd - 1)
        << "the add's statements";
    if (c.pszAddSends != nullptr) {
        // The INSERT as the server received it.
        const std::vector<std::string> logged = m_log.Sent(sThread, "INSERT INTO");
        ASSERT_FALSE(logged.empty());
        const std::string sInsert = logged.back();
        const bool bReturns = !bOlder && std::string(c.pszAddSends).find("RETURNING") != std::string::npos;
        if (!bOlder)
            EXPECT_NE(std::string::npos, sInsert.find(c.pszAddSends)) << sInsert;
        EXPECT_EQ(bReturns, sInsert.find("RETURNING") != std::string::npos) << sInsert;
    }
    auto added = m_client.Query(sCheck);
    ASSERT_TRUE(added.has_value()) << m_client.sError();
    ASSERT_EQ(before->size() + 1, added->size());
    const size_t nColumns = (*added)[0].size();
    // The added row: the one the rows before do not account for.
    std::vector<std::string> left = vxtest::SortedHexRows(*before, nColumns);
    size_t nNew = added->size();
    const std::vector<std::string> each = [&] {
        std::vector<std::string> v;
        for (const auto& row : *added)
            v.push_back(vxtest::SortedHexRows(RawRows{row}, nColumns)[0]);
        return v;
    }();
    for (size_t n = 0; n < each.size(); ++n) {
        auto at = std::find(left.begin(), left.end(), each[n]);
        if (at != left.end())
            left.erase(at);
        else
            nNew = n;
    }
    ASSERT_LT(nNew, added->size()) << "the added row";
    const std::vector<std::string> items = vxtest::SplitOn<std::string>(c.pszCheck, ", ");
    if (c.bCopied) {
        ASSERT_EQ(1u, before->size());
        for (size_t n = 0; n < nColumns; ++n)
            if (c.pszAddItem == nullptr || items[n] != Narrow(c.pszAddItem))
                EXPECT_EQ((*before)[0][n], (*added)[nNew][n]) << "the copy's " << items[n];
    }
    const size_t nW = static_cast<size_t>(std::find(items.begin(), items.end(), "w") - items.begin());
    const bool bRefused = bOlder && c.bOlderRefuses;
    // An item the host left NULL for the server to fill, and one the server
    // makes, read what the server stored.
    for (const wchar_t* pszFilled :
         {c.pszAddItem != nullptr && c.pszAddValue == nullptr ? c.pszAddItem : nullptr, c.pszFilledItem}) {
        const size_t nFilled =
            pszFilled != nullptr
                ? static_cast<size_t>(std::find(items.begin(), items.end(), Narrow(pszFilled)) - items.begin())
                : items.size();
        if (nFilled < items.size() && !bRefused)
            EXPECT_EQ(FromUtf8((*added)[nNew][nFilled].value_or("NULL")), Read(piTable, context, piSource, pszFilled))
                << "the value the server filled";
    }
    RawRows expected;
    for (size_t n = 0; n < added->size(); ++n) {
        if (n == nNew && eAct == Act::kAddDelete && !bRefused)
            continue;
        expected.push_back((*added)[n]);
        if (n == nNew && eAct == Act::kAddModify && !bRefused)
            expected.back()[nW] = std::to_string(kWritten);
    }

    // The added record names no row: refused, saying why, nothing sent.
    WriteAgain(host, piTable, context, piSource, eAct == Act::kAddDelete, bRefused, sCheck, expected, nColumns);
}

void RowIdentity::ExpectHostRowWritten(const Case& c, const std::string& sCheck, bool bWritten, RawRows* pExpected,
                                       size_t* pnColumns)
{
    auto rows = m_client.Query(sCheck);
    ASSERT_TRUE(rows.has_value()) << m_client.sError();
    const size_t nColumns = (*rows)[0].size() - 1;
    const std::vector<std::string> items = vxtest::SplitOn<std::string>(c.pszCheck, ", ");
    const size_t nW = static_cast<size_t>(std::find(items.begin(), items.end(), "w") - items.begin());
    ASSERT_LT(nW, nColumns);
    int nHostRows = 0;
    for (const auto& row : *rows) {
        pExpected->push_back(row);
        if (row[nColumns] == std::optional<std::string>("1")) {
            if (bWritten)
                pExpected->back()[nW] = std::to_string(kWritten);
            ++nHostRows;
        }
    }
    ASSERT_EQ(1, nHostRows) << "the check names the host's row";
    *pnColumns = nColumns;
}

void RowIdentity::RunWriteThenModify(const Case& c, const std::string& sTable, StandinConnectionDescription& host,
                                     INATable* piTable, StandinContext& context, INADataSourceDescription* piSource,
                                     Act eAct)
{
    SetItem(piTable, context, piSource, c.pszAddItem, c.pszAddValue);
    ASSERT_EQ(1, piTable->bHModifie(&context, 0, 0, kLock)) << ErrorText(piTable, context);
    if (c.pszBetweenWrites != nullptr)
        ASSERT_TRUE(m_client.bExecute(Replaced(c.pszBetweenWrites, sTable))) << m_client.sError();
    // What the server stored, and which row is the host's.
    const std::string sCheck = "SELECT " + std::string(c.pszCheck) + ", (" + c.pszHostRow + ") FROM " + sTable;
    RawRows expected;
    size_t nColumns = 0;
    const bool bRefused = c.bRefusedAfterWrite;
    ASSERT_NO_FATAL_FAILURE(
        ExpectHostRowWritten(c, sCheck, !bRefused && eAct == Act::kWriteThenModify, &expected, &nColumns));
    if (c.pszFilledItem != nullptr) {
        // The record holds what the server stored in the item, not what it
        // held before the write.
        const std::string sRead = c.pszFilledRead != nullptr ? c.pszFilledRead : Narrow(c.pszFilledItem);
        auto stored = m_client.Value("SELECT " + sRead + " FROM " + sTable + " WHERE " + c.pszHostRow);
        ASSERT_TRUE(stored.has_value()) << m_client.sError();
        EXPECT_EQ(FromUtf8(*stored), Read(piTable, context, piSource, c.pszFilledItem)) << "the value the server set";
    }
    if (eAct == Act::kWriteThenDelete && !bRefused) {
        for (auto row = expected.begin(); row != expected.end(); ++row)
            if ((*row)[nColumns] == std::optional<std::string>("1")) {
                expected.erase(row);
                break;
            }
    }
    WriteAgain(host, piTable, context, piSource, eAct == Act::kWriteThenDelete, bRefused, sCheck, expected,
               nColumns);
}

void RowIdentity::WriteAgain(StandinConnectionDescription& host, INATable* piTable, StandinContext& context,
                             INADataSourceDescription* piSource, bool bDelete, bool bRefused,
                             const std::string& sCheck, const RawRows& expected, size_t nColumns)
{
    const long nBeforeWrite = Statements(host);
    int bDone = 0;
    if (bDelete) {
        bDone = piTable->bHSupprime(&context, 0, kLock);
    } else {
        SetItem(piTable, context, piSource, L"w", std::to_wstring(kWritten).c_str());
        bDone = piTable->bHModifie(&context, 0, 0, kLock);
    }
    if (bRefused) {
        ExpectNamesNoRow(piTable, context, bDone);
        EXPECT_EQ(0, Statements(host) - nBeforeWrite - 1) << "nothing sent";
        // Read again by record number, it is refused as well: the values it
        // holds may name another row now.
        const long nBeforeRead = Statements(host);
        eNA_LOCKTYPE eLock = kLock;
        ExpectNamesNoRow(piTable, context, piTable->bHLit(&context, 0, kLock, &eLock));
        EXPECT_EQ(0, Statements(host) - nBeforeRead - 1) << "nothing sent";
        // The refused read leaves the record as it was, no row the host
        // deleted: a modify after it is refused as well, never an add.
        SetItem(piTable, context, piSource, L"w", std::to_wstring(kWritten).c_str());
        const long nBeforeModify = Statements(host);
        ExpectNamesNoRow(piTable, context, piTable->bHModifie(&context, 0, 0, kLock));
        EXPECT_EQ(0, Statements(host) - nBeforeModify - 1) << "nothing sent";
    } else {
        EXPECT_EQ(1, bDone) << ErrorText(piTable, context);
    }
    auto after = m_client.Query(sCheck);
    ASSERT_TRUE(after.has_value()) << m_client.sError();
    EXPECT_EQ(vxtest::SortedHexRows(expected, nColumns), vxtest::SortedHexRows(*after, nColumns));
}

void RowIdentity::RunTwoWrites(const Case& c, const std::string& sTable, StandinConnectionDescription& host,
                               INATable* piTable, StandinContext& context, INADataSourceDescription* piSource,
                               Act eAct, bool bOlder)
{
    // The row added names none on an older server: the modify after it is
    // refused (user error 101), and nothing else is sent in its place.
    const bool bRefused = bOlder && c.bOlderRefuses && eAct == Act::kDeleteAddModify;
    // What the server holds, and which row is the host's.
    const std::string sCheck = "SELECT " + std::string(c.pszCheck) + ", (" + c.pszHostRow + ") FROM " + sTable;
    RawRows expected;
    size_t nColumns = 0;
    ASSERT_NO_FATAL_FAILURE(ExpectHostRowWritten(c, sCheck, !bRefused, &expected, &nColumns));
    if (eAct == Act::kDeleteAddModify) {
        ASSERT_EQ(1, piTable->bHSupprime(&context, 0, kLock)) << ErrorText(piTable, context);
        ASSERT_EQ(1, piTable->bHAjoute(&context, 0, kLock)) << ErrorText(piTable, context);
    } else {
        ASSERT_EQ(1, m_piDriver->bTransactionBegin(&host, L"")) << DriverError()->pszGetError();
        SetItem(piTable, context, piSource, L"w", std::to_wstring(kWritten - 1).c_str());
        const int bWritten = piTable->bHModifie(&context, 0, 0, kLock);
        ASSERT_EQ(1, m_piDriver->bTransactionCommit(&host, L"")) << DriverError()->pszGetError();
        ASSERT_EQ(1, bWritten) << ErrorText(piTable, context);
        // The record holds what was written and committed.
        EXPECT_EQ(std::to_wstring(kWritten - 1), Read(piTable, context, piSource, L"w"));
    }
    SetItem(piTable, context, piSource, L"w", std::to_wstring(kWritten).c_str());
    const int bDone = piTable->bHModifie(&context, 0, 0, kLock);
    if (bRefused) {
        ExpectNamesNoRow(piTable, context, bDone);
    } else {
        EXPECT_EQ(1, bDone) << ErrorText(piTable, context);
    }
    auto after = m_client.Query(sCheck);
    ASSERT_TRUE(after.has_value()) << m_client.sError();
    // The host's row is named by the check before the writes, which the
    // rows after them may no longer meet: compared without that column.
    EXPECT_EQ(vxtest::SortedHexRows(expected, nColumns), vxtest::SortedHexRows(*after, nColumns));
}

TEST_F(RowIdentity, WritesChangeTheHostsRowAndBrowsesReadEachRowOnce)
{
    MakeZone();
    m_log.Start();
    std::vector<Case> all = Cases();
    all.insert(all.end(), WrittenTextCases().begin(), WrittenTextCases().end());
    all.insert(all.end(), WrittenValueCases().begin(), WrittenValueCases().end());
    // Through the client library that reports a server without RETURNING,
    // every connection is an older server's: the writes run there, on the
    // connections with and without Unicode; the reads, which no version
    // changes, ran on the server's own.
    const std::string sWrapped = vxtest::WrappedServerVersion();
    const bool bWrapped = !sWrapped.empty();
    for (const Case& c : all) {
        if (c.bMariaDBCatalog && bWrapped && sWrapped.find("MariaDB") == std::string::npos)
            continue;
        for (unsigned nConnection : {kUnicode, kNoUnicode, kOlder, kHidden}) {
            if ((c.nConnections & nConnection) == 0 || (bWrapped && nConnection == kOlder))
                continue;
            const bool bOlder = nConnection == kOlder || bWrapped;
            const bool bHidden = nConnection == kHidden;
            // The older server's connection is a description of its own.
            const std::wstring sKind = nConnection == kUnicode  ? L""
                                       : nConnection == kOlder ? L"VX Cache Size=100"
                                                               : L"VX Unicode Support=0";
            for (Act eAct : c.acts) {
                const bool bBrowse = eAct == Act::kBrowse || eAct == Act::kSearch || eAct == Act::kFilter;
                // Reads run in blocks of each size too, from their own end.
                const bool bBlocks = bBrowse || eAct == Act::kReadRefused;
                if (bWrapped && bBlocks)
                    continue;
                for (const wchar_t* pszBlocks : {L"1", L"2", L"7"}) {
                    for (bool bForward : {true, false}) {
                        std::wstring sKeys = sKind;
                        if (bBlocks)
                            sKeys += std::wstring(sKeys.empty() ? L"" : L";") + L"VX Cache Size=" + pszBlocks;
                        SCOPED_TRACE(std::string(c.pszName) +
                                     (nConnection == kUnicode  ? ", Unicode"
                                      : nConnection == kOlder  ? ", a server that cannot return rows"
                                      : bHidden                ? ", a user the triggers are hidden from"
                                                               : ", without Unicode") +
                                     ", act " + std::to_string(static_cast<int>(eAct)) +
                                     (bBlocks ? ", blocks of " + Narrow(pszBlocks) : "") +
                                     (bBrowse ? (bForward ? ", forwards" : ", backwards") : ""));
                        Run(c, sKeys, eAct, bForward, bOlder, bHidden);
                        if (!bBrowse)
                            break;
                    }
                    if (!bBlocks)
                        break;
                }
            }
        }
    }
}

// The session the connection opens again in place of a lost one sorts long
// texts whole too: after the session is killed between two browses, the
// second reads each row once, in the server's order.
TEST_F(RowIdentity, ASessionOpenedAgainSortsLongTextsWhole)
{
    ASSERT_TRUE(m_client.bExecute("SET SESSION max_sort_length = 65536")) << m_client.sError();
    ASSERT_TRUE(m_client.bExecute(std::string("CREATE TABLE lt ") + kLongTexts)) << m_client.sError();
    ASSERT_TRUE(m_client.bExecute(std::string("INSERT INTO lt VALUES ") + kLongTextRows)) << m_client.sError();
    StandinConnectionDescription& host = Connection(L"VX Cache Size=2");
    INADataSourceDescription* piSource = m_piDriver->piGetTableDesc(L"lt", &host);
    ASSERT_NE(nullptr, piSource) << DriverError()->pszGetError();
    m_descriptions.push_back(piSource);
    INATable* piTable = Table(piSource, &host);
    ASSERT_NE(nullptr, piTable);
    StandinContext& context = Context(2000);
    ASSERT_EQ(1, piTable->bHOuvre(&context, kAccess, nullptr)) << ErrorText(piTable, context);
    std::vector<std::wstring> wanted;
    for (const auto& row : m_client.Query("SELECT id FROM lt ORDER BY s, c3").value_or(RawRows{}))
        wanted.push_back(FromUtf8(row[0].value_or("NULL")));
    ASSERT_EQ(5u, wanted.size()) << m_client.sError();
    const auto browse = [&] {
        std::vector<std::wstring> seen;
        int bRead = Move(piTable, context, L"k2", kFirst);
        // The first read after the kill may meet the lost session.
        if (bRead != 1)
            bRead = Move(piTable, context, L"k2", kFirst);
        EXPECT_EQ(1, bRead) << ErrorText(piTable, context);
        while (bRead == 1 && !bOut(piTable, context, L"k2") && seen.size() <= wanted.size()) {
            seen.push_back(Read(piTable, context, piSource, L"id"));
            bRead = Move(piTable, context, L"k2", kNext);
            EXPECT_EQ(1, bRead) << ErrorText(piTable, context);
        }
        return seen;
    };
    EXPECT_EQ(wanted, browse());
    auto sessions = m_client.Query("SELECT ID FROM information_schema.PROCESSLIST WHERE DB = DATABASE() AND "
                                   "ID <> CONNECTION_ID()");
    ASSERT_TRUE(sessions.has_value() && !sessions->empty()) << m_client.sError();
    for (const auto& row : *sessions)
        ASSERT_TRUE(m_client.bExecute("KILL " + row[0].value_or("0"))) << m_client.sError();
    EXPECT_EQ(wanted, browse());
}

}  // namespace
