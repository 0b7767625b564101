#pragma once

// The writes a transaction level holds (or the transaction the session
// holds outside the levels) until that level ends: the data accesses that
// wrote in it, and what each write left (written_rows.h). What a record
// names after such a write, or after reading a row such a write gave, holds
// only while the server keeps the write:
// - kept (the outermost level committed): nothing changes;
// - handed on (an inner level committed): the span joins the level around
//   it, whose end decides;
// - undone (rolled back by the host or the server, or ended where the
//   driver cannot tell what became of it): every data access of the
//   connection passes through the undo at once. One that wrote in the span
//   names no row until it is read again, is no longer marked deleted, and
//   lets its record save of an add go; one whose row as read may hold what
//   an undone write gave it (written_rows.h says when) names no row until
//   read again; a row read before the first undone write, or that no undone
//   write can have given, keeps naming its row. Every data access that read
//   after the first undone write, or wrote, reads its rows again from the
//   server from the host's next operation on it (its browses run their
//   query again, the rows it holds whole go): the rows it held may hold
//   what was undone.
// A data access is listed with one span at most, the level of its latest
// write; neither side holds a reference: a data access leaves its span when
// it goes, and a span ending or going forgets its data accesses. Under the
// driver-wide lock.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "native/access/written_rows.h"

class CNAConnectionDescription;
class CNADataAccess;

class CNAWriteSpan
{
public:
    explicit CNAWriteSpan(CNAConnectionDescription* pclConnection) : m_pclConnection(pclConnection) {}
    CNAWriteSpan(const CNAWriteSpan&) = delete;
    CNAWriteSpan& operator=(const CNAWriteSpan&) = delete;
    // Forgets its data accesses and writes, telling them nothing.
    ~CNAWriteSpan();

    // The data access wrote in this span's level: listed here, and no more
    // with the span it was listed with, with what its write left. False
    // when memory runs out (then it is told its writes are undone: its
    // record names no row; and any row read from now on counts as holding
    // what the write gave).
    bool bAdd(CNADataAccess* pclDataAccess, stNAWrittenRow&& written);
    void Remove(CNADataAccess* pclDataAccess);
    // Rows the driver does not see were written at that clock (a text of
    // the host's): any row read since counts as holding what they gave.
    void NoteAnyRowWritten(uint64_t nClock);
    // The level ended.
    void Keep();
    void Undo();
    void JoinTo(CNAWriteSpan* pclOuter);
    // No write noted since the span was made or last ended.
    bool bEmpty() const { return m_dataAccesses.empty() && m_written.empty() && m_nAnyRowSince == 0; }

    // The spans undone together: every data access of their connection
    // passes through the undo once (see above); each span is left empty.
    static void s_Undo(CNAWriteSpan* const* ppSpans, size_t nSpans);

    // The writes a span keeps at most: past them, any row read counts as
    // holding what a write gave (a transaction of many writes is not
    // followed row by row).
    static constexpr size_t kWritesFollowed = 4096;

private:
    void _NoteAnyRowSince(uint64_t nClock);
    // Listed here, and no more with the span it was listed with.
    bool _bList(CNADataAccess* pclDataAccess);

    CNAConnectionDescription* m_pclConnection;
    std::vector<CNADataAccess*> m_dataAccesses;
    std::vector<stNAWrittenRow> m_written;
    // The clock from which any row read counts as holding what a write of
    // the span gave; 0 when none does.
    uint64_t m_nAnyRowSince = 0;
};
