#include "native/sql/info_order_by.h"

#include <cwctype>
#include <string>

CInfoOrderBy::CInfoOrderBy(const IInfoOrderBy* piSource, int nIndex)
    : m_nIndex(nIndex), m_stPosition(piSource->stGetPosition()), m_nDirection(piSource->nGetDirection())
{
}

namespace {

bool bNameChar(wchar_t c)
{
    // The server's unquoted identifiers: ASCII letters, digits, '_', '$',
    // and any character beyond ASCII.
    return c >= 0x80 || std::iswalnum(static_cast<wint_t>(c)) != 0 || c == L'_' || c == L'$';
}

}  // namespace

std::wstring NA_sOrderByBareName(const wchar_t* pszText, size_t nLength, SQLPosition stSpan)
{
    if (pszText == nullptr || stSpan.nStart < 0 || stSpan.nStop < stSpan.nStart)
        return {};
    size_t nFirst = static_cast<size_t>(stSpan.nStart);
    size_t nEnd = static_cast<size_t>(stSpan.nStop) + 1;
    if (nEnd > nLength)
        nEnd = nLength;
    while (nFirst < nEnd && std::iswspace(static_cast<wint_t>(pszText[nFirst])) != 0)
        ++nFirst;
    while (nEnd > nFirst && std::iswspace(static_cast<wint_t>(pszText[nEnd - 1])) != 0)
        --nEnd;
    if (nFirst >= nEnd)
        return {};
    std::wstring sName;
    if (pszText[nFirst] == L'`') {
        // A quoted name ends at its closing quote, a doubled one standing
        // for itself, and holds the whole span.
        size_t i = nFirst + 1;
        for (; i < nEnd; ++i) {
            if (pszText[i] != L'`') {
                sName.push_back(pszText[i]);
                continue;
            }
            if (i + 1 < nEnd && pszText[i + 1] == L'`') {
                sName.push_back(L'`');
                ++i;
                continue;
            }
            break;
        }
        if (i + 1 != nEnd || sName.empty())
            return {};
        return sName;
    }
    // A number designates an item by its place, as the host's parse says.
    bool bDigitsOnly = true;
    for (size_t i = nFirst; i < nEnd; ++i) {
        if (!bNameChar(pszText[i]))
            return {};
        bDigitsOnly = bDigitsOnly && pszText[i] >= L'0' && pszText[i] <= L'9';
    }
    if (bDigitsOnly)
        return {};
    return std::wstring(pszText + nFirst, nEnd - nFirst);
}
