// Whether a column's item holds its values as exactly as the server sends
// them. The item of a date-time or a time keeps milliseconds, a decimal
// item 38 digits, and a FLOAT arrives as a text of six significant digits
// (its exact value is the DOUBLE the server computes from it); a text item
// may hold '?' for a letter (column_text_reach.cpp). A value so read names
// its row only by the server's own value kept beside it (its text, or the
// exact form selected beside the item, behind a text held whole too):
// where none is kept, the write is refused.
#include <algorithm>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <string>

#include "native/model/column.h"
#include "native/model/na_item_description.h"
#include "native/model/variant_any.h"
#include "native/model/zl_type_groups.h"

namespace {

constexpr unsigned long kItemFractionDigits = 3;
constexpr unsigned long kItemDecimalDigits = 38;

// The type's first word in lower case ("datetime" of "datetime(6)"), and the
// first number it declares in parentheses (0 without one).
std::wstring TypeWord(const wchar_t* pszType, unsigned long* pnDeclared)
{
    std::wstring s;
    const wchar_t* p = pszType;
    for (; p != nullptr && std::iswalpha(*p) && s.size() < 24; ++p)
        s += static_cast<wchar_t>(std::towlower(*p));
    *pnDeclared = 0;
    if (p != nullptr && *p == L'(') {
        for (++p; *p >= L'0' && *p <= L'9' && *pnDeclared < 1000; ++p)
            *pnDeclared = *pnDeclared * 10 + static_cast<unsigned long>(*p - L'0');
    }
    return s;
}

}  // namespace

bool CNAColumn::bItemMayHoldLessExactly() const
{
    if (bTextItem())
        return bItemTextMayHideLetters() != 0;
    const eNA_ITEMTYPE eItem = eNAGetItemType();
    // A Unicode item holds what the server sends as it is.
    if (eItem == NA_IT_UNICODE || eItem == NA_IT_MEMOUNICODE)
        return false;
    const INAItemDescription* piItem = piGetItemNoRef();
    unsigned long nDeclared = 0;
    const std::wstring sType = TypeWord(piItem != nullptr ? piItem->pszGetDBType() : nullptr, &nDeclared);
    if (sType == L"datetime" || sType == L"timestamp" || sType == L"time")
        return nDeclared > kItemFractionDigits;
    if (sType == L"decimal" || sType == L"numeric" || sType == L"dec" || sType == L"fixed")
        return nDeclared > kItemDecimalDigits;
    return sType == L"float";
}

bool CNAColumn::s_bTextHoldsQuestionMark(const CAny* pclValue)
{
    if (pclValue == nullptr || pclValue->bIsNull() || !NA_bTextTargetCode(pclValue->nGetTypeCode()))
        return false;
    unsigned long nData = 0;
    const void* p = NA_pGetAnyData(*pclValue, &nData);
    const unsigned long nUseful = p != nullptr ? std::min(NA_nGetAnyUtilSize(*pclValue), nData) : 0;
    if (NA_bWideTextCode(pclValue->nGetTypeCode()))
        return std::wmemchr(static_cast<const wchar_t*>(p), L'?', nUseful / sizeof(wchar_t)) != nullptr;
    return nUseful > 0 && std::memchr(p, '?', nUseful) != nullptr;
}
