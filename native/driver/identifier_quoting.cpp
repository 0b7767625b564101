/*
 * Writes names into SQL between a connection's identifier quotes and reads them back. Quote wraps
 * a name and doubles each closing quote inside it, and UnFormatItemName reverses that for a
 * well-formed quoted identifier. _nQuotedEnd finds where a quoted identifier ends; both the
 * well-formedness test and _Parts rely on it, and _Parts splits qualified names on dots outside
 * quotes. FormatTableName and SplitTableName ask bNeedQuotes about the whole name first, then work
 * part by part. Builder results pass through Deliver, so a name cut short by a memory failure
 * comes out empty.
 */
#include "native/driver/identifier_quoting.h"

#include <cwchar>

#include "common/text/str_compare.h"
#include "common/text/xy_string_concat.h"

namespace {

// Zero for a null text or a length of zero or less; otherwise the count stops at the first null
// character within n, so a length of 5 given for a one-character quote yields 1.
long nBoundedLength(const wchar_t* psz, long n)
{
    if (psz == nullptr || n <= 0)
        return 0;
    return static_cast<long>(wcsnlen(psz, static_cast<size_t>(n)));
}

long nLength(const wchar_t* psz)
{
    return psz != nullptr ? static_cast<long>(wcslen(psz)) : 0;
}

// The builder's text into the output; a builder that ran out of memory
// gives an empty name rather than a piece of one.
void Deliver(const CXYStringConcat<wchar_t>& clText, CTString* pcsOut)
{
    if (clText.bEchec())
        pcsOut->Vide();
    else
        pcsOut->Set(clText.pszGet(), static_cast<unsigned long>(clText.nGetLongueur()));
}

}  // namespace

CNAIdentifierQuoting::CNAIdentifierQuoting(const wchar_t* pszOpen, long nOpen, const wchar_t* pszClose, long nClose,
                                           int nDBKind)
    : m_pszOpen(pszOpen != nullptr ? pszOpen : L""),
      m_nOpen(nBoundedLength(pszOpen, nOpen)),
      m_pszClose(pszClose != nullptr ? pszClose : L""),
      m_nClose(nBoundedLength(pszClose, nClose)),
      m_nDBKind(nDBKind)
{
}

bool CNAIdentifierQuoting::_bStartsWith(const wchar_t* psz, long n, long at, const wchar_t* pszWhat,
                                        long nWhat) const
{
    // An empty pattern never matches, so with an unset closing quote Quote copies the name
    // unchanged and the other scans find no quote.
    return nWhat > 0 && at >= 0 && n - at >= nWhat && std::wmemcmp(psz + at, pszWhat, static_cast<size_t>(nWhat)) == 0;
}

// Example with backquotes on "`a``b`x" from 0: the pair at 2 is skipped by two, and the quote at 5
// has no twin, so the result is 6 and the x lies outside.
long CNAIdentifierQuoting::_nQuotedEnd(const wchar_t* psz, long n, long at) const
{
    if (m_nClose == 0 || !_bStartsWith(psz, n, at, m_pszOpen, m_nOpen))
        return -1;
    long i = at + m_nOpen;
    while (i < n) {
        if (!_bStartsWith(psz, n, i, m_pszClose, m_nClose)) {
            ++i;
            continue;
        }
        if (!_bStartsWith(psz, n, i + m_nClose, m_pszClose, m_nClose))
            return i + m_nClose;
        i += 2 * m_nClose;
    }
    return -1;
}

bool CNAIdentifierQuoting::bQuotedIdentifier(const wchar_t* psz, long n) const
{
    // The length must exceed both quotes together, so a body is never empty: "``" alone is not a
    // quoted identifier.
    if (psz == nullptr || m_nOpen == 0 || m_nClose == 0 || n <= m_nOpen + m_nClose)
        return false;
    // Ending exactly at n rejects anything trailing the closing quote.
    return _nQuotedEnd(psz, n, 0) == n;
}

bool CNAIdentifierQuoting::bNeedQuotes(const wchar_t* pszName) const
{
    if (m_nOpen == 0 && m_nClose == 0)
        return false;
    if (m_nDBKind == 1)
        return s_bNeedFormat_Oracle(pszName);
    // With only a closing quote set, every name is quoted, because none can be recognised as
    // already quoted.
    if (m_nOpen == 0)
        return true;
    return !bQuotedIdentifier(pszName, nLength(pszName));
}

void CNAIdentifierQuoting::Quote(const wchar_t* psz, long n, CTString* pcsOut) const
{
    CXYStringConcat<wchar_t> clText;
    clText.Add(m_pszOpen, m_nOpen);
    long nFrom = 0;
    // Example with backquotes: a`b becomes `a``b`.
    for (long i = 0; i < n;) {
        if (_bStartsWith(psz, n, i, m_pszClose, m_nClose)) {
            // Up to and including the closing quote, then the quote again.
            clText.Add(psz + nFrom, i + m_nClose - nFrom);
            clText.Add(m_pszClose, m_nClose);
            i += m_nClose;
            nFrom = i;
        } else {
            ++i;
        }
    }
    clText.Add(psz + nFrom, n - nFrom);
    clText.Add(m_pszClose, m_nClose);
    Deliver(clText, pcsOut);
}

void CNAIdentifierQuoting::FormatItemName(const wchar_t* pszName, CTString* pcsOut) const
{
    if (!bNeedQuotes(pszName)) {
        pcsOut->Set(pszName);
        return;
    }
    // A null name that needs quotes comes out as the two quotes alone.
    Quote(pszName != nullptr ? pszName : L"", nLength(pszName), pcsOut);
}

std::vector<CTString> CNAIdentifierQuoting::_Parts(const wchar_t* pszName) const
{
    // The name may be an output's own text: the parts are read from a copy.
    const CTString csName(pszName);
    const wchar_t* psz = csName.pszGet();
    const long n = csName.nTaille();
    std::vector<CTString> parts;
    long nStart = 0;
    for (;;) {
        // A part that starts with a complete quoted identifier skips past its closing quote before
        // looking for a dot, so "`a.b`.t" yields "`a.b`" and "t"; a trailing dot yields a final
        // empty part.
        long nEnd = _nQuotedEnd(psz, n, nStart);
        if (nEnd < 0)
            nEnd = nStart;
        while (nEnd < n && psz[nEnd] != L'.')
            ++nEnd;
        parts.emplace_back(psz + nStart, nEnd - nStart);
        if (nEnd >= n)
            break;
        nStart = nEnd + 1;
    }
    return parts;
}

void CNAIdentifierQuoting::FormatTableName(const wchar_t* pszName, CTString* pcsOut) const
{
    if (!bNeedQuotes(pszName)) {
        pcsOut->Set(pszName);
        return;
    }
    CXYStringConcat<wchar_t> clText;
    CTString csPart;
    bool bFirst = true;
    // Each part is judged on its own, so "db.t" with backquotes becomes `db`.`t`, while a part
    // that is already quoted passes through unchanged.
    for (const CTString& csSource : _Parts(pszName)) {
        if (!bFirst)
            clText.Add(L".", 1);
        bFirst = false;
        FormatItemName(csSource.pszGet(), &csPart);
        clText.Add(csPart.pszGet(), csPart.nTaille());
    }
    Deliver(clText, pcsOut);
}

void CNAIdentifierQuoting::SplitTableName(const wchar_t* pszName, std::vector<CTString>* pParts) const
{
    pParts->clear();
    CTString csPart;
    // A name that needs no quotes as a whole is never split on its dots: it comes back as one
    // part.
    if (!bNeedQuotes(pszName)) {
        UnFormatItemName(pszName, &csPart);
        pParts->push_back(csPart);
        return;
    }
    for (const CTString& csSource : _Parts(pszName)) {
        UnFormatItemName(csSource.pszGet(), &csPart);
        pParts->push_back(csPart);
    }
}

void CNAIdentifierQuoting::UnFormatItemName(const wchar_t* pszName, CTString* pcsOut) const
{
    const long n = nLength(pszName);
    if (!bQuotedIdentifier(pszName, n)) {
        pcsOut->Set(pszName);
        return;
    }
    CXYStringConcat<wchar_t> clText;
    const long nBodyEnd = n - m_nClose;
    long nFrom = m_nOpen;
    for (long i = m_nOpen; i < nBodyEnd;) {
        // The scan is bounded by nBodyEnd, so the final closing quote is never taken as the second
        // half of a doubled pair.
        if (_bStartsWith(pszName, nBodyEnd, i, m_pszClose, m_nClose)) {
            // A doubled closing quote: keep the first, skip the second.
            clText.Add(pszName + nFrom, i + m_nClose - nFrom);
            i += 2 * m_nClose;
            nFrom = i;
        } else {
            ++i;
        }
    }
    clText.Add(pszName + nFrom, nBodyEnd - nFrom);
    Deliver(clText, pcsOut);
}

bool CNAIdentifierQuoting::s_bNeedFormat_Oracle(const wchar_t* pszName)
{
    // Under kind 1, a null or empty name never needs quotes.
    if (pszName == nullptr || pszName[0] == 0)
        return false;
    if (pszName[0] == L'[' || pszName[0] == L'"')
        return false;
    if (pszName[0] == L'_' || std::wcspbrk(pszName, L" \u00B0-") != nullptr)
        return true;
    return s_bReservedSQLWord(pszName);
}

bool CNAIdentifierQuoting::s_bReservedSQLWord(const wchar_t* pszName)
{
    return pszName != nullptr && STR_nUpCompareW(pszName, L"GROUP", 0) == 0;
}
