// A column's text on its way to the server. The host's text passes through
// the column's item (an 8-bit item of a single-byte character set holds the
// runtime's code page, 1252) and the connection (utf8mb4 with "VX Unicode
// Support", latin1 without). A memo's value is kept as the host gave it, so
// that a text the column's character set holds reaches it (a cp1251 'ё'
// through a Unicode connection); a text that a record's 8-bit item made '?'
// of, or that the connection cannot carry, is refused at the write with
// user error 53 naming the item, never sent as '?'. The other way, a '?'
// the item reads may stand for a letter the server holds, which names no
// row where the row keeps no server text beside it.
#include <algorithm>
#include <cwchar>
#include <string>

#include "common/text/cp1252.h"
#include "native/driver/connection_description.h"
#include "native/driver/error_object.h"
#include "native/driver/error_sites.h"
#include "native/model/column.h"
#include "native/model/convert_variant.h"
#include "native/model/qf_record.h"
#include "native/model/qf_record_lost_text.h"
#include "native/model/record.h"
#include "native/model/variant_any.h"
#include "native/model/zl_type_groups.h"

namespace {

constexpr int kCodePageUTF8 = 65001;

// The value's wide text up to its first zero character; false for any
// other value.
bool bWideText(const CAny& clValue, std::wstring* psText)
{
    if (clValue.bIsNull() || !NA_bWideTextCode(clValue.nGetTypeCode()))
        return false;
    unsigned long nSize = 0;
    const auto* psz = static_cast<const wchar_t*>(NA_pGetAnyData(clValue, &nSize));
    if (psz == nullptr)
        return false;
    const size_t nMax = std::min<unsigned long>(nSize, NA_nGetAnyUtilSize(clValue)) / sizeof(wchar_t);
    size_t n = 0;
    while (n < nMax && psz[n] != 0)
        ++n;
    psText->assign(psz, n);
    return true;
}

}  // namespace

void CNAColumn::_KeepWideMemoText(const CAny* pclValue)
{
    CNAConvertVariant* pclHolder = pclGetNAValue();
    std::wstring sText;
    if (pclHolder == nullptr || pclValue == nullptr || !NA_bAnsiTextCode(pclHolder->pclGetValue()->nGetTypeCode()) ||
        !bWideText(*pclValue, &sText) || bAnsiCompatible(sText.c_str(), pclHolder->nGetConnectionCodePage()))
        return;
    pclHolder->SetValueType(pclValue->nGetTypeCode());
}

int CNAColumn::bItemTextMayHideLetters() const
{
    if (!bTextItem())
        return 0;
    if (bTextNarrowed())
        return 1;
    const CNAConnectionDescription* pclConnection = pclGetCnx();
    const int nClient = pclConnection != nullptr ? pclConnection->nGetClientTextCodePage() : kCodePageUTF8;
    if (nClient <= 0 || nClient == kCodePageUTF8)
        return 0;
    const wchar_t* pszCollation = pszGetCollation();
    return pszCollation != nullptr && *pszCollation != L'\0' && wcsncasecmp(pszCollation, L"latin1_", 7) != 0 &&
           wcsncasecmp(pszCollation, L"ascii_", 6) != 0 && wcscasecmp(pszCollation, L"binary") != 0;
}

int CNAColumn::bTextReachesServer(int bSent)
{
    if (bIsComposedKey())
        return 1;
    const CNAQFRecord* pclBuffer = _pclCurrentBuffer();
    std::wstring sText;
    bool bLost = false;
    // No record marked at all, the common case: no slot to look at.
    if (NA_bAnyLostText() && !bIsMemo() && pclBuffer != nullptr) {
        uint32_t nWidth = 0;
        int bDefined = 0;
        const unsigned char* pbySlot = pclBuffer->pbyGetSlot(m_piItem, 0, &nWidth, &bDefined);
        bLost = pbySlot != nullptr &&
                NA_bLostText(pclBuffer, static_cast<uint32_t>(nGetPhysicalIndice()), pbySlot, nWidth, &sText);
    }
    if (!bLost && bSent) {
        // Only a connection without Unicode lacks characters.
        const CNARecord* pclRecord = pclGetRecordNoRef();
        const CNAConnectionDescription* pclConnection =
            pclRecord != nullptr ? pclRecord->pclGetConnectionNoRef() : nullptr;
        const int nClient = pclConnection != nullptr ? pclConnection->nGetClientTextCodePage() : kCodePageUTF8;
        CAny clValue;
        bLost = nClient > 0 && nClient != kCodePageUTF8 && bGetCurrentValue(&clValue, 0) &&
                bWideText(clValue, &sText) && !bAnsiCompatible(sText.c_str(), nClient);
    }
    if (!bLost)
        return 1;
    const CNARecord* pclRecord = pclGetRecordNoRef();
    CNAError::g_RaiseSiteError(m_pclError, NASite::kTextNotHeld,
                               pclRecord != nullptr ? pclRecord->pclGetConnectionNoRef() : nullptr, pszGetTableName(),
                               pszGetName(), static_cast<int>(ZLTYPE_DSTRW), static_cast<int>(eNAGetItemType()),
                               sText.c_str(), pszGetName());
    return 0;
}
