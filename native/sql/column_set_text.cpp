// A host's text taken as a text column's character set holds it, by the
// server's own conversion.
#include "native/sql/column_set_text.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <new>
#include <string>

#include "common/text/ct_string.h"
#include "native/driver/connection_description.h"
#include "native/driver/error_object.h"
#include "native/driver/wide_text_value.h"
#include "native/model/column.h"
#include "native/model/variant_any.h"
#include "native/model/zl_type_groups.h"

namespace {

constexpr int kMySQL = 5;

// The character set of a collation's name ("cp1251" of
// "cp1251_general_ci"); empty when the name is none of the server's.
std::wstring CharsetOf(const wchar_t* pszCollation)
{
    std::wstring sSet;
    for (const wchar_t* p = pszCollation; p != nullptr && *p != 0 && *p != L'_'; ++p) {
        const wchar_t c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(*p)));
        if (!((c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9')) || sSet.size() >= 32)
            return L"";
        sSet += c;
    }
    return sSet;
}

// Whether the set may lack one of the characters: any set lacks none of
// ASCII; the Unicode sets lack nothing, but utf8mb3 and ucs2 what lies past
// the first plane. latin1 is the key builder's own (the server's latin1 is
// code page 1252, which it knows).
bool bSetMayLack(const std::wstring& sSet, const std::wstring& sText)
{
    if (sSet.empty() || sSet == L"binary" || sSet == L"latin1" || sSet == L"utf8mb4" || sSet == L"utf16" ||
        sSet == L"utf16le" || sSet == L"utf32")
        return false;
    const bool bFirstPlane = sSet == L"utf8mb3" || sSet == L"utf8" || sSet == L"ucs2";
    for (const wchar_t c : sText) {
        const auto n = static_cast<uint32_t>(c);
        if (bFirstPlane ? n > 0xFFFF : n > 0x7F)
            return true;
    }
    return false;
}

}  // namespace

bool NA_bTextAsColumnSetHoldsIt(CNAConnectionDescription* pclConnection, const CNAColumn* pclColumn,
                                const CAny* pclValue, CAny* pclOut)
{
    if (pclConnection == nullptr || pclConnection->nGetDBKind() != kMySQL || pclColumn == nullptr ||
        pclValue == nullptr || pclValue->bIsNull() || !NA_bWideTextCode(pclValue->nGetTypeCode()) ||
        !pclColumn->bTextItem())
        return false;
    unsigned long nData = 0;
    const auto* pszData = static_cast<const wchar_t*>(NA_pGetAnyData(*pclValue, &nData));
    if (pszData == nullptr)
        return false;
    const std::wstring sText(pszData, std::min(NA_nGetAnyUtilSize(*pclValue), nData) / sizeof(wchar_t));
    const std::wstring sSet = CharsetOf(pclColumn->pszGetCollation());
    if (sText.find(L'\0') != std::wstring::npos || !bSetMayLack(sSet, sText))
        return false;
    // The text goes as its code points (utf32, high byte first): no quote,
    // escape or sql_mode reads it otherwise.
    std::wstring sSQL = L"SELECT CONVERT(CONVERT(X'";
    static const wchar_t kHex[] = L"0123456789ABCDEF";
    for (const wchar_t c : sText) {
        const auto n = static_cast<uint32_t>(c);
        if (n > 0x10FFFF || (n >= 0xD800 && n <= 0xDFFF))
            return false;
        for (int nShift = 28; nShift >= 0; nShift -= 4)
            sSQL += kHex[(n >> nShift) & 0xF];
    }
    sSQL += L"' USING utf32) USING " + sSet + L")";
    // The driver's own question: its refusal is no error of the host's.
    CNAError* pclQuiet = new (std::nothrow) CNAError;
    if (pclQuiet == nullptr)
        return false;
    pclQuiet->AddRef();
    CTString csHeld;
    const int bAnswered = pclConnection->bGetRequestedValueString(pclQuiet, &csHeld, 0, sSQL.c_str());
    pclQuiet->nRelease();
    const wchar_t* pszHeld = csHeld.pszGet();
    // One character for each: what the set holds, or '?'.
    if (!bAnswered || pszHeld == nullptr || std::wcslen(pszHeld) != sText.size() || sText == pszHeld)
        return false;
    return NA_bSetWideText(pclOut, ZLTYPE_DSTRW, pszHeld, static_cast<long>(sText.size())) != 0;
}
