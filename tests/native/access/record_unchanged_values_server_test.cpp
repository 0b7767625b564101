// A write of values the record already holds sends nothing, whatever came
// between the host's add and the write: a read by record number 0, an add
// the server refused, a return to a saved position; through the table
// object, slot 16 (modes 0 and 8) and the execution object
// (record_steps_fixture.h). Each table's trigger before updates changes a
// column the host never touches, so that an UPDATE sent for nothing shows
// in what the admin client reads back:
// - a BINARY the server pads where the add wrote it shorter, given back as
//   read;
// - a NULL given back as NULL beside such a BINARY;
// - a JSON memo given back as read after an add the server refused and a
//   return to a saved position, in a result held whole.
// Run again through the client library that reports MariaDB 10.4 or MySQL
// 8.0 (tests/CMakeLists.txt).
#include "tests/native/access/record_steps_fixture.h"

namespace {

using vxtest::RecordCase;
using Do = vxtest::RecordDo;

constexpr unsigned kDuplicate = 22;
constexpr const char* kTrigger = "BEFORE UPDATE ON <t> FOR EACH ROW SET NEW.w = NEW.w + 100";

const std::vector<RecordCase>& Cases()
{
    static const std::vector<RecordCase> cases = {
        {"a NULL given back after an add and a read by record number 0",
         "(rid INT NOT NULL PRIMARY KEY, c1 BINARY(3) NULL, c2 DECIMAL(5,2) NULL, w SMALLINT NULL, KEY k1 (c2))",
         "(11, X'4100', NULL, 0), (14, X'4142', NULL, 0)", L"SELECT rid, c1, c2, w FROM <t>", "rid=14",
         {{Do::kSet, "rid=6000"}, {Do::kSet, "c1="}, {Do::kAdd}, {Do::kReadZero}, {Do::kSetHeld, "c2"},
          {Do::kModify, nullptr, 1, true}, {Do::kSet, "c2=NULL"}, {Do::kModify, nullptr, 1, true}},
         "rid, HEX(c1), c2, w", {"11|410000|NULL|0", "14|414200|NULL|0", "6000|000000|NULL|0"}, kTrigger, true},
        // The server rounds the decimal the add wrote: the record then holds
        // the row as read, and the value the add wrote is a change.
        {"a decimal the server rounded given back after an add and a read by record number 0",
         "(rid INT NOT NULL PRIMARY KEY, c2 DECIMAL(5,2) NULL, w INT)", "(11, 1.5, 0)",
         L"SELECT rid, c2, w FROM <t>", nullptr,
         {{Do::kSet, "rid=12,c2=1.234"}, {Do::kAdd}, {Do::kReadZero}, {Do::kHolds, "c2=1.23"}, {Do::kSetHeld, "c2"},
          {Do::kModify, nullptr, 1, true}, {Do::kSet, "c2=1.234"}, {Do::kModify}},
         "rid, c2, w", {"11|1.50|0", "12|1.23|100"}, kTrigger, true},
        {"a BINARY the server padded written again as the add wrote it, after a read by record number 0",
         "(rid INT NOT NULL PRIMARY KEY, c1 BINARY(3) NULL, w INT)", "(11, X'42', 0)",
         L"SELECT rid, c1, w FROM <t>", nullptr,
         {{Do::kSet, "rid=12,c1=A"}, {Do::kAdd}, {Do::kReadZero}, {Do::kSetHeld, "c1"},
          {Do::kModify, nullptr, 1, true}, {Do::kSet, "c1=A"}, {Do::kModify}},
         "rid, HEX(c1), w", {"11|420000|0", "12|410000|100"}, kTrigger, true},
        // The add is refused (the key is taken): the record keeps the memo
        // typed; the browse and the return then stand on rows read.
        {"a JSON given back after an add refused and a return, a result held whole",
         "(rid INT NOT NULL, c3 VARCHAR(8) NOT NULL PRIMARY KEY, c5 JSON NULL, w INT)",
         "(2, 'ab', '\"x\"', 0), (3, 'cd', '[1, 2]', 0), (7, 'ef', '{\"a\": 1}', 0)",
         L"WITH k AS (SELECT 1 AS k) SELECT rid, c3, c5, w FROM <t>", "rid=7",
         {{Do::kSet, "rid=1000,c5=null"}, {Do::kAdd, nullptr, kDuplicate}, {Do::kReadFirst}, {Do::kSave},
          {Do::kReadNext}, {Do::kReturn}, {Do::kHolds, "rid=2"}, {Do::kSetHeld, "c5"},
          {Do::kModify, nullptr, 1, true}},
         "rid, c3, c5, w", {"2|ab|\"x\"|0", "3|cd|[1, 2]|0", "7|ef|{\"a\": 1}|0"}, kTrigger},
    };
    return cases;
}

class RecordUnchangedValues : public vxtest::RecordSteps
{
};

TEST_F(RecordUnchangedValues, AreNotSentAfterAnyRead)
{
    RunCases(Cases());
}

}  // namespace
