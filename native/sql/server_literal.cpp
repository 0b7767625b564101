// The literal of a row's value as the server holds it: the kept bytes
// checked against the column's form and written as SQL text.
#include "native/sql/server_literal.h"

#include <cstring>
#include <new>

#include "native/model/column.h"
#include "native/model/record.h"
#include "native/model/record_value.h"
#include "native/model/server_values.h"
#include "native/model/sha256_digest.h"

namespace {

// Whether every byte is one of the characters allowed; an empty text is
// none of these forms.
bool bOnly(const unsigned char* p, uint32_t n, const char* pszAllowed)
{
    if (n == 0)
        return false;
    for (uint32_t i = 0; i < n; ++i) {
        bool bAllowed = false;
        for (const char* q = pszAllowed; *q != '\0' && !bAllowed; ++q)
            bAllowed = p[i] == static_cast<unsigned char>(*q);
        if (!bAllowed)
            return false;
    }
    return true;
}

constexpr const char* kDateCharacters = "0123456789-:. ";

bool bDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

// Whether the text is one number as the server reads it: a sign, digits
// with a point among or behind them (or a point and digits), then an
// exponent of digits with a sign of its own. A text of a number's
// characters in another order ("1-2", "--1", "e", "1e") would be read as an
// expression, a comment or a name, and name another value.
bool bNumber(const unsigned char* p, uint32_t n)
{
    uint32_t i = 0;
    if (i < n && (p[i] == '-' || p[i] == '+'))
        ++i;
    uint32_t nDigits = 0;
    for (; i < n && bDigit(p[i]); ++i)
        ++nDigits;
    if (i < n && p[i] == '.') {
        for (++i; i < n && bDigit(p[i]); ++i)
            ++nDigits;
    }
    if (nDigits == 0)
        return false;
    if (i < n && (p[i] == 'e' || p[i] == 'E')) {
        ++i;
        if (i < n && (p[i] == '-' || p[i] == '+'))
            ++i;
        uint32_t nExponent = 0;
        for (; i < n && bDigit(p[i]); ++i)
            ++nExponent;
        if (nExponent == 0)
            return false;
    }
    return i == n;
}

std::wstring Ascii(const unsigned char* p, uint32_t n)
{
    std::wstring s;
    s.reserve(n);
    for (uint32_t i = 0; i < n; ++i)
        s += static_cast<wchar_t>(p[i]);
    return s;
}

// X'...' of the bytes.
std::wstring Hex(const unsigned char* p, uint32_t n)
{
    static const wchar_t kDigits[] = L"0123456789ABCDEF";
    std::wstring s;
    s.reserve(3 + 2 * static_cast<size_t>(n));
    s += L"X'";
    for (uint32_t i = 0; i < n; ++i) {
        s += kDigits[p[i] >> 4];
        s += kDigits[p[i] & 0xF];
    }
    s += L'\'';
    return s;
}

// 0x... of the bytes: a number (0 for none).
std::wstring HexNumber(const unsigned char* p, uint32_t n)
{
    if (n == 0)
        return L"0";
    std::wstring s = Hex(p, n);
    s.front() = L'0';
    s[1] = L'x';
    s.pop_back();
    return s;
}

// A real's text read as a real by the server, not as a decimal.
std::wstring Real(const unsigned char* p, uint32_t n)
{
    std::wstring s = Ascii(p, n);
    if (s.find_first_of(L"eE") == std::wstring::npos)
        s += L"e0";
    return s;
}

}  // namespace

bool CNAServerLiteral::_bDigest(const wchar_t* pszSide, const unsigned char* p, uint32_t n)
{
    if (n <= kLongValue || pszSide == nullptr || *pszSide == L'\0')
        return false;
    unsigned char abyDigest[CNASha256::kDigestSize];
    CNASha256::Digest(p, n, abyDigest);
    static const wchar_t kDigits[] = L"0123456789abcdef";
    m_sDigest.clear();
    for (unsigned char c : abyDigest) {
        m_sDigest += kDigits[c >> 4];
        m_sDigest += kDigits[c & 15];
    }
    m_sDigestSide = pszSide;
    m_llLength = n;
    return true;
}

bool CNAServerLiteral::s_bNamesValue(CNAColumn* pclColumn, const CNARecordValue* pclRow)
{
    if (pclColumn == nullptr)
        return false;
    if (pclColumn->bValueDefined(0))
        return true;
    bool bInexact = false;
    CNAServerLiteral* pclLiteral = pclMake(pclColumn, pclRow, &bInexact);
    if (pclLiteral == nullptr)
        return false;
    REF_AddRef(pclLiteral);
    const bool bValue = !pclLiteral->bNull();
    REF_Release(pclLiteral);
    return bValue;
}

bool CNAServerLiteral::s_bKeepsValueRead(const CNAColumn* pclColumn, const CNARecordValue* pclRow)
{
    const CNAServerValues* pclValues = pclRow != nullptr ? pclRow->pclGetServerValuesNoRef() : nullptr;
    CNAServerValues::stVALUE value;
    return pclColumn != nullptr && pclValues != nullptr && !pclValues->bEmpty() &&
           pclValues->bFind(pclColumn->nGetPhysicalIndice(), &value) && value.eForm != NA_SF_NONE;
}

CNAServerLiteral* CNAServerLiteral::pclMake(const CNAColumn* pclColumn, const CNARecordValue* pclRow, bool* pbInexact)
{
    *pbInexact = false;
    const CNARecord* pclRecord = pclColumn != nullptr ? pclColumn->pclGetRecordNoRef() : nullptr;
    const CNAServerValues* pclValues = pclRow != nullptr ? pclRow->pclGetServerValuesNoRef() : nullptr;
    if (pclRecord == nullptr || pclValues == nullptr || pclValues->bEmpty())
        return nullptr;
    const int nPhysical = pclColumn->nGetPhysicalIndice();
    const CNAServerForm* pstForm = pclRecord->pclGetServerForm(nPhysical);
    CNAServerValues::stVALUE value;
    if (!pclValues->bFind(nPhysical, &value) || value.eForm == NA_SF_NONE)
        return nullptr;
    // A value kept with a guard names the column only while the row's
    // buffer holds what was read with it.
    if (value.nGuard > 0) {
        unsigned char abyGuard[9];
        if (value.nGuard != sizeof abyGuard ||
            !CNARecord::s_bServerGuard(pclColumn, pclRow->pclGetNAQFRecordNoRef(), abyGuard) ||
            std::memcmp(abyGuard, value.pbyGuard, sizeof abyGuard) != 0)
            return nullptr;
    }
    // The value as read, which the record writing it has no form to write:
    // where its item holds less of it than the server, the item names no
    // row.
    if (pstForm == nullptr || pstForm->eForm == NA_SF_NONE) {
        *pbInexact = !value.bNull && !pclColumn->bTextItem() && pclColumn->bItemMayHoldLessExactly();
        return nullptr;
    }
    if (value.eForm != pstForm->eForm) {
        *pbInexact = true;
        return nullptr;
    }
    auto* pclLiteral = new (std::nothrow) CNAServerLiteral;
    if (pclLiteral == nullptr)
        return nullptr;
    pclLiteral->m_bNull = value.bNull;
    if (value.bNull)
        return pclLiteral;
    bool bExact = true;
    const unsigned char* pText = value.pbyText;
    const uint32_t nText = value.nText;
    const unsigned char* pCompanion = value.pbyCompanion;
    const uint32_t nCompanion = value.nCompanion;
    switch (pstForm->eForm) {
    case NA_SF_NUMBER:
        bExact = bNumber(pText, nText);
        pclLiteral->m_sValue = Ascii(pText, nText);
        break;
    case NA_SF_REAL:
        bExact = bNumber(pText, nText);
        pclLiteral->m_sValue = Real(pText, nText);
        break;
    case NA_SF_QUOTED:
        bExact = bOnly(pText, nText, kDateCharacters);
        pclLiteral->m_sValue = L"'" + Ascii(pText, nText) + L"'";
        break;
    case NA_SF_TEXT:
        pclLiteral->m_sValue = std::wstring(pstForm->csIntroducer.pszGet()) + Hex(pText, nText);
        pclLiteral->m_sExactSide = pstForm->csExactSide.pszGet();
        if (!pclLiteral->_bDigest(pstForm->csExactSide.pszGet(), pText, nText))
            pclLiteral->m_sExactValue = Hex(pText, nText);
        break;
    case NA_SF_BINARY:
        pclLiteral->m_sValue = Hex(pText, nText);
        // The column's own name: a query's item may carry an alias, which
        // the table written to does not know.
        (void)pclLiteral->_bDigest(pclColumn->pszGetFormatedOriginalName(), pText, nText);
        break;
    case NA_SF_BITS:
        pclLiteral->m_sValue = HexNumber(pText, nText);
        break;
    case NA_SF_COMPANION_REAL:
        bExact = bNumber(pCompanion, nCompanion);
        pclLiteral->m_sValue = Real(pCompanion, nCompanion);
        break;
    case NA_SF_COMPANION_INSTANT: {
        bExact = bNumber(pCompanion, nCompanion) && bOnly(pText, nText, kDateCharacters);
        pclLiteral->m_sCompared = pstForm->csCompanion.pszGet();
        pclLiteral->m_sValue = Ascii(pCompanion, nCompanion);
        // The zero instant has no neighbours to bound it by: its text minus
        // hours is no date-time at all.
        if (nText >= 5 && std::memcmp(pText, "0000-", 5) == 0)
            break;
        const std::wstring sInstant = std::wstring(pstForm->csFromInstant.pszGet()) + pclLiteral->m_sValue + L")";
        pclLiteral->m_sLow = sInstant + pstForm->csBelow.pszGet();
        pclLiteral->m_sHigh = sInstant + pstForm->csAbove.pszGet();
        break;
    }
    case NA_SF_COMPANION_ORDINAL:
        bExact = bNumber(pCompanion, nCompanion);
        pclLiteral->m_sCompared = pstForm->csCompanion.pszGet();
        pclLiteral->m_sValue = Ascii(pCompanion, nCompanion);
        break;
    case NA_SF_COMPANION_BYTES:
        pclLiteral->m_sValue = Hex(pCompanion, nCompanion);
        pclLiteral->m_sExactSide = pstForm->csExactSide.pszGet();
        if (!pclLiteral->_bDigest(pstForm->csExactSide.pszGet(), pCompanion, nCompanion))
            pclLiteral->m_sExactValue = pclLiteral->m_sValue;
        break;
    default:
        bExact = false;
        break;
    }
    if (!bExact) {
        delete pclLiteral;
        *pbInexact = true;
        return nullptr;
    }
    return pclLiteral;
}
