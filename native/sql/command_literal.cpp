// A literal of a parsed query adapted to the item it is compared with
// (slot 27). A text compared (=, <>, <, <=, >, >=) with a date, time or
// date-time item is read as such, its missing parts at their minimum, and
// handed to the connection as a value of the item's kind, which the
// connection writes in the server's form with its milliseconds:
//   date (DATE6, DATE8)   "YYYYMMDD"            a date
//   time (HEURE)          "HHMMSSmmm"           a time
//   date-time (DATETIME)  "YYYYMMDDHHMMSSmmm"   a date-time
// Only a text of digits is read so (a date-time may hold one blank at
// position 8, between its date and its time). Written as the text it is,
// the server would read the host's form on its own terms (a date-time's
// first 14 digits, its milliseconds dropped). A text ending with "%" (a
// pattern), one holding anything else, longer than the full form, and
// every value that is not a text (durations and times compared with a time
// item among them) go to the connection's literal writer unchanged.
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

// The value of a date, time or date-time literal for an item of the type;
// false when the text is not one to read.
bool bRuntimeDateValue(const wchar_t* psz, int nType, CAny* pclOut)
{
    const size_t n = std::wcslen(psz);
    const size_t nMax = nType == NA_IT_HEURE ? 9 : nType == NA_IT_DATETIME ? 18 : 8;
    if (n == 0 || n > nMax)
        return false;
    size_t nDigits = 0;
    for (size_t i = 0; i < n; ++i) {
        if (psz[i] >= L'0' && psz[i] <= L'9') {
            ++nDigits;
            continue;
        }
        if (!(nType == NA_IT_DATETIME && i == 8 && psz[i] == L' '))
            return false;
    }
    if (nDigits > (nType == NA_IT_DATETIME ? 17u : nMax))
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
