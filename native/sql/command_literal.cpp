// A literal of a parsed query adapted to the item it is compared with
// (slot 27). A text compared (=, <>, <, <=, >, >=) with a date, time or
// date-time item is read as such, its missing parts at their minimum, and
// handed to the connection as a value of the item's kind, which the
// connection writes in the server's form with its milliseconds:
//   date (DATE6, DATE8)   "YYYYMMDD"            a date
//   time (HEURE)          "HHMMSSmmm"           a time
//   date-time (DATETIME)  "YYYYMMDDHHMMSSmmm"   a date-time
// Written as the text it is, the server would read the host's form on its
// own terms (a date-time's first 14 digits, its milliseconds dropped).
// Only a text of digits is read so (a date-time may hold one blank at
// position 8, between its date and its time), and only when every part it
// holds, even in part, is valid: month 01 to 12, a day the month has, hour
// 00 to 23, minutes and seconds 00 to 59. Read as a date, month 00 would
// be January and 30 February the 29th or an invalid date: another day than
// the host named, which an UPDATE's WHERE would act on. Such a text, one
// ending with "%" (a pattern), one holding anything else, one longer than
// the full form, and every value that is not a text (durations and times
// compared with a time item among them) go to the connection's literal
// writer unchanged, as the host wrote them.
#include <cwchar>

#include "common/text/ct_string.h"
#include "common/text/date_time_base.h"
#include "common/text/x_time.h"
#include "native/driver/wide_text_value.h"
#include "native/model/convert_variant.h"
#include "native/model/item_type.h"
#include "native/model/na_item_description.h"
#include "native/sql/command.h"

namespace {

bool bTextCode(unsigned n)
{
    return (n >= 16 && n <= 23) || n == 81 || n == 110 || n == 134;
}

int nField(const wchar_t* pszDigits, size_t nAt)
{
    return (pszDigits[nAt] - L'0') * 10 + (pszDigits[nAt + 1] - L'0');
}

// Whether the digits (a time's, or a date's and then its time's) are a
// prefix of a real date or time: completed at their minimum (missing
// digits 0, a month or day left partly or wholly out the first one), every
// field is in its range. A field given whole is checked as given.
bool bValidParts(const wchar_t* pszDigits, size_t n, bool bDate)
{
    wchar_t sz[17];
    const size_t nFull = bDate ? 17 : 9;
    for (size_t i = 0; i < nFull; ++i)
        sz[i] = i < n ? pszDigits[i] : L'0';
    size_t nTime = 0;
    if (bDate) {
        // "20240" and "2024010" denote their first month and day; "202400"
        // and "20240100" name a day that does not exist.
        if (n < 6 && nField(sz, 4) == 0)
            sz[5] = L'1';
        if (n < 8 && nField(sz, 6) == 0)
            sz[7] = L'1';
        const int nMonth = nField(sz, 4);
        if (nMonth < 1 || nMonth > 12)
            return false;
        const int nYear = nField(sz, 0) * 100 + nField(sz, 2);
        const int nDay = nField(sz, 6);
        if (nDay < 1 || nDay > CXTime::nGetDayInMonth(nYear, nMonth))
            return false;
        nTime = 8;
    }
    return nField(sz, nTime) <= 23 && nField(sz, nTime + 2) <= 59 && nField(sz, nTime + 4) <= 59;
}

// The value of a date, time or date-time literal for an item of the type;
// false when the text is not one to read.
bool bRuntimeDateValue(const wchar_t* psz, int nType, CAny* pclOut)
{
    const size_t n = std::wcslen(psz);
    const size_t nMax = nType == NA_IT_HEURE ? 9 : nType == NA_IT_DATETIME ? 18 : 8;
    if (n == 0 || n > nMax)
        return false;
    wchar_t szDigits[18];
    size_t nDigits = 0;
    for (size_t i = 0; i < n; ++i) {
        if (psz[i] >= L'0' && psz[i] <= L'9') {
            szDigits[nDigits++] = psz[i];
            continue;
        }
        if (!(nType == NA_IT_DATETIME && i == 8 && psz[i] == L' '))
            return false;
    }
    if (nDigits > (nType == NA_IT_DATETIME ? 17u : nMax) || !bValidParts(szDigits, nDigits, nType != NA_IT_HEURE))
        return false;
    CXTime clTime;
    CTString csText;
    if (nType == NA_IT_HEURE) {
        if (!clTime.bSetZLTimeMin(psz, 0))
            return false;
        clTime.GetZLTimeHHMMSSCCm(csText);
        return NA_bSetWideText(pclOut, ZLTYPE_TIMEW, csText.pszGet()) != 0;
    }
    if (!clTime.bSetZLDateTimeMin(psz, 0))
        return false;
    if (nType == NA_IT_DATETIME) {
        CDateTimeBase dt{};
        return clTime.GetZLDateTime(&dt) && pclOut->SetDATETIME(dt) <= 99;
    }
    clTime.GetZLDate(csText);
    return NA_bSetWideText(pclOut, ZLTYPE_DATEW, csText.pszGet()) != 0;
}

bool bComparison(eOPEXPRESSION eOperator)
{
    return eOperator >= OPEXP_EQUAL && eOperator <= OPEXP_SUPERIOR_EQUAL;
}

}  // namespace

int CNACommand::_FormatExpressionLiteral(CNAParameter* pclParameter, INAItemDescription* piItem,
                                         eOPEXPRESSION eOperator)
{
    if (pclParameter == nullptr || piItem == nullptr || !bComparison(eOperator))
        return 1;
    const int nType = static_cast<int>(piItem->eNAGetItemType());
    if (nType != NA_IT_DATE6 && nType != NA_IT_DATE8 && nType != NA_IT_HEURE && nType != NA_IT_DATETIME)
        return 1;
    CNAConvertVariant* pclValue = pclParameter->pclGetValueNoRef();
    if (pclValue == nullptr)
        return 1;
    CAny clCopy;
    if (!pclValue->bGetValue(&clCopy) || clCopy.bIsNull() || !bTextCode(clCopy.nGetTypeCode()))
        return 1;
    const wchar_t* psz = NA_pszWideTextOf(&clCopy);
    CAny clDate;
    if (psz == nullptr || !bRuntimeDateValue(psz, nType, &clDate))
        return 1;
    // The parameter's value takes the date's kind: stored into the text it
    // holds, the date would be a text again.
    pclValue->InitTypeVariantAny(clDate.nGetTypeCode(), 0);
    return pclValue->bSetValue(&clDate);
}
