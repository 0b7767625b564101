// The column's value: reading it from the current and original rows,
// writing it, memos attached from and extracted to files, and whether it is
// defined and modified since it was read.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cwctype>

#include "common/text/any.h"
#include "common/text/any_calcul.h"
#include "native/model/column.h"
#include "native/model/convert_variant.h"
#include "native/model/item_type.h"
#include "native/model/qf_record.h"
#include "native/model/record.h"
#include "native/model/variant_any.h"

namespace {

// What a zero date-time the server's IS NULL does not find leaves in its
// slot while the item reads NULL: no NULL leaves it (a NULL's slot is
// zeros), and the host reads no value of a NULL item.
constexpr unsigned char kZeroValueMark = 0xFF;
constexpr uint32_t kZeroValueMarkWidth = 8;

}  // namespace

void CNAColumn::_NullValue(CAny* pclValue) const
{
    pclValue->__SetType(eGetZLType(), 0);
    pclValue->SetNull();
}

int CNAColumn::_bDefinedIn(const CNAQFRecord* pclBuffer, unsigned nFlags) const
{
    return pclBuffer != nullptr && pclBuffer->bItemValueDefined(m_piItem, nFlags);
}

int CNAColumn::_bReadFrom(const CNAQFRecord* pclBuffer, CAny* pclValue, unsigned nFlags) const
{
    if (pclValue == nullptr)
        return 0;
    if (!_bDefinedIn(pclBuffer, nFlags)) {
        _NullValue(pclValue);
        return 1;
    }
    pclBuffer->GetItemValue(pclValue, m_piItem, static_cast<int>(nFlags));
    return 1;
}

int CNAColumn::bGetCurrentValue(CAny* pclValue, unsigned nFlags)
{
    if (pclValue == nullptr)
        return 0;
    if (bIsMemo()) {
        CNAConvertVariant* pclMemo = pclGetNAValue();
        if (pclMemo == nullptr) {
            pclValue->SetNull();
            return 1;
        }
        if (m_csMemoFile.nTaille() > 0 && pclMemo->pclGetValue()->bIsNull() &&
            !pclMemo->bLoadFile(m_csMemoFile.pszGet(), m_pclError, 1))
            return 0;
        if (!pclMemo->bGetValue(pclValue))
            pclValue->SetNull();
        return 1;
    }
    if (bIsComposedKey())
        return _bGetComposedKeyValue(pclValue);
    return _bReadFrom(_pclCurrentBuffer(), pclValue, nFlags);
}

int CNAColumn::bGetOriginalValue(CAny* pclValue, unsigned nFlags)
{
    return _bReadFrom(_pclOriginalBuffer(), pclValue, nFlags);
}

int CNAColumn::bGetBLOB(CAny* pclValue)
{
    return bGetCurrentValue(pclValue, 0);
}

int CNAColumn::bGetCacheValue(CAny* pclValue, unsigned nFlags)
{
    return bGetCurrentValue(pclValue, nFlags);
}

int CNAColumn::bNull()
{
    CAny clValue;
    return bGetCurrentValue(&clValue, 0) && clValue.bIsNull();
}

int CNAColumn::bSetValue(const CAny* pclValue, unsigned nFlags)
{
    if (pclValue == nullptr)
        return 0;
    CNAConvertVariant* pclHolder = pclGetNAValue();
    if (bIsMemo()) {
        if (pclHolder == nullptr)
            return 0;
        SetNotModified();
        const int bResult = pclHolder->bSetValue(pclValue);
        if (bResult)
            _SetItemValueDefinedInQFRecord(!pclHolder->pclGetValue()->bIsNull(), nFlags);
        return bResult;
    }
    CNAQFRecord* pclBuffer = _pclCurrentBuffer();
    if (pclBuffer == nullptr)
        return 0;
    pclBuffer->SetItemValue(m_piItem, pclValue, nFlags);
    if (pclHolder != nullptr) {
        if (pclBuffer->bItemValueDefined(m_piItem, nFlags))
            pclHolder->SetNotNull();
        else
            pclHolder->SetNull();
    }
    return 1;
}

int CNAColumn::bSetValueNULL()
{
    CAny clNull;
    _NullValue(&clNull);
    return bSetValue(&clNull, 0);
}

int CNAColumn::bSetValueToDB(const CAny* pclValue, unsigned nFlags, const CNARecordValue* pclNamed)
{
    if (bIsMemo())
        return _bSetValueMemoToDB(pclValue, nFlags, pclNamed);
    CNAConvertVariant* pclHolder = pclGetNAValue();
    return pclHolder != nullptr && pclValue != nullptr ? pclHolder->bSetValue(pclValue) : 0;
}

int CNAColumn::_bSetValueMemoToDB(const CAny* pclValue, unsigned nFlags, const CNARecordValue* pclNamed)
{
    CNAConvertVariant* pclHolder = pclGetNAValue();
    if (pclHolder == nullptr || pclValue == nullptr)
        return 0;
    const bool bNullForMemo =
        pclValue->bIsNull() || (bIsNullableOnDataBase() && NA_nGetAnyUtilSize(*pclValue) == 0);
    if (!bNullForMemo && !_bDefinedIn(_pclCurrentBuffer(), nFlags))
        _SetItemValueDefinedInQFRecord(1, nFlags);
    m_csMemoFile.Vide();
    if (pclHolder->eGetVarType() == NA_VT_ANY_UNREAD) {
        m_bModified = 1;
        _KeepWideMemoText(pclValue);
        return pclHolder->bSetValue(pclValue);
    }
    CAny clNamed;
    const bool bNamedHolds = pclNamed != nullptr ? bGetRowValue(&clNamed, pclNamed) && !clNamed.bIsNull()
                                                 : _bDefinedIn(_pclOriginalBuffer(), nFlags) != 0;
    if (!bNamedHolds && bNullForMemo) {
        pclHolder->SetNull();
        m_bModified = 0;
        return 1;
    }
    if (!m_bModified) {
        const CAny* pclCurrent = pclHolder->pclGetValue();
        m_bModified = _bMemoDiffers(*pclCurrent, *pclValue, bNullForMemo);
        if (!m_bModified)
            return 1;
        m_clMemoAsRead = *pclCurrent;
        m_bMemoAsReadKept = true;
    } else if (m_bMemoAsReadKept && !_bMemoDiffers(m_clMemoAsRead, *pclValue, bNullForMemo)) {
        // Changed, then set back to the value as read: no change again.
        m_bModified = 0;
        m_bMemoAsReadKept = false;
        return pclHolder->bSetValue(&m_clMemoAsRead);
    }
    _KeepWideMemoText(pclValue);
    return pclHolder->bSetValue(pclValue);
}

int CNAColumn::_bMemoDiffers(const CAny& clHeld, const CAny& clValue, bool bNullForMemo)
{
    if (clHeld.bIsNull())
        return !bNullForMemo;
    // The runtime's inequality; a test that fails (a NULL operand among
    // others) counts as a change, so the value is stored.
    int bDifferent = 0;
    return nDifferent(clHeld, clValue, &bDifferent, 0) != 0 || bDifferent != 0;
}

int CNAColumn::bValueModified()
{
    const int nKind = _nKind();
    if ((nKind & KIND_COMPOSED_KEY) != 0) {
        const int nCount = m_piItem->nGetNumComponents();
        for (int n = 1; n <= nCount; ++n) {
            CNAColumn* pclComponent = _pclComponentColumn(n);
            if (pclComponent != nullptr && pclComponent->bValueModified())
                return 1;
        }
        return 0;
    }
    if ((nKind & KIND_MEMO) != 0)
        return m_bModified;
    // The null flags as the rows hold them: a value read as no value (the
    // zero date) is unchanged while the host leaves it. Both rows have one
    // layout: the item's place in it is read once.
    const CNAQFRecord* pclCurrent = _pclCurrentBuffer();
    const CNAQFRecord* pclOriginal = _pclOriginalBuffer();
    const CNAQFRecord::stItemPlace stPlace = CNAQFRecord::s_ItemPlace(m_piItem);
    int bDefined = 0;
    int bOriginalDefined = 0;
    const unsigned char* pbyCurrent = pclCurrent != nullptr ? pclCurrent->pbyGetWholeItem(stPlace, &bDefined) : nullptr;
    const unsigned char* pbyOriginal =
        pclOriginal != nullptr ? pclOriginal->pbyGetWholeItem(stPlace, &bOriginalDefined) : nullptr;
    if (bDefined != bOriginalDefined)
        return 1;
    if (pbyCurrent == nullptr || pbyOriginal == nullptr)
        return pbyCurrent != pbyOriginal;
    // NULL on both sides: a zero date-time's mark in the slot is no value
    // of the host's (NULL set over it leaves the row as the server holds it).
    if (!bDefined)
        return 0;
    const int64_t nSize = stPlace.nTotal;
    return nSize > 0 && std::memcmp(pbyCurrent, pbyOriginal, static_cast<size_t>(nSize)) != 0;
}

int CNAColumn::bValueDefined(unsigned nFlags)
{
    if (bIsComposedKey()) {
        const int nCount = m_piItem->nGetNumComponents();
        for (int n = 1; n <= nCount; ++n) {
            CNAColumn* pclComponent = _pclComponentColumn(n);
            if (pclComponent != nullptr && pclComponent->bValueDefined(nFlags))
                return 1;
        }
        return 0;
    }
    if (bIsMemo()) {
        if (m_csMemoFile.nTaille() > 0)
            return 1;
        return m_pclValue != nullptr && !m_pclValue->pclGetValue()->bIsNull();
    }
    return bPlainValueDefined();
}

int CNAColumn::bEveryComponentDefined() const
{
    if (m_pclComponents == nullptr || m_pclComponents->nGetNbElement() == 0)
        return 0;
    for (int n = 0; n < m_pclComponents->nGetNbElement(); ++n)
        if ((*m_pclComponents)[n] == nullptr || !(*m_pclComponents)[n]->bValueDefined(0))
            return 0;
    return 1;
}

int CNAColumn::bOriginalValueDefined()
{
    return _bDefinedIn(_pclOriginalBuffer(), 0);
}

int CNAColumn::bCheckAndCorrectQFRecordValues(unsigned nFlags)
{
    if (bIsComposedKey())
        return 1;
    if (bIsMemo()) {
        // An attached file is the memo's value even though the row does not
        // mark it yet: it is marked now rather than replaced by NULL.
        if (!_bDefinedIn(_pclCurrentBuffer(), nFlags) && m_csMemoFile.nTaille() == 0) {
            CAny clNull;
            _NullValue(&clNull);
            (void)_bSetValueMemoToDB(&clNull, nFlags);
        } else {
            _SetItemValueDefinedInQFRecord(1, nFlags);
        }
        return 1;
    }
    if (!bValueDefined(nFlags)) {
        CAny clNull;
        _NullValue(&clNull);
        (void)bSetValue(&clNull, nFlags);
        // The write sends NULL there: a zero date-time's mark (read as NULL
        // already) goes, so that the row held is the row written.
        if (!_bDefinedIn(_pclCurrentBuffer(), nFlags))
            _SetItemValueDefinedInQFRecord(0, nFlags);
    } else if (m_pclValue != nullptr && m_pclValue->eGetVarType() == NA_VT_RECORD) {
        m_pclValue->SetNotNull();
    }
    return 1;
}

int CNAColumn::bSetValueFromDB(CNAStatement*, unsigned)
{
    return 0;
}

int CNAColumn::bHAttacheMemo(const wchar_t* pszPath)
{
    m_csMemoFile.Set(pszPath);
    if (m_pclValue != nullptr)
        m_pclValue->SetNull();
    m_bModified = 1;
    return 1;
}

int CNAColumn::bHExtraitMemo(const wchar_t* pszPath)
{
    CAny clValue;
    if (!bGetCurrentValue(&clValue, 0))
        return 0;
    // A NULL value writes an empty file.
    if (clValue.bIsNull())
        clValue.SetBIN(nullptr, 0);
    return CNAVariant::gbStoreFile(&clValue, pszPath, m_pclError);
}

int CNAColumn::bMustDefine(unsigned nFlags)
{
    if (bIsComposedKey())
        return 0;
    if (!bIsMemo())
        return 1;
    return (nFlags & 2u) != 0;
}

int CNAColumn::bMustBind(unsigned nFlags)
{
    if (eGetTypeColonne() != 0 || bIsComposedKey())
        return 0;
    if (bIsMemo())
        return (nFlags & 1u) != 0;
    return 1;
}

int CNAColumn::bRestaureOriginalValue(CNAConvertVariant* pclOriginal)
{
    SetNotModified();
    if (m_pclValue == nullptr)
        return 1;
    if (pclOriginal != nullptr)
        (void)m_pclValue->bCopyVariant(pclOriginal);
    else
        m_pclValue->SetNull();
    return 1;
}

void CNAColumn::SetNotModified()
{
    m_csMemoFile.Vide();
    m_bModified = 0;
    m_bMemoAsReadKept = false;
}

void CNAColumn::SetValueIsUnreadYet()
{
    if (m_pclValue != nullptr)
        m_pclValue->SetUnreadYet();
    if (bIsMemo())
        SetNotModified();
    _SetItemValueDefinedInQFRecord(1, 0);
}

void CNAColumn::_SetItemValueDefinedInQFRecord(int bDefined, unsigned nFlags)
{
    CNAQFRecord* pclBuffer = _pclCurrentBuffer();
    if (pclBuffer != nullptr)
        pclBuffer->SetItemValueDefined(m_piItem, bDefined, nFlags);
}

void CNAColumn::_SetReadValueDefined(int bNull, unsigned nFlags)
{
    if (bNull || !_bZeroDateTimeKind())
        _SetItemValueDefinedInQFRecord(bNull ? 0 : 1, nFlags);
    else
        _SetReadDateTimeDefined(nFlags);
}

void CNAColumn::_SetReadDateTimeDefined(unsigned nFlags)
{
    // Without a row nothing is marked, nor read back.
    CNAQFRecord* pclRow = _pclCurrentBuffer();
    if (pclRow == nullptr)
        return;
    uint32_t nMarked = 0;
    const unsigned char* pbyMarked = pclRow->pbySetItemValueDefined(m_piItem, 1, nFlags, &nMarked);
    // The first element, the reads' own, is the one just marked defined:
    // its slot is at hand (none: nothing was marked, nothing is to mark).
    const bool bZero = nFlags != 0 ? _bNullOrEquivalent(true, true) != 0
                                   : pbyMarked != nullptr && m_csMemoFile.nTaille() == 0 &&
                                         s_bZeroDateTimeSlot(pbyMarked, nMarked);
    if (!bZero)
        return;
    _SetItemValueDefinedInQFRecord(0, nFlags);
    if (bZeroIsNullOnServer())
        return;
    unsigned char* pbySlot = pclRow->pbyGetItemValue(m_piItem, 0);
    const int64_t nWidth = m_piItem->nGetItemSize();
    if (pbySlot != nullptr && nWidth > 0)
        std::memset(pbySlot, kZeroValueMark, static_cast<size_t>(std::min<int64_t>(nWidth, kZeroValueMarkWidth)));
}

bool CNAColumn::bZeroIsNullOnServer() const
{
    if (bIsNullableOnDataBase())
        return false;
    const eNA_ITEMTYPE eType = eNAGetItemType();
    if (eType != NA_IT_DATE8 && eType != NA_IT_DATETIME)
        return false;
    const wchar_t* pszType = m_piItem != nullptr ? m_piItem->pszGetDBType() : nullptr;
    if (pszType == nullptr || *pszType == L'\0')
        return true;
    return std::towlower(pszType[0]) == L'd' && std::towlower(pszType[1]) == L'a' &&
           std::towlower(pszType[2]) == L't' && std::towlower(pszType[3]) == L'e';
}

void CNAColumn::_ZeroIfMarked(CAny* pclValue, const CNAQFRecord* pclBuffer) const
{
    if (pclValue == nullptr || !pclValue->bIsNull() || pclBuffer == nullptr || bIsMemo() || bIsComposedKey() ||
        eNAGetItemType() != NA_IT_DATETIME)
        return;
    uint32_t nWidth = 0;
    int bDefined = 0;
    const unsigned char* pbySlot = pclBuffer->pbyGetSlot(m_piItem, 0, &nWidth, &bDefined);
    if (pbySlot == nullptr || bDefined || nWidth == 0 ||
        !std::all_of(pbySlot, pbySlot + std::min<uint32_t>(nWidth, kZeroValueMarkWidth),
                     [](unsigned char c) { return c == kZeroValueMark; }))
        return;
    // The zero date-time: its bytes are zeros.
    const unsigned char abyZero[kZeroValueMarkWidth] = {};
    pclValue->__SetType(ConverteItemToZLType(NA_IT_DATETIME), 0);
    (void)pclValue->Objet().SetValue(abyZero, std::min<uint32_t>(nWidth, kZeroValueMarkWidth));
    pclValue->ClearFlags();
}

int CNAColumn::bGetComparedValue(CAny* pclValue)
{
    if (!bGetCurrentValue(pclValue, 0))
        return 0;
    _ZeroIfMarked(pclValue, _pclCurrentBuffer());
    return 1;
}

int CNAColumn::_bShareCurrentRecordMemoValue(CNARecord* pclRecord)
{
    if (!bIsMemo() || pclRecord == nullptr)
        return 1;
    return pclRecord->bShareCurrentRecordMemoValue(this);
}

int CNAColumn::bConvertDataToDB()
{
    if (m_pclValue == nullptr)
        return 0;
    if (m_pclValue->eGetVarType() == NA_VT_RECORD) {
        if (!bValueDefined(0))
            m_pclValue->SetNull();
        else
            m_pclValue->SetNotNull();
    }
    return m_pclValue->bConvertDataToDB();
}
