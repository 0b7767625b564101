#pragma once

// The data accesses whose records a transaction's writes name, listed with
// the transaction level they wrote in (or with the transaction the session
// holds outside the levels) until that level ends. What a record names
// after such a write (the row as written, a row deleted, a row added) holds
// only while the server keeps the write:
// - kept (the outermost level committed): nothing changes;
// - handed on (an inner level committed): the list joins the level around
//   it, whose end decides;
// - undone (rolled back by the host or the server, or ended where the
//   driver cannot tell what became of it): each data access is told at
//   once, and its record names no row until it is read again.
// A data access is listed with one span at most, the level of its latest
// write; neither side holds a reference: a data access leaves its span when
// it goes, and a span ending or going forgets its data accesses. Under the
// driver-wide lock.
#include <vector>

class CNADataAccess;

class CNAWriteSpan
{
public:
    CNAWriteSpan() = default;
    CNAWriteSpan(const CNAWriteSpan&) = delete;
    CNAWriteSpan& operator=(const CNAWriteSpan&) = delete;
    // Forgets its data accesses, telling them nothing.
    ~CNAWriteSpan();

    // The data access wrote in this span's level: listed here, and no more
    // with the span it was listed with. False when memory runs out (then it
    // is told its writes are undone: its record names no row).
    bool bAdd(CNADataAccess* pclDataAccess);
    void Remove(CNADataAccess* pclDataAccess);
    // The level ended.
    void Keep();
    void Undo();
    void JoinTo(CNAWriteSpan* pclOuter);
    bool bEmpty() const { return m_dataAccesses.empty(); }

private:
    std::vector<CNADataAccess*> m_dataAccesses;
};
