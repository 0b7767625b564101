// A row of a query's result held whole (a window function makes the
// server's rows the query's own), written through slot 16 (modes 0 and 8)
// and the execution object (record_steps_fixture.h), is named by the
// server's value the driver holds of it wherever its item holds less:
// - on the default Unicode connection, an 8-bit text read with '?' for a
//   letter code page 1252 lacks (a cp1251 'ё', a latin1 byte 0x81), as
//   primary key beside a row keyed '?', or in a table without a key: the
//   modify changes that row, as through the plain SELECT of the same items;
// - a FLOAT and a TIMESTAMP past milliseconds, whose exact forms the
//   driver reads beside the text's items: the modify changes the row, and
//   once another connection changed that value it is refused with user
//   error 13 (no row holds the values read), nothing changed;
// - without Unicode, a CHAR utf8mb4 unique key holding a letter the
//   connection sends as '?': the text read is not the server's, so the
//   modify is refused with user error 96 naming it, nothing sent.
// Every table holds a decoy the old road would have changed or that shares
// the item's value as the host reads it. Run again through the client
// library that reports MariaDB 10.4 or MySQL 8.0 (tests/CMakeLists.txt).
#include "tests/native/access/record_steps_fixture.h"

namespace {

using vxtest::RecordCase;
using Do = vxtest::RecordDo;

constexpr unsigned kRowGone = 13;
constexpr const wchar_t* kHeld = L"SELECT s, tag, w, ROUND(AVG(w) OVER (), 2) AS a FROM <t>";
constexpr const wchar_t* kPlain = L"SELECT s, tag, w FROM <t>";

const std::vector<RecordCase>& Cases()
{
    static const std::vector<RecordCase> cases = {
        {"a cp1251 primary key read as '?', a result held whole",
         "(s VARCHAR(8) CHARACTER SET cp1251 NOT NULL PRIMARY KEY, tag INT, w INT)",
         "(_utf8mb4 X'D191', 1, 0), ('?', 2, 0)", kHeld, "tag=1", {{Do::kSet, "w=8"}, {Do::kModify}},
         "HEX(s), tag, w", {"B8|1|8", "3F|2|0"}},
        // The key written, the browse goes on from the row in its place
        // among the rows held.
        {"a cp1251 primary key read as '?' written, the browse going on, a result held whole",
         "(s VARCHAR(8) CHARACTER SET cp1251 NOT NULL PRIMARY KEY, tag INT, w INT)",
         "(_utf8mb4 X'D191', 1, 0), ('?', 2, 0)",
         L"SELECT s, tag, w, ROUND(AVG(w) OVER (), 2) AS a FROM <t> ORDER BY tag", "tag=1", {{Do::kSet, "s=A"}, {Do::kModify}, {Do::kReadNext}, {Do::kHolds, "tag=2"}}, "HEX(s), tag, w",
         {"41|1|0", "3F|2|0"}},
        {"a cp1251 primary key read as '?'", "(s VARCHAR(8) CHARACTER SET cp1251 NOT NULL PRIMARY KEY, tag INT, w INT)",
         "(_utf8mb4 X'D191', 1, 0), ('?', 2, 0)", kPlain, "tag=1", {{Do::kSet, "w=8"}, {Do::kModify}},
         "HEX(s), tag, w", {"B8|1|8", "3F|2|0"}},
        {"a latin1 primary key holding 0x81, a result held whole",
         "(s VARCHAR(8) CHARACTER SET latin1 NOT NULL PRIMARY KEY, tag INT, w INT)", "(X'81', 1, 0), ('?', 2, 0)",
         kHeld, "tag=1", {{Do::kSet, "w=8"}, {Do::kModify}}, "HEX(s), tag, w", {"81|1|8", "3F|2|0"}},
        {"a cp1251 text without a key read as '?', a result held whole",
         "(s VARCHAR(8) CHARACTER SET cp1251 NULL, tag INT, w INT)", "(_utf8mb4 X'D191', 1, 0), ('?', 1, 5)", kHeld,
         "w=0", {{Do::kSet, "w=8"}, {Do::kModify}}, "HEX(s), tag, w", {"B8|1|8", "3F|1|5"}},
        {"a FLOAT without a key, a result held whole", "(rid INT NOT NULL, f FLOAT NULL, w INT)",
         "(1, 0.3, 0), (2, 0.3, 0)", L"SELECT rid, f, w, ROUND(AVG(w) OVER (), 2) AS a FROM <t>", "rid=1",
         {{Do::kSet, "w=8"}, {Do::kModify}}, "rid, f, w", {"1|0.3|8", "2|0.3|0"}},
        {"a FLOAT without a key another connection changed, a result held whole",
         "(rid INT NOT NULL, f FLOAT NULL, w INT)", "(1, 0.3, 0), (2, 0.3, 0)",
         L"SELECT rid, f, w, ROUND(AVG(w) OVER (), 2) AS a FROM <t>", "rid=1",
         {{Do::kOther, "UPDATE <t> SET f = 1.5 WHERE rid = 1"}, {Do::kSet, "w=8"}, {Do::kModify, nullptr, kRowGone}},
         "rid, f, w", {"1|1.5|0", "2|0.3|0"}},
        // The decoy holds the same milliseconds: named by the item, the
        // modify could change it.
        {"a TIMESTAMP past milliseconds without a key, a result held whole",
         "(rid INT NOT NULL, t TIMESTAMP(4) NULL, w INT)",
         "(1, '2020-01-01 10:00:00.1234', 0), (1, '2020-01-01 10:00:00.1230', 0)",
         L"SELECT rid, t, w, ROUND(AVG(w) OVER (), 2) AS a FROM <t> ORDER BY t DESC", nullptr,
         {{Do::kSet, "w=8"}, {Do::kModify}}, "rid, t, w",
         {"1|2020-01-01 10:00:00.1234|8", "1|2020-01-01 10:00:00.1230|0"}},
        {"a DATETIME(6) primary key and a DECIMAL(65,30) past their items, a result held whole",
         "(d DATETIME(6) NOT NULL PRIMARY KEY, x DECIMAL(65,30) NULL, w INT)",
         "('2020-01-01 10:00:00.123456', 0.1234567890123456789012345678901, 0), "
         "('2020-01-01 10:00:00.123', 0.1234567890123456789012345678901, 0), "
         "('2020-01-01 10:00:00.123457', 0.1234567890123456789012345678902, 0)",
         L"SELECT d, x, w, ROUND(AVG(w) OVER (), 2) AS a FROM <t> ORDER BY d", nullptr,
         {{Do::kSet, "w=8"}, {Do::kModify}}, "d, x, w",
         {"2020-01-01 10:00:00.123000|0.123456789012345678901234567890|8",
          "2020-01-01 10:00:00.123456|0.123456789012345678901234567890|0",
          "2020-01-01 10:00:00.123457|0.123456789012345678901234567890|0"}},
        {"a DECIMAL(65,30) without a key past its item, a result held whole", "(x DECIMAL(65,30) NULL, w INT)",
         "(0.123456789012345678901234567891, 0), (0.123456789012345678901234567892, 0)",
         L"SELECT x, w, ROUND(AVG(w) OVER (), 2) AS a FROM <t> ORDER BY x DESC", nullptr,
         {{Do::kSet, "w=8"}, {Do::kModify}}, "x, w",
         {"0.123456789012345678901234567891|0", "0.123456789012345678901234567892|8"}},
        // The connection sends the letter as '?', the decoy's own text.
        {"a CHAR utf8mb4 unique key read as '?' without Unicode, a result held whole",
         "(rid INT NOT NULL, k CHAR(4) CHARACTER SET utf8mb4 NULL, w INT, UNIQUE KEY (k))",
         "(1, _utf8mb4 X'E6BCA2', 0), (2, '?', 0)", L"SELECT rid, k, w, ROUND(AVG(w) OVER (), 2) AS a FROM <t>",
         "rid=1", {{Do::kSet, "w=8"}, {Do::kModify}}, "rid, HEX(k), w", {"1|E6BCA2|8", "2|3F|0"}, nullptr, false,
         L"VX Unicode Support=0"},
    };
    return cases;
}

class RecordHeldRowsNamed : public vxtest::RecordSteps
{
};

TEST_F(RecordHeldRowsNamed, ByTheServersValueTheDriverHolds)
{
    RunCases(Cases());
}

}  // namespace
