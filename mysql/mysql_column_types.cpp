// MySQL column type texts: the items their values need, where the
// framework's type-name rule falls short.
#include "mysql/mysql_column_types.h"

#include <cstddef>
#include <cstdint>
#include <cwchar>
#include <cwctype>
#include <initializer_list>

namespace {

constexpr unsigned kMemoSize = 8;
// HHMMSSmmm and a terminator: a TIME's time of day with milliseconds.
constexpr unsigned kTimeSize = 10;

// The leading keyword of a type text, in lower case, cut to the room given.
size_t nKeyword(const wchar_t* psz, wchar_t* pszOut, size_t nRoom)
{
    size_t n = 0;
    for (; psz[n] != 0 && std::iswalpha(static_cast<wint_t>(psz[n])) && n + 1 < nRoom; ++n)
        pszOut[n] = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(psz[n])));
    pszOut[n] = 0;
    return n;
}

// The size in parentheses right behind the keyword; 0 without one. Sizes
// MySQL writes are far below the cap.
uint64_t nDeclaredSize(const wchar_t* psz)
{
    if (*psz != L'(')
        return 0;
    uint64_t n = 0;
    for (++psz; *psz >= L'0' && *psz <= L'9' && n < 1000000; ++psz)
        n = n * 10 + static_cast<uint64_t>(*psz - L'0');
    return n;
}

bool bIs(const wchar_t* pszKeyword, const wchar_t* pszName)
{
    return std::wcscmp(pszKeyword, pszName) == 0;
}

// The character sets of two or four bytes a character the framework's rule
// (which knows ucs2 and utf8) would give an 8-bit item.
bool bWideCharacterSet(const wchar_t* pszCollation)
{
    return pszCollation != nullptr &&
           (wcsncasecmp(pszCollation, L"utf16", 5) == 0 || wcsncasecmp(pszCollation, L"utf32", 5) == 0);
}

bool bGeometry(const wchar_t* pszKeyword)
{
    for (const wchar_t* pszName : {L"geometry", L"point", L"linestring", L"polygon", L"multipoint",
                                   L"multilinestring", L"multipolygon", L"geometrycollection"})
        if (bIs(pszKeyword, pszName))
            return true;
    return false;
}

}  // namespace

void MySQLColumnItemType(const wchar_t* pszType, const wchar_t* pszCollation, eNA_ITEMTYPE* peType, unsigned* pnSize)
{
    if (pszType == nullptr)
        return;
    wchar_t szKeyword[24];
    const size_t nLength = nKeyword(pszType, szKeyword, sizeof szKeyword / sizeof szKeyword[0]);
    const uint64_t nSize = nDeclaredSize(pszType + nLength);
    if (bIs(szKeyword, L"time")) {
        *peType = NA_IT_HEURE;
        *pnSize = kTimeSize;
    } else if (bIs(szKeyword, L"bit") || bIs(szKeyword, L"binary")) {
        *peType = NA_IT_BINAIRE;
        *pnSize = static_cast<unsigned>((nSize >= 1 ? nSize : 1) + 2);
    } else if (bGeometry(szKeyword)) {
        *peType = NA_IT_MEMOBINAIRE;
        *pnSize = kMemoSize;
    } else if (bWideCharacterSet(pszCollation) && *peType == NA_IT_MEMOTEXTE) {
        *peType = NA_IT_MEMOUNICODE;
    } else if (bWideCharacterSet(pszCollation) && *peType == NA_IT_TEXTE && *pnSize >= 1) {
        // The rule gave n + 1 bytes of code page 1252, where every character
        // past it was read as '?': room for two UTF-16 units a character,
        // as for utf8mb4 (utf16 and utf32 hold those past U+FFFF).
        *peType = NA_IT_UNICODE;
        *pnSize = 4 * *pnSize - 2;
    } else if (*peType == NA_IT_UNICODE && *pnSize >= 2 && pszCollation != nullptr &&
               wcsncasecmp(pszCollation, L"utf8mb4", 7) == 0) {
        // The rule gave 2 (n + 1) bytes for n characters. Counted in 64 bits:
        // a size past 32 bits stays past them, for the record to refuse.
        const uint64_t nWide = 2 * uint64_t{*pnSize} - 2;
        *pnSize = nWide > UINT32_MAX ? UINT32_MAX : static_cast<unsigned>(nWide);
    }
}

int nMySQLFractionDigits(const wchar_t* pszType)
{
    if (pszType == nullptr)
        return 0;
    wchar_t szKeyword[16];
    const size_t nLength = nKeyword(pszType, szKeyword, sizeof szKeyword / sizeof szKeyword[0]);
    if (!bIs(szKeyword, L"time") && !bIs(szKeyword, L"datetime") && !bIs(szKeyword, L"timestamp"))
        return 0;
    const uint64_t nDigits = nDeclaredSize(pszType + nLength);
    return static_cast<int>(nDigits < 6 ? nDigits : 6);
}

bool bMySQLTextBeyondLatin1(const wchar_t* pszCollation)
{
    if (pszCollation == nullptr || *pszCollation == 0 || wcscasecmp(pszCollation, L"binary") == 0)
        return false;
    return wcsncasecmp(pszCollation, L"latin1_", 7) != 0 && wcsncasecmp(pszCollation, L"ascii_", 6) != 0;
}

std::wstring MySQLCollationCharset(const wchar_t* pszCollation)
{
    std::wstring s;
    bool bInName = true;
    size_t n = 0;
    for (const wchar_t* p = pszCollation; p != nullptr && *p != 0; ++p, ++n) {
        const wchar_t c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(*p)));
        if (n >= 64 || !((c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9') || c == L'_'))
            return std::wstring();
        bInName = bInName && c != L'_';
        if (bInName)
            s += c;
    }
    return s;
}

bool bMySQLYearType(const wchar_t* pszType)
{
    if (pszType == nullptr)
        return false;
    wchar_t szKeyword[8];
    nKeyword(pszType, szKeyword, sizeof szKeyword / sizeof szKeyword[0]);
    return bIs(szKeyword, L"year");
}

uint32_t nMySQLSortWeightBytes(const wchar_t* pszType)
{
    if (pszType == nullptr)
        return 0;
    wchar_t szKeyword[16];
    const size_t nLength = nKeyword(pszType, szKeyword, sizeof szKeyword / sizeof szKeyword[0]);
    // A character weighs two bytes a level in the Unicode collations of
    // three levels (the accent- and case-sensitive ones), three in the
    // binary ones of the multi-byte sets, one in the single-byte sets.
    constexpr uint64_t kBytesPerCharacter = 6;
    uint64_t nBytes = 0;
    if (bIs(szKeyword, L"char") || bIs(szKeyword, L"varchar"))
        nBytes = nDeclaredSize(pszType + nLength) * kBytesPerCharacter;
    else if (bIs(szKeyword, L"binary") || bIs(szKeyword, L"varbinary"))
        nBytes = nDeclaredSize(pszType + nLength);
    else
        for (const wchar_t* pszName : {L"tinytext", L"text", L"mediumtext", L"longtext", L"json", L"tinyblob",
                                       L"blob", L"mediumblob", L"longblob"})
            if (bIs(szKeyword, pszName))
                return UINT32_MAX;
    return nBytes < UINT32_MAX ? static_cast<uint32_t>(nBytes) : UINT32_MAX;
}
