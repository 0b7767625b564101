// The record buffer: layout from a description, counts, null flags, and the
// whole-buffer operations (values, copy, clone, equality, serialisation).
#include "native/model/qf_record.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "native/model/interf.h"
#include "native/model/item_description.h"
#include "native/model/na_data_source_description.h"
#include "native/model/qf_record_lost_text.h"

namespace {

// One bit per item, rounded up to whole bytes: 0 items give 0, 8 give 1, and 9 give (9 - 1) / 8 +
// 1 = 2. This form also stays in range at UINT32_MAX, where adding 7 first would wrap.
uint32_t nFlagFieldSizeFor(uint32_t nItems)
{
    return nItems == 0 ? 0 : (nItems - 1) / 8 + 1;
}

// Holds a description's item for a loop step and gives its reference back.
class CItemRef
{
public:
    // Takes the item from piNAGetItem and releases it with nExternalRelease when the loop step
    // ends, skipping a null item; the loops still check get() before use.
    CItemRef(INADataSourceDescription* piSource, unsigned n) : m_piItem(piSource->piNAGetItem(n)) {}
    ~CItemRef()
    {
        if (m_piItem != nullptr)
            m_piItem->nExternalRelease();
    }
    CItemRef(const CItemRef&) = delete;
    CItemRef& operator=(const CItemRef&) = delete;
    INAItemDescription* operator->() const { return m_piItem; }
    INAItemDescription* get() const { return m_piItem; }

private:
    INAItemDescription* m_piItem;
};

}  // namespace

CNAQFRecord::CNAQFRecord() = default;

// Lost-text entries are keyed by this record, so they are dropped before the buffer is freed.
CNAQFRecord::~CNAQFRecord()
{
    NA_ForgetRecordLostText(this);
    std::free(m_pbyBuffer);
}

// Both releases share NA_nReleaseCount with the two counts in opposite order: here the reference
// count comes first, in nExternalRelease the hold count.
unsigned CNAQFRecord::nRelease()
{
    return NA_nReleaseCount(this, m_dwRefCount, m_dwHoldCount);
}

unsigned CNAQFRecord::nExternalRelease()
{
    return NA_nReleaseCount(this, m_dwHoldCount, m_dwRefCount);
}

// Takes ownership of the block, with flags at its start and values right after the flag field. The
// old block is freed only when it is a different one, so Deserialize can pass the block realloc
// already moved. A null block zeroes every size, so every later bound check fails.
void CNAQFRecord::_Adopt(unsigned char* pbyBuffer, uint32_t nBufferSize, uint32_t nFlagItems, uint32_t nFlagFieldSize)
{
    NA_ForgetRecordLostText(this);
    if (pbyBuffer != m_pbyBuffer)
        std::free(m_pbyBuffer);
    m_pbyBuffer = pbyBuffer;
    m_dwBufferSize = pbyBuffer != nullptr ? nBufferSize : 0;
    m_dwNbFlagItems = pbyBuffer != nullptr ? nFlagItems : 0;
    m_dwFlagFieldSize = pbyBuffer != nullptr ? nFlagFieldSize : 0;
    m_pbyFlags = pbyBuffer;
    m_pbyValues = pbyBuffer != nullptr ? pbyBuffer + m_dwFlagFieldSize : nullptr;
}

// Snapshot of the item's layout for callers touching many columns; a null item gives bItem false.
CNAQFRecord::stItemPlace CNAQFRecord::s_ItemPlace(const INAItemDescription* piItem)
{
    stItemPlace stPlace;
    stPlace.bItem = piItem != nullptr;
    if (piItem != nullptr) {
        stPlace.nOffset = static_cast<uint32_t>(piItem->nGetOffset(0));
        stPlace.nSize = piItem->nGetItemSize();
        stPlace.nTotal = piItem->nGetTotalSize();
        stPlace.nPhysicalIndice = static_cast<uint32_t>(piItem->nGetPhysicalIndice());
    }
    return stPlace;
}

// A negative index means the whole item, from its offset over its total size; an index of 0 or
// more means that one element.
bool CNAQFRecord::_bSlot(const INAItemDescription* piItem, int64_t nIndex, uint32_t* pnOffset,
                         uint32_t* pnWidth) const
{
    if (piItem == nullptr || m_pbyValues == nullptr)
        return false;
    stItemPlace stPlace;
    stPlace.bItem = true;
    stPlace.nOffset = static_cast<uint32_t>(piItem->nGetOffset(0));
    stPlace.nSize = piItem->nGetItemSize();
    // The whole size is asked only for the whole item.
    stPlace.nTotal = nIndex < 0 ? piItem->nGetTotalSize() : 0;
    return _bSlot(stPlace, nIndex, pnOffset, pnWidth);
}

// Element n starts at offset + n * size within the values area. Example: offset 10, size 4 and
// index 3 give start 22 and width 4, accepted when the values area holds at least 26 bytes; a slot
// ending exactly at the area's end passes.
bool CNAQFRecord::_bSlot(const stItemPlace& stPlace, int64_t nIndex, uint32_t* pnOffset, uint32_t* pnWidth) const
{
    if (!stPlace.bItem || m_pbyValues == nullptr)
        return false;
    // In 64 bits: every number here may come from the host.
    const int64_t nValues = static_cast<int64_t>(m_dwBufferSize) - m_dwFlagFieldSize;
    const int64_t nSize = stPlace.nSize;
    int64_t nStart;
    int64_t nWidth;
    if (nIndex < 0) {
        nStart = stPlace.nOffset;
        nWidth = stPlace.nTotal;
    } else {
        nStart = stPlace.nOffset + nIndex * nSize;
        nWidth = nSize;
    }
    // The start is tested before the subtraction, so nValues - nStart is never negative, and the
    // width is compared with the room left instead of being added to the start.
    if (nSize < 0 || nWidth < 0 || nStart > nValues || nWidth > nValues - nStart)
        return false;
    *pnOffset = static_cast<uint32_t>(nStart);
    *pnWidth = static_cast<uint32_t>(nWidth);
    return true;
}

// A physical index of -1, UINT32_MAX after the callers' cast, uses bit 0. Bits run from the high
// bit of each byte: index 10 gives byte 1 and mask 0x80 >> 2 = 0x20.
bool CNAQFRecord::_bFlag(uint32_t nPhysicalIndice, uint32_t* pnByte, unsigned char* pbyMask) const
{
    if (nPhysicalIndice == UINT32_MAX)
        nPhysicalIndice = 0;
    const uint32_t nByte = nPhysicalIndice / 8;
    if (m_pbyFlags == nullptr || nByte >= m_dwFlagFieldSize)
        return false;
    *pnByte = nByte;
    *pbyMask = static_cast<unsigned char>(0x80u >> (nPhysicalIndice % 8));
    return true;
}

// The slot is checked first and fails on a null item, so a null piItem is never asked for its
// physical index.
bool CNAQFRecord::_bItem(const INAItemDescription* piItem, int64_t nIndex, uint32_t* pnOffset, uint32_t* pnWidth,
                         uint32_t* pnByte, unsigned char* pbyMask) const
{
    return _bSlot(piItem, nIndex, pnOffset, pnWidth) &&
           _bFlag(static_cast<uint32_t>(piItem->nGetPhysicalIndice()), pnByte, pbyMask);
}

// The flag field gets one bit per item stored in the file, and the buffer is the flags plus the
// disk record size; a size past 32 bits is refused. Nothing changes until every check passes and
// the block is allocated, so a failure leaves the record as it was.
int CNAQFRecord::bInit(INADataSourceDescription* piSource, eINITTYPE eInit)
{
    if (piSource == nullptr)
        return 0;
    const uint32_t nFlagItems = piSource->nGetNumItemPhysicallyInFic();
    const uint32_t nFlagFieldSize = nFlagFieldSizeFor(nFlagItems);
    const uint64_t nBufferSize = static_cast<uint64_t>(nFlagFieldSize) + piSource->nGetDiskRecordSize();
    if (nBufferSize > UINT32_MAX)
        return 0;

    // Every slot the record will address must lie in the values area: a
    // composite key placed before real items would push them past it.
    const uint64_t nValues = piSource->nGetDiskRecordSize();
    const unsigned nItems = piSource->nGetNumItems();
    // Example: an item at offset 100 with size 4 and dimension 3 must end at 112, within the disk
    // record size. Composite keys are skipped by this check.
    for (unsigned i = 0; i < nItems; ++i) {
        CItemRef item(piSource, i);
        if (item.get() == nullptr || item->bIsComposedKey())
            continue;
        const int64_t nSize = item->nGetItemSize();
        const int64_t nDimension = item->nGetDimension();
        const uint64_t nOffset = static_cast<uint32_t>(item->nGetOffset(0));
        if (nSize < 0 || nDimension < 0 || nOffset + static_cast<uint64_t>(nSize) * static_cast<uint64_t>(nDimension) > nValues)
            return 0;
    }

    // One byte at least, so that an empty record still owns a block.
    unsigned char* pbyBuffer = static_cast<unsigned char*>(std::calloc(std::max<uint64_t>(nBufferSize, 1), 1));
    if (pbyBuffer == nullptr)
        return 0;
    // calloc leaves every flag clear, so each item starts undefined unless defaults are written
    // next.
    _Adopt(pbyBuffer, static_cast<uint32_t>(nBufferSize), nFlagItems, nFlagFieldSize);
    if (eInit == INIT_DEFAULT_VALUES)
        _WriteDefaultValues(piSource);
    return 1;
}

void CNAQFRecord::_WriteDefaultValues(INADataSourceDescription* piSource)
{
    const unsigned nItems = piSource->nGetNumItems();
    for (unsigned i = 0; i < nItems; ++i) {
        CItemRef item(piSource, i);
        if (item.get() == nullptr || item->bIsComposedKey())
            continue;
        // Elements of no width share one flag and hold nothing: one pass is
        // enough.
        const int nDimension = item->nGetItemSize() == 0 ? std::min(item->nGetDimension(), 1) : item->nGetDimension();
        for (int e = 0; e < nDimension; ++e) {
            const CAny* pclDefault = item->pclGetDefaultValue(e);
            // A memo, or a missing, null or empty-typed default, marks the element undefined (a
            // memo's first bytes become 0xFF, any other slot is zeroed); any other default goes
            // through SetItemValue.
            if (item->bMemo() || pclDefault == nullptr || pclDefault->bIsNull() ||
                pclDefault->nGetTypeCode() == ZLTYPE_VIDE)
                SetItemValueDefined(item.get(), 0, static_cast<unsigned>(e));
            else
                SetItemValue(item.get(), pclDefault, static_cast<unsigned>(e));
        }
    }
}

// Points at element nIndex, or at the whole item for a negative index; null when the slot or the
// item's flag bit lies outside the buffer.
unsigned char* CNAQFRecord::pbyGetItemValue(const INAItemDescription* piItem, int nIndex)
{
    uint32_t nOffset, nWidth, nByte;
    unsigned char byMask;
    return _bItem(piItem, nIndex, &nOffset, &nWidth, &nByte, &byMask) ? m_pbyValues + nOffset : nullptr;
}

const unsigned char* CNAQFRecord::pbyGetItemValue(const INAItemDescription* piItem, int nIndex) const
{
    uint32_t nOffset, nWidth, nByte;
    unsigned char byMask;
    return _bItem(piItem, nIndex, &nOffset, &nWidth, &nByte, &byMask) ? m_pbyValues + nOffset : nullptr;
}

const unsigned char* CNAQFRecord::pbyGetWholeItem(const stItemPlace& stPlace, int* pbDefined) const
{
    uint32_t nByte;
    unsigned char byMask;
    *pbDefined = 0;
    if (!_bFlag(stPlace.nPhysicalIndice, &nByte, &byMask) || !stPlace.bItem || m_pbyValues == nullptr ||
        stPlace.nSize < 0)
        return nullptr;
    // The bounds of _bSlot, worked out once for the first element and the
    // whole item (both start at the item's offset): this runs for every
    // column at every write.
    const int64_t nValues = static_cast<int64_t>(m_dwBufferSize) - m_dwFlagFieldSize;
    const int64_t nStart = stPlace.nOffset;
    if (nStart > nValues)
        return nullptr;
    // The flag counts where the first element lies inside the record.
    if (stPlace.nSize <= nValues - nStart)
        *pbDefined = (m_pbyFlags[nByte] & byMask) != 0;
    // The flag and the pointer are judged apart. Example: offset 8, size 4, total 12 and a values
    // area of 16: the first element fits (4 <= 8), so *pbDefined was read, but 12 > 8 gives null.
    return stPlace.nTotal >= 0 && stPlace.nTotal <= nValues - nStart ? m_pbyValues + nStart : nullptr;
}

// One flag per item: the element index is ignored, and element 0's slot stands for the bounds
// check.
int CNAQFRecord::bItemValueDefined(const INAItemDescription* piItem, unsigned) const
{
    uint32_t nOffset, nWidth, nByte;
    unsigned char byMask;
    if (!_bItem(piItem, 0, &nOffset, &nWidth, &nByte, &byMask))
        return 0;
    return (m_pbyFlags[nByte] & byMask) != 0;
}

const unsigned char* CNAQFRecord::pbyGetSlot(const INAItemDescription* piItem, int nIndex, uint32_t* pnWidth,
                                             int* pbDefined) const
{
    uint32_t nOffset, nByte;
    unsigned char byMask;
    *pnWidth = 0;
    *pbDefined = 0;
    // _bSlot may have filled the width before the flag check failed, hence the reset.
    if (!_bItem(piItem, nIndex, &nOffset, pnWidth, &nByte, &byMask)) {
        *pnWidth = 0;
        return nullptr;
    }
    *pbDefined = (m_pbyFlags[nByte] & byMask) != 0;
    return m_pbyValues + nOffset;
}

// Sets or clears the flag at the given physical index and drops its lost text, then prepares the
// slot. A memo gets its first 8 bytes (fewer if narrower) as 0x00 when defined and 0xFF when not;
// any other undefined slot is zeroed, and a defined non-memo slot keeps its bytes. Answers the
// slot and its width for the caller to write into.
unsigned char* CNAQFRecord::_pbySetDefined(const INAItemDescription* piItem, uint32_t nPhysicalIndice, int bDefined,
                                           int64_t nIndex, uint32_t* pnWidth)
{
    uint32_t nByte, nOffset, nWidth;
    unsigned char byMask;
    *pnWidth = 0;
    if (!_bSlot(piItem, nIndex, &nOffset, &nWidth) || !_bFlag(nPhysicalIndice, &nByte, &byMask))
        return nullptr;
    _SetFlag(nByte, byMask, bDefined != 0);
    NA_ForgetLostText(this, nPhysicalIndice);
    unsigned char* pbySlot = m_pbyValues + nOffset;
    if (piItem->bMemo())
        std::memset(pbySlot, bDefined ? 0x00 : 0xFF, std::min<uint32_t>(nWidth, 8));
    else if (!bDefined)
        std::memset(pbySlot, 0, nWidth);
    *pnWidth = nWidth;
    return pbySlot;
}

void CNAQFRecord::SetItemValueDefined(const INAItemDescription* piItem, int bDefined, unsigned nIndex)
{
    uint32_t nWidth = 0;
    if (piItem != nullptr)
        (void)_pbySetDefined(piItem, static_cast<uint32_t>(piItem->nGetPhysicalIndice()), bDefined, nIndex, &nWidth);
}

unsigned char* CNAQFRecord::pbySetItemValueDefined(const INAItemDescription* piItem, int bDefined, unsigned nIndex,
                                                   uint32_t* pnWidth)
{
    *pnWidth = 0;
    if (piItem == nullptr)
        return nullptr;
    return _pbySetDefined(piItem, static_cast<uint32_t>(piItem->nGetPhysicalIndice()), bDefined, nIndex, pnWidth);
}

// Parallel arrays of nCount entries, each for element 0. The flag bit comes from the caller's
// physical indexes, not from the items; a null entry in ppiItems fails its slot check and is
// skipped.
void CNAQFRecord::SetTabItemValueDefined(const INAItemDescription* const* ppiItems, unsigned nCount,
                                         const unsigned* pnPhysicalIndexes, const int* pbDefined)
{
    if (ppiItems == nullptr || pnPhysicalIndexes == nullptr || pbDefined == nullptr)
        return;
    uint32_t nWidth = 0;
    for (unsigned i = 0; i < nCount; ++i)
        (void)_pbySetDefined(ppiItems[i], pnPhysicalIndexes[i], pbDefined[i], 0, &nWidth);
}

// pOut must hold the element's size, or the item's total size for a negative index; nothing is
// written when the slot or flag is out of range.
void CNAQFRecord::GetItemValue(void* pOut, const INAItemDescription* piItem, int nIndex) const
{
    uint32_t nOffset, nWidth, nByte;
    unsigned char byMask;
    if (pOut != nullptr && _bItem(piItem, nIndex, &nOffset, &nWidth, &nByte, &byMask))
        std::memcpy(pOut, m_pbyValues + nOffset, nWidth);
}

// At most the values area is copied, and a shorter input leaves the rest as it was; memmove
// accepts a source inside this buffer. Every flag byte becomes 0xFF, so all items read as defined,
// and all lost text is dropped.
void CNAQFRecord::SetValues(const unsigned char* pbyValues, unsigned long nLength)
{
    if (m_pbyBuffer == nullptr)
        return;
    const unsigned long nValues = m_dwBufferSize - m_dwFlagFieldSize;
    if (pbyValues != nullptr)
        std::memmove(m_pbyValues, pbyValues, std::min(nLength, nValues));
    std::memset(m_pbyFlags, 0xFF, m_dwFlagFieldSize);
    NA_ForgetRecordLostText(this);
}

// Copies flags and values together, up to the smaller buffer; this record's sizes and layout stay
// as they are.
void CNAQFRecord::Copy(const CNAQFRecord* pclOther)
{
    // The host may hand back the very buffer it was given.
    if (pclOther == nullptr || pclOther == this || m_pbyBuffer == nullptr || pclOther->m_pbyBuffer == nullptr)
        return;
    std::memcpy(m_pbyBuffer, pclOther->m_pbyBuffer, std::min(m_dwBufferSize, pclOther->m_dwBufferSize));
    NA_CopyLostText(pclOther, this);
}

// A record without a buffer clones to an empty record; the copied block belongs to the clone, and
// the lost text follows it.
CNAQFRecord* CNAQFRecord::pclGetClone() const
{
    CNAQFRecord* pclClone = new (std::nothrow) CNAQFRecord;
    if (pclClone == nullptr)
        return nullptr;
    if (m_pbyBuffer != nullptr) {
        unsigned char* pbyBuffer = static_cast<unsigned char*>(std::malloc(std::max<uint32_t>(m_dwBufferSize, 1)));
        if (pbyBuffer == nullptr) {
            delete pclClone;
            return nullptr;
        }
        std::memcpy(pbyBuffer, m_pbyBuffer, m_dwBufferSize);
        pclClone->_Adopt(pbyBuffer, m_dwBufferSize, m_dwNbFlagItems, m_dwFlagFieldSize);
        NA_CopyLostText(this, pclClone);
    }
    return pclClone;
}

// Compares sizes first, then every byte, flags included; two empty records are equal, and
// m_dwNbFlagItems is not compared.
int CNAQFRecord::bEquals(const CNAQFRecord* pclOther) const
{
    if (pclOther == nullptr || pclOther->m_dwBufferSize != m_dwBufferSize ||
        pclOther->m_dwFlagFieldSize != m_dwFlagFieldSize)
        return 0;
    if (m_dwBufferSize == 0)
        return 1;
    return std::memcmp(m_pbyBuffer, pclOther->m_pbyBuffer, m_dwBufferSize) == 0;
}

// Writes a header of three 32-bit words in host order (buffer size, flag item count, flag field
// size), then the raw buffer.
int CNAQFRecord::Serialize(unsigned char* pbyOut, unsigned long nLength) const
{
    if (pbyOut == nullptr || nLength < nGetSerializeSize())
        return 0;
    const uint32_t adwHeader[3] = {m_dwBufferSize, m_dwNbFlagItems, m_dwFlagFieldSize};
    std::memcpy(pbyOut, adwHeader, sizeof adwHeader);
    if (m_dwBufferSize > 0)
        std::memcpy(pbyOut + sizeof adwHeader, m_pbyBuffer, m_dwBufferSize);
    return 1;
}

int CNAQFRecord::Deserialize(const unsigned char* pbyIn, unsigned long nLength)
{
    uint32_t adwHeader[3];
    if (pbyIn == nullptr || nLength < sizeof adwHeader)
        return 0;
    std::memcpy(adwHeader, pbyIn, sizeof adwHeader);
    const uint32_t nBufferSize = adwHeader[0];
    const uint32_t nFlagItems = adwHeader[1];
    const uint32_t nFlagFieldSize = adwHeader[2];
    // The counts are checked against each other and against the length
    // before any of them is used.
    if (static_cast<uint64_t>(nBufferSize) + sizeof adwHeader > nLength ||
        nFlagFieldSize != nFlagFieldSizeFor(nFlagItems) || nFlagFieldSize > nBufferSize)
        return 0;
    // Example: 10 flag items need a flag field of exactly 2, a buffer of at least 2 bytes and a
    // length of at least 12 plus the buffer size. When realloc fails the old block stays, so the
    // record is unchanged.
    unsigned char* pbyBuffer =
        static_cast<unsigned char*>(std::realloc(m_pbyBuffer, std::max<uint32_t>(nBufferSize, 1)));
    if (pbyBuffer == nullptr)
        return 0;
    std::memcpy(pbyBuffer, pbyIn + sizeof adwHeader, nBufferSize);
    // Stored before _Adopt, so it sees the same block and does not free what realloc returned.
    m_pbyBuffer = pbyBuffer;
    _Adopt(pbyBuffer, nBufferSize, nFlagItems, nFlagFieldSize);
    return 1;
}

int CNAQFRecord::SaveBuffer(unsigned char* pbyOut, unsigned long nLength) const
{
    if (pbyOut == nullptr || nLength < m_dwBufferSize)
        return 0;
    if (m_dwBufferSize > 0)
        std::memcpy(pbyOut, m_pbyBuffer, m_dwBufferSize);
    return 1;
}

// Only a block of exactly this buffer's size is taken; the flags come from it too, and all lost
// text is dropped.
int CNAQFRecord::LoadBuffer(const unsigned char* pbyIn, unsigned long nLength)
{
    if (pbyIn == nullptr || m_pbyBuffer == nullptr || nLength != m_dwBufferSize)
        return 0;
    std::memmove(m_pbyBuffer, pbyIn, m_dwBufferSize);
    NA_ForgetRecordLostText(this);
    return 1;
}

// The host's slots.
CNAQFRecord* CNAQFRecord::vpclGetClone()
{
    return pclGetClone();
}

void CNAQFRecord::vSetValues(const unsigned char* pbyValues, unsigned long nLength)
{
    SetValues(pbyValues, nLength);
}

unsigned char* CNAQFRecord::vpbyGetItemValue(const INAItemDescription* piItem, int nIndex)
{
    return pbyGetItemValue(piItem, nIndex);
}

const unsigned char* CNAQFRecord::vpbyGetItemValue(const INAItemDescription* piItem, int nIndex) const
{
    return pbyGetItemValue(piItem, nIndex);
}

void CNAQFRecord::vSetItemValue(const INAItemDescription* piItem, const void* pData, unsigned long nLength,
                                unsigned nIndex)
{
    SetItemValue(piItem, pData, nLength, nIndex);
}

void CNAQFRecord::vSetItemValue(const INAItemDescription* piItem, const CAny* pclValue, unsigned nIndex)
{
    SetItemValue(piItem, pclValue, nIndex);
}

void CNAQFRecord::vGetItemValue(CAny* pclValue, const INAItemDescription* piItem, int nIndex) const
{
    GetItemValue(pclValue, piItem, nIndex);
}

void CNAQFRecord::vGetItemValue(void* pOut, const INAItemDescription* piItem, int nIndex)
{
    GetItemValue(pOut, piItem, nIndex);
}

void CNAQFRecord::vSetItemValueDefined(const INAItemDescription* piItem, int bDefined, unsigned nIndex)
{
    // The host marking defined an item other than a memo that is already
    // changes nothing: its value stays, and so does the mark of a text it
    // could not hold.
    if (bDefined && piItem != nullptr && !piItem->bMemo() && bItemValueDefined(piItem, nIndex))
        return;
    SetItemValueDefined(piItem, bDefined, nIndex);
}

int CNAQFRecord::vbItemValueDefined(const INAItemDescription* piItem, unsigned nIndex) const
{
    return bItemValueDefined(piItem, nIndex);
}
