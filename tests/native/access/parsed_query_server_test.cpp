// Host queries in their parsed form, run through the table object on the
// run's server as a host runs them (by slot 16 and by the execution object,
// in blocks of 1, 2 and 7 rows and the default), parsed by the stand-in of
// the host's SQL module:
// - each query's rows read without an item from either end, and browsed by
//   an item, against the server's own result of the same SQL (the same
//   rows; the same order where the query orders them): WHERE literals beside
//   the query's own LIMIT, ORDER BY expressions and COLLATE (an expression,
//   then a memo, browsed by another item in blocks), texts alike past the
//   server's default sort length (a TEXT under the query's own LIMIT, also
//   sent as written: its first rows of whole values), LIMIT with OFFSET,
//   table aliases, a
//   self-join, ENUM and SET items (ordered by the member's number) held in
//   memory and browsed in blocks, GROUP BY
//   a memo (TEXT, JSON, ENUM), and items the host holds inexactly (cp1251
//   texts shown as '?', a TIMESTAMP(5)) browsed, plainly and under DISTINCT,
//   a query without ORDER BY whose unique keys order its rows apart,
//   ties of a browsed item completed by a nullable ENUM unique key and a
//   YEAR primary key holding 0, a DISTINCT of a BIT that the server
//   sends as the number it makes, and texts read as the server reads them (a
//   LIMIT in a comment, a text ending in a comment, its own LIMIT right
//   behind a quoted name or between vertical tabs); a query whose named
//   parameter is bound anew between runs under one name, parsed and sent
//   as written, against the server's rows of each value;
// - each text read as the session reads it, under NO_BACKSLASH_ESCAPES,
//   ANSI_QUOTES, both and neither, with each clause the server takes behind
//   the ORDER BY list (FOR UPDATE, LOCK IN SHARE MODE, OFFSET ... FETCH,
//   INTO) and with window functions, read whole, browsed and filtered,
//   against the server's rows of the text in the same mode, or its refusal;
// - the first read after a run, from either end, giving the rows the run
//   read (one another connection deleted since among them) without a
//   SELECT, and the next one sending the query again;
// - searches of a query's cp1251 item for letters code page 1252 lacks,
//   exact and generic, both ways, against the server's own condition, of a
//   Unicode item held in memory on a connection without Unicode, and of an
//   ENUM for the empty text (every member), in either order; under a filter
//   on a query bounded by its own LIMIT, browses and searches in memory in
//   the columns' collations (a binary text, an ENUM's members);
// - writes through a query (modify, delete, add) read back by the admin
//   client byte for byte, beside a decoy row where the case has one: keys
//   the host's items hold inexactly, rows of a table without a unique key,
//   a key the query does not select, a composite key it selects whole
//   (naming the row after another connection changed a column beside it)
//   or in part (refused), computed items, a YEAR (read as a date, written
//   as its year), generated columns (never written), rows that stand for
//   no single row of the table (refused before anything is sent), a long
//   BLOB or VARBINARY under an alias (named by the column's digest), NULL
//   and the empty value (a nullable memo set empty on a row read NULL is
//   unchanged, a VARCHAR changes both ways), and the browse that goes on
//   after a write;
// - after a delete, an add or a modify through a query (its own LIMIT, read
//   in blocks, read whole): the count and the browse on from the row
//   written give the rows the query holds as written, and a read from
//   either end the server's rows of the query, which the count then counts;
// - a modify right after an add (through the query, and through the table
//   itself), of an item and of a memo emptied on a row added with a text
//   where the row read held NULL, and of a copy whose key (TIME(6),
//   DATETIME(6), TIMESTAMP(6)) its item holds to milliseconds beside the
//   row it was copied from; a write after a write, through a query
//   and through the table: the row named by what the server holds (a CHAR
//   without the blanks written).
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "native/driver/na_error.h"
#include "native/driver/wide_text_value.h"
#include "native/model/data_source_description.h"
#include "native/model/qf_record.h"
#include "tests/common/system/resource_test_support.h"
#include "tests/host/db/standin_parsed_query.h"
#include "tests/host/db/standin_query_execution.h"
#include "tests/host/db/standin_sql_parse.h"
#include "tests/host/db/standin_tab_val_parser.h"
#include "tests/mysql/mysql_connection_support.h"
#include "tests/native/access/table_server_fixture.h"
#include "tests/native/driver/host_error_read.h"

namespace {

using vxtest::FromUtf8;
using vxtest::RawRow;
using vxtest::RawRows;

constexpr eNA_PARSEDIRECTION kFirst = static_cast<eNA_PARSEDIRECTION>(0);
constexpr eNA_PARSEDIRECTION kLast = static_cast<eNA_PARSEDIRECTION>(1);
constexpr eNA_PARSEDIRECTION kNext = static_cast<eNA_PARSEDIRECTION>(2);
constexpr eNA_PARSEDIRECTION kPrevious = static_cast<eNA_PARSEDIRECTION>(3);
// Mode bit of a query sent to the server as it stands.
constexpr unsigned kAsWritten = 4;
constexpr unsigned kMayModify = 8;
constexpr unsigned kWriteOnJoin = 8;
constexpr unsigned kNoSingleSourceRow = 100;
// A count of the records, and its flag that keeps the filter.
constexpr unsigned kCountRecords = 0x10;
constexpr unsigned kCountKeepsFilter = 0x4000;

// Ties in w and in s (case) across every block size.
constexpr const char* kTables[] = {
    "CREATE TABLE qo (id INT PRIMARY KEY, w INT, s VARCHAR(10) COLLATE utf8mb4_general_ci)",
    "INSERT INTO qo VALUES (1, 10, 'a'), (2, 20, 'B'), (3, 10, 'c'), (4, 5, 'A'), (5, 30, 'b'), (6, 10, 'C'), "
    "(7, 20, 'd'), (8, 5, 'D'), (9, 40, 'e'), (10, 10, 'E'), (11, 0, 'f'), (12, 20, 'F'), (13, 15, 'g'), "
    "(14, 10, 'G')",
    // A collation the driver holds no table of: the server weighs its texts.
    "CREATE TABLE qua (id INT PRIMARY KEY, s VARCHAR(10) COLLATE utf8mb4_uca1400_ai_ci)",
    "INSERT INTO qua VALUES (1, 'a'), (2, 'B'), (3, 'c'), (4, '\xc3\x87'), (5, 'd'), (6, 'D'), (7, '\xc3\xa9'), "
    "(8, 'b\xc3\xa0'), (9, 'z')",
    "CREATE TABLE qw (k INT PRIMARY KEY, w INT)",
    "INSERT INTO qw VALUES (1, 50), (2, 51), (3, 51), (4, 52), (5, 53), (6, 50)",
    // Members out of their text's order: the server orders by their number.
    "CREATE TABLE qe (id INT PRIMARY KEY, e ENUM('x','y','zz','a',''), st SET('x','y','zz'))",
    "INSERT INTO qe VALUES (1, 'zz', 'zz'), (2, 'x', 'x,y'), (3, 'a', 'y'), (4, NULL, NULL), (5, 'y', ''), "
    "(6, 'zz', 'x,zz'), (7, '', 'x'), (8, 'x', 'y,zz'), (9, 'a', 'y')",
    // ENUM and SET primary keys: the rows are named, and ordered, by the
    // member's number.
    "CREATE TABLE qke (id INT NOT NULL, e ENUM('x','y','zz','') NOT NULL, PRIMARY KEY (e))",
    "INSERT INTO qke VALUES (6, 'y'), (7, 'x'), (8, ''), (9, 'zz')",
    "CREATE TABLE qks (id INT NOT NULL, st SET('p','q','r') NOT NULL, PRIMARY KEY (st))",
    "INSERT INTO qks VALUES (5, 'r'), (6, ''), (7, 'q,r'), (8, 'p')",
    // A unique key rows may leave NULL before the primary key.
    "CREATE TABLE qky (id INT NOT NULL, y YEAR NULL, d DATE NOT NULL, PRIMARY KEY (d), UNIQUE KEY ky (y))",
    "INSERT INTO qky VALUES (5, NULL, '9999-12-31'), (6, 2155, '2020-01-02'), (7, 1901, '2020-01-03'), "
    "(8, NULL, '2021-05-05')",
    // A nullable ENUM unique key before a YEAR primary key holding 0, ties
    // in the DATE browsed by.
    "CREATE TABLE qye (id INT NOT NULL, d DATE NULL, e ENUM('x','y','zz','') NULL, y YEAR NOT NULL, "
    "PRIMARY KEY (y), UNIQUE KEY ke (e))",
    "INSERT INTO qye VALUES (7, '1000-01-01', '', 0), (13, '1000-01-01', 'y', 1901), (4, '1000-01-01', NULL, 2000), "
    "(5, '1000-01-01', NULL, 1999), (6, '2020-02-02', 'x', 2155), (8, '1000-01-01', 'zz', 2001)",
    // Memos the server groups by (an empty table too).
    "CREATE TABLE qm (id INT PRIMARY KEY, m TEXT, j JSON, e ENUM('x', 'y'))",
    "INSERT INTO qm VALUES (1, 'b', '\"x\"', 'y'), (2, 'a', '\"x\"', 'x'), (3, 'b', '1', 'y'), (4, NULL, NULL, NULL), "
    "(5, 'b', '\"x\"', 'y'), (6, 'a', '1', 'y')",
    "CREATE TABLE qme (id INT PRIMARY KEY, m TEXT)",
    // Texts a binary collation tells apart ('a', 'A', 'ä') and orders by
    // their bytes ('B' before 'a'), where the connection's utf8mb4_general_ci
    // holds them equal.
    "CREATE TABLE qbin (id INT PRIMARY KEY, s VARCHAR(700) CHARACTER SET utf8mb3 COLLATE utf8mb3_bin NULL)",
    "INSERT INTO qbin VALUES (1, 'a'), (2, 'ä'), (3, 'A'), (4, 'b'), (5, 'ab'), (6, 'B'), (7, NULL)",
    // Letters of cp1251 that code page 1252 lacks, in a case-blind and a
    // binary collation; in u, texts a connection without Unicode reads as
    // '?'.
    "CREATE TABLE qc (id INT PRIMARY KEY, s VARCHAR(8) CHARACTER SET cp1251 COLLATE cp1251_general_ci, "
    "b VARCHAR(8) CHARACTER SET cp1251 COLLATE cp1251_bin, u VARCHAR(8) COLLATE utf8mb4_unicode_ci)",
    "INSERT INTO qc VALUES (1, 'ё', 'ё', '漢'), (2, 'Ё', 'Ё', '漢字'), (3, 'е', 'е', 'a'), (4, 'ек', 'ек', '字'), "
    "(5, '?', '?', '?'), (6, 'e', 'e', 'e')",
    // Values the host's items hold inexactly: cp1251 texts beyond code page
    // 1252 (shown as '?') and fractions beyond milliseconds.
    "CREATE TABLE qk (k VARCHAR(8) CHARACTER SET cp1251 COLLATE cp1251_general_cs NOT NULL PRIMARY KEY, id INT, "
    "s CHAR(6) CHARACTER SET cp1251 COLLATE cp1251_bin NULL, d DATETIME(6) NULL, t TIMESTAMP(5) NULL DEFAULT NULL)",
    "INSERT INTO qk VALUES ('ab', 1, _utf8mb4 X'D0B5', '2020-01-01 10:00:00.123456', '2020-01-01 10:00:00.12345'), "
    "(_utf8mb4 X'D081', 2, _utf8mb4 X'D081', '2020-01-01 10:00:00.123', '2020-01-01 10:00:00.12346'), "
    "(_utf8mb4 X'D0B5', 3, 'a', '2020-01-01 10:00:00.123456', '2020-01-01 10:00:00.123'), "
    "('a', 4, NULL, NULL, NULL), "
    "(_utf8mb4 X'D0B1', 5, _utf8mb4 X'D081', '2020-01-01 10:00:00.1234', '2020-01-01 10:00:00.12344')",
    // A nullable unique key orders the rows otherwise than the primary key.
    "CREATE TABLE qn (id INT NOT NULL, u DATETIME(5) NULL UNIQUE, "
    "p VARCHAR(8) CHARACTER SET latin1 COLLATE latin1_general_cs NOT NULL PRIMARY KEY)",
    "INSERT INTO qn VALUES (3, '2020-01-01 10:00:00.123', _utf8mb4 X'C39F'), (11, NULL, 'A'), "
    "(12, '9999-12-31 23:59:59.99999', 'aB')",
    // Blank twins a PAD SPACE collation holds equal, told apart by a DOUBLE.
    "CREATE TABLE qp (id INT NOT NULL, d DOUBLE NULL, s VARCHAR(8) CHARACTER SET latin1 COLLATE latin1_bin NULL)",
    "INSERT INTO qp VALUES (1, 0.30000000000000004, 'a'), (9, 0.1, 'a '), (4, 0.2, 'a  '), (5, NULL, 'A'), "
    "(6, 0.5, NULL)",
    // A BIT of no key: the server sorts a DISTINCT of it in a temporary
    // table and sends it as the number it makes ('255', not 0xFF).
    "CREATE TABLE qb (rid INT, c1 BIT(8) NOT NULL)",
    "INSERT INTO qb VALUES (1, b'11111111'), (2, b'11111111'), (3, 1), (4, b'00110010'), (6, 1), (7, b'00110101')",
    // Texts alike in their first 600 characters: their weight runs past the
    // server's default sort length (1024 bytes).
    "CREATE TABLE ql (rid INT NOT NULL, s VARCHAR(700) CHARACTER SET utf8mb3 COLLATE utf8mb3_bin NOT NULL, c3 INT, "
    "PRIMARY KEY (s), KEY k2 (s, c3))",
    "INSERT INTO ql VALUES (1, 'b', 1), (2, CONCAT(REPEAT('a', 600), 'c'), 2), (3, CONCAT(REPEAT('a', 600), 'b'), 3), "
    "(4, CONCAT(REPEAT('a', 600), 'd'), 0), (5, REPEAT('a', 601), 9)",
    // TEXTs alike in their first 650 characters, without an index that
    // orders them: under a LIMIT the server sorts them by their first 1024
    // bytes of weight unless the session sorts by more.
    "CREATE TABLE qlt (rid INT NOT NULL, s TEXT CHARACTER SET utf8mb3 COLLATE utf8mb3_bin NULL, KEY k1 (s(1)))",
    "INSERT INTO qlt VALUES (1, CONCAT(REPEAT('x', 650), 'a')), (2, CONCAT(REPEAT('x', 650), 'b')), "
    "(3, CONCAT(REPEAT('x', 650), 'c')), (4, 'y'), (5, NULL)",
    // Ties of c2 whose JSON c4 orders them otherwise than the key c1.
    "CREATE TABLE qj (rid INT, c1 INT NOT NULL PRIMARY KEY, c2 VARCHAR(8), c4 JSON, c5 INT)",
    "INSERT INTO qj VALUES (1, 1, 'a', '[3]', 1), (2, 2, 'a', '[1]', 2), (3, 3, 'A', '[2]', 0), (4, 4, 'b', NULL, 1), "
    "(5, 5, 'a', '[0]', 5), (6, 6, 'b', '[9]', 3), (7, 7, NULL, '[1]', 2)",
    // Saved positions and walks: tables without a key, an item NULL in
    // every row; rows tied in the query's ORDER BY beside a BLOB with a
    // key of its own; a nullable unique key with three NULL rows before
    // the others.
    "CREATE TABLE qpa (rid INT NOT NULL)",
    "INSERT INTO qpa VALUES (1)",
    "CREATE TABLE qpb (rid INT NOT NULL, c1 INT NULL)",
    "INSERT INTO qpb VALUES (3, NULL), (4, NULL), (5, NULL)",
    "CREATE TABLE qpm (rid INT NOT NULL, c1 INT NULL, c4 BLOB NULL, KEY k1 (c4(700)))",
    "INSERT INTO qpm VALUES (2, 1, REPEAT(X'FE', 700)), (3, 1, X'61')",
    "CREATE TABLE qpx (rid INT NOT NULL, c1 INT NOT NULL, c2 VARCHAR(8) CHARACTER SET latin1 COLLATE latin1_bin NULL, "
    "PRIMARY KEY (c1))",
    "INSERT INTO qpx VALUES (1, 7, 'b'), (2, 1, 'C'), (3, 4, 'a'), (4, 2, 'D'), (5, 3, NULL)",
    "CREATE TABLE qpz (rid INT NOT NULL, c2 VARCHAR(8) CHARACTER SET latin1 COLLATE latin1_bin NULL)",
    "INSERT INTO qpz VALUES (1, 'b'), (2, 'C'), (3, 'a'), (4, 'D'), (5, NULL)",
    "CREATE TABLE qpt (rid INT NOT NULL, c2 VARCHAR(8) CHARACTER SET latin1 COLLATE latin1_bin NULL)",
    "INSERT INTO qpt VALUES (1, 'b'), (2, 'A'), (2, 'A'), (3, 'c')",
    // Twins apart among the rows of their rid, in the order of o.
    "CREATE TABLE qptw (o INT NOT NULL, rid INT NOT NULL, c2 VARCHAR(8) NULL)",
    "INSERT INTO qptw VALUES (1, 1, 'a'), (2, 1, 'c'), (3, 1, 'a'), (4, 2, 'b'), (5, 1, 'a')",
    "CREATE TABLE qpy (id INT NOT NULL, y YEAR NULL, d DATE NOT NULL, PRIMARY KEY (d), UNIQUE KEY ky (y))",
    "INSERT INTO qpy VALUES (5, NULL, '2022-12-31'), (6, 2155, '2020-01-02'), (7, 1901, '2020-01-03'), "
    "(8, NULL, '2021-05-05'), (9, NULL, '2021-06-06')",
    // utf32 texts alike in their first 700 characters, past the server's
    // default sort length: a query's own LIMIT keeps other rows there.
    "CREATE TABLE ql32 (rid INT NOT NULL, c2 YEAR NULL, c3 TEXT CHARACTER SET utf32 COLLATE utf32_general_ci NULL, "
    "KEY k1 (c2), KEY k2 (c3(1)))",
    "INSERT INTO ql32 VALUES (1, 2000, 'it''s'), (2, 1901, CONCAT(REPEAT('x', 700), 'b')), "
    "(3, 0, CONCAT(REPEAT('x', 700), 'a ')), (4, 2155, CONCAT(REPEAT('x', 700), 'a')), "
    "(5, 1950, CONCAT(REPEAT('x', 700), 'c'))",
    // A ucs2_bin key holding a blank twin's stored value, read over a join.
    "CREATE TABLE qu (rid INT NOT NULL, c3 CHAR(6) CHARACTER SET ucs2 COLLATE ucs2_bin NOT NULL, PRIMARY KEY (c3))",
    "CREATE TRIGGER qu_t BEFORE INSERT ON qu FOR EACH ROW SET NEW.c3 = LOWER(NEW.c3)",
    "INSERT INTO qu VALUES (4, 'a '), (5, 'a_')",
    // Values the host's items hold less of than the server (fractions past
    // milliseconds, utf32 letters a connection without Unicode reads as
    // '?') in queries whose items name no row: a unique key rows leave
    // NULL, a primary key the query leaves out, a join.
    "CREATE TABLE qpd (rid INT NOT NULL, u DATETIME(4) NULL, d DATETIME(6) NULL, f DATETIME(5) NULL, "
    "UNIQUE KEY ku (u), KEY kd (d))",
    "INSERT INTO qpd VALUES (3, NULL, '9999-12-31 23:59:59.999999', '2020-01-01 10:00:00.1234'), "
    "(4, NULL, '9999-12-31 23:59:59.999998', '2020-01-01 10:00:00.12345'), "
    "(5, '2020-01-01 00:00:00', '9999-12-31 23:59:59.9995', '2020-01-01 10:00:00.12346')",
    "CREATE TABLE qpu (rid INT NOT NULL, s TEXT CHARACTER SET utf32 COLLATE utf32_general_ci NULL, "
    "p DATETIME(1) NOT NULL PRIMARY KEY, KEY ks (s(1)))",
    "INSERT INTO qpu VALUES (3, _utf8mb4 X'F09F9880', '2020-01-01'), (4, _utf8mb4 X'F09F9881', '2020-01-02'), "
    "(5, _utf8mb4 X'F09F9882', '2020-01-03')",
    // A utf8mb3 letter a connection without Unicode reads as '?', which
    // would sort before 'a' where the server's order puts it after.
    "CREATE TABLE qpn (rid INT NOT NULL, c2 VARCHAR(700) CHARACTER SET utf8mb3 COLLATE utf8mb3_bin NULL, "
    "KEY k1 (c2))",
    "INSERT INTO qpn VALUES (9, 'a\\\\b'), (1, _utf8mb4 X'D191')",
    // cp1251 letters code page 1252 lacks, which the 8-bit item holds as
    // '?', in a table without a key: twins apart only by such a letter
    // ('ё', 'е'), told apart by the server's text of the row.
    "CREATE TABLE qpc (rid INT NOT NULL, c VARCHAR(8) CHARACTER SET cp1251 COLLATE cp1251_bin NULL, "
    "m TEXT CHARACTER SET cp1251 COLLATE cp1251_bin NULL)",
    "INSERT INTO qpc VALUES (3, 'a', 'a'), (1, 'ё', 'ё'), (1, 'е', 'е'), (2, 'ж', 'ж')",
    // Zero dates and date-times as primary keys that take no NULL: the
    // server's IS NULL finds them.
    "CREATE TABLE qpzd (rid INT NOT NULL, c1 DATE NOT NULL, PRIMARY KEY (c1))",
    "INSERT INTO qpzd VALUES (7, '0000-00-00'), (8, '2020-01-01')",
    "CREATE TABLE qpzt (rid INT NOT NULL, c1 DATETIME NOT NULL, PRIMARY KEY (c1))",
    "INSERT INTO qpzt VALUES (7, '0000-00-00 00:00:00'), (8, '2020-01-01 10:00:00')",
    "CREATE TABLE qzk (id INT NOT NULL, c1 DATE NOT NULL, PRIMARY KEY (c1), UNIQUE KEY k2 (c1))",
    "INSERT INTO qzk VALUES (6, '0000-00-00'), (8, '2020-01-01')",
    // Zero date-times beside NULL: the host reads both as NULL, but the
    // server's IS NULL finds the zero ones only in a DATETIME that takes no
    // NULL, never in one that takes NULL nor in a TIMESTAMP.
    "CREATE TABLE qzn (id INT NOT NULL PRIMARY KEY, dn DATETIME NULL, t TIMESTAMP(2) NULL DEFAULT NULL, "
    "dz DATETIME(3) NOT NULL, tn TIMESTAMP NOT NULL DEFAULT '2000-01-01 00:00:00', KEY kdn (dn), KEY kt (t), "
    "KEY kdz (dz), KEY ktn (tn))",
    "INSERT INTO qzn VALUES (1, '0000-00-00 00:00:00', '0000-00-00 00:00:00', '0000-00-00 00:00:00', 0), "
    "(2, NULL, NULL, '2020-01-01 10:00:00', '2020-01-01 10:00:00'), "
    "(3, '2020-01-01 10:00:00', '2020-01-01 10:00:00', '0000-00-00', '0000-00-00 00:00:00'), "
    "(4, '0000-00-00', '0000-00-00 00:00:00.00', '1999-12-31 23:59:59.999', '1999-12-31 23:59:59'), "
    "(5, NULL, NULL, '2020-01-01 10:00:00', 0), "
    "(6, '1999-12-31 23:59:59', '1999-12-31 23:59:59', '2021-01-01 00:00:00', '2021-01-01 00:00:00')",
    // Memos written before a position is saved (a JSON, a BLOB with a key
    // on its first bytes), and rows alike but for a memo, in tables without
    // a key: every column names the row.
    "CREATE TABLE qpw (rid INT NOT NULL, c3 TEXT NULL)",
    "INSERT INTO qpw VALUES (6, 'x'), (6, 'y'), (7, 'z')",
    "CREATE TABLE qpj (rid INT NOT NULL, c3 JSON NULL)",
    "CREATE TABLE qpo (rid INT NOT NULL, c1 BLOB NULL, KEY k1 (c1(10)))",
    // Items the browse orders by, written before a position is saved, in a
    // table without a key.
    "CREATE TABLE qpv (rid INT NOT NULL, c3 TEXT NULL, n INT NULL)",
    // A composite primary key whose order is not the ids'.
    "CREATE TABLE qcp (id INT NOT NULL, a INT NOT NULL, b INT NOT NULL, w INT NULL, PRIMARY KEY (a, b))",
    "INSERT INTO qcp VALUES (1, 1, 2, 10), (2, 1, 1, 20), (3, 2, 1, 10), (4, 0, 5, 5), (5, 2, 0, 15), (6, 1, 3, 30), "
    "(7, 3, 1, 10)",
};

struct Way
{
    const char* pszName;
    bool bExecution;  // slot 33 with an execution object, else slot 16
    const wchar_t* pszBlocks;
};
const Way kWays[] = {
    {"slot 16, blocks of 1", false, L"1"}, {"slot 16, blocks of 2", false, L"2"},
    {"slot 16, blocks of 7", false, L"7"}, {"slot 16, default blocks", false, L""},
    {"slot 33, blocks of 1", true, L"1"},  {"slot 33, blocks of 2", true, L"2"},
    {"slot 33, blocks of 7", true, L"7"},  {"slot 33, default blocks", true, L""},
};

// A search of a query's item for a wide text (or NULL), read while found,
// against the rows of the server's condition on the same query.
struct Search
{
    const char* pszName;
    const wchar_t* pszKeys;
    const wchar_t* pszText;
    bool bExact;
    const wchar_t* pszItem;
    const wchar_t* pszValue;  // null: NULL searched
    const char* pszServer;
};

const Search kSearches[] = {
    {"cp1251 'Ё', exact", L"", L"SELECT id, s FROM qc", true, L"s", L"Ё", "SELECT id FROM qc WHERE s = 'Ё'"},
    {"cp1251 'е', generic, table alias", L"", L"SELECT x.id, x.s FROM qc x", false, L"s", L"е",
     "SELECT id FROM qc WHERE s LIKE 'е%'"},
    {"cp1251_bin 'е', exact", L"", L"SELECT id, b FROM qc", true, L"b", L"е", "SELECT id FROM qc WHERE b = 'е'"},
    {"cp1251_bin 'ё', generic, ORDER BY DESC", L"", L"SELECT id, b FROM qc ORDER BY b DESC", false, L"b", L"ё",
     "SELECT id FROM qc WHERE b LIKE 'ё%'"},
    {"cp1251 'Ё', exact, in memory", L"", L"SELECT id, s FROM qc ORDER BY id LIMIT 20", true, L"s", L"Ё",
     "SELECT id FROM qc WHERE s = 'Ё'"},
    {"cp1251_bin 'е', generic, in memory", L"", L"SELECT id, b FROM qc ORDER BY id LIMIT 20", false, L"b", L"е",
     "SELECT id FROM qc WHERE b LIKE 'е%'"},
    // Held whole by a window function, its record described again once the
    // rows are read: they are searched by the server's texts they keep.
    {"cp1251 'е', generic, held whole by a window function", L"",
     L"SELECT x.id, x.s AS a, ROUND(AVG(x.id) OVER (), 2) AS w FROM qc AS x ORDER BY x.id;", false, L"a", L"е",
     "SELECT id FROM qc WHERE s LIKE 'е%'"},
    {"cp1251_bin 'е', exact, held whole by a window function", L"",
     L"SELECT x.id, x.b AS a, ROUND(AVG(x.id) OVER (), 2) AS w FROM qc AS x ORDER BY x.id;", true, L"a", L"е",
     "SELECT id FROM qc WHERE b = 'е'"},
    // Held in memory (its own LIMIT) on a connection without Unicode, the
    // rows hold '?' for what code page 1252 lacks, and the value is taken
    // alike.
    {"utf8mb4 '漢' without Unicode, generic, in memory", L"VX Unicode Support=0",
     L"SELECT id, u FROM qc ORDER BY id LIMIT 20", false, L"u", L"漢",
     "SELECT id FROM qc WHERE CONVERT(u USING latin1) LIKE '?%'"},
    {"utf8mb4 '漢字' without Unicode, exact, in memory", L"VX Unicode Support=0",
     L"SELECT id, u FROM qc ORDER BY id LIMIT 20", true, L"u", L"漢字",
     "SELECT id FROM qc WHERE CONVERT(u USING latin1) = '?\?'"},
    // Every text begins with the empty text, whichever way the query orders
    // the item.
    {"ENUM '', generic, ORDER BY DESC", L"", L"SELECT x.id, x.e AS ae FROM qke x ORDER BY ae DESC", false, L"ae",
     L"", "SELECT id FROM qke"},
    {"ENUM '', generic", L"", L"SELECT x.id, x.e AS ae FROM qke x ORDER BY ae", false, L"ae", L"",
     "SELECT id FROM qke"},
    // NULL finds what the server's IS NULL finds, held in memory too: the
    // zero date-times of a DATETIME that takes no NULL, only the NULL rows
    // of one that takes NULL and of a TIMESTAMP, whose zero date-times the
    // host reads as NULL all the same.
    {"DATETIME NULL, NULL", L"", L"SELECT id, dn FROM qzn", true, L"dn", nullptr,
     "SELECT id FROM qzn WHERE dn IS NULL"},
    {"DATETIME NULL, NULL, in memory", L"", L"SELECT id, dn FROM qzn ORDER BY id LIMIT 20", true, L"dn", nullptr,
     "SELECT id FROM qzn WHERE dn IS NULL"},
    {"TIMESTAMP(2) NULL, NULL", L"", L"SELECT id, t FROM qzn", true, L"t", nullptr,
     "SELECT id FROM qzn WHERE t IS NULL"},
    {"TIMESTAMP(2) NULL, NULL, in memory", L"", L"SELECT id, t, dz FROM qzn ORDER BY id LIMIT 20", true, L"t",
     nullptr, "SELECT id FROM qzn WHERE t IS NULL"},
    {"TIMESTAMP NOT NULL, NULL", L"", L"SELECT id, tn FROM qzn", true, L"tn", nullptr,
     "SELECT id FROM qzn WHERE tn IS NULL"},
    {"TIMESTAMP NOT NULL, NULL, in memory", L"", L"SELECT id, tn FROM qzn ORDER BY id LIMIT 20", true, L"tn",
     nullptr, "SELECT id FROM qzn WHERE tn IS NULL"},
    {"DATETIME(3) NOT NULL, NULL", L"", L"SELECT id, dz FROM qzn", true, L"dz", nullptr,
     "SELECT id FROM qzn WHERE dz IS NULL"},
    {"DATETIME(3) NOT NULL, NULL, in memory", L"", L"SELECT id, t, dz FROM qzn ORDER BY id LIMIT 20", true, L"dz",
     nullptr, "SELECT id FROM qzn WHERE dz IS NULL"},
    // A zero DATE key beside the query's own IS NULL on it, where "=" on
    // the zero value finds nothing.
    {"DATE NOT NULL key, NULL, its own IS NULL", L"VX Cache Size=7", L"SELECT x.id, x.c1 FROM qzk AS x WHERE x.c1 IS NULL",
     true, L"c1", nullptr, "SELECT id FROM qzk WHERE c1 IS NULL"},
};

// A query read: its rows without an item (the server's SQL of the order they
// must come in; null: the host's SQL itself, in any order), and browsed by
// each item (the server's SQL of that order). Each SQL's first column is the
// query's first item, or of pszKey where the first item is a memo the
// host's record does not hold.
struct Read
{
    const char* pszName;
    const wchar_t* pszText;
    const char* pszOrder;
    std::vector<std::pair<const wchar_t*, const char*>> browses;
    const wchar_t* pszKey = nullptr;
    bool bAsWritten = false;  // sent to the server as it stands
    const wchar_t* pszKinds = L"";  // the connection's keys
};

const std::vector<Read>& Reads()
{
    static const std::vector<Read> reads = {
        // Its own LIMIT takes the first rows of the whole texts' order, also
        // sent as written (first here: the session's sort length is raised
        // once, then kept).
        {"long texts alike in their first 650 characters, its own LIMIT",
         L"SELECT rid, s FROM qlt ORDER BY 2 DESC, rid LIMIT 3", "SELECT rid FROM qlt ORDER BY s DESC, rid LIMIT 3",
         {{L"rid", "SELECT rid FROM (SELECT rid, s FROM qlt ORDER BY s DESC, rid LIMIT 3) t ORDER BY rid"}}},
        {"sent as written, long texts alike in their first 650 characters, its own LIMIT",
         L"SELECT rid, s FROM qlt ORDER BY s DESC, rid LIMIT 3", "SELECT rid FROM qlt ORDER BY s DESC, rid LIMIT 3",
         {{L"rid", "SELECT rid FROM (SELECT rid, s FROM qlt ORDER BY s DESC, rid LIMIT 3) t ORDER BY rid"}}, nullptr,
         true},
        {"WHERE =, LIMIT", L"SELECT id, w FROM qo WHERE w = 10 LIMIT 20", nullptr,
         {{L"id", "SELECT id FROM qo WHERE w = 10 ORDER BY id"}}},
        {"WHERE >, LIMIT", L"SELECT id, w FROM qo WHERE w > 10 LIMIT 20", nullptr,
         {{L"id", "SELECT id FROM qo WHERE w > 10 ORDER BY id"}}},
        {"WHERE >=, LIMIT", L"SELECT id, w FROM qo WHERE w >= 20 LIMIT 20", nullptr, {}},
        {"WHERE <>, LIMIT", L"SELECT id, w FROM qo WHERE w <> 10 LIMIT 20", nullptr, {}},
        {"WHERE, no LIMIT", L"SELECT id, w FROM qo WHERE w >= 10", "SELECT id FROM qo WHERE w >= 10 ORDER BY id",
         {{L"w", "SELECT id FROM qo WHERE w >= 10 ORDER BY w, id"}}},
        {"ORDER BY w*2", L"SELECT id, w FROM qo ORDER BY w*2", "SELECT id FROM qo ORDER BY w*2, id",
         {{L"w", "SELECT id FROM qo ORDER BY w, id"}}},
        {"ORDER BY LOWER(s) DESC", L"SELECT id, s FROM qo ORDER BY LOWER(s) DESC",
         "SELECT id FROM qo ORDER BY LOWER(s) DESC, id", {{L"id", "SELECT id FROM qo ORDER BY id"}}},
        {"ORDER BY an expression with COLLATE", L"SELECT id, s FROM qo ORDER BY (s COLLATE utf8mb4_bin)",
         "SELECT id FROM qo ORDER BY s COLLATE utf8mb4_bin, id", {}},
        {"ORDER BY an item with COLLATE", L"SELECT id, s FROM qo ORDER BY s COLLATE utf8mb4_bin",
         "SELECT id FROM qo ORDER BY s COLLATE utf8mb4_bin, id", {}},
        {"ORDER BY an item with COLLATE, DESC", L"SELECT id, s FROM qo ORDER BY s COLLATE utf8mb4_bin DESC, id",
         "SELECT id FROM qo ORDER BY s COLLATE utf8mb4_bin DESC, id", {}},
        {"ORDER BY w, s", L"SELECT id, w, s FROM qo ORDER BY w, s", "SELECT id FROM qo ORDER BY w, s, id", {}},
        {"LIMIT OFFSET", L"SELECT id, w FROM qo ORDER BY id LIMIT 5 OFFSET 3",
         "SELECT id FROM qo ORDER BY id LIMIT 5 OFFSET 3",
         {{L"w", "SELECT id FROM (SELECT id, w FROM qo ORDER BY id LIMIT 5 OFFSET 3) t ORDER BY w, id"}}},
        {"LIMIT m, n", L"SELECT id, w FROM qo ORDER BY id LIMIT 3, 5", "SELECT id FROM qo ORDER BY id LIMIT 3, 5",
         {{L"w", "SELECT id FROM (SELECT id, w FROM qo ORDER BY id LIMIT 3, 5) t ORDER BY w, id"}}},
        {"ORDER BY DESC, LIMIT OFFSET", L"SELECT id, w FROM qo ORDER BY w DESC, id LIMIT 5 OFFSET 3",
         "SELECT id FROM qo ORDER BY w DESC, id LIMIT 5 OFFSET 3",
         {{L"id", "SELECT id FROM (SELECT id FROM qo ORDER BY w DESC, id LIMIT 5 OFFSET 3) t ORDER BY id"}}},
        {"table alias", L"SELECT x.k, x.w FROM qw x", "SELECT k FROM qw ORDER BY k",
         {{L"w", "SELECT k FROM qw ORDER BY w, k"}}},
        {"table alias in WHERE and ORDER BY", L"SELECT x.k, x.w FROM qw AS x WHERE x.w > 50 ORDER BY x.w DESC",
         "SELECT k FROM qw WHERE w > 50 ORDER BY w DESC, k", {{L"k", "SELECT k FROM qw WHERE w > 50 ORDER BY k"}}},
        {"ORDER BY a repeated item, browsed by the key", L"SELECT k, w FROM qw ORDER BY w",
         "SELECT k FROM qw ORDER BY w, k", {{L"k", "SELECT k FROM qw ORDER BY k"}}},
        {"self-join", L"SELECT a.id, b.w FROM qo a JOIN qo b ON a.id = b.id WHERE b.w > 5 ORDER BY b.w, a.id",
         "SELECT id FROM qo WHERE w > 5 ORDER BY w, id", {}},
        {"ENUM and SET held in memory, LIMIT", L"SELECT id, e, st FROM qe ORDER BY id LIMIT 20",
         "SELECT id FROM qe ORDER BY id",
         {{L"e", "SELECT id FROM qe ORDER BY e, id"}, {L"st", "SELECT id FROM qe ORDER BY st, id"}}},
        // Zero date-times the host reads as NULL: held in memory, where the
        // server's IS NULL does not find them, after the NULL rows and before
        // every other date-time, as the server orders them.
        {"zero date-times beside NULL, held in memory", L"SELECT id, dn, t, tn, dz FROM qzn ORDER BY id LIMIT 20",
         "SELECT id FROM qzn ORDER BY id",
         {{L"dn", "SELECT id FROM qzn ORDER BY dn, id"},
          {L"t", "SELECT id FROM qzn ORDER BY t, id"},
          {L"tn", "SELECT id FROM qzn ORDER BY tn, id"},
          {L"dz", "SELECT id FROM qzn ORDER BY dz, id"}}},
        {"sent as written, zero date-times beside NULL", L"SELECT id, dn, t, tn, dz FROM qzn ORDER BY id",
         "SELECT id FROM qzn ORDER BY id",
         {{L"dn", "SELECT id FROM qzn ORDER BY dn, id"},
          {L"t", "SELECT id FROM qzn ORDER BY t, id"},
          {L"tn", "SELECT id FROM qzn ORDER BY tn, id"},
          {L"dz", "SELECT id FROM qzn ORDER BY dz, id"}},
         nullptr, true},
        {"ENUM and SET browsed in blocks", L"SELECT id, e, st FROM qe", "SELECT id FROM qe ORDER BY id",
         {{L"e", "SELECT id FROM qe ORDER BY e, id"}, {L"st", "SELECT id FROM qe ORDER BY st, id"}}},
        {"cp1251 letters code page 1252 lacks, browsed in blocks", L"SELECT id, s, b FROM qc",
         "SELECT id FROM qc ORDER BY id",
         {{L"s", "SELECT id FROM qc ORDER BY s, id"}, {L"b", "SELECT id FROM qc ORDER BY b, id"}}},
        {"cp1251 letters code page 1252 lacks, held in memory", L"SELECT id, s, b FROM qc ORDER BY id LIMIT 20",
         "SELECT id FROM qc ORDER BY id",
         {{L"s", "SELECT id FROM qc ORDER BY s, id"}, {L"b", "SELECT id FROM qc ORDER BY b, id"}}},
        {"cp1251 held in memory, rows its items do not name", L"SELECT id*2 AS d, s FROM qc ORDER BY id LIMIT 20",
         "SELECT id*2 FROM qc ORDER BY id", {{L"s", "SELECT id*2 FROM qc ORDER BY s, id"}}},
        // A text held whole whose record is described again once its rows
        // are read: they are browsed by the server's texts they keep, on a
        // Unicode connection; without Unicode, as they came ('?').
        {"cp1251 held whole by a window function",
         L"SELECT x.id, x.s AS a, x.b, ROUND(AVG(x.id) OVER (), 2) AS w FROM qc AS x ORDER BY x.id;",
         "SELECT id FROM qc ORDER BY id",
         {{L"a", "SELECT id FROM qc ORDER BY s, id"}, {L"b", "SELECT id FROM qc ORDER BY b, id"}}},
        {"cp1251 held whole by a window function, without Unicode",
         L"SELECT x.id, x.s AS a, x.b, ROUND(AVG(x.id) OVER (), 2) AS w FROM qc AS x ORDER BY x.id;",
         "SELECT id FROM qc ORDER BY id",
         {{L"a",
           "SELECT id FROM qc ORDER BY CONVERT(CONVERT(s USING latin1) USING cp1251) COLLATE cp1251_general_ci, id"},
          {L"b", "SELECT id FROM qc ORDER BY CONVERT(CONVERT(b USING latin1) USING cp1251) COLLATE cp1251_bin, id"}},
         nullptr, false, L"VX Unicode Support=0"},
        {"ENUM primary key", L"SELECT id, e FROM qke", "SELECT id FROM qke ORDER BY e",
         {{L"e", "SELECT id FROM qke ORDER BY e"}}},
        {"SET primary key", L"SELECT id, st FROM qks", "SELECT id FROM qks ORDER BY st",
         {{L"st", "SELECT id FROM qks ORDER BY st"}}},
        {"a unique key with NULLs before the primary key", L"SELECT id, y, d FROM qky",
         "SELECT id FROM qky ORDER BY d", {{L"y", "SELECT id FROM qky ORDER BY y, d"}}},
        // Ties go on by the unique keys in the record's order, the ENUM the
        // host holds as a memo too: the ORDER BY names them alike.
        {"ties in a DATE before an ENUM unique key and a YEAR 0 primary key",
         L"SELECT x.id, x.d, x.e, x.y FROM qye AS x", "SELECT id FROM qye ORDER BY y",
         {{L"d", "SELECT id FROM qye ORDER BY d, e, y"},
          {L"e", "SELECT id FROM qye ORDER BY e, y"},
          {L"y", "SELECT id FROM qye ORDER BY y"}}},
        {"GROUP BY a TEXT", L"SELECT m, COUNT(*) AS n FROM qm GROUP BY m", nullptr, {}, L"n"},
        {"GROUP BY a JSON, table alias", L"SELECT x.j, COUNT(*) AS n FROM qm x GROUP BY x.j", nullptr, {}, L"n"},
        {"GROUP BY an ENUM", L"SELECT e, COUNT(*) AS n FROM qm GROUP BY e", nullptr, {}, L"n"},
        {"GROUP BY a TEXT, no rows", L"SELECT m, COUNT(*) AS n FROM qme GROUP BY m", nullptr, {}, L"n"},
        // Each block goes on after the server's value of the row read, not
        // the host's '?' or milliseconds, which would read it again.
        {"cp1251 texts and fractions browsed", L"SELECT id, s, k, t FROM qk", "SELECT id FROM qk ORDER BY k",
         {{L"s", "SELECT id FROM qk ORDER BY s, k"}, {L"t", "SELECT id FROM qk ORDER BY t, k"}}},
        {"DISTINCT of a cp1251 key", L"SELECT DISTINCT k FROM qk",
         "SELECT CONVERT(k USING latin1) FROM qk ORDER BY k", {}},
        // Without an order of its own a query is read in the order of the
        // item its next block goes on by.
        {"no ORDER BY beside a nullable unique key", L"SELECT x.id, x.u, x.p FROM qn AS x", nullptr, {}},
        // Blank twins equal in their collation, ordered by the server as it
        // will (a COLLATE sorts them apart) and told apart by a DOUBLE, read
        // in blocks and sent as written.
        {"COLLATE then a position, blank twins", L"SELECT id, d, s FROM qp ORDER BY s COLLATE latin1_bin, 2",
         "SELECT id FROM qp ORDER BY s COLLATE latin1_bin, d", {}},
        {"a PAD SPACE text then a DOUBLE, blank twins", L"SELECT id, d, s FROM qp ORDER BY s, d DESC",
         "SELECT id FROM qp ORDER BY s, d DESC", {{L"d", "SELECT id FROM qp ORDER BY d DESC"}}},
        // The host's item holds the BIT's bytes, and is browsed by them.
        {"DISTINCT of a BIT the server sends as a number", L"SELECT DISTINCT x.c1 FROM qb x",
         "SELECT DISTINCT CONVERT(CAST(c1 AS BINARY) USING latin1) FROM qb ORDER BY c1",
         {{L"c1", "SELECT DISTINCT CONVERT(CAST(c1 AS BINARY) USING latin1) FROM qb ORDER BY c1"}}},
        {"long texts alike in their first 600 characters", L"SELECT x.rid, x.s, x.c3 FROM ql x ORDER BY x.s DESC",
         "SELECT rid FROM ql ORDER BY s DESC",
         {{L"s", "SELECT rid FROM ql ORDER BY s DESC"}, {L"rid", "SELECT rid FROM ql ORDER BY rid"}}},
        {"ORDER BY an expression, then a memo by its position",
         L"SELECT x.rid, x.c1, x.c2 AS ac2, x.c4, x.c5 FROM qj x ORDER BY x.c5*2, 4",
         "SELECT rid FROM qj ORDER BY c5*2, c4, c1", {{L"ac2", "SELECT rid FROM qj ORDER BY c2, c1"}}},
        {"ORDER BY LOWER() of an item, then a memo",
         L"SELECT x.rid, x.c1, x.c2 AS ac2, x.c4, x.c5 FROM qj x ORDER BY LOWER(x.c2), x.c4",
         "SELECT rid FROM qj ORDER BY LOWER(c2), c4, c1", {{L"ac2", "SELECT rid FROM qj ORDER BY c2, c1"}}},
        // A query's last ORDER BY element descending: each block, and its
        // continuation both ways, keeps its direction.
        {"ORDER BY an item, then a memo descending",
         L"SELECT x.rid, x.c1, x.c2 AS ac2, x.c4, x.c5 FROM qj x ORDER BY x.c2, x.c4 DESC",
         "SELECT rid FROM qj ORDER BY c2, c4 DESC, c1", {{L"ac2", "SELECT rid FROM qj ORDER BY c2, c1"}}},
        {"ORDER BY an item, then another descending",
         L"SELECT x.rid, x.c1, x.c2 AS ac2, x.c4, x.c5 FROM qj x ORDER BY x.c2, x.c5 DESC",
         "SELECT rid FROM qj ORDER BY c2, c5 DESC, c1",
         {{L"ac2", "SELECT rid FROM qj ORDER BY c2, c5 DESC, c1"},
          {L"c5", "SELECT rid FROM qj ORDER BY c5 DESC, c2, c1"}}},
        // An item alias past the server's 64-character name limit.
        {"an alias of 65 characters",
         L"SELECT x.rid, x.c1, x.c2 AS bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb"
         L" FROM qj x ORDER BY bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb",
         "SELECT rid FROM qj ORDER BY c2, c1",
         {{L"bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb",
           "SELECT rid FROM qj ORDER BY c2, c1"}}},
        // Quoted aliases: a quote, a blank, a point, a doubled backquote
        // (one of the alias), at and near the server's 64-character limit.
        {"a quoted alias with quotes and a blank, ORDER BY it DESC",
         L"SELECT x.rid, x.c1, x.c2 AS `a'b \"c` FROM qj x ORDER BY `a'b \"c` DESC",
         "SELECT rid FROM qj ORDER BY c2 DESC, c1", {{L"a'b \"c", "SELECT rid FROM qj ORDER BY c2 DESC, c1"}}},
        {"aliases holding a doubled backquote and a point",
         L"SELECT x.rid, x.c1 AS `x``y`, x.c2 AS `x.y` FROM qj x ORDER BY `x.y`, `x``y` DESC",
         "SELECT rid FROM qj ORDER BY c2, c1 DESC",
         {{L"x`y", "SELECT rid FROM qj ORDER BY c1 DESC"}, {L"x.y", "SELECT rid FROM qj ORDER BY c2, c1 DESC"}}},
        {"an alias of 64 characters ending in a doubled backquote",
         L"SELECT x.rid, x.c1, x.c2 AS `bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb``` FROM qj x",
         "SELECT rid FROM qj ORDER BY c1",
         {{L"bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb`", "SELECT rid FROM qj ORDER BY c2, c1"}}},
        {"an alias of 64 characters in backquotes",
         L"SELECT x.rid, x.c1, x.c2 AS `cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc` FROM qj x",
         "SELECT rid FROM qj ORDER BY c1",
         {{L"cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc", "SELECT rid FROM qj ORDER BY c2, c1"}}},
        // An expression, then a memo descending.
        {"ORDER BY LOWER() of an item, then a memo descending",
         L"SELECT x.rid, x.c1, x.c2 AS ac2, x.c4, x.c5 FROM qj x ORDER BY LOWER(x.c2), x.c4 DESC",
         "SELECT rid FROM qj ORDER BY LOWER(c2), c4 DESC, c1", {{L"ac2", "SELECT rid FROM qj ORDER BY c2, c1"}}},
        {"ORDER BY an expression, then a memo by its position descending",
         L"SELECT x.rid, x.c1, x.c2 AS ac2, x.c4, x.c5 FROM qj x ORDER BY x.c5*2, 4 DESC",
         "SELECT rid FROM qj ORDER BY c5*2, c4 DESC, c1", {{L"ac2", "SELECT rid FROM qj ORDER BY c2, c1"}}},
        {"sent as written, COLLATE then a position", L"SELECT id, d, s FROM qp ORDER BY s COLLATE latin1_bin, 2",
         "SELECT id FROM qp ORDER BY s COLLATE latin1_bin, d", {}, nullptr, true},
        {"sent as written, ORDER BY a PAD SPACE text then a DOUBLE", L"SELECT id, d, s FROM qp ORDER BY s, d DESC",
         "SELECT id FROM qp ORDER BY s, d DESC", {}, nullptr, true},
        // Its cp1251 items 8-bit as by the other roads, held as '?', and
        // browsed in memory in the server's order of the letters.
        {"sent as written, cp1251 letters code page 1252 lacks", L"SELECT id, s, b FROM qc ORDER BY id",
         "SELECT id FROM qc ORDER BY id",
         {{L"s", "SELECT id FROM qc ORDER BY s, id"}, {L"b", "SELECT id FROM qc ORDER BY b, id"}}, nullptr, true},
        // The text read as the server reads it: a LIMIT in a comment is
        // none, the clauses the driver writes never land in a comment the
        // text ends in, an apostrophe in a comment hides nothing, and a
        // LIMIT stands right behind a quoted name and between any blanks.
        {"a LIMIT in a comment", L"SELECT id, w FROM qo WHERE w >= 10 /* LIMIT 1 */",
         "SELECT id FROM qo WHERE w >= 10 ORDER BY id", {{L"w", "SELECT id FROM qo WHERE w >= 10 ORDER BY w, id"}}},
        {"ORDER BY, a LIMIT in the -- comment it ends in", L"SELECT id, w FROM qo ORDER BY w -- LIMIT 1",
         "SELECT id FROM qo ORDER BY w, id", {{L"id", "SELECT id FROM qo ORDER BY id"}}},
        {"ends in a # comment", L"SELECT id, w FROM qo WHERE w >= 20 # the large ones",
         "SELECT id FROM qo WHERE w >= 20 ORDER BY id", {{L"w", "SELECT id FROM qo WHERE w >= 20 ORDER BY w, id"}}},
        {"its own LIMIT before a comment with an apostrophe",
         L"SELECT id, w FROM qo ORDER BY w, id LIMIT 5 -- it's the first five", "SELECT id FROM qo ORDER BY w, id LIMIT 5",
         {{L"id", "SELECT id FROM (SELECT id FROM qo ORDER BY w, id LIMIT 5) t ORDER BY id"}}},
        {"its own LIMIT right behind a quoted name", L"SELECT id, w FROM `qo`LIMIT 20", nullptr,
         {{L"id", "SELECT id FROM qo ORDER BY id"}}},
        {"its own LIMIT between vertical tabs", L"SELECT id, w FROM qo WHERE w = 10\vLIMIT\v20", nullptr,
         {{L"id", "SELECT id FROM qo WHERE w = 10 ORDER BY id"}}},
    };
    return reads;
}

// A write through a query. The host stands on the row whose item reads as
// pszPick says ("item=value"; the first row without one), sets the items
// pszSet names, and writes.
enum class Act
{
    kModify,
    kDelete,
    kAdd,
};

struct Write
{
    const char* pszName;
    const char* pszCreate;  // CREATE TABLE <t> ... (the name is the runner's)
    const char* pszRows;    // VALUES of INSERT INTO <t>, in the admin's sql_mode ''
    const wchar_t* pszKeys;
    const wchar_t* pszQuery;  // over <t>
    Act eAct;
    const wchar_t* pszPick;
    // "item=value,item=value" the host sets.
    const wchar_t* pszSet;
    // What the check reads of each row, the server's name of the host's row,
    // and the change the write makes there: "column=value" set, or an added
    // row's values in the check's order ("v|v|v").
    const char* pszCheck;
    const char* pszHostRow;
    const char* pszChange;
    unsigned nRefused = 0;
    // Refused (user error 100) unless the query runs in mode 8: only a
    // query run to modify its table selects the key it lacks.
    bool bNeedsMode8 = false;
    // What another connection does to <t> once the host stands on its row.
    const char* pszMeanwhile = "";
};

const std::vector<Write>& Writes()
{
    static const std::vector<Write> writes = {
        // --- Keys the host's items hold inexactly, each beside its decoy.
        {"latin1 0x81 on Unicode", "(k VARCHAR(8) CHARACTER SET latin1 NOT NULL PRIMARY KEY, tag CHAR(1), w INT)",
         "(X'81', 'p', 1), ('?', 'q', 1)", L"", L"SELECT k, tag, w FROM <t>", Act::kModify, L"tag=p", L"w=99",
         "HEX(k), tag, w", "tag = 'p'", "w=99"},
        {"latin1 0x81 on Unicode", "(k VARCHAR(8) CHARACTER SET latin1 NOT NULL PRIMARY KEY, tag CHAR(1), w INT)",
         "(X'81', 'p', 1), ('?', 'q', 1)", L"", L"SELECT k, tag, w FROM <t>", Act::kDelete, L"tag=p", L"",
         "HEX(k), tag, w", "tag = 'p'", ""},
        {"utf8mb4 without Unicode", "(k VARCHAR(8) CHARACTER SET utf8mb4 NOT NULL PRIMARY KEY, tag CHAR(1), w INT)",
         "(_utf8mb4 X'E6BCA2', 'p', 1), ('?', 'q', 1)", L"VX Unicode Support=0", L"SELECT k, tag, w FROM <t>",
         Act::kModify, L"tag=p", L"w=99", "HEX(k), tag, w", "tag = 'p'", "w=99"},
        {"utf8mb4 without Unicode", "(k VARCHAR(8) CHARACTER SET utf8mb4 NOT NULL PRIMARY KEY, tag CHAR(1), w INT)",
         "(_utf8mb4 X'E6BCA2', 'p', 1), ('?', 'q', 1)", L"VX Unicode Support=0", L"SELECT k, tag, w FROM <t>",
         Act::kDelete, L"tag=p", L"", "HEX(k), tag, w", "tag = 'p'", ""},
        // A cp1251 letter reaches a latin1 connection as '?': the row is
        // named by the column's bytes, beside the decoy '?'.
        {"cp1251 without Unicode, no key", "(s VARCHAR(8) CHARACTER SET cp1251, tag CHAR(1), w INT)",
         "(_cp1251 X'E5', 'p', 1), ('?', 'q', 1)", L"VX Unicode Support=0", L"SELECT s, tag, w FROM <t>",
         Act::kModify, L"tag=p", L"w=99", "HEX(s), tag, w", "tag = 'p'", "w=99"},
        {"cp1251 without Unicode, no key", "(s VARCHAR(8) CHARACTER SET cp1251, tag CHAR(1), w INT)",
         "(_cp1251 X'E5', 'p', 1), ('?', 'q', 1)", L"VX Unicode Support=0", L"SELECT s, tag, w FROM <t>",
         Act::kDelete, L"tag=p", L"", "HEX(s), tag, w", "tag = 'p'", ""},
        // A cp1251 letter the host's 8-bit item holds as '?', on a Unicode
        // connection: the unique key is named by the server's text.
        {"cp1251 unique key", "(s VARCHAR(8) CHARACTER SET cp1251, tag CHAR(1), w INT, UNIQUE KEY (s))",
         "(_cp1251 X'E5', 'p', 1), ('?', 'q', 1)", L"", L"SELECT s, tag, w FROM <t> ORDER BY s DESC",
         Act::kDelete, L"tag=p", L"", "HEX(s), tag, w", "tag = 'p'", ""},
        {"cp1251 unique key under an alias", "(s VARCHAR(8) CHARACTER SET cp1251, tag CHAR(1), w INT, UNIQUE KEY (s))",
         "(_cp1251 X'E5', 'p', 1), ('?', 'q', 1)", L"VX Cache Size=1", L"SELECT s AS a, tag, w FROM <t> ORDER BY a DESC",
         Act::kDelete, L"tag=p", L"", "HEX(s), tag, w", "tag = 'p'", ""},
        // A text held whole brings the key's bytes read beside its items
        // where the host's item holds '?' in place of a letter: the key
        // names its row, never the decoy '?'.
        {"cp1251 key of a text held whole, without Unicode",
         "(s CHAR(6) CHARACTER SET cp1251 NOT NULL PRIMARY KEY, tag CHAR(1), w INT)",
         "(_cp1251 X'B8', 'p', 1), ('?', 'q', 1)", L"VX Unicode Support=0",
         L"SELECT s, tag, ROUND(AVG(w) OVER (), 2) AS a FROM <t> ORDER BY s DESC", Act::kModify, L"tag=p", L"s=A",
         "HEX(s), tag, w", "tag = 'p'", "HEX(s)=41"},
        {"cp1251 key of a text held whole, without Unicode",
         "(s CHAR(6) CHARACTER SET cp1251 NOT NULL PRIMARY KEY, tag CHAR(1), w INT)",
         "(_cp1251 X'B8', 'p', 1), ('?', 'q', 1)", L"VX Unicode Support=0",
         L"SELECT s, tag, ROUND(AVG(w) OVER (), 2) AS a FROM <t> ORDER BY s DESC", Act::kDelete, L"tag=p", L"",
         "HEX(s), tag, w", "tag = 'p'", ""},
        // A plain SELECT in parentheses keeps the server's text beside the
        // item's, as does a Unicode connection: the key names its row.
        {"cp1251 key of a plain SELECT in parentheses, without Unicode",
         "(s CHAR(6) CHARACTER SET cp1251 NOT NULL PRIMARY KEY, tag CHAR(1), w INT)",
         "(_cp1251 X'B8', 'p', 1), ('?', 'q', 1)", L"VX Unicode Support=0", L"(SELECT s, tag, w FROM <t>);",
         Act::kDelete, L"tag=p", L"", "HEX(s), tag, w", "tag = 'p'", ""},
        {"cp1251 key of a text held whole, Unicode",
         "(s VARCHAR(8) CHARACTER SET cp1251 NOT NULL PRIMARY KEY, tag CHAR(1), w INT)",
         "(_cp1251 X'E5', 'p', 1), ('?', 'q', 1)", L"", L"SELECT s, tag, w FROM <t> ORDER BY s LIMIT 5", Act::kModify,
         L"tag=p", L"w=99", "HEX(s), tag, w", "tag = 'p'", "w=99"},
        // A key whose text came whole names its row there as anywhere.
        {"cp1251 key of a text held whole, its text whole, without Unicode",
         "(s CHAR(6) CHARACTER SET cp1251 NOT NULL PRIMARY KEY, tag CHAR(1), w INT)",
         "(_cp1251 X'41', 'p', 1), ('?', 'q', 1)", L"VX Unicode Support=0",
         L"SELECT s, tag, w, ROUND(AVG(w) OVER (), 2) AS a FROM <t> ORDER BY s DESC", Act::kModify, L"tag=p", L"w=99",
         "HEX(s), tag, w", "tag = 'p'", "w=99"},
        // A value its item holds less exactly than the server (a fraction
        // past the millisecond, a decimal past the item's digits, a FLOAT
        // the server sends with six digits) reaches the host cut: through a
        // text held whole the row is named by the server's text kept with
        // it, or the exact form read beside the items, never by the cut
        // value, which names no row, or the decoy that holds it.
        {"DATETIME(6) key of a text held whole", "(k DATETIME(6) NOT NULL PRIMARY KEY, tag CHAR(1), w INT)",
         "('2020-01-01 10:00:00.123456', 'p', 1), ('2020-01-01 10:00:00.123', 'q', 1)", L"",
         L"SELECT k, tag, w, ROUND(AVG(w) OVER (), 2) AS a FROM <t>", Act::kModify, L"tag=p", L"w=99",
         "CAST(k AS CHAR), tag, w", "tag = 'p'", "w=99"},
        {"DATETIME(6) key of a text held whole", "(k DATETIME(6) NOT NULL PRIMARY KEY, tag CHAR(1), w INT)",
         "('2020-01-01 10:00:00.123456', 'p', 1), ('2020-01-01 10:00:00.123', 'q', 1)", L"",
         L"SELECT k, tag, w, ROUND(AVG(w) OVER (), 2) AS a FROM <t>", Act::kDelete, L"tag=p", L"",
         "CAST(k AS CHAR), tag, w", "tag = 'p'", ""},
        {"TIMESTAMP(4) key of a text held whole", "(k TIMESTAMP(4) NOT NULL PRIMARY KEY, tag CHAR(1), w INT)",
         "('2020-01-01 10:00:00.1234', 'p', 1), ('2020-01-01 10:00:00.123', 'q', 1)", L"",
         L"SELECT k, tag, w, ROUND(AVG(w) OVER (), 2) AS a FROM <t>", Act::kModify, L"tag=p", L"w=99",
         "CAST(k AS CHAR), tag, w", "tag = 'p'", "w=99"},
        // Without a key every column names the row: the server's text of it.
        {"TIMESTAMP(4) of a text held whole, no key", "(k TIMESTAMP(4) NULL, tag CHAR(1), w INT)",
         "('2020-01-01 10:00:00.1234', 'p', 1), ('2020-01-01 10:00:00.123', 'q', 1)", L"",
         L"SELECT k, tag, w, ROUND(AVG(w) OVER (), 2) AS a FROM <t>", Act::kModify, L"tag=p", L"w=99",
         "CAST(k AS CHAR), tag, w", "tag = 'p'", "w=99"},
        {"DECIMAL(65,30) key of a text held whole", "(k DECIMAL(65,30) NOT NULL PRIMARY KEY, tag CHAR(1), w INT)",
         "(0.100000000000000000000000000001, 'p', 1), (0.1, 'q', 1)", L"",
         L"SELECT k, tag, w, ROUND(AVG(w) OVER (), 2) AS a FROM <t>", Act::kDelete, L"tag=p", L"",
         "CAST(k AS CHAR), tag, w", "tag = 'p'", ""},
        {"FLOAT key of a text held whole", "(k FLOAT NOT NULL PRIMARY KEY, tag CHAR(1), w INT)",
         "(16777217, 'p', 1), (16777200, 'q', 1)", L"",
         L"SELECT k, tag, w, ROUND(AVG(w) OVER (), 2) AS a FROM <t>", Act::kModify, L"tag=p", L"w=99",
         "CAST(k + 0e0 AS CHAR), tag, w", "tag = 'p'", "w=99"},
        // A fraction within the item's milliseconds names its row there too.
        {"DATETIME(3) key of a text held whole", "(k DATETIME(3) NOT NULL PRIMARY KEY, tag CHAR(1), w INT)",
         "('2020-01-01 10:00:00.123', 'p', 1), ('2020-01-01 10:00:00.124', 'q', 1)", L"",
         L"SELECT k, tag, w, ROUND(AVG(w) OVER (), 2) AS a FROM <t>", Act::kModify, L"tag=p", L"w=99",
         "CAST(k AS CHAR), tag, w", "tag = 'p'", "w=99"},
        // The table's primary key the query selects names the row alone,
        // beside a unique key a row may leave NULL that the item holds less
        // exactly than the server.
        {"primary key beside a nullable DECIMAL(65,30) unique key, a text held whole",
         "(k INT NOT NULL PRIMARY KEY, d DECIMAL(65,30) NULL, tag CHAR(1), w INT, UNIQUE KEY (d))",
         "(1, 0.100000000000000000000000000001, 'p', 1), (2, 0.1, 'q', 1)", L"",
         L"SELECT tag, d AS ad, w, k, ROUND(AVG(w) OVER (), 2) AS a FROM <t> ORDER BY ad", Act::kModify, L"tag=p",
         L"w=99", "k, tag, w", "tag = 'p'", "w=99"},
        {"primary key beside a nullable DECIMAL(65,30) unique key, a text held whole",
         "(k INT NOT NULL PRIMARY KEY, d DECIMAL(65,30) NULL, tag CHAR(1), w INT, UNIQUE KEY (d))",
         "(1, 0.100000000000000000000000000001, 'p', 1), (2, 0.1, 'q', 1)", L"",
         L"SELECT tag, d AS ad, w, k, ROUND(AVG(w) OVER (), 2) AS a FROM <t> ORDER BY ad", Act::kDelete, L"tag=p",
         L"", "k, tag, w", "tag = 'p'", ""},
        // A unique key a row may leave NULL names no row for the query's
        // rows read (their server values are not kept), whatever the row
        // written holds: a column not selected leaves it unnamed.
        {"nullable cp1251 unique key, a column not selected",
         "(s VARCHAR(8) CHARACTER SET cp1251, d DATE, tag CHAR(1), UNIQUE KEY (s))",
         "(_cp1251 X'E5', '2020-01-01', 'p'), (NULL, '1000-01-01', 'q'), ('?', '2020-01-01', 'r')",
         L"VX Cache Size=1", L"SELECT tag, s AS a FROM <t> ORDER BY a DESC", Act::kDelete, L"tag=p", L"",
         "HEX(s), tag", "tag = 'p'", "", kNoSingleSourceRow},
        {"DATETIME(6)", "(k DATETIME(6) NOT NULL PRIMARY KEY, tag CHAR(1), w INT)",
         "('2020-01-01 10:00:00.123456', 'p', 1), ('2020-01-01 10:00:00.123', 'q', 1)", L"",
         L"SELECT k, tag, w FROM <t>", Act::kModify, L"tag=p", L"w=99", "CAST(k AS CHAR), tag, w", "tag = 'p'", "w=99"},
        {"DECIMAL(65,30)", "(k DECIMAL(65,30) NOT NULL PRIMARY KEY, tag CHAR(1), w INT)",
         "(0.100000000000000000000000000001, 'p', 1), (0.1, 'q', 1)", L"", L"SELECT k, tag, w FROM <t>",
         Act::kDelete, L"tag=p", L"", "CAST(k AS CHAR), tag, w", "tag = 'p'", ""},
        {"FLOAT", "(k FLOAT NOT NULL PRIMARY KEY, tag CHAR(1), w INT)", "(16777217, 'p', 1), (16777200, 'q', 1)", L"",
         L"SELECT k, tag, w FROM <t>", Act::kModify, L"tag=p", L"w=99", "CAST(k + 0e0 AS CHAR), tag, w", "tag = 'p'",
         "w=99"},
        {"FLOAT, key under an alias", "(k FLOAT NOT NULL PRIMARY KEY, tag CHAR(1), w INT)",
         "(16777217, 'p', 1), (16777200, 'q', 1)", L"", L"SELECT x.k AS kk, x.tag, x.w FROM <t> x", Act::kModify,
         L"tag=p", L"w=99", "CAST(k + 0e0 AS CHAR), tag, w", "tag = 'p'", "w=99"},
        // --- A long BLOB under an alias names its row by the column's
        // length and digest, never by the alias.
        {"long BLOB under an alias, no key", "(b BLOB, tag CHAR(1), w INT)",
         "(REPEAT('B', 600), 'p', 1), (REPEAT('C', 600), 'q', 1)", L"", L"SELECT b AS ab, tag, w FROM <t>",
         Act::kModify, L"tag=p", L"w=99", "LENGTH(b), tag, w", "tag = 'p'", "w=99"},
        {"long VARBINARY under an alias, no key", "(a BIGINT, b VARBINARY(1100), w INT, KEY (a))",
         "(1, REPEAT('B', 600), 1), (2, REPEAT('C', 600), 1)", L"", L"SELECT x.a, x.b AS ab, x.w FROM <t> x",
         Act::kDelete, L"a=2", L"", "a, LEFT(b, 1), w", "a = 2", ""},
        // --- The key not selected: an integer key selected beside the
        // query's items; any other, or a column of a table without a key,
        // names no row.
        {"integer key not selected", "(k INT NOT NULL PRIMARY KEY, tag CHAR(1), w INT)", "(1, 'p', 1), (2, 'p', 1)",
         L"", L"SELECT tag, w FROM <t> ORDER BY k DESC", Act::kModify, L"", L"w=99", "k, tag, w", "k = 2", "w=99", 0,
         true},
        {"integer key not selected", "(k INT NOT NULL PRIMARY KEY, tag CHAR(1), w INT)", "(1, 'p', 1), (2, 'p', 1)",
         L"", L"SELECT tag, w FROM <t> ORDER BY k DESC", Act::kDelete, L"", L"", "k, tag, w", "k = 2", "", 0, true},
        {"integer key not selected, add", "(k INT NOT NULL AUTO_INCREMENT PRIMARY KEY, tag CHAR(1), w INT)",
         "(1, 'p', 1)", L"", L"SELECT tag, w FROM <t>", Act::kAdd, L"", L"tag=n,w=3", "k, tag, w", "0", "2|n|3"},
        {"text key not selected", "(k VARCHAR(8) CHARACTER SET latin1 NOT NULL PRIMARY KEY, tag CHAR(1), w INT)",
         "(X'81', 'p', 1), ('?', 'p', 1)", L"", L"SELECT tag, w FROM <t>", Act::kModify, L"", L"w=99",
         "HEX(k), tag, w", "0", "", kNoSingleSourceRow},
        {"a column of a table without a key not selected", "(a INT, s VARCHAR(8), w INT, KEY (a))",
         "(1, 'a', 1), (1, 'b', 1)", L"", L"SELECT a, w FROM <t>", Act::kDelete, L"", L"", "a, s, w", "0", "",
         kNoSingleSourceRow},
        // --- A generated column left out: the server derives it from the
        // columns the query selects, which name the row without it (a unique
        // one a row may leave NULL counts as none).
        {"a VIRTUAL column not selected, without a key",
         "(rid INT NOT NULL, c1 SMALLINT NULL, c2 BIGINT AS (c1 DIV 2) VIRTUAL, KEY k1 (c1))", "(1, 4, DEFAULT), (1, 5, DEFAULT)", L"",
         L"SELECT x.rid, x.c1 FROM <t> x ORDER BY x.c1, x.rid", Act::kModify, L"c1=5", L"rid=99", "rid, c1, c2",
         "c1 = 5", "rid=99"},
        {"a unique STORED column not selected",
         "(rid INT NOT NULL, c1 SMALLINT NULL, c2 BIGINT AS (c1 * 2) STORED, UNIQUE KEY (c2))", "(1, 4, DEFAULT), (1, 5, DEFAULT)", L"",
         L"SELECT rid, c1 FROM <t>", Act::kDelete, L"c1=5", L"", "rid, c1, c2", "c1 = 5", ""},
        // --- No unique key: one row changes, named by every column.
        {"twins without a key", "(a INT, s VARCHAR(8), w INT, KEY (a))", "(1, 'a', 1), (1, 'a', 1)", L"",
         L"SELECT a, s, w FROM <t>", Act::kModify, L"", L"w=99", "a, s, w", "1", "w=99"},
        {"case twins without a key", "(a INT, s VARCHAR(8) COLLATE utf8mb4_general_ci, w INT, KEY (a))",
         "(1, 'A', 1), (1, 'a', 1)", L"", L"SELECT a, s, w FROM <t> ORDER BY s, w", Act::kDelete, L"s=A", L"",
         "a, HEX(s), w", "BINARY s = 'A'", ""},
        // --- NULL and the empty value on a row beside one holding a value
        // (twins the first write told apart): a memo of a column that takes
        // NULL holds the empty value as NULL, so set empty on the row read
        // NULL it is unchanged and nothing is sent; any other item writes it,
        // and NULL over the empty value.
        {"nullable ENUM set empty on NULL", "(rid INT NOT NULL, c1 ENUM('x','y','zz','') NULL, KEY k1 (c1))",
         "(5, 'y'), (5, NULL)", L"VX Cache Size=3", L"SELECT rid, c1 FROM <t>", Act::kModify, L"c1=NULL", L"c1=",
         "rid, c1 IS NULL, c1 <=> 'y'", "c1 IS NULL", ""},
        {"nullable BLOB set empty on NULL", "(rid INT NOT NULL, c1 BLOB NULL, KEY k1 (c1(10)))",
         "(4, X'4100'), (4, NULL)", L"VX Unicode Support=0", L"SELECT rid, c1 FROM <t>", Act::kModify, L"c1=NULL",
         L"c1=", "rid, c1 IS NULL, c1 <=> X'4100'", "c1 IS NULL", ""},
        {"VARCHAR set empty on NULL", "(rid INT NOT NULL, s VARCHAR(8) NULL, KEY (s))", "(5, 'y'), (5, NULL)",
         L"VX Cache Size=3", L"SELECT rid, s FROM <t>", Act::kModify, L"s=NULL", L"s=", "rid, s IS NULL, s <=> 'y'",
         "s IS NULL", "s IS NULL=0"},
        {"VARCHAR set NULL on empty", "(rid INT NOT NULL, s VARCHAR(8) NULL, KEY (s))", "(5, 'y'), (5, '')",
         L"VX Cache Size=3", L"SELECT rid, s FROM <t>", Act::kModify, L"s=", L"s=NULL", "rid, s IS NULL, s <=> 'y'",
         "s = ''", "s IS NULL=1"},
        // --- Table aliases.
        {"alias, modify", "(k INT NOT NULL PRIMARY KEY, tag CHAR(1), w INT)", "(1, 'p', 1), (2, 'q', 1)", L"",
         L"SELECT x.k, x.tag, x.w FROM <t> x WHERE x.w > 0", Act::kModify, L"tag=q", L"w=99", "k, tag, w", "tag = 'q'",
         "w=99"},
        {"alias, delete", "(k INT NOT NULL PRIMARY KEY, tag CHAR(1), w INT)", "(1, 'p', 1), (2, 'q', 1)", L"",
         L"SELECT x.k, x.tag, x.w FROM <t> AS x ORDER BY x.k DESC", Act::kDelete, L"tag=p", L"", "k, tag, w",
         "tag = 'p'", ""},
        {"self-join", "(k INT NOT NULL PRIMARY KEY, tag CHAR(1), w INT)", "(1, 'p', 1), (2, 'q', 1)", L"",
         L"SELECT a.k, a.tag, b.w FROM <t> a JOIN <t> b ON a.k = b.k", Act::kModify, L"tag=p", L"w=99", "k, tag, w",
         "tag = 'p'", "", kWriteOnJoin},
        // --- Computed items: never written, never naming a row.
        {"computed item, add", "(k INT NOT NULL PRIMARY KEY, tag CHAR(1), w INT)", "(1, 'p', 1)", L"",
         L"SELECT k, tag, w, w*2 AS d FROM <t>", Act::kAdd, L"tag=p", L"k=7,tag=n,w=3,d=40", "k, tag, w", "0", "7|n|3"},
        {"computed item, modify it alone", "(k INT NOT NULL PRIMARY KEY, tag CHAR(1), w INT)", "(1, 'p', 1)", L"",
         L"SELECT k, tag, w, w*2 AS d FROM <t>", Act::kModify, L"tag=p", L"d=40", "k, tag, w", "tag = 'p'", ""},
        {"computed item, modify beside it", "(k INT NOT NULL PRIMARY KEY, tag CHAR(1), w INT)", "(1, 'p', 1)", L"",
         L"SELECT k, tag, w, w*2 AS d FROM <t>", Act::kModify, L"tag=p", L"w=5,d=40", "k, tag, w", "tag = 'p'", "w=5"},
        // --- A composite key the query selects whole names the row.
        {"composite key selected", "(a INT NOT NULL, b CHAR(2) NOT NULL, w INT, PRIMARY KEY (a, b))",
         "(1, 'x', 1), (1, 'y', 1)", L"", L"SELECT a, b, w FROM <t>", Act::kModify, L"b=y", L"w=99", "a, b, w",
         "b = 'y'", "w=99"},
        {"composite key selected", "(a INT NOT NULL, b CHAR(2) NOT NULL, w INT, PRIMARY KEY (a, b))",
         "(1, 'x', 1), (1, 'y', 1)", L"", L"SELECT a, b, w FROM <t>", Act::kDelete, L"b=y", L"", "a, b, w",
         "b = 'y'", ""},
        // Another connection changed a column beside the key (the host's
        // row now twins the decoy there): the key names the row all the same.
        {"composite key selected, a column beside it changed meanwhile",
         "(rid INT NOT NULL, c1 VARCHAR(700) CHARACTER SET utf8mb3 COLLATE utf8mb3_bin NOT NULL, "
         "c3 VARCHAR(8) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_520_ci NOT NULL, c6 SET('p','q','r') NULL, "
         "PRIMARY KEY (c3, c1), KEY k2 (c3))",
         "(1, 'a', _utf8mb4 X'E6BCA2', 'p'), (2, 'b', _utf8mb4 X'E6BCA2', 'p')", L"",
         L"SELECT rid, c1, c3, c6 FROM <t>", Act::kModify, L"rid=1", L"c6=r", "rid, c1, HEX(c3), c6", "c1 = 'a'",
         "c6=r", 0, false, "UPDATE <t> SET rid = 2 WHERE c1 = 'a'"},
        {"composite key selected, a column beside it changed meanwhile",
         "(rid INT NOT NULL, c1 VARCHAR(700) CHARACTER SET utf8mb3 COLLATE utf8mb3_bin NOT NULL, "
         "c3 VARCHAR(8) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_520_ci NOT NULL, c6 SET('p','q','r') NULL, "
         "PRIMARY KEY (c3, c1), KEY k2 (c3))",
         "(1, 'a', _utf8mb4 X'E6BCA2', 'p'), (2, 'b', _utf8mb4 X'E6BCA2', 'p')", L"",
         L"SELECT rid, c1, c3, c6 FROM <t>", Act::kDelete, L"rid=1", L"", "rid, c1, HEX(c3), c6", "c1 = 'a'", "", 0,
         false, "UPDATE <t> SET rid = 2 WHERE c1 = 'a'"},
        // A composite key selected in part: its integer column left out
        // would name every row sharing it.
        {"composite key selected in part", "(a INT NOT NULL, b CHAR(2) NOT NULL, w INT, PRIMARY KEY (a, b))",
         "(1, 'x', 1), (1, 'y', 1)", L"", L"SELECT b, w FROM <t>", Act::kModify, L"b=y", L"w=99", "a, b, w",
         "b = 'y'", "", kNoSingleSourceRow},
        // Another unique key the query selects whole, every column NOT NULL,
        // names the row beside a primary key it selects in part; a
        // composite UNIQUE key over NOT NULL columns names it where there
        // is no primary key. A key a row may leave NULL names none.
        {"a unique key selected beside a primary key selected in part",
         "(a INT NOT NULL, b INT NOT NULL, u INT NOT NULL, w INT, PRIMARY KEY (a, b), UNIQUE (u))",
         "(1, 1, 10, 1), (1, 2, 20, 1)", L"", L"SELECT a, u, w FROM <t>", Act::kModify, L"u=20", L"w=99", "a, b, u, w",
         "u = 20", "w=99"},
        {"a unique key selected beside a primary key selected in part",
         "(a INT NOT NULL, b INT NOT NULL, u INT NOT NULL, w INT, PRIMARY KEY (a, b), UNIQUE (u))",
         "(1, 1, 10, 1), (1, 2, 20, 1)", L"", L"SELECT x.a, x.u AS uu, x.w FROM <t> x", Act::kDelete, L"uu=20", L"",
         "a, b, u, w", "u = 20", ""},
        {"a composite unique key of NOT NULL columns selected",
         "(a INT NOT NULL, b CHAR(2) NOT NULL, w INT NOT NULL, s INT NOT NULL, UNIQUE (a, b))",
         "(1, 'x', 1, 5), (1, 'y', 1, 5)", L"", L"SELECT a, b, w FROM <t>", Act::kModify, L"b=y", L"w=99",
         "a, b, w, s", "b = 'y'", "w=99"},
        {"a composite unique key of NOT NULL columns selected",
         "(a INT NOT NULL, b CHAR(2) NOT NULL, w INT NOT NULL, s INT NOT NULL, UNIQUE (a, b))",
         "(1, 'x', 1, 5), (1, 'y', 1, 5)", L"", L"SELECT b, a, w FROM <t> ORDER BY b DESC", Act::kDelete, L"b=y", L"",
         "a, b, w, s", "b = 'y'", ""},
        {"a nullable unique key selected beside a primary key selected in part",
         "(a INT NOT NULL, b INT NOT NULL, u INT NULL, w INT, PRIMARY KEY (a, b), UNIQUE (u))",
         "(1, 1, NULL, 1), (1, 2, NULL, 1)", L"", L"SELECT a, u, w FROM <t>", Act::kModify, L"", L"w=99",
         "a, b, u, w", "0", "", kNoSingleSourceRow},
        {"a composite unique key selected, one of its columns nullable",
         "(a INT NOT NULL, b CHAR(2) NULL, w INT NOT NULL, s INT NOT NULL, UNIQUE (a, b))",
         "(1, NULL, 1, 5), (1, NULL, 1, 6)", L"", L"SELECT a, b, w FROM <t>", Act::kModify, L"", L"w=99",
         "a, b, w, s", "0", "", kNoSingleSourceRow},
        {"a composite unique key of NOT NULL columns selected in part",
         "(a INT NOT NULL, b CHAR(2) NOT NULL, w INT NOT NULL, s INT NOT NULL, UNIQUE (a, b))",
         "(1, 'x', 1, 5), (1, 'y', 1, 5)", L"", L"SELECT b, w FROM <t>", Act::kModify, L"b=y", L"w=99",
         "a, b, w, s", "0", "", kNoSingleSourceRow},
        // --- A YEAR, read as a date: written as its year.
        {"YEAR, add", "(k INT NOT NULL PRIMARY KEY, y YEAR, w INT)", "(1, 2001, 1)", L"",
         L"SELECT k, y, w FROM <t>", Act::kAdd, L"", L"k=7", "k, y, w", "0", "7|2001|1"},
        {"YEAR, modify beside it", "(k INT NOT NULL PRIMARY KEY, y YEAR, w INT)", "(1, 2001, 1)", L"",
         L"SELECT k, y, w FROM <t>", Act::kModify, L"", L"w=5", "k, y, w", "k = 1", "w=5"},
        // --- A generated column: the server computes it, never written.
        {"generated column, add", "(k INT NOT NULL PRIMARY KEY, w INT, g INT AS (w * 2) VIRTUAL)",
         "(1, 1, DEFAULT)", L"", L"SELECT k, w, g FROM <t>", Act::kAdd, L"", L"k=7,w=3", "k, w, g", "0", "7|3|6"},
        {"stored generated column, add", "(k INT NOT NULL PRIMARY KEY, w INT, g INT AS (w * 2) STORED)",
         "(1, 1, DEFAULT)", L"", L"SELECT x.k, x.g AS gg, x.w FROM <t> x", Act::kAdd, L"", L"k=7,w=3,gg=40",
         "k, w, g", "0", "7|3|6"},
        {"generated column, modify beside it", "(k INT NOT NULL PRIMARY KEY, w INT, g INT AS (w * 2) VIRTUAL)",
         "(1, 1, DEFAULT)", L"", L"SELECT k, w, g FROM <t>", Act::kModify, L"", L"w=5,g=40", "k, w", "k = 1",
         "w=5"},
        // --- A default of the server's own: an add that leaves the item
        // NULL leaves it to the server.
        {"default of the server's, add", "(k INT NOT NULL PRIMARY KEY, x INT NULL DEFAULT (2 * 3), w INT)",
         "(1, NULL, 1)", L"", L"SELECT k, x, w FROM <t>", Act::kAdd, L"", L"k=7", "k, x, w", "0", "7|6|1"},
        // --- Rows that stand for no single row of the table.
        {"aggregate", "(k INT NOT NULL PRIMARY KEY, w INT)", "(1, 50), (2, 51)", L"", L"SELECT MAX(w) AS m FROM <t>",
         Act::kModify, L"", L"m=7", "k, w", "0", "", kNoSingleSourceRow},
        {"GROUP BY", "(k INT NOT NULL PRIMARY KEY, w INT)", "(1, 50), (2, 51), (3, 51)", L"",
         L"SELECT w, COUNT(*) AS n FROM <t> GROUP BY w", Act::kModify, L"", L"n=1", "k, w", "0", "",
         kNoSingleSourceRow},
        {"GROUP BY, delete", "(k INT NOT NULL PRIMARY KEY, w INT)", "(1, 50), (2, 51), (3, 51)", L"",
         L"SELECT w, COUNT(*) AS n FROM <t> GROUP BY w", Act::kDelete, L"", L"", "k, w", "0", "", kNoSingleSourceRow},
        {"DISTINCT", "(k INT NOT NULL PRIMARY KEY, w INT)", "(1, 50), (2, 50)", L"", L"SELECT DISTINCT w FROM <t>",
         Act::kModify, L"", L"w=7", "k, w", "0", "", kNoSingleSourceRow},
        {"aggregate, add", "(k INT NOT NULL PRIMARY KEY, w INT)", "(1, 50)", L"", L"SELECT MAX(w) AS m FROM <t>",
         Act::kAdd, L"", L"m=7", "k, w", "0", "", kNoSingleSourceRow},
        // The one row of an aggregate inside an expression, of a DISTINCT
        // behind a WITH or in parentheses, stands for every row it sums or
        // holds equal.
        {"an aggregate inside an expression, delete", "(k INT NOT NULL PRIMARY KEY, w INT)", "(1, 50), (2, 51)", L"",
         L"SELECT k, 100 - MAX(w) AS m FROM <t>", Act::kDelete, L"", L"", "k, w", "0", "", kNoSingleSourceRow},
        {"DISTINCT behind a WITH", "(w INT, x INT)", "(50, 1), (50, 1)", L"",
         L"WITH c AS (SELECT 1 AS o) SELECT DISTINCT w, x FROM <t>", Act::kModify, L"", L"x=7", "w, x", "0", "",
         kNoSingleSourceRow},
        {"DISTINCT in parentheses", "(w INT, x INT)", "(50, 1), (50, 1)", L"", L"(SELECT DISTINCT w, x FROM <t>)",
         Act::kDelete, L"", L"", "w, x", "0", "", kNoSingleSourceRow},
        // A set operation's row does not say which SELECT gave it: on the
        // second SELECT's row (qw's), the first's table is no row of it.
        {"UNION ALL, the second SELECT's row", "(k INT NOT NULL PRIMARY KEY, w INT)", "(3, 300)", L"",
         L"SELECT k, w FROM <t> WHERE k = 3 UNION ALL SELECT k, w FROM qw WHERE k = 3", Act::kModify, L"w=51",
         L"w=301", "k, w", "0", "", kNoSingleSourceRow},
        {"UNION ALL, the second SELECT's row", "(k INT NOT NULL PRIMARY KEY, w INT)", "(3, 300)", L"",
         L"SELECT k, w FROM <t> WHERE k = 3 UNION ALL SELECT k, w FROM qw WHERE k = 3", Act::kDelete, L"w=51", L"",
         "k, w", "0", "", kNoSingleSourceRow},
        {"UNION, the first SELECT's row", "(k INT NOT NULL PRIMARY KEY, w INT)", "(3, 300)", L"",
         L"SELECT k, w FROM <t> UNION SELECT k, w FROM qw WHERE k > 4", Act::kDelete, L"w=300", L"", "k, w", "0", "",
         kNoSingleSourceRow},
        {"UNION ALL, add", "(k INT NOT NULL PRIMARY KEY, w INT)", "(3, 300)", L"",
         L"SELECT k, w FROM <t> UNION ALL SELECT k, w FROM qw", Act::kAdd, L"", L"k=7,w=1", "k, w", "0", "",
         kNoSingleSourceRow},
        {"EXCEPT", "(k INT NOT NULL PRIMARY KEY, w INT)", "(3, 300), (4, 52)", L"",
         L"SELECT k, w FROM <t> EXCEPT SELECT k, w FROM qw", Act::kModify, L"", L"w=301", "k, w", "0", "",
         kNoSingleSourceRow},
        {"INTERSECT", "(k INT NOT NULL PRIMARY KEY, w INT)", "(3, 51), (4, 99)", L"",
         L"SELECT k, w FROM qw INTERSECT SELECT k, w FROM <t>", Act::kModify, L"", L"w=301", "k, w", "0", "",
         kNoSingleSourceRow},
    };
    return writes;
}

std::string Utf8(const std::wstring& s)
{
    return vxtest::ToUtf8(s.c_str());
}

std::wstring Replaced(std::wstring s, const std::wstring& sTable)
{
    for (size_t n = s.find(L"<t>"); n != std::wstring::npos; n = s.find(L"<t>"))
        s.replace(n, 3, sTable);
    return s;
}

// "a=1,b=2" as its pairs.
std::vector<std::pair<std::wstring, std::wstring>> Pairs(const std::wstring& s)
{
    std::vector<std::pair<std::wstring, std::wstring>> out;
    if (s.empty())
        return out;
    for (const std::wstring& sPair : vxtest::SplitOn<std::wstring>(s, L",")) {
        const size_t nEqual = sPair.find(L'=');
        out.emplace_back(sPair.substr(0, nEqual), nEqual == std::wstring::npos ? L"" : sPair.substr(nEqual + 1));
    }
    return out;
}

class ParsedQueries : public vxtest::TableOnServer
{
protected:
    void SetUp() override
    {
        vxtest::TableOnServer::SetUp();
        // The server's order of whole texts, never of their first 1024 bytes
        // of weight.
        ASSERT_TRUE(m_client.bExecute("SET SESSION max_sort_length = 65536")) << m_client.sError();
        for (const char* psz : kTables)
            ASSERT_TRUE(m_client.bExecute(psz)) << m_client.sError();
    }
    void TearDown() override
    {
        vxtest::TableOnServer::TearDown();
        // The driver's data accesses held the parses until here.
        m_parsed.clear();
    }

    // The host's connection of these keys, made once.
    StandinConnectionDescription& Host(const std::wstring& sKeys)
    {
        std::unique_ptr<vxtest::ServerHost>& pHost = m_hosts[sKeys];
        if (pHost == nullptr)
            pHost = std::make_unique<vxtest::ServerHost>(sKeys, vxtest::MariadbRoute::Socket, nullptr, m_db.Name());
        return pHost->Host();
    }
    static std::wstring Keys(const std::wstring& sKinds, const wchar_t* pszBlocks)
    {
        if (pszBlocks == nullptr || *pszBlocks == 0)
            return sKinds;
        return sKinds + (sKinds.empty() ? L"" : L";") + L"VX Cache Size=" + pszBlocks;
    }
    // The driver's description of a table, asked once per connection.
    CNADataSourceDescription* Source(StandinConnectionDescription& host, const std::wstring& sTable)
    {
        CNADataSourceDescription*& pclSource = m_sources[{&host, sTable}];
        if (pclSource == nullptr) {
            INADataSourceDescription* piSource = m_piDriver->piGetTableDesc(sTable.c_str(), &host);
            EXPECT_NE(nullptr, piSource) << Utf8(DriverError()->pszGetError());
            if (piSource != nullptr)
                m_descriptions.push_back(piSource);
            pclSource = dynamic_cast<CNADataSourceDescription*>(piSource);
        }
        return pclSource;
    }
    // The query as the host's SQL module parses it, its named parameters
    // bound to the values given.
    vxstandin::ParsedQuerySpec ParseSpec(StandinConnectionDescription& host, const std::wstring& sText,
                                         const std::vector<vxstandin::SqlParameter>& parameters = {})
    {
        const vxstandin::SqlCatalog catalog{
            [this, &host](const std::wstring& sTable) -> INADataSourceDescription* { return Source(host, sTable); },
            [this, &host](const std::wstring& sTable, const std::wstring& sItem) -> INAItemDescription* {
                CNADataSourceDescription* pclSource = Source(host, sTable);
                return pclSource != nullptr ? pclSource->pclNAGetItemNoRef(sItem.c_str(), 0) : nullptr;
            }};
        return vxstandin::ParseSelect(sText, catalog, parameters);
    }
    StandinParsedQuery& Parse(StandinConnectionDescription& host, const std::wstring& sText)
    {
        m_parsed.push_back(std::make_unique<StandinParsedQuery>(ParseSpec(host, sText)));
        return *m_parsed.back();
    }
    // The query as the module parses it knowing one table of the database
    // only (a WITH's own name is none it knows).
    StandinParsedQuery& ParseKnowing(StandinConnectionDescription& host, const std::wstring& sText,
                                     const std::wstring& sKnown)
    {
        const vxstandin::SqlCatalog catalog{
            [this, &host, sKnown](const std::wstring& sTable) -> INADataSourceDescription* {
                return sTable == sKnown ? Source(host, sTable) : nullptr;
            },
            [this, &host, sKnown](const std::wstring& sTable, const std::wstring& sItem) -> INAItemDescription* {
                CNADataSourceDescription* pclSource = sTable == sKnown ? Source(host, sTable) : nullptr;
                return pclSource != nullptr ? pclSource->pclNAGetItemNoRef(sItem.c_str(), 0) : nullptr;
            }};
        m_parsed.push_back(std::make_unique<StandinParsedQuery>(vxstandin::ParseSelect(sText, catalog)));
        return *m_parsed.back();
    }
    // The host runs the query in a context of its own.
    INATable* Run(bool bExecution, StandinConnectionDescription& host, StandinContext& context,
                  StandinParsedQuery& parse, unsigned nMode, const wchar_t* pszExecutionItem = L"")
    {
        INATable* piTable = nullptr;
        StandinQueryExecution execution(0, pszExecutionItem);
        EXPECT_EQ(1, m_piDriver->bOpenConnection(&host)) << Utf8(DriverError()->pszGetError());
        const int bDone =
            bExecution ? m_piDriver->bHExecuteRequeteSQLEx(&piTable, &context, L"Q", &host, &parse, nMode, &execution)
                       : m_piDriver->bHExecuteRequeteSQL(&piTable, &context, L"Q", &host, &parse, nMode);
        EXPECT_EQ(1, bDone) << ErrorOf(piTable, context);
        if (piTable != nullptr)
            m_tables.push_back(piTable);
        return piTable;
    }
    // The table itself, opened as the host opens it on this connection.
    INATable* OpenOn(StandinConnectionDescription& host, StandinContext& context, const std::wstring& sTable)
    {
        EXPECT_EQ(1, m_piDriver->bOpenConnection(&host)) << Utf8(DriverError()->pszGetError());
        INATable* piTable = m_piDriver->piGetTable(&host, Source(host, sTable));
        EXPECT_NE(nullptr, piTable) << Utf8(DriverError()->pszGetError());
        if (piTable == nullptr)
            return nullptr;
        m_tables.push_back(piTable);
        EXPECT_EQ(1, piTable->bHOuvre(&context, kAccess, nullptr)) << ErrorOf(piTable, context);
        return piTable;
    }
    // The name of the result's first item ("" without one).
    static std::wstring FirstItem(INATable* piTable)
    {
        INADataSourceDescription* piSource = piTable->piGetDataSourceDescription();
        EXPECT_NE(nullptr, piSource);
        INAItemDescription* piFirst = piSource != nullptr ? piSource->piNAGetItem(0u) : nullptr;
        EXPECT_NE(nullptr, piFirst);
        const std::wstring sName = piFirst != nullptr ? piFirst->pszGetName() : L"";
        if (piFirst != nullptr)
            piFirst->nExternalRelease();
        if (piSource != nullptr)
            piSource->nExternalRelease();
        return sName;
    }
    // The text of an item of the host's record buffer ("NULL" when it holds
    // none).
    std::string Item(INATable* piTable, StandinContext& context, const wchar_t* pszItem)
    {
        CNAQFRecord* pclRecord = nullptr;
        if (piTable->bGetRecord(&context, &pclRecord) != 1 || pclRecord == nullptr)
            return "(no record)";
        INADataSourceDescription* piSource = piTable->piGetDataSourceDescription();
        INAItemDescription* piItem = piSource != nullptr ? piSource->piNAGetItem(pszItem) : nullptr;
        std::string sValue = "(no item)";
        if (piItem != nullptr) {
            sValue = "NULL";
            if (pclRecord->vbItemValueDefined(piItem, 0)) {
                CAny value;
                static_cast<const CNAQFRecord*>(pclRecord)->vGetItemValue(&value, piItem, 0);
                const wchar_t* psz = NA_pszWideTextOf(&value);
                sValue = psz != nullptr ? Utf8(psz) : "(null)";
            }
            piItem->nExternalRelease();
        }
        if (piSource != nullptr)
            piSource->nExternalRelease();
        EXPECT_EQ(1, piTable->bSetRecord(&context, pclRecord));
        return sValue;
    }
    // The host's item values set in its record buffer; a memo's, as the
    // host writes it, by its memo index once the buffer is given back.
    void Set(INATable* piTable, StandinContext& context, const std::wstring& sPairs)
    {
        CNAQFRecord* pclRecord = nullptr;
        ASSERT_EQ(1, piTable->bGetRecord(&context, &pclRecord));
        INADataSourceDescription* piSource = piTable->piGetDataSourceDescription();
        ASSERT_NE(nullptr, piSource);
        std::vector<std::pair<unsigned, std::wstring>> memos;
        for (const auto& [sItem, sValue] : Pairs(sPairs)) {
            INAItemDescription* piItem = piSource->piNAGetItem(sItem.c_str());
            ASSERT_NE(nullptr, piItem) << Utf8(sItem);
            if (piItem->bMemo()) {
                memos.emplace_back(MemoIndex(piSource, sItem), sValue);
                piItem->nExternalRelease();
                continue;
            }
            // "NULL" sets the item NULL.
            CAny value;
            ASSERT_TRUE(NA_bSetWideText(&value, ZLTYPE_DSTRW, sValue == L"NULL" ? L"" : sValue.c_str()));
            pclRecord->vSetItemValue(piItem, &value, 0);
            pclRecord->vSetItemValueDefined(piItem, sValue == L"NULL" ? 0 : 1, 0);
            piItem->nExternalRelease();
        }
        piSource->nExternalRelease();
        ASSERT_EQ(1, piTable->bSetRecord(&context, pclRecord));
        for (const auto& [nMemo, sValue] : memos) {
            CAny value;
            ASSERT_TRUE(NA_bSetWideText(&value, ZLTYPE_DSTRW, sValue.c_str()));
            EXPECT_EQ(1, piTable->bSetBLOB(&context, nMemo, &value)) << ErrorOf(piTable, context);
        }
    }
    // The host's loop from an end, by an item or none: the first item's
    // values. Every read must succeed.
    std::vector<std::string> Loop(INATable* piTable, StandinContext& context, const wchar_t* pszItem,
                                  const wchar_t* pszKey, bool bForward)
    {
        std::vector<std::string> keys;
        eNA_LOCKTYPE eLock = kLock;
        int bRead = piTable->bHLitxxx(&context, pszItem, bForward ? kFirst : kLast, 1, kLock, &eLock, 0);
        while (bRead == 1 && keys.size() < 40 && !bOut(piTable, context, pszItem)) {
            keys.push_back(Item(piTable, context, pszKey));
            bRead = piTable->bHLitxxx(&context, pszItem, bForward ? kNext : kPrevious, 1, kLock, &eLock, 0);
        }
        EXPECT_EQ(1, bRead) << ErrorOf(piTable, context);
        return keys;
    }
    // The host's search for a text by an item, then its loop while the
    // rows found go on: the key item's values, sorted. Every read must
    // succeed.
    std::vector<std::string> FoundKeys(INATable* piTable, StandinContext& context, const wchar_t* pszItem,
                                       const wchar_t* pszValue, bool bExact, bool bForward)
    {
        std::vector<std::string> keys;
        CAny value;
        EXPECT_TRUE(NA_bSetWideText(&value, ZLTYPE_DSTRW, pszValue));
        eNA_LOCKTYPE eLock = kLock;
        int bRead = piTable->bHRecherche(&context, pszItem, &value, bExact ? 1 : 0, 1, kLock, &eLock,
                                         bForward ? 1 : 0, 0);
        EXPECT_EQ(1, bRead) << ErrorOf(piTable, context);
        int bFound = 0;
        int bValid = 0;
        while (bRead == 1 && keys.size() < 20 && !bOut(piTable, context, pszItem) &&
               piTable->bEvalHTrouve(&context, pszItem, &bFound, &bValid) == 1 && bFound) {
            keys.push_back(Item(piTable, context, L"id"));
            bRead = piTable->bHLitxxx(&context, pszItem, bForward ? kNext : kPrevious, 1, kLock, &eLock, 0);
            EXPECT_EQ(1, bRead) << ErrorOf(piTable, context);
        }
        std::sort(keys.begin(), keys.end());
        return keys;
    }
    // The host's walk from an end, by an item or none: the first read, k
    // steps on, then k steps back, the first item's value at each.
    std::vector<std::string> Walk(INATable* piTable, StandinContext& context, const wchar_t* pszItem,
                                  const wchar_t* pszKey, bool bForward, size_t k)
    {
        std::vector<std::string> keys;
        eNA_LOCKTYPE eLock = kLock;
        int bRead = piTable->bHLitxxx(&context, pszItem, bForward ? kFirst : kLast, 1, kLock, &eLock, 0);
        for (size_t n = 0; bRead == 1 && n <= 2 * k && !bOut(piTable, context, pszItem); ++n) {
            keys.push_back(Item(piTable, context, pszKey));
            if (n < 2 * k)
                bRead = piTable->bHLitxxx(&context, pszItem, (n < k) == bForward ? kNext : kPrevious, 1, kLock,
                                          &eLock, 0);
        }
        EXPECT_EQ(1, bRead) << ErrorOf(piTable, context);
        return keys;
    }
    // What a walk of k steps over rows in that order reads.
    static std::vector<std::string> Walked(const std::vector<std::string>& order, bool bForward, size_t k)
    {
        std::vector<std::string> rows(order);
        if (!bForward)
            std::reverse(rows.begin(), rows.end());
        std::vector<std::string> keys(rows.begin(), rows.begin() + static_cast<long>(k + 1));
        for (size_t n = k; n-- > 0;)
            keys.push_back(rows[n]);
        return keys;
    }
    std::vector<std::string> ServerKeys(const std::string& sQuery, bool bSorted)
    {
        std::vector<std::string> keys;
        auto rows = m_client.Query(sQuery);
        EXPECT_TRUE(rows.has_value()) << m_client.sError() << " in " << sQuery;
        for (const auto& row : rows.value_or(RawRows{}))
            keys.push_back(row[0].value_or("NULL"));
        if (bSorted)
            std::sort(keys.begin(), keys.end());
        return keys;
    }

    // The server's rows of the query, in any order, against "v|v" rows
    // (NULL for NULL).
    void ExpectRows(const std::string& sQuery, const std::vector<const char*>& rows)
    {
        RawRows expected;
        for (const char* pszRow : rows) {
            RawRow row;
            for (const std::string& sValue : vxtest::SplitOn<std::string>(pszRow, "|"))
                row.push_back(sValue == "NULL" ? std::nullopt : std::optional<std::string>(sValue));
            expected.push_back(row);
        }
        auto after = m_client.Query(sQuery);
        ASSERT_TRUE(after.has_value()) << m_client.sError();
        ASSERT_FALSE(expected.empty());
        const size_t nColumns = expected.front().size();
        EXPECT_EQ(vxtest::SortedHexRows(expected, nColumns), vxtest::SortedHexRows(*after, nColumns));
    }

    void RunRead(const Read& read, const Way& way, unsigned long dwContext);
    void RunSearch(const Search& search, const Way& way, unsigned long dwContext, unsigned nMode = 0);
    void RunWrite(const Write& write, bool bExecution, unsigned nMode, int nCase);

    std::vector<std::unique_ptr<StandinParsedQuery>> m_parsed;
    // The host's lists of parameters of queries sent as written, which
    // their parses hand out.
    std::vector<std::unique_ptr<StandinTabValParser>> m_parameterLists;
    std::map<std::wstring, std::unique_ptr<vxtest::ServerHost>> m_hosts;
    std::map<std::pair<const void*, std::wstring>, CNADataSourceDescription*> m_sources;
};

void ParsedQueries::RunRead(const Read& read, const Way& way, unsigned long dwContext)
{
    StandinConnectionDescription& host = Host(Keys(read.pszKinds, way.pszBlocks));
    StandinContext& context = Context(1, dwContext);
    INATable* piTable = Run(way.bExecution, host, context, Parse(host, read.pszText), read.bAsWritten ? kAsWritten : 0);
    ASSERT_NE(nullptr, piTable);
    INADataSourceDescription* piSource = piTable->piGetDataSourceDescription();
    ASSERT_NE(nullptr, piSource);
    INAItemDescription* piFirst = piSource->piNAGetItem(0u);
    ASSERT_NE(nullptr, piFirst);
    const std::wstring sKey = read.pszKey != nullptr ? read.pszKey : piFirst->pszGetName();
    piFirst->nExternalRelease();
    piSource->nExternalRelease();

    const bool bOrdered = read.pszOrder != nullptr;
    const std::string sServer = read.pszKey != nullptr
                                    ? "SELECT " + Utf8(read.pszKey) + " FROM (" + Utf8(read.pszText) + ") q"
                                    : Utf8(read.pszText);
    std::vector<std::string> expected = ServerKeys(bOrdered ? read.pszOrder : sServer, !bOrdered);
    for (const bool bForward : {true, false}) {
        SCOPED_TRACE(bForward ? "without an item, forwards" : "without an item, backwards");
        std::vector<std::string> keys = Loop(piTable, context, L"", sKey.c_str(), bForward);
        if (!bForward)
            std::reverse(keys.begin(), keys.end());
        if (!bOrdered)
            std::sort(keys.begin(), keys.end());
        EXPECT_EQ(expected, keys);
    }
    // Walks there and back, by no item and by each item browsed: each step
    // back reads the rows the steps on read.
    const auto walks = [&](const wchar_t* pszItem, const std::vector<std::string>& order) {
        for (const bool bForward : {true, false}) {
            // One and two steps, and every row but one: across the blocks of
            // each size.
            for (size_t k : {size_t{1}, size_t{2}, order.size() - 1}) {
                if (k == 0 || k >= order.size() || (k == order.size() - 1 && k <= 2))
                    continue;
                SCOPED_TRACE("walk by '" + Utf8(pszItem) + "', " + std::to_string(k) + " steps" +
                             (bForward ? " from the first" : " from the last"));
                EXPECT_EQ(Walked(order, bForward, k), Walk(piTable, context, pszItem, sKey.c_str(), bForward, k));
            }
        }
    };
    if (bOrdered)
        walks(L"", expected);
    for (const auto& [pszItem, pszOrder] : read.browses) {
        std::vector<std::string> byItem = ServerKeys(pszOrder, false);
        for (const bool bForward : {true, false}) {
            SCOPED_TRACE("by " + Utf8(pszItem) + (bForward ? ", forwards" : ", backwards"));
            std::vector<std::string> keys = Loop(piTable, context, pszItem, sKey.c_str(), bForward);
            if (!bForward)
                std::reverse(keys.begin(), keys.end());
            EXPECT_EQ(byItem, keys);
        }
        walks(pszItem, byItem);
    }
}

TEST_F(ParsedQueries, ReadsGiveTheServersRowsInTheQuerysOrder)
{
    unsigned long dwContext = 0;
    for (const Read& read : Reads()) {
        for (const Way& way : kWays) {
            SCOPED_TRACE(std::string(read.pszName) + ", " + way.pszName);
            RunRead(read, way, ++dwContext);
        }
    }
}

// A host query's named parameter bound anew between runs of the query under
// one name in one context: each run reads the server's rows of the value
// bound (none for a value no row holds), parsed or sent as written, where
// the host's list of parameters holds the value at its placeholder.
TEST_F(ParsedQueries, ARunAgainReadsTheRowsOfTheParametersNewValue)
{
    // Sent as written, the host's list of parameters comes before the
    // query's ORDER BY, which is written after it.
    const wchar_t* const texts[] = {L"SELECT id, w FROM qo WHERE w = :v",
                                    L"SELECT id, w FROM qo WHERE w = :v ORDER BY w DESC, id"};
    unsigned long dwContext = 0;
    for (const wchar_t* pszText : texts) {
        const std::wstring sText = pszText;
        for (const Way& way : kWays) {
            for (const bool bAsWritten : {false, true}) {
                SCOPED_TRACE(Utf8(sText) + ", " + way.pszName + (bAsWritten ? ", sent as written" : ""));
                StandinConnectionDescription& host = Host(Keys(L"", way.pszBlocks));
                StandinContext& context = Context(1, ++dwContext);
                for (const long long nValue : {10LL, 20LL, 7LL, 5LL}) {
                    SCOPED_TRACE(":v = " + std::to_string(nValue));
                    auto value = std::make_shared<CAny>();
                    value->SetI8(nValue);
                    vxstandin::ParsedQuerySpec spec = ParseSpec(host, sText, {{L"V", value}});
                    if (bAsWritten) {
                        m_parameterLists.push_back(std::make_unique<StandinTabValParser>());
                        for (const SQLPosition& place : vxstandin::ParameterPlaces(sText))
                            m_parameterLists.back()->Add(*value, static_cast<int>(place.nStart),
                                                         static_cast<int>(place.nStop - place.nStart + 1));
                        spec.clauseList = m_parameterLists.back()->pstGet();
                    }
                    m_parsed.push_back(std::make_unique<StandinParsedQuery>(spec));
                    INATable* piTable =
                        Run(way.bExecution, host, context, *m_parsed.back(), bAsWritten ? kAsWritten : 0);
                    ASSERT_NE(nullptr, piTable);
                    EXPECT_EQ(
                        ServerKeys("SELECT id FROM qo WHERE w = " + std::to_string(nValue) + " ORDER BY id", false),
                        Loop(piTable, context, L"id", L"id", true));
                }
            }
        }
    }
}

// A query's own LIMIT over texts alike past the server's default sort length
// (1024 bytes of weight): the server keeps the rows of their whole values,
// sent as written or not, on sessions that sorted nothing long before (this
// test's own connections).
TEST_F(ParsedQueries, AQuerysOwnLimitKeepsTheRowsOfTheWholeTexts)
{
    const char* pszOrder = "SELECT rid FROM ql32 ORDER BY c3, c2, rid LIMIT 3 OFFSET 1";
    const char* pszByC2 = "SELECT rid FROM (SELECT rid, c2 FROM ql32 ORDER BY c3, c2, rid LIMIT 3 OFFSET 1) t ORDER BY c2";
    const wchar_t* pszText = L"SELECT rid, c2, c3 FROM ql32 ORDER BY c3, c2, rid LIMIT 3 OFFSET 1";
    const Read reads[] = {{"its own LIMIT", pszText, pszOrder, {{L"c2", pszByC2}}},
                          {"sent as written", pszText, pszOrder, {{L"c2", pszByC2}}, nullptr, true}};
    unsigned long dwContext = 0;
    for (const Read& read : reads) {
        for (const Way& way : kWays) {
            SCOPED_TRACE(std::string(read.pszName) + ", " + way.pszName);
            RunRead(read, way, ++dwContext);
        }
    }
}

// The first read after the execution, from the last row by no item, where
// the execution read by another item (the one asked, or over a join the
// query's first item beside the key the reads go by): every row, the server
// sending them in reverse while the table cache's index holds them in order.
TEST_F(ParsedQueries, AReadFromTheLastRightAfterTheExecutionReadsEveryRow)
{
    struct FromTheLast
    {
        const char* pszName;
        const wchar_t* pszText;
        const wchar_t* pszExecutionItem;
        const char* pszOrder;  // the server's SQL of the order read forwards
    };
    const FromTheLast cases[] = {
        {"self-join over a ucs2_bin key a trigger lowered", L"SELECT x.rid, x.c3 FROM qu AS x JOIN qu AS y ON y.rid = x.rid",
         L"", "SELECT rid FROM qu ORDER BY c3"},
        {"the execution read by an item beside the key", L"SELECT x.k, x.w FROM qw x", L"w",
         "SELECT k FROM qw ORDER BY k"},
    };
    unsigned long dwContext = 0;
    for (const FromTheLast& c : cases) {
        std::vector<std::string> expected = ServerKeys(c.pszOrder, false);
        std::reverse(expected.begin(), expected.end());
        for (const Way& way : kWays) {
            SCOPED_TRACE(std::string(c.pszName) + ", " + way.pszName);
            StandinConnectionDescription& host = Host(Keys(L"", way.pszBlocks));
            StandinContext& context = Context(1, ++dwContext);
            INATable* piTable = Run(way.bExecution, host, context, Parse(host, c.pszText), 0, c.pszExecutionItem);
            ASSERT_NE(nullptr, piTable);
            EXPECT_EQ(expected, Loop(piTable, context, L"", FirstItem(piTable).c_str(), false));
        }
    }
}

void ParsedQueries::RunSearch(const Search& search, const Way& way, unsigned long dwContext, unsigned nMode)
{
    StandinConnectionDescription& host = Host(Keys(search.pszKeys, way.pszBlocks));
    StandinContext& context = Context(4, dwContext);
    INATable* piTable = Run(way.bExecution, host, context, Parse(host, search.pszText), nMode);
    ASSERT_NE(nullptr, piTable);
    const std::vector<std::string> expected = ServerKeys(search.pszServer, true);
    for (const bool bForward : {true, false}) {
        SCOPED_TRACE(bForward ? "forwards" : "backwards");
        CAny value;
        if (search.pszValue == nullptr)
            value.SetNull();
        else
            ASSERT_TRUE(NA_bSetWideText(&value, ZLTYPE_DSTRW, search.pszValue));
        eNA_LOCKTYPE eLock = kLock;
        EXPECT_EQ(1, piTable->bHRecherche(&context, search.pszItem, &value, search.bExact ? 1 : 0, 1, kLock, &eLock,
                                          bForward ? 1 : 0, 0))
            << ErrorOf(piTable, context);
        std::vector<std::string> keys;
        int bFound = 0;
        int bValid = 0;
        while (keys.size() < 20 && piTable->bEvalHTrouve(&context, search.pszItem, &bFound, &bValid) == 1 && bFound) {
            keys.push_back(Item(piTable, context, L"id"));
            ASSERT_EQ(1, piTable->bHLitxxx(&context, search.pszItem, bForward ? kNext : kPrevious, 1, kLock, &eLock,
                                           0))
                << ErrorOf(piTable, context);
        }
        std::sort(keys.begin(), keys.end());
        EXPECT_EQ(expected, keys);
    }
}

// A filter on a query bounded by its own LIMIT takes the rows of the
// query between its bounds, never rows of the table its LIMIT leaves out,
// in the item's order both ways (ascending, as the rows are browsed in
// memory, whatever the query's DESC): through a table's alias, an item's
// alias, a calculated item, a text, and a query that ends in a comment, in
// every way the host runs a query.
TEST_F(ParsedQueries, AFilterOnAQueryTakesOnlyItsRowsInItsItemsOrder)
{
    const struct
    {
        const wchar_t* pszText;
        const wchar_t* pszItem;
        const wchar_t* pszLow;
        const wchar_t* pszHigh;
        const char* pszServer;  // the same filter on the query's rows
    } filters[] = {
        {L"SELECT id, w FROM qo ORDER BY w DESC, id LIMIT 5", L"id", L"5", L"12",
         "SELECT id FROM (SELECT id, w FROM qo ORDER BY w DESC, id LIMIT 5) q WHERE id BETWEEN 5 AND 12"},
        // Browsed by w in memory, ascending whatever the query's DESC: the
        // bounds come in that order.
        {L"SELECT id, w FROM qo ORDER BY w DESC, id LIMIT 5", L"w", L"20", L"30",
         "SELECT id FROM (SELECT id, w FROM qo ORDER BY w DESC, id LIMIT 5) q WHERE w BETWEEN 20 AND 30"},
        {L"SELECT x.id, x.w AS k FROM qo x ORDER BY x.id DESC LIMIT 6", L"k", L"10", L"20",
         "SELECT id FROM (SELECT id, w FROM qo ORDER BY id DESC LIMIT 6) q WHERE w BETWEEN 10 AND 20"},
        {L"SELECT id, w * 2 AS d FROM qo ORDER BY id LIMIT 6", L"d", L"20", L"40",
         "SELECT id FROM (SELECT id, w FROM qo ORDER BY id LIMIT 6) q WHERE w * 2 BETWEEN 20 AND 40"},
        {L"SELECT id, s FROM qo ORDER BY id LIMIT 8", L"s", L"b", L"d",
         "SELECT id FROM (SELECT id, s FROM qo ORDER BY id LIMIT 8) q WHERE s BETWEEN 'b' AND 'd'"},
        {L"SELECT id, w FROM qo ORDER BY id LIMIT 6 -- six rows", L"id", L"4", L"9",
         "SELECT id FROM (SELECT id FROM qo ORDER BY id LIMIT 6) q WHERE id BETWEEN 4 AND 9"},
        // Texts of a collation the server weighs, accents and case alike.
        {L"SELECT id, s FROM qua ORDER BY id DESC LIMIT 7", L"s", L"b", L"d",
         "SELECT id FROM (SELECT id, s FROM qua ORDER BY id DESC LIMIT 7) q WHERE s BETWEEN 'b' AND 'd'"},
        // An item the ORDER BY names twice sorts by its first place: its
        // bounds come ascending (the later DESC turned them round).
        {L"SELECT id, w FROM qo ORDER BY w, w DESC", L"w", L"20", L"30",
         "SELECT id FROM qo WHERE w BETWEEN 20 AND 30"},
        {L"SELECT x.id, x.w FROM qo x ORDER BY x.w, 2 DESC, x.id", L"w", L"10", L"20",
         "SELECT id FROM qo WHERE w BETWEEN 10 AND 20"},
    };
    unsigned long dwContext = 0;
    for (const auto& filter : filters) {
        const std::vector<std::string> expected = ServerKeys(filter.pszServer, true);
        ASSERT_FALSE(expected.empty());
        for (const Way& way : kWays) {
            SCOPED_TRACE(Utf8(filter.pszText) + ", " + way.pszName);
            StandinConnectionDescription& host = Host(Keys(L"", way.pszBlocks));
            StandinContext& context = Context(5, ++dwContext);
            INATable* piTable = Run(way.bExecution, host, context, Parse(host, filter.pszText), 0);
            ASSERT_NE(nullptr, piTable);
            CAny low;
            CAny high;
            ASSERT_TRUE(NA_bSetWideText(&low, ZLTYPE_DSTRW, filter.pszLow));
            ASSERT_TRUE(NA_bSetWideText(&high, ZLTYPE_DSTRW, filter.pszHigh));
            ASSERT_EQ(1, piTable->bHFiltre(&context, filter.pszItem, &low, 1, &high, 1, nullptr))
                << ErrorOf(piTable, context);
            const std::vector<std::string> forwards = Loop(piTable, context, filter.pszItem, L"id", true);
            std::vector<std::string> keys = forwards;
            std::sort(keys.begin(), keys.end());
            EXPECT_EQ(expected, keys);
            std::vector<std::string> back = Loop(piTable, context, filter.pszItem, L"id", false);
            std::reverse(back.begin(), back.end());
            EXPECT_EQ(forwards, back);
        }
    }
}

// Under a filter, a query bounded by its own LIMIT goes as a derived table,
// whose result names its columns by the query's items and no table's
// column: its rows are still browsed and searched in memory in their
// columns' collations (a binary one here, the members' order of an ENUM),
// never the connection's character set's: 'ä' and 'a' find neither 'A' nor
// each other, and 'B' comes before 'a', both ways, in every way the host
// runs a query.
TEST_F(ParsedQueries, AFilterOnAQueryWithItsOwnLimitKeepsItsColumnsCollations)
{
    const char* pszRows = "SELECT id, s AS t FROM qbin ORDER BY id DESC LIMIT 5 OFFSET 1";
    const std::string sFiltered = std::string("SELECT id FROM (") + pszRows + ") q WHERE t >= 'A' AND t <= 'b'";
    const struct
    {
        const wchar_t* pszValue;
        bool bExact;
        const char* pszServer;  // the server's condition inside the filter
    } searches[] = {
        {L"ä", true, "t = 'ä'"},
        {L"a", true, "t = 'a'"},
        {L"a", false, "t LIKE 'a%'"},
        {L"B", true, "t = 'B'"},
    };
    const struct
    {
        const wchar_t* pszText;
        const wchar_t* pszItem;
        const wchar_t* pszLow;
        const char* pszOrder;  // the server's rows of the filter, in the item's order
    } browses[] = {
        {L"SELECT id, s AS t FROM qbin ORDER BY id DESC LIMIT 5 OFFSET 1", L"t", L"A",
         "SELECT id FROM (SELECT id, s AS t FROM qbin ORDER BY id DESC LIMIT 5 OFFSET 1) q WHERE t >= 'A' AND t <= 'b' "
         "ORDER BY t"},
        // 'y' and on: the members from the second ('y', 'zz', 'a', '').
        {L"SELECT id, e FROM qe ORDER BY id LIMIT 8", L"e", L"y",
         "SELECT id FROM (SELECT id, e FROM qe ORDER BY id LIMIT 8) q WHERE e + 0 >= 2 ORDER BY e, id"},
    };
    unsigned long dwContext = 0;
    for (const Way& way : kWays) {
        StandinConnectionDescription& host = Host(Keys(L"", way.pszBlocks));
        for (const auto& browse : browses) {
            SCOPED_TRACE(Utf8(browse.pszText) + ", " + way.pszName);
            StandinContext& context = Context(6, ++dwContext);
            INATable* piTable = Run(way.bExecution, host, context, Parse(host, browse.pszText), 0);
            ASSERT_NE(nullptr, piTable);
            CAny low;
            CAny high;
            ASSERT_TRUE(NA_bSetWideText(&low, ZLTYPE_DSTRW, browse.pszLow));
            ASSERT_TRUE(NA_bSetWideText(&high, ZLTYPE_DSTRW, L"b"));
            const bool bText = std::wstring(browse.pszItem) == L"t";
            ASSERT_EQ(1, piTable->bHFiltre(&context, browse.pszItem, &low, 1, bText ? &high : nullptr, bText ? 1 : 0,
                                           nullptr))
                << ErrorOf(piTable, context);
            const std::vector<std::string> expected = ServerKeys(browse.pszOrder, false);
            ASSERT_FALSE(expected.empty());
            EXPECT_EQ(expected, Loop(piTable, context, browse.pszItem, L"id", true));
            std::vector<std::string> back = Loop(piTable, context, browse.pszItem, L"id", false);
            std::reverse(back.begin(), back.end());
            EXPECT_EQ(expected, back);
            if (!bText)
                continue;
            for (const auto& search : searches) {
                const std::vector<std::string> found =
                    ServerKeys(sFiltered + " AND " + search.pszServer + " ORDER BY id", true);
                for (const bool bForward : {true, false}) {
                    SCOPED_TRACE(Utf8(search.pszValue) + (search.bExact ? ", exact" : ", generic") +
                                 (bForward ? ", forwards" : ", backwards"));
                    EXPECT_EQ(found, FoundKeys(piTable, context, L"t", search.pszValue, search.bExact, bForward));
                }
            }
        }
    }
}

// A filter, and a search inside it, on a result held whole, on a connection
// without Unicode: the cp1251 letters code page 1252 lacks came as '?', and
// the filter's bounds and the searched value are taken alike ('Ё' to 'ё'
// keeps every row that came as '?', 'ё' finds them), as the server's rows
// of the text converted as the connection carried them.
TEST_F(ParsedQueries, AFilterWithoutUnicodeTakesItsBoundsAsTheRowsCame)
{
    const std::vector<std::string> expected =
        ServerKeys("SELECT id FROM qc WHERE CONVERT(s USING latin1) = '?' ORDER BY id", true);
    ASSERT_EQ(4u, expected.size());
    unsigned long dwContext = 0;
    for (const Way& way : kWays) {
        SCOPED_TRACE(way.pszName);
        StandinConnectionDescription& host = Host(Keys(L"VX Unicode Support=0", way.pszBlocks));
        StandinContext& context = Context(6, ++dwContext);
        INATable* piTable = Run(way.bExecution, host, context, Parse(host, L"SELECT id, s FROM qc ORDER BY id LIMIT 20"), 0);
        ASSERT_NE(nullptr, piTable);
        CAny low;
        CAny high;
        ASSERT_TRUE(NA_bSetWideText(&low, ZLTYPE_DSTRW, L"Ё"));
        ASSERT_TRUE(NA_bSetWideText(&high, ZLTYPE_DSTRW, L"ё"));
        ASSERT_EQ(1, piTable->bHFiltre(&context, L"s", &low, 1, &high, 1, nullptr)) << ErrorOf(piTable, context);
        std::vector<std::string> kept = Loop(piTable, context, L"s", L"id", true);
        std::sort(kept.begin(), kept.end());
        EXPECT_EQ(expected, kept);
        EXPECT_EQ(expected, FoundKeys(piTable, context, L"s", L"ё", true, true));
    }
}

// A filter's bounds and a search's value holding a letter the column's
// character set lacks ('ä' in cp1251) are taken as the server takes them
// for the column, '?' for that letter, never refused for a mix of
// collations: equal bounds, a range from or to such a letter, and the
// search inside the filter, read both ways, the rows read from the server
// and held in memory, in every way the host runs a query, against the
// server's rows of the bounds converted to the column's set.
TEST_F(ParsedQueries, TextsTheColumnsSetLacksAreTakenAsTheServerTakesThem)
{
    const struct
    {
        const wchar_t* pszLow;
        const wchar_t* pszHigh;
    } bounds[] = {
        {L"ä", L"ä"},
        {L"ä", L"я"},
        {L"a", L"äa"},
        {L"Ё", L"ё"},
    };
    const wchar_t* const texts[] = {L"SELECT id, s FROM qc", L"SELECT id, s FROM qc ORDER BY id LIMIT 20"};
    const auto converted = [](const wchar_t* psz) { return "CONVERT(_utf8mb4 '" + Utf8(psz) + "' USING cp1251)"; };
    unsigned long dwContext = 0;
    for (const auto& bound : bounds) {
        const std::string sBetween = "s BETWEEN " + converted(bound.pszLow) + " AND " + converted(bound.pszHigh);
        const std::vector<std::string> expected =
            ServerKeys("SELECT id FROM qc WHERE " + sBetween + " ORDER BY s, id", false);
        const std::vector<std::string> found =
            ServerKeys("SELECT id FROM qc WHERE " + sBetween + " AND s = " + converted(bound.pszLow), true);
        for (const wchar_t* pszText : texts) {
            for (const Way& way : kWays) {
                SCOPED_TRACE(Utf8(bound.pszLow) + " to " + Utf8(bound.pszHigh) + ", " + Utf8(pszText) + ", " +
                             way.pszName);
                StandinConnectionDescription& host = Host(Keys(L"", way.pszBlocks));
                StandinContext& context = Context(6, ++dwContext);
                INATable* piTable = Run(way.bExecution, host, context, Parse(host, pszText), 0);
                ASSERT_NE(nullptr, piTable);
                CAny low;
                CAny high;
                ASSERT_TRUE(NA_bSetWideText(&low, ZLTYPE_DSTRW, bound.pszLow));
                ASSERT_TRUE(NA_bSetWideText(&high, ZLTYPE_DSTRW, bound.pszHigh));
                ASSERT_EQ(1, piTable->bHFiltre(&context, L"s", &low, 1, &high, 1, nullptr))
                    << ErrorOf(piTable, context);
                EXPECT_EQ(expected, Loop(piTable, context, L"s", L"id", true));
                std::vector<std::string> back = Loop(piTable, context, L"s", L"id", false);
                std::reverse(back.begin(), back.end());
                EXPECT_EQ(expected, back);
                for (const bool bForward : {true, false})
                    EXPECT_EQ(found, FoundKeys(piTable, context, L"s", bound.pszLow, true, bForward))
                        << (bForward ? "searched forwards" : "searched backwards");
            }
        }
    }
}

// A query's text read as the session reads it, in each of the sql_modes
// that change how (NO_BACKSLASH_ESCAPES, ANSI_QUOTES, both, neither): each
// clause the server takes behind the ORDER BY list, window functions
// anywhere outside a sub-query, a WITH before the SELECT, a set operation,
// a final ';', a query in parentheses, a versioned comment above the
// server's version, an INTO before the FROM; in every way the host runs a
// query (blocks of 1, 2, 7, 100 and the default) and sent as written: read
// whole from either end, browsed by w and by id both ways, searched for a w
// both ways, counted, and (but for a query sent as written, whose filter is
// refused) filtered on w, browsed so and counted with and without the
// filter, against the server's rows of the same text
// in the same mode, on another connection, with the value of a computed
// item a where the text has one. Where the server refuses the text the
// execution fails with the server's error. The session's mode is set by a
// text the host's connection sends.
TEST_F(ParsedQueries, EachTextGivesTheServersRowsInEachSqlMode)
{
    const struct
    {
        const char* pszName;
        const wchar_t* pszText;
        // Its rows come in the server's order of its ORDER BY.
        bool bOrdered;
        // The sql_modes (bit n: kModes[n]) where the host's module reads the
        // text as the server does, or where the server refuses it: the
        // module takes a double-quoted text for a name, as ANSI_QUOTES does,
        // and a backslash for a character, as NO_BACKSLASH_ESCAPES does.
        unsigned nModes;
        bool bInto = false;
        // Its third item, a, is computed: its value is the server's.
        bool bValue = false;
    } texts[] = {
        {"a string ending in a backslash before its own LIMIT", L"SELECT id, w FROM qo ORDER BY id, 'C:\\' LIMIT 3",
         true, 0xF},
        {"a string ending in a backslash, its own LIMIT, then a comment with a quote",
         L"SELECT id, w FROM qo ORDER BY id, 'C:\\' LIMIT 3 -- '", true, 0xA},
        {"a name in double quotes ending in a backslash, its own LIMIT, a comment with a double quote",
         L"SELECT id, w, s AS \"s\\\" FROM qo ORDER BY id LIMIT 3 -- \"", true, 0xC},
        {"ORDER BY, FOR UPDATE", L"SELECT id, w FROM qo ORDER BY id FOR UPDATE", true, 0xF},
        {"ORDER BY, FOR UPDATE SKIP LOCKED", L"SELECT id, w FROM qo ORDER BY id FOR UPDATE SKIP LOCKED", true, 0xF},
        {"ORDER BY, LOCK IN SHARE MODE", L"SELECT id, w FROM qo ORDER BY id DESC LOCK IN SHARE MODE", true, 0xF},
        {"ORDER BY, FETCH FIRST", L"SELECT id, w FROM qo ORDER BY id FETCH FIRST 3 ROWS ONLY", true, 0xF},
        {"ORDER BY, OFFSET ROWS, FETCH NEXT", L"SELECT id, w FROM qo ORDER BY id OFFSET 2 ROWS FETCH NEXT 3 ROWS ONLY",
         true, 0xF},
        // Its own ORDER BY completed, the ties would be cut.
        {"ORDER BY, FETCH FIRST WITH TIES", L"SELECT id, w FROM qo ORDER BY w FETCH FIRST 2 ROWS WITH TIES", false,
         0xF},
        {"no ORDER BY, FOR UPDATE", L"SELECT id, w FROM qo FOR UPDATE", false, 0xF},
        {"no ORDER BY, WHERE, LOCK IN SHARE MODE", L"SELECT id, w FROM qo WHERE w >= 10 LOCK IN SHARE MODE", false,
         0xF},
        {"its own LIMIT, FOR UPDATE", L"SELECT id, w FROM qo ORDER BY w DESC, id LIMIT 4 FOR UPDATE", true, 0xF},
        {"its own LIMIT, ROWS EXAMINED", L"SELECT id, w FROM qo ORDER BY id LIMIT 5 ROWS EXAMINED 100", true, 0xF},
        {"a versioned comment's LIMIT", L"SELECT id, w FROM qo ORDER BY id /*!50000 LIMIT 4 */", true, 0xF},
        {"a MariaDB comment's FOR UPDATE", L"SELECT id, w FROM qo ORDER BY id /*M!100000 FOR UPDATE */", true, 0xF},
        {"doubled quotes, then a comment", L"SELECT id, w FROM qo WHERE s <> 'it''s' ORDER BY id LIMIT 6 # it's",
         true, 0xF},
        // Its row goes into the variables: the host reads none (sent as
        // written, it gets no table, as for a text without a result); held
        // whole, its browses, searches and filters find no row.
        {"its own LIMIT, INTO", L"SELECT id, w FROM qo ORDER BY id LIMIT 1 INTO @a, @b", true, 0xF, true},
        // An INTO before the FROM: the server refuses the rows of more than
        // one (a block of one row would set the variables).
        {"INTO before the FROM, the rows of more than one", L"SELECT id, w INTO @a, @b FROM qo", false, 0xF, true},
        {"INTO before the FROM, one row", L"SELECT id, w INTO @a, @b FROM qo WHERE id = 3", false, 0xF, true},
        // A window function inside an expression: its values are those of
        // the whole result, whatever block or filter reads it.
        {"a window inside ROUND", L"SELECT id, w, ROUND(AVG(w) OVER ()) AS a FROM qo ORDER BY id", true, 0xF, false,
         true},
        {"a window inside IFNULL", L"SELECT id, w, IFNULL(LAG(w) OVER (ORDER BY id), 0) AS a FROM qo ORDER BY id",
         true, 0xF, false, true},
        {"a window in parentheses", L"SELECT id, w, (ROW_NUMBER() OVER (ORDER BY id)) AS a FROM qo ORDER BY id", true,
         0xF, false, true},
        {"a window inside COALESCE, no ORDER BY", L"SELECT id, w, COALESCE(SUM(w) OVER (), 0) AS a FROM qo", false,
         0xF, false, true},
        // A WITH before the SELECT: the clauses behind its ORDER BY stay its
        // own.
        {"WITH, its own LIMIT", L"WITH c AS (SELECT 1 AS k) SELECT id, w FROM qo ORDER BY id LIMIT 5", true, 0xF},
        {"WITH, OFFSET ROWS", L"WITH c AS (SELECT 1 AS k) SELECT id, w FROM qo ORDER BY id OFFSET 3 ROWS", true, 0xF},
        {"WITH, FETCH FIRST", L"WITH c AS (SELECT 1 AS k) SELECT id, w FROM qo ORDER BY id DESC FETCH FIRST 4 ROWS ONLY",
         true, 0xF},
        {"WITH, no clause behind", L"WITH c AS (SELECT 1 AS k) SELECT id, w FROM qo WHERE w >= 10", false, 0xF},
        // OFFSET n ROWS without FETCH: filtered in memory, never through a
        // derived table, where the server drops such an ORDER BY.
        {"ORDER BY, OFFSET ROWS", L"SELECT id, w FROM qo ORDER BY id OFFSET 2 ROWS", true, 0xF},
        // A final ';' ends the one statement; a query in parentheses.
        {"a final ;", L"SELECT id, w FROM qo ORDER BY id;", true, 0xF},
        {"a final ; then a comment", L"SELECT id, w FROM qo WHERE w >= 10 ; -- the end", false, 0xF},
        {"its own LIMIT, a final ;", L"SELECT id, w FROM qo ORDER BY w DESC, id LIMIT 5;", true, 0xF},
        {"in parentheses, its own LIMIT", L"(SELECT id, w FROM qo ORDER BY id LIMIT 3)", true, 0xF},
        {"in parentheses", L"(SELECT id, w FROM qo ORDER BY id DESC)", true, 0xF},
        // A versioned comment read as this server reads it: above its
        // version, skipped with the quote or the -- it holds; at most its
        // version, code.
        {"a MariaDB comment above the server's version holding a quote",
         L"SELECT id, w FROM qo /*M!999999 ' */ ORDER BY id LIMIT 3 /* ' */", true, 0xF},
        {"a MariaDB comment above the server's version holding --",
         L"SELECT id, w FROM qo /*M!999999 -- */ ORDER BY id LIMIT 4", true, 0xF},
        {"a MariaDB comment the server runs, holding the WHERE",
         L"SELECT id, w FROM qo /*M!100000 WHERE w >= 10 */ ORDER BY id", true, 0xF},
        // Its own ORDER BY a composite primary key: read in the key's
        // order, nothing sorted behind it.
        {"ORDER BY a composite primary key", L"SELECT id, w, a, b FROM qcp ORDER BY a, b", true, 0xF},
        {"ORDER BY a composite primary key, DESC", L"SELECT x.id, x.w, x.a, x.b FROM qcp x ORDER BY x.a DESC, x.b DESC",
         true, 0xF},
        // Rows repeated whole (no item tells them apart), held whole.
        {"rows repeated whole, its own LIMIT", L"SELECT w AS id, w FROM qo ORDER BY w LIMIT 20", false, 0xF},
        {"rows repeated whole, UNION ALL", L"SELECT id, w FROM qo WHERE w <= 10 UNION ALL SELECT id, w FROM qo",
         false, 0xF},
        // Set operations, held whole.
        {"UNION", L"SELECT id, w FROM qo WHERE w >= 20 UNION SELECT id, w FROM qo WHERE id <= 2", false, 0xF},
        {"UNION ALL, its ORDER BY",
         L"SELECT id, w FROM qo WHERE w >= 20 UNION ALL SELECT id, w FROM qo WHERE id <= 2 ORDER BY id", true, 0xF},
        {"INTERSECT", L"SELECT id, w FROM qo WHERE w >= 10 INTERSECT SELECT id, w FROM qo WHERE id <= 6", false,
         0xF},
        {"EXCEPT", L"SELECT id, w FROM qo WHERE w >= 10 EXCEPT SELECT id, w FROM qo WHERE id <= 6", false, 0xF},
    };
    const char* const kModes[] = {"", "NO_BACKSLASH_ESCAPES", "ANSI_QUOTES", "NO_BACKSLASH_ESCAPES,ANSI_QUOTES"};
    struct Row
    {
        std::string sId;
        int nW;
        std::string sA;
    };
    const auto ids = [](const std::vector<Row>& rows) {
        std::vector<std::string> out;
        for (const Row& row : rows)
            out.push_back(row.sId);
        return out;
    };
    const auto byId = [](std::vector<std::string> keys) {
        std::sort(keys.begin(), keys.end(),
                  [](const std::string& a, const std::string& b) { return std::stoi(a) < std::stoi(b); });
        return keys;
    };
    std::vector<Way> ways(std::begin(kWays), std::end(kWays));
    ways.push_back({"slot 16, blocks of 100", false, L"100"});
    ways.push_back({"slot 33, blocks of 100", true, L"100"});
    ways.push_back({"sent as written", false, L""});
    unsigned long dwContext = 0;
    for (const auto& text : texts) {
        for (unsigned nMode = 0; nMode < 4; ++nMode) {
            const std::string sMode = std::string("SET SESSION sql_mode = '") + kModes[nMode] + "'";
            ASSERT_TRUE(m_client.bExecute(sMode)) << m_client.sError();
            const auto served = m_client.Query(Utf8(text.pszText));
            const unsigned nServerError = served.has_value() ? 0 : m_client.nError();
            ASSERT_TRUE(m_client.bExecute("SET SESSION sql_mode = DEFAULT")) << m_client.sError();
            if ((text.nModes & (1u << nMode)) == 0)
                continue;
            std::vector<Row> rows;
            for (const RawRow& row : served.value_or(RawRows{}))
                rows.push_back({row[0].value_or("NULL"), std::stoi(row[1].value_or("0")),
                                row.size() > 2 ? row[2].value_or("NULL") : ""});
            std::vector<Row> filtered;
            for (const Row& row : rows)
                if (row.nW >= 10 && row.nW <= 20)
                    filtered.push_back(row);
            std::vector<std::string> found;
            for (const Row& row : rows)
                if (row.nW == 10)
                    found.push_back(row.sId);
            std::sort(found.begin(), found.end());
            // Browsed by w: the rows, in w's order (ties as the result held
            // them).
            const auto expectByW = [&](const std::vector<Row>& from, const std::vector<std::string>& keys) {
                std::vector<std::string> wanted = ids(from);
                std::vector<std::string> read = keys;
                std::sort(wanted.begin(), wanted.end());
                std::sort(read.begin(), read.end());
                EXPECT_EQ(wanted, read);
                int nLast = -1;
                for (const std::string& sKey : keys) {
                    const auto row =
                        std::find_if(rows.begin(), rows.end(), [&](const Row& r) { return r.sId == sKey; });
                    const int nW = row != rows.end() ? row->nW : -1;
                    EXPECT_LE(nLast, nW) << "row " << sKey;
                    nLast = nW;
                }
            };
            std::vector<std::string> expected = ids(rows);
            if (!text.bOrdered)
                std::sort(expected.begin(), expected.end());
            for (const Way& way : ways) {
                const bool bAsWritten = std::string(way.pszName) == "sent as written";
                SCOPED_TRACE(std::string(text.pszName) + ", sql_mode '" + kModes[nMode] + "', " + way.pszName);
                StandinConnectionDescription& host = Host(Keys(L"", way.pszBlocks));
                ASSERT_EQ(1, m_piDriver->bOpenConnection(&host)) << Utf8(DriverError()->pszGetError());
                {
                    CNAConnectionDescription* pclConnection = Driver()->_pclGetConnection(&host);
                    ASSERT_NE(nullptr, pclConnection);
                    CNAError clError;
                    EXPECT_EQ(1, pclConnection->bExecuteQueryNoResult(&clError, FromUtf8(sMode).c_str()))
                        << Utf8(clError.pszGetError());
                    Driver()->nReleaseConnection(pclConnection);
                }
                StandinContext& context = Context(7, ++dwContext);
                INATable* piTable = nullptr;
                StandinQueryExecution execution(0, L"");
                StandinParsedQuery& parse = Parse(host, text.pszText);
                const unsigned nRunMode = bAsWritten ? kAsWritten : 0;
                const int bDone = way.bExecution ? m_piDriver->bHExecuteRequeteSQLEx(&piTable, &context, L"Q", &host,
                                                                                     &parse, nRunMode, &execution)
                                                 : m_piDriver->bHExecuteRequeteSQL(&piTable, &context, L"Q", &host,
                                                                                   &parse, nRunMode);
                if (piTable != nullptr)
                    m_tables.push_back(piTable);
                if (nServerError != 0) {
                    EXPECT_EQ(0, bDone);
                    INAError* piError =
                        piTable != nullptr ? piTable->piGetLastError(&context) : m_piDriver->piGetLastError();
                    const vxtest::HostErrorRead error = vxtest::ReadHostError(piError);
                    EXPECT_EQ(nServerError, vxtest::MySQLNumberIn(error.sText)) << ErrorOf(piTable, context);
                    continue;
                }
                ASSERT_EQ(1, bDone) << ErrorOf(piTable, context);
                if (text.bInto && bAsWritten && piTable == nullptr)
                    continue;
                ASSERT_NE(nullptr, piTable);
                // The rows read from an end by the item (none: the query's
                // order), each computed value checked against the server's.
                const auto loop = [&](const wchar_t* pszItem, bool bForward) {
                    std::vector<std::string> keys;
                    eNA_LOCKTYPE eLock = kLock;
                    int bRead = piTable->bHLitxxx(&context, pszItem, bForward ? kFirst : kLast, 1, kLock, &eLock, 0);
                    while (bRead == 1 && keys.size() < 40 && !bOut(piTable, context, pszItem)) {
                        keys.push_back(Item(piTable, context, L"id"));
                        if (text.bValue) {
                            const auto row = std::find_if(rows.begin(), rows.end(),
                                                          [&](const Row& r) { return r.sId == keys.back(); });
                            EXPECT_EQ(row != rows.end() ? row->sA : "(no row)", Item(piTable, context, L"a"))
                                << "row " << keys.back();
                        }
                        bRead = piTable->bHLitxxx(&context, pszItem, bForward ? kNext : kPrevious, 1, kLock, &eLock,
                                                  0);
                    }
                    EXPECT_EQ(1, bRead) << ErrorOf(piTable, context);
                    if (!bForward)
                        std::reverse(keys.begin(), keys.end());
                    return keys;
                };
                for (const bool bForward : {true, false}) {
                    SCOPED_TRACE(bForward ? "forwards" : "backwards");
                    {
                        SCOPED_TRACE("read whole");
                        std::vector<std::string> keys = loop(L"", bForward);
                        if (!text.bOrdered)
                            std::sort(keys.begin(), keys.end());
                        EXPECT_EQ(expected, keys);
                    }
                    {
                        SCOPED_TRACE("by w");
                        expectByW(rows, loop(L"w", bForward));
                    }
                    {
                        SCOPED_TRACE("by id");
                        EXPECT_EQ(byId(ids(rows)), loop(L"id", bForward));
                    }
                    {
                        SCOPED_TRACE("searched for w = 10");
                        CAny value;
                        ASSERT_TRUE(NA_bSetWideText(&value, ZLTYPE_DSTRW, L"10"));
                        eNA_LOCKTYPE eLock = kLock;
                        EXPECT_EQ(1, piTable->bHRecherche(&context, L"w", &value, 1, 1, kLock, &eLock,
                                                          bForward ? 1 : 0, 0))
                            << ErrorOf(piTable, context);
                        std::vector<std::string> keys;
                        while (keys.size() < 20 && !bOut(piTable, context, L"w") && bFound(piTable, context, L"w")) {
                            keys.push_back(Item(piTable, context, L"id"));
                            ASSERT_EQ(1, piTable->bHLitxxx(&context, L"w", bForward ? kNext : kPrevious, 1, kLock,
                                                           &eLock, 0))
                                << ErrorOf(piTable, context);
                        }
                        std::sort(keys.begin(), keys.end());
                        EXPECT_EQ(found, keys);
                    }
                }
                // Counted: every row of the text.
                long nCount = -1;
                EXPECT_EQ(1, piTable->bHNbEnr(&context, &nCount, kCountRecords, 0)) << ErrorOf(piTable, context);
                EXPECT_EQ(static_cast<long>(rows.size()), nCount) << "count";
                if (bAsWritten)
                    continue;
                CAny low;
                CAny high;
                ASSERT_TRUE(NA_bSetWideText(&low, ZLTYPE_DSTRW, L"10"));
                ASSERT_TRUE(NA_bSetWideText(&high, ZLTYPE_DSTRW, L"20"));
                ASSERT_EQ(1, piTable->bHFiltre(&context, L"w", &low, 1, &high, 1, nullptr))
                    << ErrorOf(piTable, context);
                for (const bool bForward : {true, false}) {
                    SCOPED_TRACE(bForward ? "filtered, by w, forwards" : "filtered, by w, backwards");
                    expectByW(filtered, loop(L"w", bForward));
                }
                // Counted under the filter, and whole.
                nCount = -1;
                EXPECT_EQ(1, piTable->bHNbEnr(&context, &nCount, kCountRecords, kCountKeepsFilter))
                    << ErrorOf(piTable, context);
                EXPECT_EQ(static_cast<long>(filtered.size()), nCount) << "count under the filter";
                nCount = -1;
                EXPECT_EQ(1, piTable->bHNbEnr(&context, &nCount, kCountRecords, 0)) << ErrorOf(piTable, context);
                EXPECT_EQ(static_cast<long>(rows.size()), nCount) << "count without the filter";
                // An upper bound NULL that includes it is no bound, as on a
                // plain SELECT: 10 to NULL takes every row from 10 on.
                CAny none;
                none.SetNull();
                ASSERT_EQ(1, piTable->bHFiltre(&context, L"w", &low, 1, &none, 1, nullptr))
                    << ErrorOf(piTable, context);
                std::vector<Row> fromTen;
                for (const Row& row : rows)
                    if (row.nW >= 10)
                        fromTen.push_back(row);
                SCOPED_TRACE("filtered from 10 to NULL, by w");
                expectByW(fromTen, loop(L"w", true));
            }
        }
    }
    for (auto& [sKeys, pHost] : m_hosts) {
        CNAConnectionDescription* pclConnection = Driver()->_pclFindConnection(&pHost->Host());
        if (pclConnection == nullptr)
            continue;
        CNAError clError;
        (void)pclConnection->bExecuteQueryNoResult(&clError, L"SET SESSION sql_mode = DEFAULT");
        Driver()->nReleaseConnection(pclConnection);
    }
}

// On a result held whole, whose rows the driver judges in memory and whose
// text it writes nothing into: a filter by a condition the host parsed is
// refused by bHFiltre itself (user error 8); a read by record number 0 (a
// row read again by its name) of such a text takes no condition, which
// would change the text's rows, and is refused as for a text sent as
// written (user error 41), its message naming that cause; in every way the
// host runs the query. A plain SELECT bounded by its own LIMIT reads the row
// again by its name; sent as written, it is refused a filter (35) and the
// read (41, naming that cause).
TEST_F(ParsedQueries, OnAResultHeldWholeWhatTheDriverCannotJudgeIsRefused)
{
    constexpr unsigned kNotAvailable = 8;
    constexpr unsigned kFilterAsWritten = 35;
    constexpr unsigned kNoCondition = 41;
    // The causes user error 41 names.
    constexpr unsigned kAsWrittenCause = 25907;
    constexpr unsigned kHeldCause = 25908;
    const struct
    {
        const wchar_t* pszText;
        unsigned nMode;
        unsigned nFilterRefusal;
        unsigned nReadCause;  // 0: a read by record number 0 reads the row again
    } texts[] = {
        {L"SELECT id, w FROM qo ORDER BY id LIMIT 5", 0, kNotAvailable, 0},
        {L"WITH c AS (SELECT 1 AS k) SELECT id, w FROM qo ORDER BY id", 0, kNotAvailable, kHeldCause},
        {L"SELECT id, w, (ROW_NUMBER() OVER (ORDER BY id)) AS a FROM qo ORDER BY id", 0, kNotAvailable, kHeldCause},
        {L"SELECT id, w FROM qo ORDER BY id FOR UPDATE", 0, kNotAvailable, kHeldCause},
        {L"SELECT id, w FROM qo ORDER BY id", kAsWritten, kFilterAsWritten, kAsWrittenCause},
    };
    unsigned long dwContext = 0;
    for (const auto& text : texts) {
        for (const Way& way : kWays) {
            SCOPED_TRACE(Utf8(text.pszText) + ", mode " + std::to_string(text.nMode) + ", " + way.pszName);
            StandinConnectionDescription& host = Host(Keys(L"", way.pszBlocks));
            StandinContext& context = Context(11, ++dwContext);
            INATable* piTable = Run(way.bExecution, host, context, Parse(host, text.pszText), text.nMode);
            ASSERT_NE(nullptr, piTable);
            StandinParsedQuery& condition = Parse(host, L"SELECT id, w FROM qo WHERE w >= 10");
            EXPECT_EQ(0, piTable->bHFiltre(&context, L"w", nullptr, 0, nullptr, 0, &condition));
            EXPECT_EQ(text.nFilterRefusal, vxtest::ReadHostError(piTable->piGetLastError(&context)).nId);
            eNA_LOCKTYPE eLock = kLock;
            ASSERT_EQ(1, piTable->bHLitxxx(&context, L"id", kFirst, 1, kLock, &eLock, 0)) << ErrorOf(piTable, context);
            ASSERT_EQ(1, piTable->bHLitxxx(&context, L"id", kNext, 1, kLock, &eLock, 0)) << ErrorOf(piTable, context);
            EXPECT_EQ(text.nReadCause == 0 ? 1 : 0, piTable->bHLit(&context, 0, kLock, &eLock))
                << ErrorOf(piTable, context);
            if (text.nReadCause == 0) {
                EXPECT_EQ("2", Item(piTable, context, L"id"));
                continue;
            }
            const vxtest::HostErrorRead error = vxtest::ReadHostError(piTable->piGetLastError(&context));
            EXPECT_EQ(kNoCondition, error.nId);
            EXPECT_EQ(NA_ERR_GENERAL, error.eType);
            const std::wstring sCause = vxtest::CatalogText(text.nReadCause);
            ASSERT_FALSE(sCause.empty());
            EXPECT_NE(std::wstring::npos, error.sText.find(sCause)) << Utf8(error.sText);
            // The record stays on its row.
            EXPECT_EQ("2", Item(piTable, context, L"id"));
        }
    }
}

// The text is read as the session's sql_mode stood at the run, as the
// host's module parsed it then: a host statement that changes the mode
// afterwards is seen by the next run, not by the result's later reads,
// whose pieces of the text the server still reads as the run did. Here
// under NO_BACKSLASH_ESCAPES the text ends in a comment, behind which the
// blocks' clauses go on a line of their own; read again after the session
// left the mode, every row still comes, in blocks, both ways.
TEST_F(ParsedQueries, TheSqlModeOfTheRunReadsTheTextForTheResultsReads)
{
    const wchar_t* pszText = L"SELECT id, w FROM qo WHERE s <> 'a\\' -- '";
    const std::vector<std::string> expected = ServerKeys("SELECT id FROM qo ORDER BY id", false);
    unsigned long dwContext = 0;
    for (const Way& way : kWays) {
        if (way.pszBlocks[0] == 0)
            continue;
        SCOPED_TRACE(way.pszName);
        StandinConnectionDescription& host = Host(Keys(L"", way.pszBlocks));
        ASSERT_EQ(1, m_piDriver->bOpenConnection(&host)) << Utf8(DriverError()->pszGetError());
        const auto setMode = [&](const wchar_t* pszMode) {
            CNAConnectionDescription* pclConnection = Driver()->_pclGetConnection(&host);
            ASSERT_NE(nullptr, pclConnection);
            CNAError clError;
            EXPECT_EQ(1, pclConnection->bExecuteQueryNoResult(
                             &clError, (std::wstring(L"SET SESSION sql_mode = '") + pszMode + L"'").c_str()))
                << Utf8(clError.pszGetError());
            Driver()->nReleaseConnection(pclConnection);
        };
        setMode(L"NO_BACKSLASH_ESCAPES");
        StandinContext& context = Context(10, ++dwContext);
        INATable* piTable = Run(way.bExecution, host, context, Parse(host, pszText), 0);
        ASSERT_NE(nullptr, piTable);
        EXPECT_EQ(expected, Loop(piTable, context, L"", L"id", true));
        setMode(L"");
        for (const bool bForward : {true, false}) {
            SCOPED_TRACE(bForward ? "after, forwards" : "after, backwards");
            std::vector<std::string> keys = Loop(piTable, context, L"", L"id", bForward);
            if (!bForward)
                std::reverse(keys.begin(), keys.end());
            EXPECT_EQ(expected, keys);
        }
    }
}

// A window function computes over the query's whole result: the query is
// read whole, its values those of the server's rows of the text in every
// way the host runs it (read from either end, browsed by w), never those of
// a block the driver's condition would cut (a running sum restarted, a
// count of the rows left).
TEST_F(ParsedQueries, AWindowFunctionGivesTheValuesOfTheWholeResult)
{
    const struct
    {
        const wchar_t* pszText;
        bool bOrdered;  // its rows come in its ORDER BY's order
    } texts[] = {
        {L"SELECT id, w, SUM(w) OVER (ORDER BY id) AS t FROM qo ORDER BY id", true},
        {L"SELECT id, w, COUNT(*) OVER v AS t FROM qo WINDOW v AS (PARTITION BY w) ORDER BY w DESC, id", true},
        {L"SELECT id, w, SUM(w) OVER v AS t FROM qo WHERE w >= 10 WINDOW v AS (ORDER BY id DESC)", false},
    };
    unsigned long dwContext = 0;
    for (const auto& text : texts) {
        const wchar_t* pszText = text.pszText;
        const auto served = m_client.Query(Utf8(pszText));
        ASSERT_TRUE(served.has_value()) << m_client.sError();
        std::map<std::string, std::string> expected;
        std::vector<std::string> order;
        for (const RawRow& row : *served) {
            expected[row[0].value_or("NULL")] = row[2].value_or("NULL");
            order.push_back(row[0].value_or("NULL"));
        }
        for (const Way& way : kWays) {
            SCOPED_TRACE(Utf8(pszText) + ", " + way.pszName);
            StandinConnectionDescription& host = Host(Keys(L"", way.pszBlocks));
            StandinContext& context = Context(9, ++dwContext);
            INATable* piTable = Run(way.bExecution, host, context, Parse(host, pszText), 0);
            ASSERT_NE(nullptr, piTable);
            for (const wchar_t* pszItem : {L"", L"w"}) {
                for (const bool bForward : {true, false}) {
                    SCOPED_TRACE(std::string("by '") + Utf8(pszItem) + (bForward ? "', forwards" : "', backwards"));
                    std::vector<std::string> ids;
                    eNA_LOCKTYPE eLock = kLock;
                    int bRead = piTable->bHLitxxx(&context, pszItem, bForward ? kFirst : kLast, 1, kLock, &eLock, 0);
                    while (bRead == 1 && ids.size() < 40 && !bOut(piTable, context, pszItem)) {
                        const std::string sId = Item(piTable, context, L"id");
                        EXPECT_EQ(expected[sId], Item(piTable, context, L"t")) << "row " << sId;
                        ids.push_back(sId);
                        bRead = piTable->bHLitxxx(&context, pszItem, bForward ? kNext : kPrevious, 1, kLock, &eLock, 0);
                    }
                    EXPECT_EQ(1, bRead) << ErrorOf(piTable, context);
                    if (!bForward)
                        std::reverse(ids.begin(), ids.end());
                    std::vector<std::string> wanted = order;
                    if (*pszItem != 0 || !text.bOrdered) {
                        std::sort(ids.begin(), ids.end());
                        std::sort(wanted.begin(), wanted.end());
                    }
                    EXPECT_EQ(wanted, ids);
                }
            }
        }
    }
}

// A name of a host query means what the server (MariaDB 10.11) takes it for
// where it stands, in every way the host runs the query (slots 16 and 33 in
// blocks of 1, 2 and 100, and sent as written): the select list and the
// WHERE read a table's column, never an output item's alias (the rows of the
// column, not the alias's; an aggregate named after its column is no item
// naming itself); a GROUP BY element and an aggregate's argument in the
// HAVING read the column first, then an alias no column bears; the HAVING
// elsewhere reads the alias first, but for a column the rows are grouped
// by; the ORDER BY reads the alias; an alias in the WHERE no column bears is
// the server's refusal. On a query that groups its rows a search, a filter
// and the next block judge its rows as the result shows them, an aggregate
// or a column the rows are not grouped by too. A user variable the select
// list assigns counts once for the whole result, and the items of a WITH's
// own name take the values the server sent. A text whose result is its
// select list's columns alone (a set operation, an INTO) takes nothing of
// the driver's behind them, and a DISTINCT behind a WITH or in parentheses
// keeps rows its collation holds equal together. Each text is read whole
// from either end, browsed both ways by two items, searched and filtered,
// every item of every row against the server's rows of the same text.
TEST_F(ParsedQueries, EachNameMeansWhatTheServerTakesItFor)
{
    // Columns g and w, with ties and a NULL, that aliases below shadow; a
    // FLOAT, whose exact form the driver reads beside it.
    for (const char* psz :
         {"CREATE TABLE qa (id INT PRIMARY KEY, g INT NOT NULL, w INT NULL, s VARCHAR(10) COLLATE utf8mb4_general_ci, "
          "f FLOAT NULL)",
          "INSERT INTO qa VALUES (1, 1, 10, 'a', 0.5), (2, 2, 20, 'B', 1), (3, 3, 10, 'c', 1.5), (4, 1, 5, 'A', 2), "
          "(5, 2, 30, 'b', 2.5), (6, 3, 0, 'C', 3), (7, 1, 20, 'd', 3.5), (8, 2, 5, 'D', 4), (9, 3, 40, 'e', 4.5), "
          "(10, 1, 10, 'E', 5), (11, 2, NULL, 'f', NULL), (12, 3, 20, 'F', 6), (13, 1, 15, 'g', 6.5), "
          "(14, 2, 10, 'G', 7)"})
        ASSERT_TRUE(m_client.bExecute(psz)) << m_client.sError();
    const struct
    {
        const char* pszName;
        const wchar_t* pszText;
        // The item its ORDER BY orders its rows by (ties in any order);
        // none: in any order.
        const wchar_t* pszOrderedBy;
        // Two items browsed by (the second may be none), a number each.
        const wchar_t* pszBy;
        const wchar_t* pszThen;
        // An item searched for a value, and one filtered from low to high
        // (none: neither).
        const wchar_t* pszSearched = nullptr;
        const wchar_t* pszValue = nullptr;
        const wchar_t* pszFiltered = nullptr;
        const wchar_t* pszLow = nullptr;
        const wchar_t* pszHigh = nullptr;
        // The connection's keys.
        const wchar_t* pszKeys = L"";
    } texts[] = {
        // The WHERE and an aggregate's argument read the column.
        {"the WHERE's w is the column, not g's alias", L"SELECT id, g AS w FROM qa WHERE w >= 10 ORDER BY id", L"id",
         L"w", L"id", L"w", L"3", L"w", L"1", L"2"},
        {"the WHERE's w is the column, aliases swapped", L"SELECT id, s AS w, w AS s FROM qa WHERE w >= 10", nullptr,
         L"s", L"id", L"s", L"10", L"s", L"10", L"20"},
        {"the WHERE's g is the column, not w + 0's alias", L"SELECT id, w, w + 0 AS g FROM qa WHERE g >= 3", nullptr,
         L"g", L"w", L"g", L"20", L"g", L"0", L"20"},
        {"an aggregate's w in the HAVING is the column",
         L"SELECT g, MAX(id) AS w FROM qa GROUP BY g HAVING MAX(w) >= 30",
         nullptr, L"w", L"g", L"g", L"2", L"g", L"2", L"3"},
        // Aggregates and expressions named after their column.
        {"SUM(w) AS w", L"SELECT g, SUM(w) AS w FROM qa GROUP BY g", nullptr, L"w", L"g", L"g", L"3", L"g", L"1",
         L"2"},
        {"COUNT(*) and MIN(w) AS w", L"SELECT COUNT(*) AS n, MIN(w) AS w FROM qa", nullptr, L"w", L"n"},
        {"MAX(id) AS id, MIN(w) AS w, WHERE w", L"SELECT MAX(id) AS id, MIN(w) AS w FROM qa WHERE w > 0", nullptr,
         L"id", L"w"},
        {"SUM(w) AS w, ORDER BY w", L"SELECT SUM(w) AS w FROM qa ORDER BY w", L"w", L"w", nullptr},
        {"COALESCE(w, 0) AS w", L"SELECT id, COALESCE(w, 0) AS w FROM qa", nullptr, L"w", L"id", L"w", L"0", L"w",
         L"0", L"5"},
        {"40 - w AS w, ORDER BY w", L"SELECT id, 40 - w AS w FROM qa ORDER BY w", L"w", L"w", L"id", L"w", L"30", L"w",
         L"20", L"30"},
        {"SUM(w) AS w, its own LIMIT", L"SELECT g, SUM(w) AS w FROM qa GROUP BY g ORDER BY g LIMIT 10", L"g", L"w",
         L"g", L"w", L"60", L"w", L"50", L"70"},
        {"COALESCE(w, 0) AS w, its own LIMIT", L"SELECT id, COALESCE(w, 0) AS w FROM qa ORDER BY id LIMIT 20", L"id",
         L"w", L"id", L"w", L"0", L"w", L"0", L"5"},
        {"40 - w AS w, ORDER BY w, its own LIMIT", L"SELECT id, 40 - w AS w FROM qa ORDER BY w, id LIMIT 20", L"w",
         L"w", L"id", L"w", L"30", L"w", L"20", L"30"},
        // The server's own rules: a GROUP BY element and an aggregate's
        // argument in the HAVING read the column first, then the alias; the
        // HAVING elsewhere the alias, but for the column the rows are
        // grouped by; the WHERE refuses an alias no column bears.
        {"GROUP BY g is the column, not MIN(w)'s alias", L"SELECT MIN(w) AS g, COUNT(*) AS n FROM qa GROUP BY g",
         nullptr, L"g", L"n"},
        {"GROUP BY g is the column, not w's alias", L"SELECT w AS g, COUNT(*) AS n FROM qa GROUP BY g, w", nullptr,
         L"g", L"n", L"g", L"10", L"g", L"5", L"10"},
        {"the HAVING's w is the alias", L"SELECT g, 100 - MAX(w) AS w FROM qa GROUP BY g HAVING w > 65", nullptr, L"w",
         L"g", L"g", L"2", L"g", L"1", L"1"},
        {"the HAVING's w is the column the rows are grouped by",
         L"SELECT MAX(g) AS w, COUNT(*) AS n FROM qa GROUP BY w HAVING w >= 10", nullptr, L"n", L"w"},
        {"an aggregate's v in the HAVING is the alias no column bears",
         L"SELECT g, g * 10 AS v, COUNT(*) AS n FROM qa GROUP BY g HAVING MAX(v) > 15", nullptr, L"v", L"n", L"v",
         L"30", L"v", L"20", L"25"},
        // A search, a filter and a browse in blocks on a query that groups
        // its rows judge its rows as the result shows them (the server's
        // HAVING), beside the text's own WHERE and HAVING: an aggregate, an
        // expression over one, an aggregate the parse gives as a function
        // of its own name, a column the rows are not grouped by.
        {"a search and a filter on SUM(w)", L"SELECT g, SUM(w) AS w FROM qa GROUP BY g", nullptr, L"w", L"g", L"w",
         L"65", L"w", L"60", L"65"},
        {"on COUNT(*) and MIN(w), no GROUP BY", L"SELECT COUNT(*) AS n, MIN(w) AS w FROM qa", nullptr, L"w", L"n",
         L"w", L"0", L"n", L"10", L"14"},
        {"on MIN(w) beside the text's own WHERE", L"SELECT MAX(id) AS id, MIN(w) AS w FROM qa WHERE w > 0", nullptr,
         L"id", L"w", L"w", L"5", L"id", L"14", L"14"},
        {"on MAX(id) beside the text's own HAVING", L"SELECT g, MAX(id) AS w FROM qa GROUP BY g HAVING MAX(w) >= 30",
         nullptr, L"w", L"g", L"w", L"14", L"w", L"13", L"14"},
        {"on 100 - MAX(w), the HAVING by its alias", L"SELECT g, 100 - MAX(w) AS w FROM qa GROUP BY g HAVING w > 65",
         nullptr, L"w", L"g", L"w", L"70", L"w", L"75", L"80"},
        {"on MIN(w) named after the column grouped by", L"SELECT MIN(w) AS g, COUNT(*) AS n FROM qa GROUP BY g",
         nullptr, L"g", L"n", L"g", L"5", L"n", L"4", L"4"},
        {"on SUM(w), read in blocks by a unique key", L"SELECT id, SUM(w) AS t FROM qa GROUP BY id", L"id", L"id",
         L"t", L"t", L"10", L"t", L"10", L"20"},
        {"on a column the rows are not grouped by", L"SELECT g, w, SUM(w) AS t FROM qa GROUP BY g", nullptr, L"g",
         L"t", L"w", L"10", L"w", L"10", L"10"},
        {"on BIT_OR and BIT_AND, no GROUP BY", L"SELECT BIT_OR(w) AS b, BIT_AND(w) AS a FROM qa", nullptr, L"b", L"a",
         L"b", L"63", L"a", L"0", L"0"},
        {"on BIT_OR by group", L"SELECT g, BIT_OR(w) AS b FROM qa GROUP BY g", nullptr, L"b", L"g", L"b", L"31", L"b",
         L"40", L"70"},
        // The HAVING would read g as the alias of w: held whole, searched
        // and filtered in memory.
        {"on an item whose g the HAVING reads otherwise", L"SELECT w AS g, g * 10 + SUM(w) AS v FROM qa GROUP BY id",
         nullptr, L"v", L"g", L"v", L"30", L"v", L"15", L"25"},
        {"the WHERE's v is no column: refused", L"SELECT id, w + 1 AS v FROM qa WHERE v > 3", nullptr, L"v", L"id",
         L"v", L"1"},
        // A text whose result is its select list's columns alone: the exact
        // form of a FLOAT (f+0e0), of a text the connection sends with '?'
        // for what it lacks (CAST(s AS BINARY)), is not read beside them.
        {"INTERSECT, a FLOAT", L"SELECT id, w, f FROM qa WHERE id <= 8 INTERSECT SELECT id, w, f FROM qa WHERE id >= 4",
         nullptr, L"f", L"id", L"id", L"5", L"f", L"2", L"3"},
        {"UNION, a table's alias", L"SELECT x.id, x.f FROM qa AS x WHERE x.w <= 10 UNION SELECT id, f FROM qa WHERE w >= 30",
         nullptr, L"f", L"id", L"f", L"4.5", L"id", L"3", L"9"},
        {"EXCEPT without Unicode, a text", L"SELECT id, g, s FROM qa EXCEPT SELECT id, g, s FROM qa WHERE g = 2",
         nullptr, L"g", L"id", L"id", L"4", L"g", L"3", L"3", L"VX Unicode Support=0"},
        {"INTO", L"SELECT id, w, f FROM qa ORDER BY id LIMIT 1 INTO @a, @b, @c", nullptr, L"id", L"f"},
        // A DISTINCT whose text the driver holds whole: 'a' and 'A' are one
        // row, which the bytes of the text would tell apart.
        {"DISTINCT behind a WITH, without Unicode", L"WITH k AS (SELECT 1 AS o) SELECT DISTINCT g, s FROM qa", nullptr,
         L"g", nullptr, L"g", L"2", L"g", L"1", L"2", L"VX Unicode Support=0"},
        {"DISTINCT in parentheses, without Unicode", L"(SELECT DISTINCT g, s FROM qa)", nullptr, L"g", nullptr, L"g",
         L"3", L"g", L"2", L"3", L"VX Unicode Support=0"},
        // A user variable the select list assigns: once for the whole
        // result, however it is read.
        {"a user variable assigned", L"SELECT id, w, (@n:=IFNULL(@n,0)+1) AS rn FROM qa", nullptr, L"w", L"rn", L"rn",
         L"7", L"rn", L"3", L"9"},
        {"a user variable assigned, ORDER BY", L"SELECT id, w, (@n:=IFNULL(@n,0)+1) AS rn FROM qa ORDER BY w DESC, id",
         L"w", L"rn", L"w", L"w", L"10", L"rn", L"3", L"9"},
        // A WITH's own name read by the main SELECT: its items are no
        // catalog table's.
        {"a WITH read by its own name",
         L"WITH c AS (SELECT id, w, s FROM qa WHERE id <= 3) SELECT id, w, s FROM c ORDER BY id", L"id", L"w", L"id",
         L"w", L"20", L"w", L"10", L"10"},
        {"a WITH read by its own name, qualified",
         L"WITH c AS (SELECT id, w, s FROM qa WHERE id <= 3) SELECT c.id, c.w, c.s FROM c ORDER BY c.id", L"id", L"id",
         L"w", L"w", L"10", L"id", L"2", L"3"},
    };
    using Row = std::vector<std::string>;
    // Numbers in their order, NULL first.
    const auto before = [](const std::string& a, const std::string& b) {
        if (a == "NULL" || b == "NULL")
            return a == "NULL" && b != "NULL";
        return std::stod(a) < std::stod(b);
    };
    const auto within = [](const std::string& s, const wchar_t* pszLow, const wchar_t* pszHigh) {
        return s != "NULL" && std::stod(s) >= std::stod(Utf8(pszLow)) && std::stod(s) <= std::stod(Utf8(pszHigh));
    };
    std::vector<Way> ways = {{"slot 16, blocks of 1", false, L"1"},   {"slot 16, blocks of 2", false, L"2"},
                             {"slot 16, blocks of 100", false, L"100"}, {"slot 33, blocks of 1", true, L"1"},
                             {"slot 33, blocks of 2", true, L"2"},     {"slot 33, blocks of 100", true, L"100"},
                             {"sent as written", false, L"2"}};
    unsigned long dwContext = 0;
    for (const auto& text : texts) {
        const bool bVariable = std::wstring(text.pszText).find(L'@') != std::wstring::npos;
        ASSERT_TRUE(m_client.bExecute("SET @n = NULL")) << m_client.sError();
        const auto served = m_client.Query(Utf8(text.pszText));
        const unsigned nServerError = served.has_value() ? 0 : m_client.nError();
        std::vector<Row> rows;
        for (const RawRow& raw : served.value_or(RawRows{})) {
            Row row;
            for (const auto& value : raw)
                row.push_back(value.value_or("NULL"));
            rows.push_back(row);
        }
        for (const Way& way : ways) {
            const bool bAsWritten = std::string(way.pszName) == "sent as written";
            SCOPED_TRACE(std::string(text.pszName) + ", " + way.pszName);
            StandinConnectionDescription& host = Host(Keys(text.pszKeys, way.pszBlocks));
            ASSERT_EQ(1, m_piDriver->bOpenConnection(&host)) << Utf8(DriverError()->pszGetError());
            // The session's variable as the server's rows were read.
            const auto unset = [&] {
                if (!bVariable)
                    return;
                CNAConnectionDescription* pclConnection = Driver()->_pclGetConnection(&host);
                ASSERT_NE(nullptr, pclConnection);
                CNAError clError;
                EXPECT_EQ(1, pclConnection->bExecuteQueryNoResult(&clError, L"SET @n = NULL"))
                    << Utf8(clError.pszGetError());
                Driver()->nReleaseConnection(pclConnection);
            };
            unset();
            StandinContext& context = Context(12, ++dwContext);
            INATable* piTable = nullptr;
            StandinQueryExecution execution(0, L"");
            StandinParsedQuery& parsed = ParseKnowing(host, text.pszText, L"qa");
            const unsigned nMode = bAsWritten ? kAsWritten : 0;
            const int bDone =
                way.bExecution
                    ? m_piDriver->bHExecuteRequeteSQLEx(&piTable, &context, L"Q", &host, &parsed, nMode, &execution)
                    : m_piDriver->bHExecuteRequeteSQL(&piTable, &context, L"Q", &host, &parsed, nMode);
            if (piTable != nullptr)
                m_tables.push_back(piTable);
            if (nServerError != 0) {
                EXPECT_EQ(0, bDone);
                INAError* piError =
                    piTable != nullptr ? piTable->piGetLastError(&context) : m_piDriver->piGetLastError();
                EXPECT_EQ(nServerError, vxtest::MySQLNumberIn(vxtest::ReadHostError(piError).sText))
                    << ErrorOf(piTable, context);
                continue;
            }
            EXPECT_EQ(1, bDone) << ErrorOf(piTable, context);
            if (bDone != 1 || piTable == nullptr)
                continue;
            std::vector<std::wstring> items;
            INADataSourceDescription* piSource = piTable->piGetDataSourceDescription();
            ASSERT_NE(nullptr, piSource);
            for (unsigned n = 0; n < piSource->nGetNumItems(); ++n) {
                INAItemDescription* piItem = piSource->piNAGetItem(n);
                ASSERT_NE(nullptr, piItem);
                items.push_back(piItem->pszGetName());
                piItem->nExternalRelease();
            }
            piSource->nExternalRelease();
            if (!rows.empty() && rows.front().size() != items.size()) {
                ADD_FAILURE() << items.size() << " items for the server's " << rows.front().size();
                continue;
            }
            const auto column = [&](const wchar_t* pszItem) {
                return static_cast<size_t>(std::find(items.begin(), items.end(), pszItem) - items.begin());
            };
            // The rows read from an end by the item (none: the query's order),
            // each whole; in the order read forwards.
            const auto loop = [&](const wchar_t* pszItem, bool bForward) {
                std::vector<Row> read;
                eNA_LOCKTYPE eLock = kLock;
                int bRead = piTable->bHLitxxx(&context, pszItem, bForward ? kFirst : kLast, 1, kLock, &eLock, 0);
                while (bRead == 1 && read.size() < 40 && !bOut(piTable, context, pszItem)) {
                    Row row;
                    for (const std::wstring& sItem : items)
                        row.push_back(Item(piTable, context, sItem.c_str()));
                    read.push_back(row);
                    bRead = piTable->bHLitxxx(&context, pszItem, bForward ? kNext : kPrevious, 1, kLock, &eLock, 0);
                }
                EXPECT_EQ(1, bRead) << ErrorOf(piTable, context);
                if (!bForward)
                    std::reverse(read.begin(), read.end());
                return read;
            };
            // Rows browsed by the item: the rows given, the item's values in
            // their order.
            const auto expectBy = [&](const wchar_t* pszItem, std::vector<Row> wanted, std::vector<Row> read) {
                const size_t n = column(pszItem);
                ASSERT_LT(n, items.size()) << Utf8(pszItem);
                for (size_t i = 1; i < read.size(); ++i)
                    EXPECT_FALSE(before(read[i][n], read[i - 1][n])) << "row " << i << " by " << Utf8(pszItem);
                std::sort(wanted.begin(), wanted.end());
                std::sort(read.begin(), read.end());
                EXPECT_EQ(wanted, read);
            };
            for (const bool bForward : {true, false}) {
                SCOPED_TRACE(bForward ? "forwards" : "backwards");
                {
                    SCOPED_TRACE("read whole");
                    std::vector<Row> read = loop(L"", bForward);
                    if (text.pszOrderedBy != nullptr) {
                        const size_t n = column(text.pszOrderedBy);
                        ASSERT_LT(n, items.size());
                        std::vector<std::string> wanted;
                        std::vector<std::string> order;
                        for (size_t i = 0; i < rows.size(); ++i) {
                            wanted.push_back(rows[i][n]);
                            order.push_back(i < read.size() ? read[i][n] : "(none)");
                        }
                        EXPECT_EQ(wanted, order);
                    }
                    std::vector<Row> wanted = rows;
                    std::sort(read.begin(), read.end());
                    std::sort(wanted.begin(), wanted.end());
                    EXPECT_EQ(wanted, read);
                }
                for (const wchar_t* pszBy : {text.pszBy, text.pszThen}) {
                    if (pszBy == nullptr)
                        continue;
                    SCOPED_TRACE("by " + Utf8(pszBy));
                    expectBy(pszBy, rows, loop(pszBy, bForward));
                }
                if (text.pszSearched == nullptr)
                    continue;
                SCOPED_TRACE("searched for " + Utf8(text.pszSearched) + " = " + Utf8(text.pszValue));
                const size_t nSearched = column(text.pszSearched);
                ASSERT_LT(nSearched, items.size());
                std::vector<Row> found;
                for (const Row& row : rows)
                    if (row[nSearched] != "NULL" && std::stod(row[nSearched]) == std::stod(Utf8(text.pszValue)))
                        found.push_back(row);
                CAny value;
                ASSERT_TRUE(NA_bSetWideText(&value, ZLTYPE_DSTRW, text.pszValue));
                eNA_LOCKTYPE eLock = kLock;
                EXPECT_EQ(1, piTable->bHRecherche(&context, text.pszSearched, &value, 1, 1, kLock, &eLock,
                                                  bForward ? 1 : 0, 0))
                    << ErrorOf(piTable, context);
                std::vector<Row> read;
                while (read.size() < 20 && !bOut(piTable, context, text.pszSearched) &&
                       bFound(piTable, context, text.pszSearched)) {
                    Row row;
                    for (const std::wstring& sItem : items)
                        row.push_back(Item(piTable, context, sItem.c_str()));
                    read.push_back(row);
                    if (piTable->bHLitxxx(&context, text.pszSearched, bForward ? kNext : kPrevious, 1, kLock, &eLock,
                                          0) != 1) {
                        ADD_FAILURE() << ErrorOf(piTable, context);
                        break;
                    }
                }
                std::sort(found.begin(), found.end());
                std::sort(read.begin(), read.end());
                EXPECT_EQ(found, read);
            }
            // A query sent as written takes no filter.
            if (bAsWritten || text.pszFiltered == nullptr)
                continue;
            CAny low;
            CAny high;
            ASSERT_TRUE(NA_bSetWideText(&low, ZLTYPE_DSTRW, text.pszLow));
            ASSERT_TRUE(NA_bSetWideText(&high, ZLTYPE_DSTRW, text.pszHigh));
            EXPECT_EQ(1, piTable->bHFiltre(&context, text.pszFiltered, &low, 1, &high, 1, nullptr))
                << ErrorOf(piTable, context);

            const size_t nFiltered = column(text.pszFiltered);
            ASSERT_LT(nFiltered, items.size());
            std::vector<Row> kept;
            for (const Row& row : rows)
                if (within(row[nFiltered], text.pszLow, text.pszHigh))
                    kept.push_back(row);
            EXPECT_FALSE(kept.empty()) << "a filter that keeps no row";
            for (const bool bForward : {true, false}) {
                SCOPED_TRACE(bForward ? "filtered, forwards" : "filtered, backwards");
                expectBy(text.pszFiltered, kept, loop(text.pszFiltered, bForward));
            }
        }
    }
}

// A text held whole whose sending gives other values each time (RAND(),
// UUID(), a sequence's next value) is read once per run: a
// filter set afterwards, each read from an end under it, a search in it and
// the reads once the filter is let go give the rows of the run, every item
// as the run read it, in every way the host runs the query.
TEST_F(ParsedQueries, AHeldTextThatSendsOtherValuesIsFilteredOnTheRowsOfItsRun)
{
    const wchar_t* const texts[] = {
        L"SELECT id, w, RAND() AS r FROM qo ORDER BY id LIMIT 20",
        L"SELECT id, w, UUID() AS r FROM qo ORDER BY id LIMIT 20",
        L"SELECT x.id, x.w, NEXTVAL(qsq) AS r FROM qo AS x ORDER BY x.id LIMIT 20",
    };
    ASSERT_TRUE(m_client.bExecute("CREATE SEQUENCE qsq")) << m_client.sError();
    const std::vector<Way> ways = {{"slot 16, blocks of 1", false, L"1"},   {"slot 16, blocks of 2", false, L"2"},
                                   {"slot 16, blocks of 100", false, L"100"}, {"slot 33, blocks of 1", true, L"1"},
                                   {"slot 33, blocks of 2", true, L"2"},     {"slot 33, blocks of 100", true, L"100"}};
    unsigned long dwContext = 0;
    for (const wchar_t* pszText : texts) {
        for (const Way& way : ways) {
            SCOPED_TRACE(Utf8(pszText) + ", " + way.pszName);
            StandinConnectionDescription& host = Host(Keys(L"", way.pszBlocks));
            StandinContext& context = Context(13, ++dwContext);
            INATable* piTable = Run(way.bExecution, host, context, Parse(host, pszText), 0);
            ASSERT_NE(nullptr, piTable);
            // The rows of the run by id: w and r.
            const auto rowsBy = [&](const wchar_t* pszItem, bool bForward) {
                std::map<std::string, std::string> rows;
                eNA_LOCKTYPE eLock = kLock;
                int bRead = piTable->bHLitxxx(&context, pszItem, bForward ? kFirst : kLast, 1, kLock, &eLock, 0);
                while (bRead == 1 && rows.size() < 40 && !bOut(piTable, context, pszItem)) {
                    rows[Item(piTable, context, L"id")] = Item(piTable, context, L"w") + "|" +
                                                          Item(piTable, context, L"r");
                    bRead = piTable->bHLitxxx(&context, pszItem, bForward ? kNext : kPrevious, 1, kLock, &eLock, 0);
                }
                EXPECT_EQ(1, bRead) << ErrorOf(piTable, context);
                return rows;
            };
            const std::map<std::string, std::string> run = rowsBy(L"", true);
            ASSERT_EQ(14u, run.size());
            std::map<std::string, std::string> kept;
            for (const auto& [sId, sRow] : run) {
                const int nW = std::stoi(sRow.substr(0, sRow.find('|')));
                if (nW >= 10 && nW <= 20)
                    kept[sId] = sRow;
            }
            CAny low;
            CAny high;
            ASSERT_TRUE(NA_bSetWideText(&low, ZLTYPE_DSTRW, L"10"));
            ASSERT_TRUE(NA_bSetWideText(&high, ZLTYPE_DSTRW, L"20"));
            ASSERT_EQ(1, piTable->bHFiltre(&context, L"w", &low, 1, &high, 1, nullptr)) << ErrorOf(piTable, context);
            for (const bool bForward : {true, false}) {
                SCOPED_TRACE(bForward ? "filtered, forwards" : "filtered, backwards");
                EXPECT_EQ(kept, rowsBy(L"w", bForward));
                // By another item too, each row as the run read it.
                for (const auto& [sId, sRow] : rowsBy(L"id", bForward))
                    EXPECT_EQ(run.at(sId), sRow) << sId;
            }
            {
                SCOPED_TRACE("searched for w = 20 under the filter");
                CAny value;
                ASSERT_TRUE(NA_bSetWideText(&value, ZLTYPE_DSTRW, L"20"));
                eNA_LOCKTYPE eLock = kLock;
                EXPECT_EQ(1, piTable->bHRecherche(&context, L"w", &value, 1, 1, kLock, &eLock, 1, 0))
                    << ErrorOf(piTable, context);
                size_t nFound = 0;
                while (nFound < 20 && !bOut(piTable, context, L"w") && bFound(piTable, context, L"w")) {
                    const std::string sId = Item(piTable, context, L"id");
                    EXPECT_EQ(run.at(sId), Item(piTable, context, L"w") + "|" + Item(piTable, context, L"r")) << sId;
                    ++nFound;
                    ASSERT_EQ(1, piTable->bHLitxxx(&context, L"w", kNext, 1, kLock, &eLock, 0))
                        << ErrorOf(piTable, context);
                }
                EXPECT_EQ(3u, nFound);
            }
            ASSERT_EQ(1, piTable->bHDesactiveFiltre(&context, L"w", 0)) << ErrorOf(piTable, context);
            for (const bool bForward : {true, false}) {
                SCOPED_TRACE(bForward ? "the filter let go, forwards" : "the filter let go, backwards");
                EXPECT_EQ(run, rowsBy(L"", bForward));
                EXPECT_EQ(run, rowsBy(L"w", bForward));
            }
        }
    }
}

// The rows of a WITH's own name are no database table's: a modify, a
// delete and an add through them are refused before anything is sent (user
// error 100 naming that table), in either mode and way the host runs the
// query, never sent to a table of the query's name, which the admin client
// reads back unchanged beside the table the WITH reads.
TEST_F(ParsedQueries, AWriteThroughAWithsOwnNameIsRefused)
{
    for (const char* psz : {"CREATE TABLE qa (id INT PRIMARY KEY, w INT NULL, s VARCHAR(10))",
                            "INSERT INTO qa VALUES (1, 10, 'a'), (2, 20, 'b'), (3, 10, 'c'), (4, 5, 'd')",
                            "CREATE TABLE Q (id INT PRIMARY KEY, w INT NULL, s VARCHAR(10))",
                            "INSERT INTO Q VALUES (1, 10, 'a'), (2, 20, 'b')"})
        ASSERT_TRUE(m_client.bExecute(psz)) << m_client.sError();
    const auto rows = [this] {
        auto qa = m_client.Query("SELECT * FROM qa");
        auto q = m_client.Query("SELECT * FROM Q");
        EXPECT_TRUE(qa.has_value() && q.has_value()) << m_client.sError();
        std::vector<std::string> all = vxtest::SortedHexRows(qa.value_or(RawRows{}), 3);
        all.push_back("Q:");
        for (const std::string& sRow : vxtest::SortedHexRows(q.value_or(RawRows{}), 3))
            all.push_back(sRow);
        return all;
    };
    const std::vector<std::string> before = rows();
    unsigned long dwContext = 0;
    for (const Act eAct : {Act::kModify, Act::kDelete, Act::kAdd}) {
        for (const bool bExecution : {false, true}) {
            for (const unsigned nMode : {0u, kMayModify}) {
                SCOPED_TRACE(std::to_string(static_cast<int>(eAct)) + (bExecution ? ", slot 33" : ", slot 16") +
                             ", mode " + std::to_string(nMode));
                StandinConnectionDescription& host = Host(Keys(L"", L"2"));
                StandinContext& context = Context(13, ++dwContext);
                INATable* piTable = Run(bExecution, host, context,
                                        ParseKnowing(host,
                                                     L"WITH c AS (SELECT id, w, s FROM qa WHERE id <= 3) "
                                                     L"SELECT id, w, s FROM c ORDER BY id",
                                                     L"qa"),
                                        nMode);
                ASSERT_NE(nullptr, piTable);
                eNA_LOCKTYPE eLock = kLock;
                ASSERT_EQ(1, piTable->bHLitxxx(&context, L"", kFirst, 1, kLock, &eLock, 0))
                    << ErrorOf(piTable, context);
                ASSERT_EQ("1", Item(piTable, context, L"id"));
                long nWrites = 0;
                for (const char* pszCounter : {"Com_update", "Com_delete", "Com_insert"})
                    nWrites += vxtest::SessionCounter(Driver(), &host, pszCounter);
                int bDone = 0;
                if (eAct == Act::kDelete) {
                    bDone = piTable->bHSupprime(&context, 0, kLock);
                } else {
                    Set(piTable, context, L"id=9,w=77");
                    bDone = eAct == Act::kAdd ? piTable->bHAjoute(&context, 0, kLock)
                                              : piTable->bHModifie(&context, 0, 0, kLock);
                }
                EXPECT_EQ(0, bDone);
                const vxtest::HostErrorRead error = vxtest::ReadHostError(piTable->piGetLastError(&context));
                EXPECT_EQ(kNoSingleSourceRow, error.nId) << ErrorOf(piTable, context);
                EXPECT_NE(std::wstring::npos, error.sText.find(L"(c)")) << ErrorOf(piTable, context);
                long nAfter = 0;
                for (const char* pszCounter : {"Com_update", "Com_delete", "Com_insert"})
                    nAfter += vxtest::SessionCounter(Driver(), &host, pszCounter);
                EXPECT_EQ(nWrites, nAfter) << "writes sent";
                EXPECT_EQ(before, rows());
            }
        }
    }
}

// Another connection deletes a row after the host ran its query: every
// read of that run gives the rows the execution read (the deleted one among
// them), in the order the server first gave them, and no SELECT goes to the
// server for them: from either end, by no item or by another, a search, a
// position saved and put back (a join without ORDER BY sent again may come
// back in another order, under the positions a browse saved). Running the
// query again gives the rows as they are now. Sent as written, bounded by
// its own LIMIT, with a clause behind its ORDER BY, and a join in
// parentheses, held whole in every way the host runs it.
TEST_F(ParsedQueries, EachReadFromAnEndGivesTheRowsOfTheRun)
{
    const struct
    {
        const char* pszName;
        const wchar_t* pszText;
        bool bAsWritten;
    } queries[] = {
        {"sent as written", L"SELECT id, w FROM qdel ORDER BY id", true},
        {"sent as written, no ORDER BY", L"SELECT id, w FROM qdel", true},
        {"its own LIMIT", L"SELECT id, w FROM qdel ORDER BY id LIMIT 10", false},
        {"FOR UPDATE behind its ORDER BY", L"SELECT id, w FROM qdel ORDER BY id FOR UPDATE", false},
        {"a join in parentheses, no ORDER BY",
         L"(SELECT x.id, x.w FROM qdel AS x JOIN qdel AS y ON y.id = x.id)", false},
    };
    unsigned long dwContext = 0;
    for (const auto& query : queries) {
        for (const Way& way : kWays) {
            if (query.bAsWritten && way.pszBlocks[0] != 0)
                continue;
            for (const bool bForward : {true, false}) {
                SCOPED_TRACE(std::string(query.pszName) + ", " + way.pszName +
                             (bForward ? ", from the first" : ", from the last"));
                ASSERT_TRUE(m_client.bExecute("DROP TABLE IF EXISTS qdel")) << m_client.sError();
                ASSERT_TRUE(m_client.bExecute("CREATE TABLE qdel (id INT PRIMARY KEY, w INT)")) << m_client.sError();
                ASSERT_TRUE(m_client.bExecute("INSERT INTO qdel VALUES (1, 10), (2, 20), (3, 30), (4, 40)"))
                    << m_client.sError();
                StandinConnectionDescription& host = Host(Keys(L"", way.pszBlocks));
                StandinContext& context = Context(8, ++dwContext);
                StandinParsedQuery& parse = Parse(host, query.pszText);
                INATable* piTable = Run(way.bExecution, host, context, parse, query.bAsWritten ? kAsWritten : 0);
                ASSERT_NE(nullptr, piTable);
                const long nAfterRun = vxtest::SessionCounter(Driver(), &host, "Com_select");
                ASSERT_TRUE(m_client.bExecute("DELETE FROM qdel WHERE id = 3")) << m_client.sError();
                std::vector<std::string> first = Loop(piTable, context, L"", L"id", bForward);
                if (!bForward)
                    std::reverse(first.begin(), first.end());
                EXPECT_EQ((std::vector<std::string>{"1", "2", "3", "4"}), first);
                EXPECT_EQ(nAfterRun, vxtest::SessionCounter(Driver(), &host, "Com_select"))
                    << "SELECTs sent for the first read";
                const std::vector<std::string> all{"1", "2", "3", "4"};
                const std::vector<std::string> back{"4", "3", "2", "1"};
                // The row deleted since the run shows the text was not sent
                // again; by no item, nothing at all goes to the server.
                long nSent = nAfterRun;
                const auto nothingSent = [&](const char* pszAfter) {
                    EXPECT_EQ(nSent, vxtest::SessionCounter(Driver(), &host, "Com_select"))
                        << "SELECTs sent by " << pszAfter;
                };
                EXPECT_EQ(all, Loop(piTable, context, L"", L"id", true)) << "from the first again";
                EXPECT_EQ(back, Loop(piTable, context, L"", L"id", false)) << "from the last again";
                nothingSent("the reads by no item");
                EXPECT_EQ(all, Loop(piTable, context, L"w", L"id", true)) << "by w from the first";
                EXPECT_EQ(back, Loop(piTable, context, L"w", L"id", false)) << "by w from the last";
                EXPECT_EQ(all, Loop(piTable, context, L"", L"id", true)) << "from the first after w";
                nSent = vxtest::SessionCounter(Driver(), &host, "Com_select");
                CAny value;
                ASSERT_TRUE(NA_bSetWideText(&value, ZLTYPE_DSTRW, L"30"));
                eNA_LOCKTYPE eLock = kLock;
                EXPECT_EQ(1, piTable->bHRecherche(&context, L"w", &value, 1, 1, kLock, &eLock, 1, 0))
                    << ErrorOf(piTable, context);
                EXPECT_FALSE(bOut(piTable, context, L"w")) << "the search for the row deleted since the run";
                nothingSent("the search");
                // A position saved on the third row, the browse read to its
                // end, the position put back: the third row again, the
                // fourth after it.
                std::vector<std::string> walked = Walk(piTable, context, L"", L"id", true, 2);
                ASSERT_EQ((std::vector<std::string>{"1", "2", "3", "2", "1"}), walked);
                for (int n = 0; n < 2; ++n)
                    ASSERT_EQ(1, piTable->bHLitxxx(&context, L"", kNext, 1, kLock, &eLock, 0));
                EXPECT_EQ("3", Item(piTable, context, L"id"));
                int nPosition = -1;
                ASSERT_EQ(1, piTable->bHSauvePosition(&context, L"", &nPosition, 0)) << ErrorOf(piTable, context);
                EXPECT_EQ(all, Loop(piTable, context, L"", L"id", true)) << "from the first, a position saved";
                wchar_t szItem[256] = L"";
                ASSERT_EQ(1, piTable->bHRetourPosition(&context, nPosition, szItem, 1, 0)) << ErrorOf(piTable, context);
                EXPECT_EQ("3", Item(piTable, context, L"id")) << "the position put back";
                ASSERT_EQ(1, piTable->bHLitxxx(&context, L"", kNext, 1, kLock, &eLock, 0)) << ErrorOf(piTable, context);
                EXPECT_EQ("4", Item(piTable, context, L"id")) << "next after the position put back";
                nothingSent("the position put back");
                INATable* piRunAgain = Run(way.bExecution, host, context, parse, query.bAsWritten ? kAsWritten : 0);
                ASSERT_NE(nullptr, piRunAgain);
                std::vector<std::string> now = Loop(piRunAgain, context, L"", L"id", bForward);
                if (!bForward)
                    std::reverse(now.begin(), now.end());
                EXPECT_EQ((std::vector<std::string>{"1", "2", "4"}), now);
            }
        }
    }
}

TEST_F(ParsedQueries, SearchesOfATextFindTheServersRows)
{
    unsigned long dwContext = 0;
    for (const Search& search : kSearches) {
        for (const Way& way : kWays) {
            SCOPED_TRACE(std::string(search.pszName) + ", " + way.pszName);
            RunSearch(search, way, ++dwContext);
        }
        // Sent as written, the result is held whole and searched in memory.
        for (const bool bExecution : {false, true}) {
            SCOPED_TRACE(std::string(search.pszName) + ", sent as written" + (bExecution ? ", slot 33" : ", slot 16"));
            RunSearch(search, {"", bExecution, L""}, ++dwContext, kAsWritten);
        }
    }
}

void ParsedQueries::RunWrite(const Write& write, bool bExecution, unsigned nMode, int nCase)
{
    const unsigned nRefused = write.bNeedsMode8 && (nMode & kMayModify) == 0 ? kNoSingleSourceRow : write.nRefused;
    const std::string sTable = "t" + std::to_string(nCase);
    ASSERT_TRUE(m_client.bExecute("SET SESSION sql_mode = ''")) << m_client.sError();
    ASSERT_TRUE(m_client.bExecute("CREATE TABLE " + sTable + " " + write.pszCreate)) << m_client.sError();
    ASSERT_TRUE(m_client.bExecute("INSERT INTO " + sTable + " VALUES " + write.pszRows)) << m_client.sError();
    StandinConnectionDescription& host = Host(write.pszKeys);
    StandinContext& context = Context(2, static_cast<unsigned long>(nCase));
    INATable* piTable = Run(bExecution, host, context, Parse(host, Replaced(write.pszQuery, FromUtf8(sTable))), nMode);
    ASSERT_NE(nullptr, piTable);

    // The host stands on its row.
    eNA_LOCKTYPE eLock = kLock;
    ASSERT_EQ(1, piTable->bHLitxxx(&context, L"", kFirst, 1, kLock, &eLock, 0)) << ErrorOf(piTable, context);
    const auto pick = Pairs(write.pszPick);
    while (!pick.empty() && !bOut(piTable, context, L"") &&
           Item(piTable, context, pick[0].first.c_str()) != Utf8(pick[0].second)) {
        ASSERT_EQ(1, piTable->bHLitxxx(&context, L"", kNext, 1, kLock, &eLock, 0)) << ErrorOf(piTable, context);
    }
    ASSERT_FALSE(bOut(piTable, context, L"")) << "the host's row";
    if (*write.pszMeanwhile != 0)
        ASSERT_TRUE(m_client.bExecute(Utf8(Replaced(FromUtf8(write.pszMeanwhile), FromUtf8(sTable)))))
            << m_client.sError();

    // What the server holds, which row is the host's, and what it holds
    // after the write.
    const std::string sCheck = "SELECT " + std::string(write.pszCheck) + ", (" + write.pszHostRow + ") FROM " + sTable;
    auto before = m_client.Query(sCheck);
    ASSERT_TRUE(before.has_value()) << m_client.sError();
    const size_t nColumns = before->empty() ? 0 : (*before)[0].size() - 1;
    const std::vector<std::string> columns = vxtest::SplitOn<std::string>(write.pszCheck, ", ");
    RawRows expected;
    bool bHostRowFound = false;
    for (const auto& row : *before) {
        const bool bHost = !bHostRowFound && row[nColumns] == std::optional<std::string>("1");
        bHostRowFound = bHostRowFound || bHost;
        if (bHost && write.eAct == Act::kDelete && nRefused == 0)
            continue;
        expected.push_back(row);
        if (bHost && write.eAct == Act::kModify && nRefused == 0) {
            for (const auto& [sColumn, sValue] : Pairs(FromUtf8(write.pszChange)))
                for (size_t i = 0; i < columns.size(); ++i)
                    if (columns[i] == Utf8(sColumn))
                        expected.back()[i] = Utf8(sValue);
        }
    }
    if (write.eAct == Act::kAdd && nRefused == 0) {
        RawRow added;
        for (const std::string& sValue : vxtest::SplitOn<std::string>(write.pszChange, "|"))
            added.push_back(sValue);
        expected.push_back(added);
    }

    int bDone = 0;
    if (write.eAct == Act::kDelete) {
        bDone = piTable->bHSupprime(&context, 0, kLock);
    } else {
        Set(piTable, context, write.pszSet);
        bDone = write.eAct == Act::kAdd ? piTable->bHAjoute(&context, 0, kLock)
                                        : piTable->bHModifie(&context, 0, 0, kLock);
    }
    if (nRefused != 0) {
        EXPECT_EQ(0, bDone);
        INAError* piError = piTable->piGetLastError(&context);
        ASSERT_NE(nullptr, piError);
        EXPECT_EQ(nRefused, piError->dwGetErrorId()) << ErrorOf(piTable, context);
    } else {
        EXPECT_EQ(1, bDone) << ErrorOf(piTable, context);
    }
    auto after = m_client.Query(sCheck);
    ASSERT_TRUE(after.has_value()) << m_client.sError();
    EXPECT_EQ(vxtest::SortedHexRows(expected, nColumns), vxtest::SortedHexRows(*after, nColumns));

    // The browse goes on after the write: every read answers, and one that
    // finds nothing says why.
    if (bDone && write.eAct != Act::kAdd) {
        const int bRead = piTable->bHLitxxx(&context, L"", kNext, 1, kLock, &eLock, 0);
        EXPECT_EQ(1, bRead) << ErrorOf(piTable, context);
    }
}

TEST_F(ParsedQueries, WritesChangeExactlyTheSourceRow)
{
    int nCase = 0;
    for (const Write& write : Writes()) {
        for (const bool bExecution : {false, true}) {
            for (const unsigned nMode : {0u, kMayModify}) {
                SCOPED_TRACE(std::string(write.pszName) + (bExecution ? ", slot 33" : ", slot 16") + ", mode " +
                             std::to_string(nMode));
                RunWrite(write, bExecution, nMode, ++nCase);
            }
        }
    }
}

// A row added (or modified) through a query, then modified before any
// read: the modify changes that row, or, where the added row's items do not
// name the row the server stored (a FLOAT, any row of a table without a
// unique key), is refused with user error 101 and nothing is sent. The
// same through the table itself, whose add has the stored row returned. A
// row modified is named by what the server holds (a CHAR without its
// trailing blanks), through the table as through a query; one the server
// moved beyond what the modify wrote (a trigger before updates, a column it
// sets at each update beside a twin) names no row, and the next modify is
// refused with user error 101.
enum class Road
{
    kQuery,          // the query by slot 16 and by the execution object
    kQueryAndTable,  // those, and the table opened as the host opens it
    kTable,          // the table only
};

struct AddThenModify
{
    const char* pszName;
    const char* pszCreate;  // CREATE TABLE <t> ...
    const char* pszRows;    // VALUES of INSERT INTO <t>
    const wchar_t* pszKeys;
    const wchar_t* pszQuery;  // over <t>
    const wchar_t* pszAdd;    // the items set before the add
    const wchar_t* pszModify;  // the items set before the modify
    const char* pszCheck;      // what the check reads of each row
    std::vector<const char*> rows;  // the rows the check reads after both writes, "v|v"
    unsigned nRefused = 0;
    bool bModifyFirst = false;  // the first write a modify, not an add
    Road eRoad = Road::kQuery;
    // A trigger the admin makes on <t> once the rows are in: "BEFORE UPDATE
    // ... FOR EACH ROW ...".
    const char* pszTrigger = nullptr;
    // The query's mode (kMayModify: run to modify its table).
    unsigned nMode = 0;
    // Where not empty, a read by record number 0 comes before the modify,
    // and a delete after it, each answering as the modify does; the rows the
    // check reads after the delete.
    std::vector<const char*> rowsAfterDelete = {};
};

TEST_F(ParsedQueries, AModifyAfterAnAddChangesTheAddedRow)
{
    static constexpr const char* kTextKey =
        "(rid INT NOT NULL, c2 VARCHAR(8) CHARACTER SET utf16 NULL, c3 VARCHAR(8) CHARACTER SET latin1 NULL, w INT, "
        "UNIQUE KEY k1 (c2, c3))";
    const AddThenModify cases[] = {
        // The table cache is filled when the add is told to it: the record
        // stays the added row.
        {"twins without a key, cached", "(rid INT NOT NULL, c INT NULL)", "(8, 5), (8, 5)",
         L"VX Unicode Support=0;VX Cache Size=3", L"SELECT rid, c FROM <t>", L"rid=1002", L"c=0", "rid, c",
         {"8|5", "8|5", "1002|0"}},
        {"a FLOAT without a key", "(rid INT NOT NULL, f FLOAT NULL)", "(1, 3.14159)", L"VX Cache Size=3",
         L"SELECT rid, f FROM <t>", L"rid=7", L"rid=9", "rid, f + 0e0", {"1|3.141590118408203", "7|3.141590118408203"},
         101},
        // The first modify changes the generated column on the server, not
        // in the record: it does not name the row.
        {"a generated column without a key", "(rid INT NOT NULL, c BIGINT NULL, g BIGINT AS (c DIV 2) VIRTUAL)",
         "(8, NULL, DEFAULT), (9, NULL, DEFAULT)", L"", L"SELECT x.rid, x.c, x.g FROM <t> x ORDER BY x.rid",
         L"c=10", L"c=-1", "rid, c, g", {"8|-1|0", "9|NULL|NULL"}, 0, true},
        // A memo of a column that takes NULL, added with a text while the
        // row read held NULL there, then set empty: a change of the added
        // row (its text is not kept with success).
        {"an emptied memo, no key", "(rid INT NOT NULL, c2 TEXT CHARACTER SET latin1 COLLATE latin1_bin NULL)",
         "(7, NULL)", L"VX Cache Size=7", L"SELECT rid, c2 AS ac2 FROM <t>", L"rid=1004,ac2=aB", L"ac2=",
         "rid, c2", {"7|NULL", "1004|aB"}, 101},
        {"an emptied memo, a key", "(rid INT NOT NULL PRIMARY KEY, c2 TEXT CHARACTER SET latin1 NULL)", "(7, NULL)",
         L"", L"SELECT rid, c2 FROM <t>", L"rid=1004,c2=aB", L"c2=", "rid, c2", {"7|NULL", "1004|"}},
        {"an emptied memo, no key", "(rid INT NOT NULL, c2 TEXT CHARACTER SET latin1 COLLATE latin1_bin NULL)",
         "(7, NULL)", L"VX Cache Size=7", L"", L"rid=1004,c2=aB", L"c2=", "rid, c2", {"7|NULL", "1004|"}, 0, false,
         Road::kTable},
        {"an emptied memo, a key", "(rid INT NOT NULL PRIMARY KEY, c2 TEXT NULL)", "(7, NULL)", L"", L"",
         L"rid=1004,c2=aB", L"c2=", "rid, c2", {"7|NULL", "1004|"}, 0, false, Road::kTable},
        // The server holds a CHAR without the blanks written: a collation
        // without padding tells 'a ' from 'a' (beside a decoy 'a'). A
        // VARCHAR keeps them.
        {"a CHAR written with trailing blanks, no pad, without a key",
         "(rid INT NOT NULL, c CHAR(6) CHARACTER SET utf8mb4 COLLATE utf8mb4_nopad_bin NULL)", "(4, 'x'), (5, 'a')",
         L"VX Cache Size=100", L"SELECT x.rid, x.c FROM <t> x ORDER BY x.rid", L"c=a ", L"c=\u00C4", "rid, HEX(c)",
         {"4|C384", "5|61"}, 0, true, Road::kQueryAndTable},
        {"a CHAR written with trailing blanks, pad space, without a key",
         "(rid INT NOT NULL, c CHAR(6) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin NULL)", "(4, 'x'), (5, 'a')", L"",
         L"SELECT x.rid, x.c FROM <t> x ORDER BY x.rid", L"c=a ", L"c=\u00C4", "rid, HEX(c)", {"4|C384", "5|61"}, 0,
         true, Road::kQueryAndTable},
        {"a latin1 CHAR written with trailing blanks, no pad, without Unicode",
         "(rid INT NOT NULL, c CHAR(6) CHARACTER SET latin1 COLLATE latin1_nopad_bin NULL)", "(4, 'x'), (5, 'a')",
         L"VX Unicode Support=0", L"SELECT rid, c FROM <t> ORDER BY rid", L"c=a  ", L"c=b", "rid, HEX(c)",
         {"4|62", "5|61"}, 0, true, Road::kQueryAndTable},
        {"a VARCHAR written with trailing blanks, no pad, without a key",
         "(rid INT NOT NULL, c VARCHAR(6) CHARACTER SET utf8mb4 COLLATE utf8mb4_nopad_bin NULL)",
         "(4, 'x'), (5, 'a')", L"", L"SELECT rid, c FROM <t> ORDER BY rid", L"c=a ", L"c=b", "rid, HEX(c)",
         {"4|62", "5|61"}, 0, true, Road::kQueryAndTable},
        // A text written names its row byte for byte: a case twin (general_ci)
        // or a blank twin (PAD SPACE) the server reads first is not taken for
        // it.
        {"a case twin beside the text written, without a key",
         "(rid INT NOT NULL, c VARCHAR(6) CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci NULL)",
         "(4, 'A'), (4, 'x')", L"", L"SELECT rid, c FROM <t> ORDER BY c DESC", L"c=a", L"c=b", "rid, HEX(c)",
         {"4|41", "4|62"}, 0, true},
        {"a blank twin beside the text written, without a key",
         "(rid INT NOT NULL, c VARCHAR(6) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin NULL)", "(4, 'a '), (4, 'x')",
         L"", L"SELECT rid, c FROM <t> ORDER BY c DESC", L"c=a", L"c=b", "rid, HEX(c)", {"4|6120", "4|62"}, 0, true},
        {"a latin1 case twin beside the text written, without Unicode",
         "(rid INT NOT NULL, c VARCHAR(6) CHARACTER SET latin1 NULL)", "(4, 'A'), (4, 'x')", L"VX Unicode Support=0",
         L"SELECT rid, c FROM <t> ORDER BY c DESC", L"c=a", L"c=b", "rid, HEX(c)", {"4|41", "4|62"}, 0, true},
        // (latin1_swedish_ci sorts Ä after x.)
        {"a latin1 case twin of a letter beyond ASCII, on Unicode",
         "(rid INT NOT NULL, c VARCHAR(6) CHARACTER SET latin1 NULL)", "(4, X'C4'), (4, 'x')", L"",
         L"SELECT rid, c FROM <t> ORDER BY c", L"c=\u00E4", L"c=b", "rid, HEX(c)", {"4|C4", "4|62"}, 0, true},
        {"an empty text beside a blank twin, without a key",
         "(rid INT NOT NULL, c VARCHAR(6) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin NULL)", "(4, ' '), (4, 'x')",
         L"", L"SELECT rid, c FROM <t> ORDER BY c DESC", L"c=", L"c=b", "rid, HEX(c)", {"4|20", "4|62"}, 0, true},
        {"a CHAR key written with trailing blanks, no pad",
         "(k CHAR(4) CHARACTER SET utf8mb4 COLLATE utf8mb4_nopad_bin NOT NULL PRIMARY KEY, w INT)",
         "('p', 1), ('q', 1)", L"", L"SELECT k, w FROM <t> ORDER BY k", L"k=a ", L"w=9", "HEX(k), w",
         {"61|9", "71|1"}, 0, true, Road::kQueryAndTable},
        // A query held whole (in parentheses) names the added row by the
        // key it selects whole, a long text's beside a TIME's rounded.
        {"a key of a long text and a TIME(1), held whole",
         "(k VARCHAR(700) CHARACTER SET ascii COLLATE ascii_bin NOT NULL, t TIME(1) NOT NULL, w INT, "
         "PRIMARY KEY (k, t))",
         "('a', '10:00:00', 1)", L"", L"(SELECT k, t, w FROM <t>);", L"t=100000500", L"w=9",
         "k, CAST(t AS CHAR), w", {"a|10:00:00.0|1", "a|10:00:00.5|9"}},
        // A date-time past the millisecond the host wrote through a window's
        // text is what the server holds: it names the added row, where one
        // read through it would name none.
        {"a DATETIME(6) key added through a text held whole", "(k DATETIME(6) NOT NULL PRIMARY KEY, w INT)",
         "('2020-01-01 10:00:00.123456', 1)", L"", L"SELECT k, w, ROUND(AVG(w) OVER (), 2) AS a FROM <t>",
         L"k=20200101100000500", L"w=9", "CAST(k AS CHAR), w",
         {"2020-01-01 10:00:00.123456|1", "2020-01-01 10:00:00.500000|9"}},
        // The added copy's key is what its item holds (milliseconds): the
        // row it was copied from, alike to the millisecond, is not changed.
        {"a TIME(6) unique key past milliseconds",
         "(rid INT NOT NULL, c3 TIME(6) NULL, w INT, UNIQUE KEY k1 (c3))", "(1, '10:00:00.000001', 1)", L"",
         L"SELECT rid, c3, w FROM <t>", L"rid=2", L"w=9", "rid, CAST(c3 AS CHAR), w",
         {"1|10:00:00.000001|1", "2|10:00:00.000000|9"}, 0, false, Road::kQueryAndTable},
        {"a DATETIME(6) unique key past milliseconds",
         "(rid INT NOT NULL, c3 DATETIME(6) NULL, w INT, UNIQUE KEY k1 (c3))", "(1, '2024-01-01 10:00:00.000001', 1)",
         L"", L"SELECT x.rid, x.c3 AS a3, x.w FROM <t> x", L"rid=2", L"w=9", "rid, CAST(c3 AS CHAR), w",
         {"1|2024-01-01 10:00:00.000001|1", "2|2024-01-01 10:00:00.000000|9"}},
        {"a TIMESTAMP(6) unique key past milliseconds",
         "(rid INT NOT NULL, c3 TIMESTAMP(6) NULL DEFAULT NULL, w INT, UNIQUE KEY k1 (c3))",
         "(1, '2024-01-01 10:00:00.000001', 1)", L"", L"SELECT rid, c3, w FROM <t>", L"rid=2", L"w=9",
         "rid, CAST(c3 AS CHAR), w", {"1|2024-01-01 10:00:00.000001|1", "2|2024-01-01 10:00:00.000000|9"}},
        // NULL written into a TIMESTAMP key that takes none: the server
        // stores its clock, which the row's other columns read back (beside
        // a decoy alike in c1); twins in every other column cannot be told
        // apart, and the record names no row.
        {"NULL into a TIMESTAMP key that takes none",
         "(rid INT NOT NULL, c1 DECIMAL(5,2) NULL, c2 TIMESTAMP(2) NOT NULL, PRIMARY KEY (c2))",
         "(5, 1.51, '2030-01-01 00:00:00'), (6, 1.51, '2037-12-31 23:59:59')", L"", L"SELECT rid, c1, c2 FROM <t>",
         L"c2=NULL", L"c1=999.99", "rid, c1, c2 > '2030-01-01'", {"5|999.99|0", "6|1.51|1"}, 0, true,
         Road::kQueryAndTable},
        {"NULL into a TIMESTAMP key that takes none, twins in every other column",
         "(rid INT NOT NULL, c1 DECIMAL(5,2) NULL, c2 TIMESTAMP(2) NOT NULL, PRIMARY KEY (c2))",
         "(5, 1.51, '2030-01-01 00:00:00'), (5, 1.51, '2037-12-31 23:59:59')", L"",
         L"SELECT x.rid, x.c1, x.c2 FROM <t> x", L"c2=NULL", L"c1=999.99", "rid, c1, c2 > '2030-01-01'",
         {"5|1.51|0", "5|1.51|1"}, 101, true, Road::kQueryAndTable},
        // Its item holds the DECIMAL past 38 digits as a real, and the
        // table's row keeps no server value of it: the read-back names the
        // row without it, the next write by the key's value read back.
        {"NULL into a TIMESTAMP key that takes none, a DECIMAL past 38 digits",
         "(rid INT NOT NULL, c1 DECIMAL(65,30) NULL, c2 TIMESTAMP(2) NOT NULL, PRIMARY KEY (c2))",
         "(5, 12345678901234567890123456789012345.123456789012345678901234567890, '2030-01-01 00:00:00'), "
         "(6, 12345678901234567890123456789012345.123456789012345678901234567890, '2037-12-31 23:59:59')",
         L"", L"SELECT rid, c1, c2 FROM <t>", L"c2=NULL", L"c1=-1024.25", "rid, c1 < 0, c2 > '2030-01-01'",
         {"5|1|0", "6|0|1"}, 0, true, Road::kQueryAndTable},
        // The server moves the row beyond what the modify wrote: a trigger
        // before updates, a column it sets at each update beside a twin in
        // the rest. The record names no row, and the next modify is
        // refused; the row beside it is not changed.
        {"a trigger before updates without a key", "(rid INT NOT NULL, c INT NULL)", "(1, 0), (1, 7)", L"",
         L"SELECT x.rid, x.c FROM <t> x ORDER BY x.c", L"c=7", L"c=8", "rid, c", {"101|7", "1|7"}, 101, true,
         Road::kQueryAndTable, "BEFORE UPDATE ON <t> FOR EACH ROW SET NEW.rid = NEW.rid + 100"},
        {"a column the server sets at each update, beside a twin",
         "(rid INT NOT NULL, ts TIMESTAMP NOT NULL DEFAULT '2000-01-01 00:00:00' ON UPDATE CURRENT_TIMESTAMP, c INT)",
         "(1, '2000-01-01 00:00:00', 0), (1, '2000-01-01 00:00:00', 7)", L"",
         L"SELECT rid, ts, c FROM <t> ORDER BY c", L"c=7", L"c=8", "rid, ts = '2000-01-01 00:00:00', c",
         {"1|0|7", "1|1|7"}, 101, true, Road::kQueryAndTable},
        // The query's row is named by its table's key it does not select,
        // read back with the server's clock, beside a twin in the rest.
        {"NULL into a TIMESTAMP beside a key the query does not select",
         "(k INT NOT NULL PRIMARY KEY, ts TIMESTAMP NOT NULL DEFAULT '2000-01-01 00:00:00', c INT)",
         "(1, '2000-01-01 00:00:00', 0), (2, '2000-01-01 00:00:00', 0)", L"", L"SELECT ts, c FROM <t> ORDER BY k",
         L"ts=NULL", L"c=8", "k, ts = '2000-01-01 00:00:00', c", {"1|0|8", "2|1|0"}, 0, true, Road::kQuery, nullptr,
         kMayModify},
        // The only unique key a row may leave NULL, and the add wrote a value
        // into each of its columns: no other row holds it, and it names the
        // added row, beside a twin differing in one key column (and one
        // differing past milliseconds). Where the add left a column of it
        // NULL, rows may share it: the record names none.
        {"a nullable unique key of a SMALLINT and a TIMESTAMP(4), written whole",
         "(rid INT NOT NULL, c4 SMALLINT NULL, c1 TIMESTAMP(4) NULL DEFAULT NULL, w INT, UNIQUE KEY k1 (c4, c1))",
         "(1, 5, '2024-01-01 10:00:00.1230', 1), (2, 6, '2024-01-01 10:00:00.1234', 1)", L"",
         L"SELECT rid, c4, c1, w FROM <t> ORDER BY rid", L"c4=6", L"w=9", "rid, c4, CAST(c1 AS CHAR), w",
         {"1|5|2024-01-01 10:00:00.1230|1", "2|6|2024-01-01 10:00:00.1234|1", "1|6|2024-01-01 10:00:00.1230|9"}, 0,
         false, Road::kQuery, nullptr, 0, {"1|5|2024-01-01 10:00:00.1230|1", "2|6|2024-01-01 10:00:00.1234|1"}},
        {"a nullable unique key of a utf16 and a latin1 VARCHAR, written whole",
         kTextKey, "(1, 'ab', 'cd', 1)", L"", L"SELECT rid, c2, c3, w FROM <t>", L"c2=\u0436", L"w=9",
         "rid, HEX(c2), HEX(c3), w", {"1|00610062|6364|1", "1|0436|6364|9"}, 0, false, Road::kQuery, nullptr, 0,
         {"1|00610062|6364|1"}},
        {"a nullable unique key of a utf16 and a latin1 VARCHAR, without Unicode",
         kTextKey, "(1, 'ab', 'cd', 1)", L"VX Unicode Support=0", L"SELECT rid, c2, c3, w FROM <t>",
         L"c3=c\u00E9", L"w=9",
         "rid, HEX(c2), HEX(c3), w", {"1|00610062|6364|1", "1|00610062|63E9|9"}, 0, false, Road::kQuery, nullptr, 0,
         {"1|00610062|6364|1"}},
        // A '?' the add wrote, where the row read held a letter the item
        // could not carry, is what the server holds: the key names the
        // added row, beside a row holding the letter itself.
        {"a nullable unique key holding a '?' the add wrote, without Unicode",
         "(rid INT NOT NULL, c2 VARCHAR(8) CHARACTER SET cp1251 NULL, c3 INT NULL, w INT, UNIQUE KEY k1 (c2, c3))",
         "(1, X'B8', 1, 1), (3, X'B8', 2, 1)", L"VX Unicode Support=0", L"SELECT rid, c2, c3, w FROM <t> ORDER BY rid",
         L"c3=2", L"w=9", "rid, HEX(c2), c3, w", {"1|B8|1|1", "3|B8|2|1", "1|3F|2|9"}, 0, false, Road::kQuery,
         nullptr, 0, {"1|B8|1|1", "3|B8|2|1"}},
        // A query that leaves out a column of a table whose only unique key
        // rows may leave NULL names none of its rows, the one it added
        // neither, whatever the add wrote into the key (a column the server
        // filled beside it): refused as the write of any of its rows is.
        {"a nullable unique key written whole, a column the query leaves out",
         "(rid INT NOT NULL, c1 INT NULL, c2 SMALLINT NULL, c5 DATE NULL, c8 INT UNSIGNED NULL DEFAULT (2 * 3), "
         "UNIQUE KEY k1 (c2, c5))",
         "(4, 0, 129, '1969-12-31', NULL)", L"VX Unicode Support=0",
         L"(SELECT rid, c2, c5 AS ac5, c8 FROM <t> ORDER BY rid LIMIT 2)", L"rid=1010,c2=255", L"rid=1011",
         "rid, c1, c2, c5, c8", {"4|0|129|1969-12-31|NULL", "1010|NULL|255|1969-12-31|6"}, kNoSingleSourceRow},
        {"a nullable unique key the add leaves NULL in part",
         "(rid INT NOT NULL, c4 SMALLINT NULL, c1 TIMESTAMP(4) NULL DEFAULT NULL, w INT, UNIQUE KEY k1 (c4, c1))",
         "(1, 5, NULL, 1)", L"", L"SELECT rid, c4, c1, w FROM <t>", L"rid=2", L"w=9", "rid, c4, c1, w",
         {"1|5|NULL|1", "2|5|NULL|1"}, 101, false, Road::kQuery, nullptr, 0, {"1|5|NULL|1", "2|5|NULL|1"}},
    };
    int nCase = 100;
    for (const AddThenModify& c : cases) {
        for (const int nRoad : {16, 33, 0}) {
            if (nRoad == 0 ? c.eRoad == Road::kQuery : c.eRoad == Road::kTable)
                continue;
            SCOPED_TRACE(std::string(c.pszName) + (nRoad == 0 ? ", the table" : ", slot " + std::to_string(nRoad)));
            const std::string sTable = "t" + std::to_string(++nCase);
            ASSERT_TRUE(m_client.bExecute("SET SESSION sql_mode = ''")) << m_client.sError();
            ASSERT_TRUE(m_client.bExecute("CREATE TABLE " + sTable + " " + c.pszCreate)) << m_client.sError();
            ASSERT_TRUE(m_client.bExecute("INSERT INTO " + sTable + " VALUES " + c.pszRows)) << m_client.sError();
            if (c.pszTrigger != nullptr)
                ASSERT_TRUE(m_client.bExecute("CREATE TRIGGER " + sTable + "_u " +
                                              Utf8(Replaced(FromUtf8(c.pszTrigger), FromUtf8(sTable)))))
                    << m_client.sError();
            StandinConnectionDescription& host = Host(c.pszKeys);
            StandinContext& context = Context(4, static_cast<unsigned long>(nCase));
            INATable* piTable = nRoad == 0 ? OpenOn(host, context, FromUtf8(sTable))
                                           : Run(nRoad == 33, host, context,
                                                 Parse(host, Replaced(c.pszQuery, FromUtf8(sTable))), c.nMode);
            ASSERT_NE(nullptr, piTable);
            eNA_LOCKTYPE eLock = kLock;
            ASSERT_EQ(1, piTable->bHLitxxx(&context, L"", kFirst, 1, kLock, &eLock, 0)) << ErrorOf(piTable, context);
            Set(piTable, context, c.pszAdd);
            ASSERT_EQ(1, c.bModifyFirst ? piTable->bHModifie(&context, 0, 0, kLock) : piTable->bHAjoute(&context, 0, kLock))
                << ErrorOf(piTable, context);
            const auto expectAnswer = [&](int bDone, const char* pszWhat) {
                SCOPED_TRACE(pszWhat);
                if (c.nRefused != 0) {
                    EXPECT_EQ(0, bDone);
                    INAError* piError = piTable->piGetLastError(&context);
                    ASSERT_NE(nullptr, piError);
                    EXPECT_EQ(c.nRefused, piError->dwGetErrorId()) << ErrorOf(piTable, context);
                } else {
                    EXPECT_EQ(1, bDone) << ErrorOf(piTable, context);
                }
            };
            if (!c.rowsAfterDelete.empty())
                expectAnswer(piTable->bHLit(&context, 0, kLock, &eLock), "the read by record number 0");
            Set(piTable, context, c.pszModify);
            expectAnswer(piTable->bHModifie(&context, 0, 0, kLock), "the modify");
            ExpectRows("SELECT " + std::string(c.pszCheck) + " FROM " + sTable, c.rows);
            if (!c.rowsAfterDelete.empty()) {
                expectAnswer(piTable->bHSupprime(&context, 0, kLock), "the delete");
                ExpectRows("SELECT " + std::string(c.pszCheck) + " FROM " + sTable, c.rowsAfterDelete);
            }
        }
    }
}

// A query's rows counted between two writes: the count reads the result
// whole, and the rows written before it stay as written (the next write
// names the row by its new values; a deleted row is not counted), in the
// record the host stands on too, where the count read the rest of the
// rows from a block and came back (the row, named by all its values
// where its key is held to milliseconds, written twice). Blocks of 2 and
// the default, by slot 16 and by the execution object, whose result the
// client library holds as the server first sent it.
TEST_F(ParsedQueries, ACountBetweenWritesKeepsTheRowsWritten)
{
    struct CountBetween
    {
        const char* pszName;
        bool bDelete;          // the first write a delete, not a modify
        const wchar_t* pszFirst;   // the items set before the first write
        const wchar_t* pszSecond;  // those set before the second
        long nCount;
        std::vector<const char*> rows;  // what pszCheck reads after both writes
        // A table of the case's own ("(columns)", its rows, the query over
        // <t>, and what the check reads), on whose first row read the host
        // stands; the first write is then a bHEcrit, followed by a modify
        // of pszAgain, and the record holds pszHeld ("item=value") after
        // the count.
        const char* pszCreate = nullptr;
        const char* pszRows = nullptr;
        const wchar_t* pszQuery = nullptr;
        const char* pszCheck = "rid, HEX(c2), c4";
        const wchar_t* pszAgain = nullptr;
        const wchar_t* pszHeld = nullptr;
    };
    const CountBetween cases[] = {
        {"a modify, the count, a modify", false, L"c2=A", L"c4=x", 3, {"1|41|x", "2|NULL|b", "3|62|c"}},
        {"a delete, the count, a modify", true, L"", L"c4=x", 2, {"2|NULL|x", "3|62|c"}},
        {"a write and a modify of the row read first, the count, a modify", false, L"c3=20210101000000",
         L"rid=14", 1, {"14|1969-12-31 23:59:59.00000"},
         "(rid INT NOT NULL, c1 TIMESTAMP(6) NOT NULL, c3 DATETIME(5) NULL, PRIMARY KEY (c1))",
         "(13, '2020-01-01 10:00:00', '2020-01-01 10:00:00.1234')", L"SELECT rid, c1, c3 FROM <t>", "rid, c3",
         L"c3=19691231235959", L"c3=19691231235959000"},
    };
    int nCase = 300;
    for (const CountBetween& c : cases) {
        for (const bool bExecution : {false, true}) {
            for (const wchar_t* pszKeys : {L"VX Unicode Support=0;VX Cache Size=2", L"VX Unicode Support=0"}) {
                SCOPED_TRACE(std::string(c.pszName) + (bExecution ? ", slot 33, " : ", slot 16, ") + Utf8(pszKeys));
                const std::string sTable = "t" + std::to_string(++nCase);
                const bool bOwn = c.pszCreate != nullptr;
                ASSERT_TRUE(m_client.bExecute(
                    "CREATE TABLE " + sTable + " " +
                    (bOwn ? c.pszCreate
                          : "(rid INT NOT NULL, c1 INT NULL, c2 VARCHAR(8) CHARACTER SET cp1251 "
                            "COLLATE cp1251_general_ci NULL, c4 VARCHAR(8) NULL, KEY k1 (c2))")))
                    << m_client.sError();
                ASSERT_TRUE(m_client.bExecute("INSERT INTO " + sTable + " VALUES " +
                                              (bOwn ? c.pszRows : "(1, 5, 'a ', 'a'), (2, 5, NULL, 'b'), (3, 6, 'b', 'c')")))
                    << m_client.sError();
                StandinConnectionDescription& host = Host(pszKeys);
                StandinContext& context = Context(5, static_cast<unsigned long>(nCase));
                INATable* piTable =
                    Run(bExecution, host, context,
                        Parse(host, Replaced(bOwn ? c.pszQuery
                                                  : L"SELECT x.rid, x.c1, x.c2, x.c4 FROM <t> AS x WHERE x.c1 >= 0 "
                                                    L"ORDER BY x.c1, x.c2 DESC",
                                             FromUtf8(sTable))),
                        0);
                ASSERT_NE(nullptr, piTable);
                // On the first row, having been on the second (of its own
                // table, read first only).
                eNA_LOCKTYPE eLock = kLock;
                ASSERT_EQ(1, piTable->bHLitxxx(&context, L"", kFirst, 1, kLock, &eLock, 0)) << ErrorOf(piTable, context);
                if (!bOwn) {
                    ASSERT_EQ(1, piTable->bHLitxxx(&context, L"", kNext, 1, kLock, &eLock, 0))
                        << ErrorOf(piTable, context);
                    ASSERT_EQ(1, piTable->bHLitxxx(&context, L"", kPrevious, 1, kLock, &eLock, 0))
                        << ErrorOf(piTable, context);
                    ASSERT_EQ("1", Item(piTable, context, L"rid"));
                }
                if (c.bDelete) {
                    ASSERT_EQ(1, piTable->bHSupprime(&context, 0, kLock)) << ErrorOf(piTable, context);
                    ASSERT_EQ(1, piTable->bHLitxxx(&context, L"", kNext, 1, kLock, &eLock, 0))
                        << ErrorOf(piTable, context);
                } else {
                    Set(piTable, context, c.pszFirst);
                    ASSERT_EQ(1, bOwn ? piTable->bHEcrit(&context, 0, 0, kLock)
                                      : piTable->bHModifie(&context, 0, 0, kLock))
                        << ErrorOf(piTable, context);
                }
                if (c.pszAgain != nullptr) {
                    Set(piTable, context, c.pszAgain);
                    ASSERT_EQ(1, piTable->bHModifie(&context, 0, 0, kLock)) << ErrorOf(piTable, context);
                }
                long nCount = -1;
                EXPECT_EQ(1, piTable->bHNbEnr(&context, &nCount, 0x10, 0)) << ErrorOf(piTable, context);
                EXPECT_EQ(c.nCount, nCount);
                if (c.pszHeld != nullptr) {
                    const auto held = Pairs(c.pszHeld).front();
                    EXPECT_EQ(Utf8(held.second), Item(piTable, context, held.first.c_str())) << "the record after the count";
                }
                Set(piTable, context, c.pszSecond);
                EXPECT_EQ(1, piTable->bHModifie(&context, 0, 0, kLock)) << ErrorOf(piTable, context);
                ExpectRows("SELECT " + std::string(c.pszCheck) + " FROM " + sTable, c.rows);
            }
        }
    }
}

// A query browsed in its own order, written and read on, in every way: each
// row once, in the query's order (the written row moves behind the row
// read: it is not met again).
TEST_F(ParsedQueries, TheBrowseGoesOnAfterAWrite)
{
    for (const Way& way : kWays) {
        SCOPED_TRACE(way.pszName);
        ASSERT_TRUE(m_client.bExecute("UPDATE qw SET w = 2 * k + 48")) << m_client.sError();
        StandinConnectionDescription& host = Host(Keys(L"", way.pszBlocks));
        StandinContext& context = Context(3, static_cast<unsigned long>(&way - kWays));
        INATable* piTable = Run(way.bExecution, host, context, Parse(host, L"SELECT k, w FROM qw ORDER BY w DESC"), 0);
        ASSERT_NE(nullptr, piTable);
        std::vector<std::string> keys;
        eNA_LOCKTYPE eLock = kLock;
        int bRead = piTable->bHLitxxx(&context, L"", kFirst, 1, kLock, &eLock, 0);
        while (bRead == 1 && keys.size() < 20 && !bOut(piTable, context, L"")) {
            keys.push_back(Item(piTable, context, L"k"));
            if (keys.size() == 2) {
                Set(piTable, context, L"w=59");
                ASSERT_EQ(1, piTable->bHModifie(&context, 0, 0, kLock)) << ErrorOf(piTable, context);
            }
            bRead = piTable->bHLitxxx(&context, L"", kNext, 1, kLock, &eLock, 0);
        }
        EXPECT_EQ(1, bRead) << ErrorOf(piTable, context);
        EXPECT_EQ((std::vector<std::string>{"6", "5", "4", "3", "2", "1"}), keys);
        EXPECT_EQ("59", m_client.Value("SELECT w FROM qw WHERE k = 5").value_or("")) << m_client.sError();
    }
}

// A query whose result is empty, in every way the host holds it (also sent
// as written), by no item and by each item: every read (from either end, a
// step either way, a skip, a search, a step after it) answers that there
// is no record (out of range, not found), never a failure with user error
// 99; the count is 0. A filter then reads none either; sent as written, the
// filter itself is refused (user error 35) and the reads go on unfiltered.
TEST_F(ParsedQueries, AnEmptyResultReadsNoRecordWithoutAnError)
{
    const struct
    {
        const char* pszName;
        const wchar_t* pszText;
        std::vector<const wchar_t*> items;
    } queries[] = {
        {"no row matches", L"SELECT id, w, s FROM qo WHERE w < 0", {L"id", L"w", L"s"}},
        {"no row matches, ORDER BY DESC", L"SELECT x.id, x.w, x.s FROM qo x WHERE x.w < 0 ORDER BY x.w, x.s DESC",
         {L"id", L"w", L"s"}},
        {"an empty table", L"SELECT id, m FROM qme", {L"id"}},
        {"an empty table, its own LIMIT", L"SELECT id, m FROM qme ORDER BY id LIMIT 5", {L"id"}},
    };
    std::vector<std::pair<Way, unsigned>> ways;
    for (const Way& way : kWays)
        ways.emplace_back(way, 0);
    ways.push_back({{"sent as written, slot 16", false, L""}, kAsWritten});
    ways.push_back({{"sent as written, slot 33", true, L""}, kAsWritten});
    unsigned long dwContext = 500;
    for (const auto& query : queries) {
        for (const auto& [way, nMode] : ways) {
            for (const wchar_t* pszAsked : {L"", L"id", L"w"}) {
                if (pszAsked[0] != 0 && !way.bExecution)
                    continue;
                SCOPED_TRACE(std::string(query.pszName) + ", " + way.pszName + " asked " + Utf8(pszAsked));
                StandinConnectionDescription& host = Host(Keys(L"", way.pszBlocks));
                StandinContext& context = Context(1, ++dwContext);
                INATable* piTable = Run(way.bExecution, host, context, Parse(host, query.pszText), nMode, pszAsked);
                ASSERT_NE(nullptr, piTable);
                const auto none = [&](int bDone, const wchar_t* pszItem, const char* pszRead, bool bSearch) {
                    SCOPED_TRACE(std::string(pszRead) + " by '" + Utf8(pszItem) + "'");
                    EXPECT_EQ(1, bDone) << ErrorOf(piTable, context);
                    if (bSearch) {
                        int bFound = 1;
                        int bValid = 0;
                        EXPECT_EQ(1, piTable->bEvalHTrouve(&context, pszItem, &bFound, &bValid))
                            << ErrorOf(piTable, context);
                        EXPECT_EQ(0, bFound);
                    } else {
                        EXPECT_TRUE(bOut(piTable, context, pszItem)) << ErrorOf(piTable, context);
                    }
                };
                std::vector<const wchar_t*> items = {L""};
                items.insert(items.end(), query.items.begin(), query.items.end());
                for (const wchar_t* pszItem : items) {
                    for (const eNA_PARSEDIRECTION eFrom : {kFirst, kLast}) {
                        for (const eNA_PARSEDIRECTION eStep : {kNext, kPrevious}) {
                            eNA_LOCKTYPE eLock = kLock;
                            none(piTable->bHLitxxx(&context, pszItem, eFrom, 1, kLock, &eLock, 0), pszItem,
                                 eFrom == kFirst ? "first" : "last", false);
                            none(piTable->bHLitxxx(&context, pszItem, eStep, 1, kLock, &eLock, 0), pszItem,
                                 eStep == kNext ? "then next" : "then previous", false);
                            none(piTable->bSkipRecord(&context, pszItem, eStep, 2, 1, kLock, &eLock, 0), pszItem,
                                 eStep == kNext ? "then a skip forwards" : "then a skip backwards", false);
                        }
                    }
                    if (pszItem[0] == 0)
                        continue;
                    const bool bText = std::wstring(pszItem) == L"s";
                    CAny value;
                    if (bText)
                        ASSERT_TRUE(NA_bSetWideText(&value, ZLTYPE_DSTRW, L"a"));
                    else
                        value.SetI4(1);
                    for (const int bExact : {1, 0}) {
                        if (!bText && bExact == 0)
                            continue;
                        for (const int bForward : {1, 0}) {
                            eNA_LOCKTYPE eLock = kLock;
                            none(piTable->bHRecherche(&context, pszItem, &value, bExact, 1, kLock, &eLock, bForward, 0),
                                 pszItem, bExact ? "an exact search" : "a generic search", true);
                            none(piTable->bHLitxxx(&context, pszItem, bForward ? kNext : kPrevious, 1, kLock,
                                                   &eLock, 0),
                                 pszItem, "a step after the search", false);
                        }
                    }
                }
                long llCount = -1;
                EXPECT_EQ(1, piTable->bHNbEnr(&context, &llCount, 0x10, 0)) << ErrorOf(piTable, context);
                EXPECT_EQ(0, llCount);
                CAny low;
                CAny high;
                low.SetI4(-5);
                high.SetI4(100);
                const int bFiltered = piTable->bHFiltre(&context, L"id", &low, 1, &high, 1, nullptr);
                if (nMode == 0) {
                    EXPECT_EQ(1, bFiltered) << "filter " << ErrorOf(piTable, context);
                } else {
                    EXPECT_EQ(0, bFiltered) << "a filter on a query sent as written";
                    const CNAError* pclError = static_cast<CNAError*>(piTable->piGetLastError(&context));
                    ASSERT_NE(nullptr, pclError);
                    EXPECT_EQ(35u, pclError->nGetUserErrorCode());
                }
                eNA_LOCKTYPE eLock = kLock;
                for (const eNA_PARSEDIRECTION e : {kFirst, kNext, kLast, kPrevious})
                    none(piTable->bHLitxxx(&context, L"id", e, 1, kLock, &eLock, 0), L"id", "after the filter",
                         false);
            }
        }
    }
}

// A write through a query, then the host's count, its browse on from the
// row written, and its reads from either end by no item and by each item.
// Until a read from an end the query's rows are those it holds, as written
// (a row deleted through it is neither read nor counted, a row added is
// both); a read from an end gives the server's rows of the query as they
// are now, afresh where the driver holds the rows whole (its own LIMIT).
// Blocks of 1 and the default, by slot 16 and by the execution object.
TEST_F(ParsedQueries, AfterAWriteTheCountAndTheReadsGiveTheQuerysRows)
{
    struct AfterWrite
    {
        const char* pszName;
        const char* pszCreate;  // CREATE TABLE <t> ...
        const char* pszRows;    // VALUES of INSERT INTO <t>
        const wchar_t* pszKeys;
        const wchar_t* pszQuery;  // over <t>, its first item rid
        Act eAct;                 // on the first row read without an item
        const wchar_t* pszSet;    // the items set before an add ("rid=n,...") or a modify
        std::vector<const wchar_t*> items;  // browsed besides no item
        // An item of a column of its name, whose value each row read holds
        // as the server does.
        const wchar_t* pszValue = nullptr;
    };
    const AfterWrite cases[] = {
        {"its own LIMIT, delete", "(rid INT NOT NULL PRIMARY KEY, w INT)", "(1, 5), (2, 6), (3, 4), (4, 7)", L"",
         L"SELECT rid, w FROM <t> ORDER BY w LIMIT 4", Act::kDelete, L"", {L"w", L"rid"}, L"w"},
        // The row after the LIMIT comes in at the next read from an end.
        {"its own LIMIT over more rows, delete", "(rid INT NOT NULL PRIMARY KEY, w INT)",
         "(1, 5), (2, 6), (3, 4), (4, 7)", L"VX Cache Size=1", L"SELECT rid, w FROM <t> ORDER BY w DESC LIMIT 3",
         Act::kDelete, L"", {L"w"}},
        {"its own LIMIT, a JSON item, delete",
         "(rid INT NOT NULL, c1 JSON NULL, c2 MEDIUMINT NULL, UNIQUE KEY k1 (c2), KEY k2 (c2))",
         "(13, 'null', 8388607), (14, '\"x\"', NULL)", L"VX Unicode Support=0;VX Cache Size=3",
         L"SELECT rid, c1, c2 AS ac2 FROM <t> ORDER BY c1 DESC, 3 DESC, rid LIMIT 4", Act::kDelete, L"",
         {L"c1"}},
        // Read in blocks; read whole by the client library (an ORDER BY of
        // an expression), the count reading it into the table cache.
        {"blocks, delete", "(rid INT NOT NULL, c7 SMALLINT UNSIGNED NOT NULL DEFAULT (2 * 3), PRIMARY KEY (c7))",
         "(10, 65535), (11, 7)", L"", L"SELECT rid, c7 FROM <t>", Act::kDelete, L"", {L"c7"}, L"c7"},
        {"read whole, delete", "(rid INT NOT NULL PRIMARY KEY, c1 VARCHAR(8) CHARACTER SET cp1251 NULL)",
         "(1, 'b'), (2, 'A'), (3, 'a')", L"VX Unicode Support=0;VX Cache Size=100",
         L"SELECT rid, c1 FROM <t> ORDER BY LOWER(c1), c1 COLLATE cp1251_bin DESC", Act::kDelete, L"", {L"c1"}},
        // The added row is the query's until the next read from an end,
        // whose LIMIT leaves out the last row.
        {"its own LIMIT over as many rows, add", "(rid INT NOT NULL PRIMARY KEY, c2 INT NULL)",
         "(2, 1), (3, 2), (4, 3), (5, 4), (6, 5), (7, 6)", L"",
         L"SELECT rid, c2 AS ac2 FROM <t> ORDER BY ac2, rid LIMIT 6 OFFSET 0", Act::kAdd, L"rid=8,ac2=0",
         {L"ac2"}},
        {"its own LIMIT, a WHERE, add", "(rid INT NOT NULL PRIMARY KEY, w INT)", "(1, 5), (2, 6), (3, 4), (4, 7)",
         L"VX Cache Size=2", L"SELECT rid, w FROM <t> WHERE w >= 0 ORDER BY w LIMIT 10", Act::kAdd, L"rid=9,w=-1",
         {L"w"}},
        // The row modified is read on with its new values, where the count
        // took the rows into the table cache and by the query's own order.
        {"its own LIMIT, modify", "(rid INT NOT NULL PRIMARY KEY, w INT)", "(1, 5), (2, 6), (3, 4), (4, 7)", L"",
         L"SELECT rid, w FROM <t> ORDER BY w LIMIT 4", Act::kModify, L"w=99", {L"w"}, L"w"},
        {"read whole, modify", "(rid INT NOT NULL PRIMARY KEY, w INT)", "(1, 5), (2, 6), (3, 4), (4, 7)", L"",
         L"SELECT rid, w FROM <t> ORDER BY LOWER(w)", Act::kModify, L"w=1", {L"w"}, L"w"},
    };
    int nCase = 400;
    for (const AfterWrite& c : cases) {
        for (const bool bExecution : {false, true}) {
            SCOPED_TRACE(std::string(c.pszName) + (bExecution ? ", slot 33" : ", slot 16"));
            const std::string sTable = "t" + std::to_string(++nCase);
            ASSERT_TRUE(m_client.bExecute("SET SESSION sql_mode = ''")) << m_client.sError();
            ASSERT_TRUE(m_client.bExecute("CREATE TABLE " + sTable + " " + c.pszCreate)) << m_client.sError();
            ASSERT_TRUE(m_client.bExecute("INSERT INTO " + sTable + " VALUES " + c.pszRows)) << m_client.sError();
            StandinConnectionDescription& host = Host(c.pszKeys);
            StandinContext& context = Context(6, static_cast<unsigned long>(nCase));
            const std::wstring sQuery = Replaced(c.pszQuery, FromUtf8(sTable));
            const std::string sServer = "SELECT rid FROM (" + Utf8(sQuery) + ") q";
            std::vector<std::string> held = ServerKeys(sServer, true);
            INATable* piTable = Run(bExecution, host, context, Parse(host, sQuery), 0);
            ASSERT_NE(nullptr, piTable);
            eNA_LOCKTYPE eLock = kLock;
            ASSERT_EQ(1, piTable->bHLitxxx(&context, L"", kFirst, 1, kLock, &eLock, 0)) << ErrorOf(piTable, context);
            const std::string sRead = Item(piTable, context, L"rid");
            if (c.eAct == Act::kDelete) {
                ASSERT_EQ(1, piTable->bHSupprime(&context, 0, kLock)) << ErrorOf(piTable, context);
                held.erase(std::find(held.begin(), held.end(), sRead));
            } else {
                Set(piTable, context, c.pszSet);
                ASSERT_EQ(1, c.eAct == Act::kAdd ? piTable->bHAjoute(&context, 0, kLock)
                                                 : piTable->bHModifie(&context, 0, 0, kLock))
                    << ErrorOf(piTable, context);
                if (c.eAct == Act::kAdd) {
                    held.push_back(Utf8(Pairs(c.pszSet).front().second));
                    std::sort(held.begin(), held.end());
                }
            }
            std::map<std::string, std::string> values;
            if (c.pszValue != nullptr) {
                auto rows = m_client.Query("SELECT rid, " + Utf8(c.pszValue) + " FROM " + sTable);
                ASSERT_TRUE(rows.has_value()) << m_client.sError();
                for (const auto& row : *rows)
                    values[row[0].value_or("NULL")] = row[1].value_or("NULL");
            }
            long nCount = -1;
            EXPECT_EQ(1, piTable->bHNbEnr(&context, &nCount, 0x10, 0)) << ErrorOf(piTable, context);
            EXPECT_EQ(static_cast<long>(held.size()), nCount) << "the count after the write";

            // On from the row written: each row held once, either way.
            std::vector<std::string> walked;
            for (const eNA_PARSEDIRECTION eDirection : {kNext, kPrevious}) {
                int bRead = 1;
                while (walked.size() < 40 &&
                       (bRead = piTable->bHLitxxx(&context, L"", eDirection, 1, kLock, &eLock, 0)) == 1 &&
                       !bOut(piTable, context, L"")) {
                    walked.push_back(Item(piTable, context, L"rid"));
                    if (c.pszValue != nullptr) {
                        EXPECT_EQ(values[walked.back()], Item(piTable, context, c.pszValue)) << "rid " << walked.back();
                    }
                }
                EXPECT_EQ(1, bRead) << ErrorOf(piTable, context);
            }
            std::sort(walked.begin(), walked.end());
            walked.erase(std::unique(walked.begin(), walked.end()), walked.end());
            EXPECT_EQ(held, walked) << "the browse on from the row written";

            const std::vector<std::string> expected = ServerKeys(sServer, true);
            std::vector<const wchar_t*> items = c.items;
            items.insert(items.begin(), L"");
            for (const wchar_t* pszItem : items) {
                for (const bool bForward : {true, false}) {
                    SCOPED_TRACE("by '" + Utf8(pszItem) + (bForward ? "', forwards" : "', backwards"));
                    std::vector<std::string> keys = Loop(piTable, context, pszItem, L"rid", bForward);
                    std::sort(keys.begin(), keys.end());
                    EXPECT_EQ(expected, keys);
                }
            }
            EXPECT_EQ(1, piTable->bHNbEnr(&context, &nCount, 0x10, 0)) << ErrorOf(piTable, context);
            EXPECT_EQ(static_cast<long>(expected.size()), nCount) << "the count after the reads";
        }
    }
}

// Walks to and fro, and returns to positions saved in a query's result,
// with or without an item, however the query is run (in blocks, whole, sent
// as written): a return stands on the record saved, the next read gives
// the record after it, the previous one the record before; a step back
// after a NULL of a nullable unique key gives the row before it in the
// key's order completed by the primary key; a row whose items the query
// leaves unnamed (a nullable unique key or the primary key left out, a
// join) is found again by the server's value of an item that holds less
// (fractions past milliseconds, a utf32 text read as '?'); a position saved
// by an 8-bit item (or memo) holding '?' for a cp1251 letter is found again
// by the server's text of the row, and of twins apart only by such a letter
// the one saved; rows alike but for a memo are told apart; a position saved
// after a write of a memo, or of the value the browse goes by (before any
// read, a count aside), is the row as written, never a save of the row as
// read before. The steps: F first, L last, N
// next, P previous (each shows the first item of the row read, or "out"),
// S save ("ok"), R return keeping the position, r return freeing it (each
// shows "=" and the first item of the row returned to), W write the
// walk's items on the record ("ok"), C count (the count). A failure shows
// its user error.
struct SavedWalk
{
    const char* pszName;
    const wchar_t* pszText;
    const wchar_t* pszItem;
    const char* pszSteps;
    const char* pszSeen;
    // The connection's keys beside the blocks.
    const wchar_t* pszKinds = L"";
    // What W writes (item=value pairs), and the rows the admin puts back
    // before each run ("table VALUES ...").
    const wchar_t* pszWrite = L"";
    const char* pszRows = nullptr;
};

TEST_F(ParsedQueries, WalksAndReturnsToSavedPositionsKeepTheBrowsesPlace)
{
    const SavedWalk walks[] = {
        {"one row, no item", L"SELECT x.rid FROM qpa AS x", L"", "F S L R N", "1 ok 1 =1 out"},
        {"one row, no item, back", L"SELECT x.rid FROM qpa AS x", L"", "F S L R P", "1 ok 1 =1 out"},
        {"no item, saved on the last", L"SELECT rid FROM qpb", L"", "F N N S F r N", "3 4 5 ok 3 =5 out"},
        {"no item, saved in the middle", L"SELECT rid FROM qpb", L"", "F N S F R N P P", "3 4 ok 3 =4 5 4 3"},
        {"no item, saved on the first", L"SELECT rid FROM qpb", L"", "F S L R N N P", "3 ok 5 =3 4 5 4"},
        {"no item, back from the first", L"SELECT rid FROM qpb", L"", "F S L R P", "3 ok 5 =3 out"},
        {"no item, two returns", L"SELECT rid FROM qpb", L"", "F N S L R R P", "3 4 ok 5 =4 =4 3"},
        {"WHERE, no item", L"SELECT rid FROM qpb WHERE rid <> 4", L"", "F S L R N", "3 ok 5 =3 5"},
        {"no item, ORDER BY DESC", L"SELECT rid, c1 FROM qpb ORDER BY rid DESC", L"", "F S L R N P",
         "5 ok 3 =5 4 5"},
        // Tied in c1, the rows come by rid: the BLOB's key orders nothing.
        {"no item, ORDER BY tied, saved on the last", L"SELECT rid, c1, c4 FROM qpm ORDER BY 2 DESC", L"",
         "F N S F R N", "2 3 ok 2 =3 out"},
        {"no item, ORDER BY tied, saved on the first", L"SELECT rid, c1, c4 FROM qpm ORDER BY 2 DESC", L"",
         "F S L R N P", "2 ok 3 =2 3 2"},
        // In an order of expressions (w*2, LOWER(s), a COLLATE), plain
        // items and directions beside them, the rows after the record are
        // the server's, not those after its columns' values.
        {"no item, ORDER BY an expression then its column DESC, saved on the first",
         L"SELECT rid, c1 FROM qpx ORDER BY c1*2, c1 DESC", L"", "F S L R N P", "2 ok 1 =2 4 2"},
        {"no item, ORDER BY an expression then its column DESC, saved in the middle",
         L"SELECT rid, c1 FROM qpx ORDER BY c1*2, c1 DESC", L"", "F N N S L R N P P", "2 4 5 ok 1 =5 3 5 4"},
        {"no item, ORDER BY an expression then its column DESC, saved on the last",
         L"SELECT rid, c1 FROM qpx ORDER BY c1*2, c1 DESC", L"", "L S F r N P", "1 ok 2 =1 out 3"},
        {"no item, ORDER BY an expression DESC, back from the last", L"SELECT x.rid, x.c1 FROM qpx AS x ORDER BY x.c1*2 DESC",
         L"", "L S F R P N", "2 ok 1 =2 4 2"},
        {"no item, ORDER BY LOWER, saved on its NULL", L"SELECT rid, c2 FROM qpx ORDER BY LOWER(c2)", L"",
         "F S L R N P", "5 ok 4 =5 3 5"},
        {"no item, ORDER BY a COLLATE DESC", L"SELECT rid, c2 FROM qpx ORDER BY (c2 COLLATE latin1_general_ci) DESC",
         L"", "F N S L R N P", "4 2 ok 5 =2 1 2"},
        {"no item, ORDER BY LOWER DESC then an item's place", L"SELECT rid, c1, c2 FROM qpx ORDER BY LOWER(c2) DESC, 2",
         L"", "L S F R P P", "5 ok 4 =5 3 1"},
        {"no item, ORDER BY LOWER DESC without a key", L"SELECT x.rid, x.c2 FROM qpz x ORDER BY LOWER(x.c2) DESC", L"",
         "F N N S F R N P", "4 2 1 ok 4 =1 3 1"},
        // Rows alike in every item are told apart by their rank among
        // them, as the reads met them.
        {"no item, ORDER BY LOWER, saved on the second of twins", L"SELECT rid, c2 FROM qpt ORDER BY LOWER(c2)", L"",
         "F N S L R N P P", "2 2 ok 3 =2 1 2 2"},
        // Held whole, twins apart among the rows of the item browsed by:
        // the return stands on the twin saved, whatever stands between.
        {"held whole, by an item, saved on the second of twins apart",
         L"SELECT c2, rid FROM qptw ORDER BY o LIMIT 20", L"rid", "F N N S L R N P P", "a c a ok b =a a a c"},
        {"held whole, by an item, saved on the third of twins apart",
         L"SELECT c2, rid FROM qptw ORDER BY o LIMIT 20", L"rid", "L P S F R N P P P", "b a ok a =a b a a c"},
        {"by the key", L"SELECT rid, c1 FROM qpb", L"rid", "F S L R N P", "3 ok 5 =3 4 3"},
        {"by an item NULL in every row", L"SELECT x.rid, x.c1 FROM qpb x", L"c1", "F S L R N N", "3 ok 5 =3 4 5"},
        {"by an item NULL in every row, back", L"SELECT x.rid, x.c1 FROM qpb x", L"c1", "L S F R P P",
         "5 ok 3 =5 4 3"},
        {"by an item NULL in both rows", L"SELECT x.rid, x.c1 FROM qpb x WHERE x.rid <> 4", L"c1", "F S L R N",
         "3 ok 5 =3 5"},
        {"by a YEAR unique key, back after its NULL of the greatest date", L"SELECT id, y, d FROM qky", L"y",
         "F N P", "8 5 8"},
        {"by a YEAR unique key, to and fro over three NULLs", L"SELECT id, y, d FROM qpy", L"y",
         "F N N P P N N N N P", "8 9 5 9 8 9 5 7 6 7"},
        {"by a YEAR unique key, from the last over three NULLs", L"SELECT id, y, d FROM qpy", L"y", "L P P P P P",
         "6 7 5 9 8 out"},
        {"by a YEAR unique key, a return among its NULLs", L"SELECT id, y, d FROM qpy", L"y", "F N S L R N P P",
         "8 9 ok 6 =9 5 9 8"},
        {"by an ENUM unique key, back over its NULLs", L"SELECT x.id, x.d, x.e, x.y FROM qye AS x", L"e",
         "F N P N N P P", "5 4 5 4 6 4 5"},
        {"by an ENUM unique key, a return among its NULLs", L"SELECT x.id, x.d, x.e, x.y FROM qye AS x", L"e",
         "F S L R N P", "5 ok 7 =5 4 5"},
        // Found again by the server's values, not the item's (user error 13).
        {"a nullable unique key left out, fractions past milliseconds", L"SELECT rid, d FROM qpd WHERE d IS NOT NULL",
         L"rid", "F N S L R N P P", "3 4 ok 5 =4 5 4 3"},
        {"a join, fractions past milliseconds", L"SELECT x.rid, x.f FROM qpd AS x JOIN qpd AS y ON y.rid = x.rid",
         L"rid", "F N S L R N P P", "3 4 ok 5 =4 5 4 3"},
        {"a join, fractions past milliseconds, no item",
         L"SELECT x.rid, x.f FROM qpd AS x JOIN qpd AS y ON y.rid = x.rid ORDER BY x.f", L"", "F N S L R N P P",
         "3 4 ok 5 =4 5 4 3"},
        {"the primary key left out, utf32 without Unicode", L"SELECT x.rid, x.s FROM qpu AS x ORDER BY x.s", L"rid",
         "F N S L R N P P", "3 4 ok 5 =4 5 4 3", L"VX Unicode Support=0"},
        {"a join, utf32 without Unicode", L"SELECT x.rid, x.s FROM qpu AS x JOIN qpu AS y ON y.rid = x.rid",
         L"rid", "F N S L R N P P", "3 4 ok 5 =4 5 4 3", L"VX Unicode Support=0"},
        // Read by no item twice, the rows come in the server's order of its
        // own text both times, never by the item's '?'.
        {"a join, utf8mb3 without Unicode, no item, browsed twice",
         L"SELECT x.rid, x.c2 FROM qpn AS x JOIN qpn AS y ON y.rid = x.rid", L"", "F N N F N S L R N",
         "9 1 out 9 1 ok 1 =1 out", L"VX Unicode Support=0"},
        {"by a cp1251 item read as '?', saved on the first of twins", L"SELECT rid, c FROM qpc", L"c",
         "F N S F R N N P P P", "3 1 ok 3 =1 1 2 1 1 3"},
        {"by a cp1251 item read as '?', saved on the second of twins", L"SELECT rid, c FROM qpc", L"c",
         "F N N S F R N P P P", "3 1 1 ok 3 =1 2 1 1 3"},
        {"by a cp1251 item read as '?', the query's own LIMIT", L"SELECT rid, c FROM qpc ORDER BY rid LIMIT 4", L"c",
         "F N N S F R N P P P", "3 1 1 ok 3 =1 2 1 1 3"},
        {"by a cp1251 memo read as '?', saved on the second of twins", L"SELECT rid, m FROM qpc ORDER BY rid LIMIT 4",
         L"m", "F N N S F R N P P P", "3 1 1 ok 3 =1 2 1 1 3"},
        {"by a cp1251 item read as '?', ORDER BY a COLLATE DESC", L"SELECT rid, c FROM qpc ORDER BY (c COLLATE cp1251_bin) DESC",
         L"c", "F N S L R N P", "3 1 ok 2 =1 1 1"},
        {"by a cp1251 item read as '?', ORDER BY LOWER", L"SELECT x.rid, x.c FROM qpc AS x ORDER BY LOWER(x.c), x.rid",
         L"c", "L P P S F R P N", "2 1 1 ok 3 =1 3 1"},
        // The return names the row by its zero key beside the query's IS
        // NULL, which the server dropped when the two met as IS NULL and "="
        // (user error 13).
        {"IS NULL on a zero DATE key", L"SELECT x.rid, x.c1 FROM qpzd AS x WHERE x.c1 IS NULL", L"rid", "F S L R N",
         "7 ok 7 =7 out"},
        {"IS NULL on a zero DATE key or a row after it",
         L"SELECT x.rid, x.c1 FROM qpzd AS x WHERE x.c1 IS NULL OR x.rid > 7", L"rid", "F S L R N P", "7 ok 8 =7 8 7"},
        {"IS NULL on a zero DATE key, no item", L"SELECT x.rid, x.c1 FROM qpzd AS x WHERE x.c1 IS NULL", L"",
         "F S L R N", "7 ok 7 =7 out"},
        {"IS NULL on a zero DATETIME key", L"SELECT x.rid, x.c1 FROM qpzt AS x WHERE x.c1 IS NULL", L"rid",
         "F S L R N", "7 ok 7 =7 out"},
        {"IS NULL on a zero DATETIME key or a row after it, by the key",
         L"SELECT x.rid, x.c1 FROM qpzt AS x WHERE x.c1 IS NULL OR x.rid > 7", L"c1", "L S F R P N", "8 ok 7 =8 7 8"},
        // Rows alike but for a memo are other rows: the return stands on the
        // one saved.
        {"alike but for a memo, no item", L"SELECT rid, c3 FROM qpw ORDER BY c3", L"", "F N S L R N P",
         "6 6 ok 7 =6 7 6"},
        {"alike but for a memo, no item, saved on the first", L"SELECT rid, c3 FROM qpw ORDER BY c3", L"",
         "F S L R N N", "6 ok 7 =6 6 7"},
        {"alike but for a memo, by rid", L"SELECT rid, c3 FROM qpw ORDER BY c3", L"rid", "F N S L R N P",
         "6 6 ok 7 =6 7 6"},
        {"alike but for a memo, by rid, saved on the first", L"SELECT x.rid, x.c3 FROM qpw AS x", L"rid",
         "F S L R N N", "6 ok 7 =6 6 7"},
        // After a write of a memo the record is the row as written (user
        // error 13 when a save of the row as read before stood for it).
        {"a JSON written, by rid", L"SELECT rid, c3 FROM qpj ORDER BY c3", L"rid", "F W F S L R N", "6 ok 6 ok 6 =6 out",
         L"VX Unicode Support=0", L"c3=null", "qpj VALUES (6, '\"x\"')"},
        {"a JSON written, saved at once", L"SELECT rid, c3 FROM qpj ORDER BY c3", L"rid", "F W S L R N", "6 ok ok 6 =6 out",
         L"", L"c3=null", "qpj VALUES (6, '\"x\"')"},
        {"a BLOB written, by rid", L"SELECT x.rid, x.c1 FROM qpo AS x WHERE x.c1 IS NOT NULL", L"rid",
         "F W F S L R N", "4 ok 4 ok 4 =4 out", L"VX Unicode Support=0", L"c1=A", "qpo VALUES (4, X'')"},
        // A position saved right after a write of the item the browse goes
        // by is the row as written (user error 13 when it was the row as
        // read before).
        {"a TEXT the browse goes by written, saved at once", L"SELECT rid, c3, n FROM qpv ORDER BY c3", L"c3",
         "F W S L R N", "6 ok ok 7 =6 7", L"", L"c3=y", "qpv VALUES (6, 'x', 1), (7, 'z', 5)"},
        {"a TEXT the query is ordered by written, no item, saved at once", L"SELECT rid, c3, n FROM qpv ORDER BY c3",
         L"", "F W S L R N", "6 ok ok 7 =6 7", L"", L"c3=y", "qpv VALUES (6, 'x', 1), (7, 'z', 5)"},
        {"an INT the browse goes by written, saved at once", L"SELECT rid, n, c3 FROM qpv ORDER BY n", L"n",
         "F W S L R N", "6 ok ok 7 =6 7", L"", L"n=3", "qpv VALUES (6, 'x', 1), (7, 'z', 5)"},
        {"a TEXT the browse goes by written twice, saved at once", L"SELECT rid, c3, n FROM qpv ORDER BY c3", L"c3",
         "F W W S L R N", "6 ok ok ok 7 =6 7", L"", L"c3=y", "qpv VALUES (6, 'x', 1), (7, 'z', 5)"},
        // The browse meets the row again at its new place.
        {"a TEXT the browse goes by written, read on, then returned to", L"SELECT rid, c3, n FROM qpv ORDER BY c3",
         L"c3", "F W S N N R P", "6 ok ok 6 7 =6 out", L"", L"c3=y", "qpv VALUES (6, 'x', 1), (7, 'z', 5)"},
        {"a TEXT the browse goes by written past the next row, saved at once", L"SELECT rid, c3, n FROM qpv ORDER BY c3",
         L"c3", "F W S F R N P P", "6 ok ok 7 =6 out 7 out", L"", L"c3=zz", "qpv VALUES (6, 'x', 1), (7, 'z', 5)"},
        {"a TEXT the browse goes by written, counted, then saved", L"SELECT rid, c3, n FROM qpv ORDER BY c3", L"c3",
         "F W C S L R N", "6 ok 2 ok 7 =6 7", L"", L"c3=y", "qpv VALUES (6, 'x', 1), (7, 'z', 5)"},
        {"an INT the query is ordered by written, no item, saved at once", L"SELECT x.rid, x.n, x.c3 FROM qpv AS x ORDER BY x.n",
         L"", "F W S L R N", "6 ok ok 7 =6 7", L"", L"n=3", "qpv VALUES (6, 'x', 1), (7, 'z', 5)"},
    };
    struct Held
    {
        const char* pszName;
        bool bExecution;
        const wchar_t* pszBlocks;
        unsigned nMode;
    };
    const Held helds[] = {
        {"slot 16, blocks of 1", false, L"1", 0},   {"slot 16, blocks of 2", false, L"2", 0},
        {"slot 16, blocks of 3", false, L"3", 0},   {"slot 16, default blocks", false, L"", 0},
        {"slot 33, blocks of 1", true, L"1", 0},    {"slot 33, blocks of 2", true, L"2", 0},
        {"slot 33, blocks of 3", true, L"3", 0},    {"slot 33, default blocks", true, L"", 0},
        {"sent as written, slot 16", false, L"2", kAsWritten},
        {"sent as written, slot 33", true, L"2", kAsWritten},
    };
    unsigned long dwContext = 0;
    for (const SavedWalk& walk : walks) {
        for (const Held& held : helds) {
            // A query sent as written takes no write (user error 35).
            if (walk.pszRows != nullptr && held.nMode == kAsWritten)
                continue;
            SCOPED_TRACE(std::string(walk.pszName) + ", " + held.pszName);
            if (walk.pszRows != nullptr) {
                const std::string sRows = walk.pszRows;
                ASSERT_TRUE(m_client.bExecute("DELETE FROM " + sRows.substr(0, sRows.find(' ')))) << m_client.sError();
                ASSERT_TRUE(m_client.bExecute("INSERT INTO " + sRows)) << m_client.sError();
            }
            StandinConnectionDescription& host = Host(Keys(walk.pszKinds, held.pszBlocks));
            StandinContext& context = Context(5, ++dwContext);
            INATable* piTable = Run(held.bExecution, host, context, Parse(host, walk.pszText), held.nMode);
            ASSERT_NE(nullptr, piTable);
            const std::wstring sFirst = FirstItem(piTable);
            // A failure as its user error alone.
            const auto failed = [&] {
                INAError* piError = piTable->piGetLastError(&context);
                const CNAError* pclError = static_cast<CNAError*>(piError);
                return "error " + (pclError != nullptr ? std::to_string(pclError->nGetUserErrorCode()) : "?");
            };
            std::vector<int> ids;
            std::string sSeen;
            for (const std::string& sStep : vxtest::SplitOn<std::string>(walk.pszSteps, " ")) {
                const char cStep = sStep[0];
                std::string sNow;
                if (cStep == 'S') {
                    int nId = -1;
                    const int bSaved = piTable->bHSauvePosition(&context, walk.pszItem, &nId, 0);
                    EXPECT_EQ(1, bSaved) << ErrorOf(piTable, context);
                    ids.push_back(nId);
                    sNow = bSaved == 1 ? "ok" : "error";
                } else if (cStep == 'C') {
                    long nCount = -1;
                    sNow = piTable->bHNbEnr(&context, &nCount, 0x10, 0) == 1 ? std::to_string(nCount) : failed();
                } else if (cStep == 'W') {
                    Set(piTable, context, walk.pszWrite);
                    sNow = piTable->bHModifie(&context, 0, 0, kLock) == 1 ? "ok" : failed();
                } else if (cStep == 'R' || cStep == 'r') {
                    ASSERT_FALSE(ids.empty());
                    wchar_t szItem[256] = L"";
                    sNow = piTable->bHRetourPosition(&context, ids.back(), szItem, cStep == 'R' ? 1 : 0, 0) == 1
                               ? "=" + Item(piTable, context, sFirst.c_str())
                               : failed();
                    EXPECT_EQ(Utf8(walk.pszItem), Utf8(szItem));
                } else {
                    const std::string sDirections = "FLNP";
                    const auto eDirection = static_cast<eNA_PARSEDIRECTION>(sDirections.find(cStep));
                    eNA_LOCKTYPE eLock = kLock;
                    if (piTable->bHLitxxx(&context, walk.pszItem, eDirection, 1, kLock, &eLock, 0) != 1)
                        sNow = failed();
                    else
                        sNow = bOut(piTable, context, walk.pszItem) ? "out" : Item(piTable, context, sFirst.c_str());
                }
                sSeen += (sSeen.empty() ? "" : " ") + sNow;
            }
            EXPECT_EQ(walk.pszSeen, sSeen) << "steps " << walk.pszSteps;
        }
    }
}

}  // namespace
