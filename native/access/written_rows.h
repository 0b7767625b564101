#pragma once

// What a write inside a transaction left of its row, kept until the
// transaction's end decides (write_span.h), and the rule by which a row a
// record read is found to maybe hold what such a write gave it, once the
// write is undone.
//
// Each write is stamped with its connection's write clock, and each row a
// record takes as read with the clock of that moment: a row taken as read
// before a write never holds what that write gave (its values came from the
// server before). A row taken as read after it may, when:
// - the write was a text of the host's, whose rows the driver does not see;
// - the write was on another table, or the row's table is not known (a
//   join, a text held whole): a trigger or a foreign key's cascade of the
//   write may have written any row;
// - the write left a row the driver cannot tell (its record names no row);
// - the write left a row no value of the row read tells apart from it.
// Values that tell two rows apart for sure, both taken from a record's
// items, are integers, and texts of printable ASCII without '?', compared
// without case and trailing blanks, one cut to the other's length counting
// as equal (a column keeps what was written so, under any collation). A
// date, a number with decimals, a text of other characters tells nothing:
// the server may hold it otherwise than the item. A row whose values tell
// nothing is taken for the row written. A write that deleted its row left
// none that a later read can have met.
//
// Not followed: what a function of a SELECT writes, and rows a foreign
// key's cascade changes in the written row's own table.
#include <cstdint>
#include <string>
#include <vector>

class CNARecord;
class CNARecordValue;

// One column's value, where it can tell two rows apart.
struct stNATellingValue
{
    // The column as a write names it, its quotes off, in upper case.
    std::wstring sName;
    bool bText = false;
    bool bNegative = false;
    uint64_t nMagnitude = 0;
    // A text in upper case, its trailing blanks cut.
    std::wstring sText;
};

class CNATellingRow
{
public:
    // The telling values of a row of the record (the row as read or the
    // current one); bQueryNames: the record reads a query, whose columns a
    // write names by their table's names. False when memory runs out.
    bool bRead(CNARecord* pclRecord, const CNARecordValue* pclRow, bool bQueryNames);
    // Whether the two may be one row: no column both hold tells them apart.
    bool bMayBe(const CNATellingRow& other) const;

private:
    std::vector<stNATellingValue> m_values;
};

struct stNAWrittenRow
{
    enum class eLeft : uint8_t
    {
        // The row as the record holds it after the write.
        Row,
        // No row: the write deleted it.
        Nothing,
        // A row the driver cannot tell.
        Unknown,
    };

    uint64_t nClock = 0;
    // The table written, as the connection formats its name; empty when
    // not known.
    std::wstring sTable;
    eLeft eRow = eLeft::Unknown;
    CNATellingRow row;
};

// The writes undone at once, as the data accesses of their connection
// weigh them.
struct stNAUndoneWrites
{
    const std::vector<stNAWrittenRow>* pWritten = nullptr;
    // A row read from this clock on counts as holding what was written; 0
    // when none does.
    uint64_t nAnyRowSince = 0;
    // The clock of the first write undone: a row read before it holds
    // nothing undone.
    uint64_t nFirstClock = 0;

    // Whether a row of that table (empty: not known) read at that clock
    // may hold what an undone write gave it; pclRecord, pclRow: the row,
    // read only where a written row must be told from it.
    bool bMayHoldUndone(const std::wstring& sTable, uint64_t nReadClock, CNARecord* pclRecord,
                        const CNARecordValue* pclRow, bool bQueryNames) const;
};
