// Building a data-source description: adding items, keys and components,
// the best parse item, and the record sizes and offsets.
#include <climits>
#include <cstdint>
#include <cwchar>
#include <new>

#include "common/system/x_error.h"
#include "native/driver/driver.h"
#include "native/driver/error_object.h"
#include "native/driver/error_sites.h"
#include "native/model/data_source_description.h"

namespace {

// Exact, case-sensitive comparison with wcscmp, scanning the whole list; the first equal name
// answers true.
bool bNameTaken(const CNADataSourceDescription::CItemList& list, const wchar_t* pszName)
{
    for (int i = 0; i < list.nGetNbElement(); ++i) {
        if (std::wcscmp(list[i]->pszGetName(), pszName) == 0)
            return true;
    }
    return false;
}

// An item's size in the record, in 64 bits.
uint64_t nTotalSize(const CNAItemDescription* pclItem)
{
    // Both factors are taken as 32-bit unsigned and multiplied in 64 bits, so a large product
    // cannot wrap: a dimension of 70000 and an item size of 70000 give 4900000000, which is kept
    // whole and later refused by _bRecordHolds.
    return static_cast<uint64_t>(static_cast<uint32_t>(pclItem->nGetDimension())) *
           static_cast<uint32_t>(pclItem->nGetItemSize());
}

// Without an error object the shortage is not recorded anywhere; callers still get their 0.
void SetNoMemory(CNAError* pclError)
{
    if (pclError != nullptr)
        pclError->SetOutOfMemory(NA_SRC_DATASOURCE, 0);
}

// RenumberPhysical and RenumberKey give the two index setters the one signature _bAddInOrder
// calls.
void RenumberPhysical(CNAItemDescription* pclItem, int n)
{
    pclItem->SetPhysicalIndice(static_cast<unsigned>(n));
}

void RenumberKey(CNAItemDescription* pclItem, int n)
{
    pclItem->bSetKeyIndice(n);
}

}  // namespace

// A null output does nothing and a null name counts as empty, so "Qty" with 3 gives "Qty3".
void CNADataSourceDescription::MakeNewName(CTString* pcsOut, const wchar_t* pszName, int n)
{
    if (pcsOut != nullptr)
        pcsOut->printf(L"%s%d", pszName != nullptr ? pszName : L"", n);
}

// Index 0 on an empty list takes the last branch and simply appends.
int CNADataSourceDescription::_bAddInOrder(CItemList& list, CNAItemDescription* pclItem, int nIndex,
                                           void (*pfnNumber)(CNAItemDescription*, int))
{
    int bAdded;
    if (nIndex == -1) {
        pfnNumber(pclItem, list.nGetNbElement());
        bAdded = list.Ajoute(pclItem);
    } else if (nIndex == 0 && list.nGetNbElement() > 0) {
        bAdded = list.Insere(pclItem, 0);
        // Numbering starts at 1 because the inserted item already holds index 0: keys A(0), B(1)
        // with C inserted at 0 become C, A(1), B(2). Nothing is renumbered when the insertion
        // failed.
        for (int i = 1; bAdded && i < list.nGetNbElement(); ++i)
            pfnNumber(list[i], i);
    } else {
        bAdded = list.Ajoute(pclItem);
    }
    if (!bAdded) {
        SetNoMemory(m_pclError);
        return 0;
    }
    // The list's reference is taken only once the member is in, so a failed add leaves the counts
    // untouched.
    CItemList::_AddRef(pclItem);
    return 1;
}

int CNADataSourceDescription::bAddItem(const wchar_t* pszName, const wchar_t* pszSourceName,
                                       const wchar_t* pszNameInSource, unsigned nDimension, unsigned nSize,
                                       eNA_ITEMTYPE eType, unsigned nPhysicalIndice, int nKeyIndice,
                                       unsigned short wKeyFlags, int nIntegerDigits, int nDecimalDigits)
{
    // A missing driver is reported like a failed allocation.
    CNADriver* pclDriver = CNADriver::s_pclDriver;
    CNAItemDescription* pclItem = pclDriver != nullptr ? pclDriver->pclAllocItemDescription() : nullptr;
    if (pclItem == nullptr) {
        SetNoMemory(m_pclError);
        return 0;
    }
    // The UINT_MAX marker is replaced before bInit, so the item never keeps it; with 5 items
    // present, the new one gets index 5.
    if (nPhysicalIndice == UINT_MAX)
        nPhysicalIndice = nGetNumItems();
    pclItem->bInit(pszName, pszSourceName, pszNameInSource, nDimension, nSize, eType, nPhysicalIndice, nKeyIndice,
                   wKeyFlags, nIntegerDigits, nDecimalDigits);
    // Held while it is added: when the lists took it, it lives on in them;
    // when they did not, this release destroys it.
    pclItem->AddRef();
    const int bAdded = _AddItem(pclItem);
    pclItem->nRelease();
    return bAdded;
}

int CNADataSourceDescription::_AddItem(CNAItemDescription* pclItem)
{
    if (pclItem == nullptr)
        return 0;
    // The name must not be null here, since its first character is read. A generated name is based
    // on m_nSubItemCount, which only UpdateRecordSize sets.
    if (*pclItem->pszGetName() == L'\0') {
        CTString csName;
        CNADriver::g_GenerateItemName(&csName, static_cast<int>(m_nSubItemCount));
        pclItem->bSetName(csName.pszGet());
    }
    // Suffixes are tried from 2 upward until a free one is found: with "Qty" and "Qty2" taken, the
    // item becomes "Qty3".
    if (bNameTaken(m_tabItems, pclItem->pszGetName())) {
        const CTString csBase(pclItem->pszGetName());
        CTString csCandidate;
        for (int n = 2; n < INT_MAX; ++n) {
            MakeNewName(&csCandidate, csBase.pszGet(), n);
            if (!bNameTaken(m_tabItems, csCandidate.pszGet())) {
                pclItem->bSetName(csCandidate.pszGet());
                break;
            }
        }
    }

    // Sizes come from the server's type texts and result columns: one the
    // host's 32-bit offsets cannot reach is refused here, before any offset
    // is summed.
    if (!_bRecordHolds(pclItem, nTotalSize(pclItem)))
        return 0;
    // A physical index other than -1 or 0 appends in arrival order, whatever its value.
    if (!_bAddInOrder(m_tabItems, pclItem, pclItem->nGetPhysicalIndice(), &RenumberPhysical))
        return 0;
    // The items list is filled first, then keys, then memos; each list takes its own reference.
    if (pclItem->bIsKey() && !_AddKey(pclItem))
        return 0;
    if (pclItem->bMemo()) {
        if (!m_tabMemos.Ajoute(pclItem)) {
            SetNoMemory(m_pclError);
            return 0;
        }
        CItemList::_AddRef(pclItem);
    }
    return 1;
}

int CNADataSourceDescription::_AddKey(CNAItemDescription* pclItem)
{
    // A null item answers 0 without recording an error.
    return pclItem != nullptr && _bAddInOrder(m_tabKeys, pclItem, pclItem->nGetKeyIndice(), &RenumberKey);
}

// A primary key is left as it is. An item that is not yet a key gets the next key index, which is
// the current number of keys, and joins the keys list.
int CNADataSourceDescription::_bSetKeyType(CNAItemDescription* pclItem, unsigned short wKeyFlags)
{
    if (pclItem == nullptr)
        return 0;
    if (pclItem->bPrimary())
        return 1;
    if (pclItem->nGetKeyIndice() < 0) {
        pclItem->bSetKey(static_cast<int>(nGetNumKeys()), wKeyFlags);
        return _AddKey(pclItem);
    }
    // A column under a unique index stays unique when a plain index on it
    // follows (the server lists unique indexes first): taken for a plain
    // key, its rows were named by every column and nothing it filled was
    // read back after a write.
    if (pclItem->bUnique() && (wKeyFlags & (NA_KEY_UNIQUE | NA_KEY_PRIMARY)) == 0)
        return 1;
    pclItem->SetKeyFlags(wKeyFlags);
    return 1;
}

// An index outside the items list gives a null item, and so 0.
int CNADataSourceDescription::_bSetKeyType(unsigned nItem, unsigned short wKeyFlags)
{
    return _bSetKeyType(pclGetItemNoRef(nItem), wKeyFlags);
}

// Option 2 leaves bit 0 clear, so trailing blanks count in the name match.
int CNADataSourceDescription::_bSetKeyType(const wchar_t* pszItem, unsigned short wKeyFlags)
{
    return _bSetKeyType(pclNAGetItemNoRef(pszItem, 2), wKeyFlags);
}

int CNADataSourceDescription::_bAddItemComponent(CNAItemDescription* pclKey, unsigned nItem)
{
    return _bAddComponentIfHeld(pclKey, pclGetItemNoRef(nItem));
}

int CNADataSourceDescription::_bAddItemComponent(CNAItemDescription* pclKey, const wchar_t* pszItem)
{
    return _bAddComponentIfHeld(pclKey, pclNAGetItemNoRef(pszItem, 2));
}

int CNADataSourceDescription::_bAddComponentIfHeld(CNAItemDescription* pclKey, CNAItemDescription* pclItem)
{
    if (pclKey == nullptr || pclItem == nullptr)
        return 0;
    // A composite key grows with each component: the record must still hold
    // it, whatever sizes the server described.
    const uint64_t nGrowth = pclKey->bIsComposedKey() ? CNAItemDescription::s_nComponentSize(pclItem) : 0;
    if (!_bRecordHolds(pclKey, nTotalSize(pclKey) + nGrowth))
        return 0;
    return pclKey->bAddComponent(pclItem);
}

// The item being checked is left out of the sum and counted as nItemSize instead. With items of
// 100 and 200 bytes, where the 200-byte one is a composite key growing by 8, the total is 100 +
// 208 = 308.
int CNADataSourceDescription::_bRecordHolds(const CNAItemDescription* pclItem, uint64_t nItemSize)
{
    uint64_t nRecord = nItemSize;
    for (int i = 0; i < m_tabItems.nGetNbElement(); ++i) {
        if (m_tabItems[i] != pclItem)
            nRecord += nTotalSize(m_tabItems[i]);
    }
    // A record of exactly INT_MAX bytes still holds.
    if (nRecord <= static_cast<uint64_t>(INT_MAX))
        return 1;
    CNAError::g_RaiseSiteError(m_pclError, NASite::kItemBeyondRecord, m_pclConnection, m_csName.pszGet(),
                               pclItem->pszGetName(), pclItem->pszGetName(), m_csName.pszGet(),
                               static_cast<unsigned long long>(nRecord), INT_MAX);
    return 0;
}

// Offsets follow list order. Sizes 4, 10 and a composite key of 14 give offsets 0, 4 and 14, a
// memory size of 28 and a disk size of 14. Each item's sub-item index is the sum of the dimensions
// before it.
void CNADataSourceDescription::UpdateRecordSize()
{
    uint32_t nOffset = 0;
    uint32_t nSubItems = 0;
    m_nDiskRecordSize = 0;
    m_nMemoryRecordSize = 0;
    for (int i = 0; i < m_tabItems.nGetNbElement(); ++i) {
        CNAItemDescription* pclItem = m_tabItems[i];
        const uint32_t nTotal = static_cast<uint32_t>(pclItem->nGetTotalSize());
        pclItem->SetOffset(nOffset);
        nOffset += nTotal;
        pclItem->SetSubItemRecordIndice(nSubItems);
        nSubItems += static_cast<uint32_t>(pclItem->nGetDimension());
        m_nMemoryRecordSize += nTotal;
        if (!pclItem->bIsComposedKey())
            m_nDiskRecordSize += nTotal;
    }
    m_nSubItemCount = nSubItems;
}

// The new item is referenced before the former one is released, so setting the same item again
// never drops its count to 0 in between.
void CNADataSourceDescription::_SetBestParseItem(CNAItemDescription* pclItem)
{
    if (pclItem != nullptr)
        pclItem->ExternalAddRef();
    CNAItemDescription* pclFormer = m_pclBestParseItem;
    m_pclBestParseItem = pclItem;
    if (pclFormer != nullptr)
        pclFormer->nExternalRelease();
}

// Matching is exact and the first match wins. A null name or a missing one clears the best parse
// item and releases the former one.
void CNADataSourceDescription::_SetBestParseItem(const wchar_t* pszName)
{
    CNAItemDescription* pclFound = nullptr;
    for (int i = 0; pszName != nullptr && i < m_tabItems.nGetNbElement() && pclFound == nullptr; ++i) {
        if (std::wcscmp(m_tabItems[i]->pszGetName(), pszName) == 0)
            pclFound = m_tabItems[i];
    }
    _SetBestParseItem(pclFound);
}
