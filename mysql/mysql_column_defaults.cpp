// What a column's default is, as MySQL servers show it.
#include "mysql/mysql_column_defaults.h"

#include <cwchar>
#include <cwctype>

#include "native/model/item_description.h"

namespace {

bool bContainsNoCase(const wchar_t* pszText, const wchar_t* pszWord)
{
    if (pszText == nullptr)
        return false;
    const size_t nWord = std::wcslen(pszWord);
    for (const wchar_t* p = pszText; *p != 0; ++p)
        if (wcsncasecmp(p, pszWord, nWord) == 0)
            return true;
    return false;
}

bool bDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

// A number as the server writes a literal: a sign, digits with a point,
// an exponent.
bool bNumberText(const wchar_t* p)
{
    if (*p == L'-' || *p == L'+')
        ++p;
    bool bDigits = false;
    for (; bDigit(*p); ++p)
        bDigits = true;
    if (*p == L'.')
        for (++p; bDigit(*p); ++p)
            bDigits = true;
    if (!bDigits)
        return false;
    if (*p == L'e' || *p == L'E') {
        ++p;
        if (*p == L'-' || *p == L'+')
            ++p;
        if (!bDigit(*p))
            return false;
        while (bDigit(*p))
            ++p;
    }
    return *p == 0;
}

// Digits and the separators of a written date or time: a default such as
// current_timestamp() is none, and the date forms would read any text of
// their lengths by position.
bool bDateTimeText(const wchar_t* p)
{
    if (*p == 0)
        return false;
    for (; *p != 0; ++p)
        if (!bDigit(*p) && *p != L'-' && *p != L':' && *p != L' ' && *p != L'.')
            return false;
    return true;
}

bool bDateOrTime(eNA_ITEMTYPE eType)
{
    return eType == NA_IT_DATE6 || eType == NA_IT_DATE8 || eType == NA_IT_HEURE || eType == NA_IT_DATETIME;
}

bool bBitType(const wchar_t* pszType)
{
    return pszType != nullptr && wcsncasecmp(pszType, L"bit", 3) == 0 &&
           !std::iswalpha(static_cast<wint_t>(pszType[3]));
}

}  // namespace

eMySQLDefault MySQLDefaultKind(const CNAItemDescription* pclItem, const wchar_t* pszType, const wchar_t* pszDefault,
                               const wchar_t* pszExtra)
{
    const wchar_t* pszText = pszDefault != nullptr ? pszDefault : L"";
    if (bContainsNoCase(pszExtra, L"DEFAULT_GENERATED") || bBitType(pszType))
        return eMySQLDefault::Server;
    const eNA_ITEMTYPE eType = pclItem->eNAGetItemType();
    if (bDateOrTime(eType))
        return bDateTimeText(pszText) ? eMySQLDefault::Literal : eMySQLDefault::Server;
    if (pclItem->bNumerical())
        return bNumberText(pszText) ? eMySQLDefault::Literal : eMySQLDefault::Server;
    // No expression has an empty text.
    return *pszText == 0 ? eMySQLDefault::Literal : eMySQLDefault::AskCatalog;
}

bool bMySQLGeneratedColumn(const wchar_t* pszExtra)
{
    return bContainsNoCase(pszExtra, L"VIRTUAL") || bContainsNoCase(pszExtra, L"STORED") ||
           bContainsNoCase(pszExtra, L"PERSISTENT");
}

bool bMySQLAutoIncrement(const wchar_t* pszExtra)
{
    return bContainsNoCase(pszExtra, L"auto_increment");
}

bool bMySQLSetAtUpdate(const wchar_t* pszExtra)
{
    return bContainsNoCase(pszExtra, L"on update");
}

bool bMariaDBCatalogLiteral(const wchar_t* pszCatalogDefault)
{
    return pszCatalogDefault != nullptr && pszCatalogDefault[0] == L'\'';
}
