#pragma once

// The server's own values of the columns that identify a row, kept with the
// row as it was read, so that a write names exactly that row and a browse
// goes on exactly after it, whatever the host's items made of the values.
//
// - CNAServerForm: how the server's text of one column of a record is
//   written back as an exact SQL literal (the record holds one per column,
//   given by the database driver's statement). Columns the server's text
//   cannot name exactly (a real it sends with few digits, an instant whose
//   local text a daylight-saving change repeats, a text the connection's
//   character set cannot carry) take an exact form selected alongside the
//   column (the companion) instead.
// - CNAServerValues: the values of one row: for each kept column its bytes
//   as the server sent them (and its companion's), and a guard: the item's
//   null flag and slot bytes in the row's buffer when the value was read. A
//   value whose guard no longer matches its row's buffer (the host changed
//   the item, the row was written) names nothing: the item's own value is
//   used, as for a row never read.
//
// Every length is checked in 64 bits before it is stored; an entry never
// reaches past the values' bytes. Counted through CInterf, plainly, under
// the driver-wide lock; the row value that holds the values holds one
// reference.
#include <cstdint>
#include <vector>

#include "common/text/ct_string.h"
#include "native/model/interf.h"

// How a column's server text becomes a literal.
enum eNA_SERVERFORM : uint8_t
{
    // Not kept: the item's value names the column's value, as always.
    NA_SF_NONE = 0,
    // A number as the server writes it (integers, decimals).
    NA_SF_NUMBER = 1,
    // A real as the server writes it, with every digit a real needs.
    NA_SF_REAL = 2,
    // A date or time text in quotes.
    NA_SF_QUOTED = 3,
    // Bytes in the connection's character set: the introducer, then hex.
    NA_SF_TEXT = 4,
    // Bytes: hex.
    NA_SF_BINARY = 5,
    // The companion is the real's exact value, compared with the column.
    NA_SF_COMPANION_REAL = 6,
    // The companion is the instant (seconds since the epoch), compared with
    // the companion expression; the column is bounded by its own text, so
    // that an index serves.
    NA_SF_COMPANION_INSTANT = 7,
    // The companion is the column's bytes in its own character set,
    // compared with the column in its collation (hex without introducer).
    NA_SF_COMPANION_BYTES = 8,
    // Bytes of a BIT: the number they make, 0x and hex (a quoted or X''
    // literal is a text, which the server reads as the number 0).
    NA_SF_BITS = 9,
    // The companion is an ENUM's or a SET's number (column+0), by which the
    // server orders and which names the member exactly; compared with the
    // companion expression.
    NA_SF_COMPANION_ORDINAL = 10,
};

// A kept value that cannot name its column: the read had no companion.
constexpr uint8_t NA_SF_INEXACT = 0xFF;
// The entry of a row that names no row at all (a record added where the
// server could not return the row it stored, and no unique key of known
// value names it): no column's. Its text is one byte, the cause below.
constexpr uint8_t NA_SF_NO_ROW = 0xFE;

// Why a row names no row, which the refusal of its next write or read by
// record number 0 tells the host (user error 101).
enum eNA_NOROWCAUSE : uint8_t
{
    // The server may have stored the row otherwise than written, and no
    // condition of values it cannot have changed names it alone.
    NA_NOROW_STORED_OTHERWISE = 0,
    // A roll-back undid the writes of the record's data access.
    NA_NOROW_WRITE_UNDONE = 1,
    // A roll-back undid writes that may have given the row the record read.
    NA_NOROW_READ_UNDONE = 2,
    // The record's writes could not be followed in the transaction (out of
    // memory), and are taken as undone.
    NA_NOROW_WRITE_UNFOLLOWED = 3,
};

struct CNAServerForm
{
    eNA_SERVERFORM eForm = NA_SF_NONE;
    // NA_SF_TEXT: what precedes the hex literal ("_utf8mb4 ").
    CTString csIntroducer;
    // The expression selected alongside the column (companion forms); for
    // NA_SF_COMPANION_INSTANT and NA_SF_COMPANION_ORDINAL also the side the
    // companion is compared with.
    CTString csCompanion;
    // The side compared with the exact bytes where equality must be exact
    // byte for byte (a row without a unique key): empty when the form's own
    // comparison is exact.
    CTString csExactSide;
    // NA_SF_COMPANION_INSTANT: what makes the instant a value of the column
    // again, in the session's time zone as it is when the condition runs
    // ("FROM_UNIXTIME(", closed after the instant), and what follows it to
    // make the bounds (" - INTERVAL 3 HOUR", " + INTERVAL 3 HOUR"). The
    // local text the row was read with would follow the zone of the read.
    CTString csFromInstant;
    CTString csBelow;
    CTString csAbove;
    // A text's equality with a value the host wrote (a literal of the
    // connection), where it must hold byte for byte: the column's side, and
    // what opens and closes around the literal to make it the column's own
    // bytes. Empty where the column's own equality is exact.
    CTString csWrittenSide;
    CTString csWrittenOpen;
    CTString csWrittenClose;
    // A value the host wrote as the server stores it: what opens and closes
    // around the literal. A text converted to the column's character set (a
    // character the set lacks becomes '?') and cut to the column's length,
    // as a write outside strict mode stores it ("LEFT(CONVERT(",
    // " USING ascii), 3)"), so that the server never meets a literal its
    // column cannot take (MySQL 1267); a decimal, a real of declared digits,
    // a date-time, an instant or a time of fewer fraction digits than the
    // item's, rounded or cut as the column keeps them ("CAST(",
    // " AS DATETIME(0))"); a BIT's number beyond its bits, clipped
    // ("LEAST(", ", 15)"). The row the write left is named so. Empty where
    // the server stores the literal as it is, or the column's character set
    // is not known.
    CTString csStoredOpen;
    CTString csStoredClose;
    // A text the server holds without its trailing blanks (a fixed-length
    // text, padded when stored and cut when read): a value the host wrote
    // names its row so, since the server compares what it holds.
    bool bBlanksCut = false;
    // The host's item holds less than the server's value (a date-time or a
    // time past milliseconds, a decimal past the item's digits, a text the
    // connection sends with '?' for what its character set lacks): a query's
    // row that its items do not name is still found again by the server's
    // value, never by the item's.
    bool bItemInexact = false;

    bool bCompanion() const
    {
        return eForm == NA_SF_COMPANION_REAL || eForm == NA_SF_COMPANION_INSTANT || eForm == NA_SF_COMPANION_BYTES ||
               eForm == NA_SF_COMPANION_ORDINAL;
    }
};

class CNAServerValues : public CInterf
{
public:
    struct stVALUE
    {
        uint8_t eForm = NA_SF_NONE;
        bool bNull = false;
        const unsigned char* pbyGuard = nullptr;
        uint32_t nGuard = 0;
        const unsigned char* pbyText = nullptr;
        uint32_t nText = 0;
        const unsigned char* pbyCompanion = nullptr;
        uint32_t nCompanion = 0;
    };

    CNAServerValues() = default;
    ~CNAServerValues() override;

    void Reset()
    {
        m_nUsed = 0;
        m_bIndexed = false;
    }
    bool bEmpty() const { return m_nUsed == 0; }
    // One column's value appended; 0 when a length is out of range or memory
    // runs out (the values are then emptied: a partial row names nothing).
    int bAdd(int nColumn, uint8_t eForm, bool bNull, const unsigned char* pbyGuard, uint64_t nGuard,
             const unsigned char* pbyText, uint64_t nText, const unsigned char* pbyCompanion, uint64_t nCompanion);
    // The value kept for the record's column n; false when there is none.
    bool bFind(int nColumn, stVALUE* pstValue) const;
    // The source's values (none for a null source); 0 when memory runs out
    // (then none).
    int bCopy(const CNAServerValues* pclSource);
    // The same entries in the same order (none and empty alike).
    static bool s_bSame(const CNAServerValues* a, const CNAServerValues* b);
    // The column's value names it no more (the row was written there).
    void DropColumn(int nColumn);
    // The row names no row until it is read again, for that cause; false
    // when memory runs out (the values are then empty).
    bool bMarkNamesNoRow(eNA_NOROWCAUSE eCause);
    bool bNamesNoRow() const;
    // Why, where the row names no row (NA_NOROW_STORED_OTHERWISE elsewhere).
    eNA_NOROWCAUSE eGetNoRowCause() const;

    // The row cache's form: the entries' bytes as they lie. Loading checks
    // every entry against the bytes given.
    unsigned long nGetSerializedSize() const { return m_nUsed; }
    int Serialize(unsigned char* pbyOut, unsigned long nSize) const;
    int DeSerialize(const unsigned char* pbyIn, unsigned long nSize);

    // The largest values of one row kept (larger ones are not kept).
    static constexpr uint64_t kMaxSize = 0x40000000;

private:
    bool _bReserve(uint64_t nSize);
    static bool s_bWellFormed(const unsigned char* pby, uint64_t nSize);
    // Each column's entry by its number, made by the first look-up after the
    // entries changed, so that naming a row of many columns takes linear
    // time; empty when not made.
    void _Index() const;

    unsigned char* m_pby = nullptr;
    uint32_t m_nUsed = 0;
    uint32_t m_nCapacity = 0;
    // Offset + 1 of each column's first entry (0: none), valid while
    // m_bIndexed.
    mutable std::vector<uint32_t> m_index;
    mutable bool m_bIndexed = false;
};

inline void REF_AddRef(CNAServerValues* p)
{
    ++p->m_dwRefCount;
}
inline void REF_Release(CNAServerValues* p)
{
    p->nRelease();
}
