// A position the host saved on a row it had just added, returned to after
// that row is gone, through the table object, slot 16 (modes 0 and 8) and
// the execution object (record_steps_fixture.h):
// - another connection deleted the row: the return reads the row itself
//   and is refused with user error 13, and the next modify too, nothing
//   changed; where another connection has added a row of the same key
//   since, the return reads that row, and the modify changes it as read;
// - the add was rolled back: the return is refused with user error 13,
//   nothing sent, the record left as the host read it last, which the next
//   modify changes; never the row another connection added since with the
//   undone row's key.
// Run again through the client library that reports MariaDB 10.4 or MySQL
// 8.0 (tests/CMakeLists.txt).
#include "tests/native/access/record_steps_fixture.h"

namespace {

using vxtest::RecordCase;
using Do = vxtest::RecordDo;

constexpr unsigned kRowGone = 13;

const std::vector<RecordCase>& Cases()
{
    static const std::vector<RecordCase> cases = {
        {"a row added, then deleted by another connection", "(id INT NOT NULL PRIMARY KEY, w INT)", "(5, 1), (7, 2)",
         L"SELECT id, w FROM <t>", nullptr,
         {{Do::kSet, "id=9,w=0"}, {Do::kAdd}, {Do::kSave}, {Do::kOther, "DELETE FROM <t> WHERE id = 9"},
          {Do::kReadFirst}, {Do::kHolds, "id=5"}, {Do::kReturn, nullptr, kRowGone}, {Do::kSet, "w=8"},
          {Do::kModify, nullptr, kRowGone}},
         "id, w", {"5|1", "7|2"}, nullptr, true},
        {"a row added, then deleted and its key added again by another connection",
         "(id INT NOT NULL PRIMARY KEY, w INT)", "(5, 1), (7, 2)", L"SELECT id, w FROM <t>", nullptr,
         {{Do::kSet, "id=9,w=0"}, {Do::kAdd}, {Do::kSave}, {Do::kOther, "DELETE FROM <t> WHERE id = 9"},
          {Do::kOther, "INSERT INTO <t> VALUES (9, 3)"}, {Do::kReadFirst}, {Do::kReturn}, {Do::kHolds, "id=9,w=3"},
          {Do::kSet, "w=8"}, {Do::kModify}},
         "id, w", {"5|1", "7|2", "9|8"}, nullptr, true},
        {"a row without a key added, then deleted by another connection", "(a INT, w INT)", "(5, 1), (7, 2)",
         L"SELECT a, w FROM <t>", nullptr,
         {{Do::kSet, "a=9,w=0"}, {Do::kAdd}, {Do::kSave}, {Do::kOther, "DELETE FROM <t> WHERE a = 9"},
          {Do::kReadFirst}, {Do::kReturn, nullptr, kRowGone}, {Do::kSet, "w=8"}, {Do::kModify, nullptr, kRowGone}},
         "a, w", {"5|1", "7|2"}, nullptr, true},
        // The add undone, its key is another connection's row: the return
        // finds no row, and the record stays the row read last, which the
        // modify changes.
        {"a row added and rolled back, its key then added by another connection",
         "(id INT NOT NULL PRIMARY KEY, w INT)", "(5, 1), (7, 2)", L"SELECT id, w FROM <t>", nullptr,
         {{Do::kSet, "id=9,w=0"}, {Do::kBegin}, {Do::kAdd}, {Do::kSave}, {Do::kRollBack},
          {Do::kOther, "INSERT INTO <t> VALUES (9, 3)"}, {Do::kReadFirst}, {Do::kReadNext},
          {Do::kReturn, nullptr, kRowGone, true}, {Do::kHolds, "id=7,w=2"}, {Do::kSet, "w=8"}, {Do::kModify}},
         "id, w", {"5|1", "7|8", "9|3"}, nullptr, true},
        {"a row without a key added and rolled back, a twin then added by another connection", "(a INT, w INT)",
         "(5, 1), (7, 2)", L"SELECT a, w FROM <t>", nullptr,
         {{Do::kSet, "a=9,w=0"}, {Do::kBegin}, {Do::kAdd}, {Do::kSave}, {Do::kRollBack},
          {Do::kOther, "INSERT INTO <t> VALUES (9, 0)"}, {Do::kReadFirst}, {Do::kReturn, nullptr, kRowGone, true},
          {Do::kHolds, "a=5,w=1"}, {Do::kSet, "w=8"}, {Do::kModify}},
         "a, w", {"5|8", "7|2", "9|0"}, nullptr, true},
        // The row added is still there: the return brings it back, as the
        // server holds it, and the modify changes it.
        {"a row added, changed by another connection", "(id INT NOT NULL PRIMARY KEY, w INT)", "(5, 1), (7, 2)",
         L"SELECT id, w FROM <t>", nullptr,
         {{Do::kSet, "id=9,w=0"}, {Do::kAdd}, {Do::kSave}, {Do::kOther, "UPDATE <t> SET w = 4 WHERE id = 9"},
          {Do::kReadFirst}, {Do::kReturn}, {Do::kHolds, "id=9,w=4"}, {Do::kSet, "w=8"}, {Do::kModify}},
         "id, w", {"5|1", "7|2", "9|8"}, nullptr, true},
    };
    return cases;
}

class RecordPositions : public vxtest::RecordSteps
{
};

TEST_F(RecordPositions, AReturnToARowAddedGivesTheRowTheServerHolds)
{
    RunCases(Cases());
}

}  // namespace
