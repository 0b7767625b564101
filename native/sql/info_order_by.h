#pragma once

// The driver's own ORDER BY element of a parsed query: the host's span and
// direction, and the output item the element designates as the server reads
// it. A bare name in an ORDER BY is first an output item's name, then a
// column of the FROM: `SELECT c1 AS c3, c3 AS c1 FROM t ORDER BY c1` orders
// by the column c3, whatever item the host's parse pointed the element at.
// Counted as every CVXUnknown: the last release deletes it.
#include <cstddef>
#include <string>

#include "native/sql/host_info_order_by.h"

class CInfoOrderBy : public IInfoOrderBy
{
public:
    // The host's element, read once, designating output item nIndex.
    CInfoOrderBy(const IInfoOrderBy* piSource, int nIndex);

    int nGetIndex() const override { return m_nIndex; }
    SQLPosition stGetPosition() const override { return m_stPosition; }
    int nGetDirection() const override { return m_nDirection; }

private:
    int m_nIndex;
    SQLPosition m_stPosition;
    int m_nDirection;
};

// The name an ORDER BY element's span holds when it is one bare name (quoted
// with backquotes or not, no table, no expression); empty otherwise. The
// span is [nStart, nStop], nStop its last character, inside a text of
// nLength characters.
std::wstring NA_sOrderByBareName(const wchar_t* pszText, size_t nLength, SQLPosition stSpan);
