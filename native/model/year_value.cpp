/*
 * Two stateless helpers for YEAR columns. One reads the year from a date or date-time value's
 * text, the other recognises a YEAR column by its database type name. Both return false for
 * anything they cannot read.
 */
#include "native/model/year_value.h"

#include <cwctype>

#include "common/text/xy_string.h"
#include "native/model/column.h"
#include "native/model/item_description.h"

bool NA_bYearOfDate(const CAny& clValue, int* pnYear)
{
    const unsigned short nCode = clValue.nGetTypeCode();
    if (clValue.bIsNull() || (nCode != ZLTYPE_DATEA && nCode != ZLTYPE_DATEW && nCode != ZLTYPE_DATETIME))
        return false;
    CXYString<wchar_t> clText;
    if (clValue.__nFillString(clText, nullptr) > 99 || clText.pszGet() == nullptr)
        return false;
    const wchar_t* psz = clText.pszGet();
    int nYear = 0;
    // Only the first four characters are read, so "20240315" gives 2024. A shorter text hits its
    // terminator, which is not a digit, and returns false before reading past its end.
    for (int i = 0; i < 4; ++i) {
        if (psz[i] < L'0' || psz[i] > L'9')
            return false;
        nYear = nYear * 10 + (psz[i] - L'0');
    }
    *pnYear = nYear;
    return true;
}

bool NA_bYearColumn(const CNAColumn* pclColumn)
{
    if (pclColumn == nullptr)
        return false;
    const INAItemDescription* piItem = pclColumn->piGetImportedItemDescNoRef();
    if (piItem == nullptr)
        piItem = pclColumn->piGetItemNoRef();
    const wchar_t* pszType = piItem != nullptr ? piItem->pszGetDBType() : nullptr;
    if (pszType == nullptr)
        return false;
    // "year", "year(4)", "YEAR": the keyword, then nothing or its width.
    const wchar_t* kYear = L"year";
    size_t i = 0;
    for (; i < 4; ++i)
        if (pszType[i] == 0 || std::towlower(static_cast<wint_t>(pszType[i])) != static_cast<wint_t>(kYear[i]))
            return false;
    // "year(4)" and "YEAR unsigned" pass, while "years" or "yearly" fail on the fifth character.
    return pszType[i] == 0 || pszType[i] == L'(' || pszType[i] == L' ';
}
