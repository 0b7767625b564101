// The column index of sortable keys over the in-memory B+ tree: building,
// following writes, browsing and positioning.
#include "native/model/cache_index_fixed_size.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "common/system/xmalloc.h"
#include "common/text/any.h"
#include "common/text/convert_key.h"
#include "common/text/qf_convert_key.h"
#include "native/access/statement.h"
#include "native/model/cache_index_twins.h"
#include "native/model/column.h"
#include "native/model/mem_btree.h"
#include "native/model/record.h"
#include "native/model/record_cache.h"
#include "native/model/record_value.h"

namespace {

// The pairs of a bulk load are gathered in one block up to this size (the
// tree copies them once more to sort them); past it, rows go in one by one.
constexpr uint64_t kBulkBytes = uint64_t{64} << 20;

// Fixed keys compare as unsigned bytes, so their order is the one FixedKey encodes; the same
// comparer orders the 4-byte row numbers stored as the tree's values.
int nCompareBytes(const void* pA, const void* pB, unsigned long nSize)
{
    return std::memcmp(pA, pB, nSize);
}

// A record key holds a record's address in its bytes; memcpy reads it without needing the key
// bytes to be aligned for a pointer.
const unsigned char* pbyRecordOf(const void* pKey)
{
    const unsigned char* pby = nullptr;
    std::memcpy(&pby, pKey, sizeof pby);
    return pby;
}

// Keys that are the addresses of records compare as the records do.
int nCompareRecordKeys(const void* pA, const void* pB, unsigned long)
{
    return CNASortKey::s_nCompareRecords(pbyRecordOf(pA), pbyRecordOf(pB));
}

}  // namespace

// The base class's two hooks are bound here: rows in order come from walking the tree, and a
// rewritten row reaches the twins only once they have been built.
CIndexFixedSizeItem::CIndexFixedSizeItem(CNAError* pclError, CNARecordCache* pclCache, CNAColumn* pclColumn,
                                         CNAStatement* pclStatement)
    : CIndexItem(pclError, pclCache, pclColumn, pclStatement)
{
    m_fnRowsInOrder = [this](std::vector<int32_t>* pRows) { return _bRowsInOrder(pRows); };
    m_fnRowWritten = [this](int nRow) {
        if (m_pTwins != nullptr)
            m_pTwins->Rewritten(nRow);
    };
}

CIndexFixedSizeItem::~CIndexFixedSizeItem()
{
    delete m_pclTree;
    XMALLOC_Del_(m_pbyKey);
}

// Big-endian so that byte comparison orders rows by number: row 257 is 00 00 01 01 and sorts
// before row 258, 00 00 01 02.
void CIndexFixedSizeItem::s_RowToBytes(int nRow, unsigned char* pby)
{
    const auto n = static_cast<uint32_t>(nRow);
    pby[0] = static_cast<unsigned char>(n >> 24);
    pby[1] = static_cast<unsigned char>(n >> 16);
    pby[2] = static_cast<unsigned char>(n >> 8);
    pby[3] = static_cast<unsigned char>(n);
}

int CIndexFixedSizeItem::s_nBytesToRow(const unsigned char* pby)
{
    return static_cast<int>(static_cast<uint32_t>(pby[0]) << 24 | static_cast<uint32_t>(pby[1]) << 16 |
                            static_cast<uint32_t>(pby[2]) << 8 | pby[3]);
}

// The key is either FixedKey's bytes or, for record keys, a record's address. With bKeep the
// record is copied into the index's blocks and outlives the call, as an entry that stays in the
// tree needs; otherwise it lives in *psScratch, which must be given and kept alive while the key
// is used. A null value is keyed as NULL.
int CIndexFixedSizeItem::_bKeyOf(const CAny* pclValue, unsigned char* pbyKey, uint8_t nKind, bool bKeep,
                                 std::string* psScratch, const CNARecordValue* pclRow)
{
    CAny clCopy;
    if (pclValue != nullptr)
        clCopy = *pclValue;
    else
        clCopy.SetNull();
    if (m_bRecords) {
        std::string sRecord;
        if (_bServer()) {
            // The server's weights make value records only: a search starts
            // from the value itself.
            const std::string* psRecord = _psRecordOf(clCopy, pclRow);
            if (psRecord == nullptr)
                return 0;
            sRecord = *psRecord;
        } else if (!m_clKeys.bRecord(clCopy, nKind, &sRecord)) {
            return 0;
        }
        const unsigned char* pbyRecord = nullptr;
        if (bKeep) {
            unsigned char* pbyKept = _pbyKeep(sRecord.size());
            if (pbyKept == nullptr) {
                _SetNoMemory();
                return 0;
            }
            std::memcpy(pbyKept, sRecord.data(), sRecord.size());
            pbyRecord = pbyKept;
        } else {
            *psScratch = std::move(sRecord);
            pbyRecord = reinterpret_cast<const unsigned char*>(psScratch->data());
        }
        std::memcpy(pbyKey, &pbyRecord, sizeof pbyRecord);
        return 1;
    }
    m_clKeys.FixedKey(clCopy, pbyKey);
    return 1;
}

// With server weights the kept record itself is the key, with no copy; otherwise the row's value
// record is kept in the blocks, as this key enters the tree.
int CIndexFixedSizeItem::_bKeyOfRow(int nRow, unsigned char* pbyKey)
{
    if (_bServer()) {
        const unsigned char* pbyRecord = _pbyRowRecord(nRow);
        if (pbyRecord == nullptr)
            return 0;
        std::memcpy(pbyKey, &pbyRecord, sizeof pbyRecord);
        return 1;
    }
    CAny clValue;
    return _bGetRecordValue(&clValue, nRow) && _bKeyOf(&clValue, pbyKey, CNASortKey::kValueRecord, true);
}

int CIndexFixedSizeItem::bCompareRowWith(int nRow, const CAny& clValue, uint8_t nKind, int* pnOrder)
{
    // With server weights only a value record can be asked of the server, so a prefix's bound
    // returns 0.
    if (m_pclTree == nullptr || (_bServer() && nKind != CNASortKey::kValueRecord))
        return 0;
    // Both keys are built in local buffers, leaving m_pbyKey and the tree's position untouched;
    // the result is the comparer's sign reduced to -1, 0 or 1.
    std::vector<unsigned char> row(m_nKeySize);
    std::vector<unsigned char> value(m_nKeySize);
    std::string sRow;
    std::string sValue;
    if (_bServer()) {
        if (!_bKeyOfRow(nRow, row.data()))
            return 0;
    } else {
        CAny clRow;
        if (!_bGetRecordValue(&clRow, nRow) ||
            !_bKeyOf(&clRow, row.data(), CNASortKey::kValueRecord, false, &sRow))
            return 0;
    }
    if (!_bKeyOf(&clValue, value.data(), nKind, false, &sValue))
        return 0;
    const int nOrder = m_bRecords ? nCompareRecordKeys(row.data(), value.data(), m_nKeySize)
                                  : nCompareBytes(row.data(), value.data(), m_nKeySize);
    *pnOrder = nOrder < 0 ? -1 : nOrder > 0 ? 1 : 0;
    return 1;
}

int CIndexFixedSizeItem::bInit()
{
    // A built tree means bInit already succeeded, so it is not rebuilt.
    if (m_pclTree != nullptr)
        return 1;
    if (m_pclColumn == nullptr || m_pclCache == nullptr)
        return 0;
    // The fixed kind stores its key bytes in the tree; every other kind stores a record's address
    // and compares through the records.
    m_bRecords = m_clKeys.eGetKind() != CNASortKey::kFixed;
    const unsigned long nKeySize = m_bRecords ? sizeof(const unsigned char*) : m_clKeys.nFixedKeySize();
    // A fixed key wider than the tree's 32-bit key size is reported as no memory.
    if (nKeySize > UINT32_MAX) {
        _SetNoMemory();
        return 0;
    }
    m_nKeySize = static_cast<uint32_t>(nKeySize);
    m_pbyKey = static_cast<unsigned char*>(XMALLOC_pNew_(m_nKeySize));
    // Keys of m_nKeySize bytes and values of 4 bytes (the row number), both compared by the
    // comparers chosen here.
    m_pclTree = CMemBTree::pclCreate(m_nKeySize, 4, m_bRecords ? nCompareRecordKeys : nCompareBytes, nCompareBytes, 0);
    // m_pclTree is left null so the index counts as unbuilt; m_pbyKey, if it was allocated, is
    // freed by the destructor.
    if (m_pbyKey == nullptr || m_pclTree == nullptr) {
        delete m_pclTree;
        m_pclTree = nullptr;
        _SetNoMemory();
        return 0;
    }
    // Every row's record is asked for first, in batches, so that _bKeyOfRow then finds each one
    // kept.
    if (_bServer() && !_bWeighRows())
        return 0;
    return _bLoadRows();
}

int CIndexFixedSizeItem::_bLoadRows()
{
    // Only rows in state NA_RS_PRESENT enter; they are counted first to size the bulk arrays.
    const int nRows = m_pclCache->nGetRowCount();
    int nPresent = 0;
    for (int i = 0; i < nRows; ++i)
        nPresent += m_pclCache->eGetRecordState(i) == NA_RS_PRESENT;
    unsigned char abyRow[4];
    if (nPresent == 0)
        return 1;
    // With 8-byte record addresses each entry takes 12 bytes, so up to 5,592,405 rows (64 MiB /
    // 12) are loaded in bulk; more go in one by one.
    if (static_cast<uint64_t>(nPresent) * (m_nKeySize + 4u) <= kBulkBytes) {
        auto* pbyKeys = static_cast<unsigned char*>(XMALLOC_pNew_(static_cast<size_t>(nPresent) * m_nKeySize));
        auto* pbyRows = static_cast<unsigned char*>(XMALLOC_pNew_(static_cast<size_t>(nPresent) * 4));
        int bOk = pbyKeys != nullptr && pbyRows != nullptr;
        if (!bOk)
            _SetNoMemory();
        // k counts present rows only, so both arrays stay packed with key k paired with row k; the
        // loop stops at the first key that cannot be made.
        for (int i = 0, k = 0; bOk && i < nRows; ++i) {
            if (m_pclCache->eGetRecordState(i) != NA_RS_PRESENT)
                continue;
            bOk = _bKeyOfRow(i, pbyKeys + static_cast<size_t>(k) * m_nKeySize);
            s_RowToBytes(i, pbyRows + static_cast<size_t>(k) * 4);
            ++k;
        }
        // Every (key, row) differs from the others: only memory can fail
        // the load.
        if (bOk && !(bOk = m_pclTree->bLoadBulk(pbyKeys, pbyRows, nPresent)))
            _SetNoMemory();
        XMALLOC_Del_(pbyKeys);
        XMALLOC_Del_(pbyRows);
        return bOk;
    }
    // Each present row is inserted in row order through m_pbyKey; on a failure the rows entered so
    // far stay in the tree.
    for (int i = 0; i < nRows; ++i) {
        if (m_pclCache->eGetRecordState(i) != NA_RS_PRESENT)
            continue;
        if (!_bKeyOfRow(i, m_pbyKey))
            return 0;
        s_RowToBytes(i, abyRow);
        if (!m_pclTree->bInsert(m_pbyKey, abyRow)) {
            _SetNoMemory();
            return 0;
        }
    }
    return 1;
}

// Fills the shared m_pbyKey and the row's bytes, from the value given or else from the row's
// cached value.
int CIndexFixedSizeItem::_bEntryOf(int nRow, const CAny* pclValue, unsigned char* pbyRow, bool bKeep,
                                   std::string* psScratch)
{
    if (pclValue != nullptr) {
        if (!_bKeyOf(pclValue, m_pbyKey, CNASortKey::kValueRecord, bKeep, psScratch))
            return 0;
    } else {
        CAny clValue;
        if (!_bGetRecordValue(&clValue, nRow) ||
            !_bKeyOf(&clValue, m_pbyKey, CNASortKey::kValueRecord, bKeep, psScratch))
            return 0;
    }
    s_RowToBytes(nRow, pbyRow);
    return 1;
}

int CIndexFixedSizeItem::bInsertRecord(int nRow, CAny* pclValue)
{
    unsigned char abyRow[4];
    if (m_pclTree == nullptr || nRow < 0)
        return 0;
    // Bumped before anything can fail, so a prepared server search counts as stale even when the
    // insert does not finish.
    ++m_nGeneration;
    if (_bServer()) {
        // The row's record is kept first (of the value given, or of its cached one); its kept
        // address then becomes the key.
        if (!_bKeepRowRecord(nRow, pclValue) || !_bKeyOfRow(nRow, m_pbyKey))
            return 0;
        s_RowToBytes(nRow, abyRow);
    } else if (!_bEntryOf(nRow, pclValue, abyRow, true, nullptr)) {
        return 0;
    }
    if (!m_pclTree->bInsert(m_pbyKey, abyRow))
        return 0;
    // The twins, once built, learn the new row; their failure does not fail the insert.
    if (m_pTwins != nullptr)
        (void)m_pTwins->bEnter(nRow);
    return 1;
}

int CIndexFixedSizeItem::bDeleteRecord(int nRow, CAny* pclValue)
{
    // Without a tree, or for a negative row, there is nothing to remove, and that counts as
    // success.
    if (m_pclTree == nullptr || nRow < 0)
        return 1;
    ++m_nGeneration;
    unsigned char abyRow[4];
    std::string sScratch;
    // A row of the server's weights leaves with the record it came with.
    if (_bServer() && _pbyKept(nRow) != nullptr) {
        (void)_bKeyOfRow(nRow, m_pbyKey);
        s_RowToBytes(nRow, abyRow);
    } else if (!_bEntryOf(nRow, pclValue, abyRow, false, &sScratch)) {
        return 0;
    }
    (void)m_pclTree->bDelete(m_pbyKey, abyRow);
    if (m_pTwins != nullptr)
        m_pTwins->Leave(nRow);
    return 1;
}

int CIndexFixedSizeItem::_bAdvance(int64_t nCount)
{
    // Counts come from the host: beyond what a 32-bit move can make they
    // fail like any move past the ends.
    const int n = static_cast<int>(std::clamp<int64_t>(nCount, -INT_MAX, INT_MAX));
    // Clamping to -INT_MAX rather than INT_MIN keeps the negated count in range; a move of 0
    // reports whether the tree stands on an entry.
    int nMoved = 0;
    return m_pclTree->bAdvance(n, &nMoved, 0);
}

// From the current entry, passes in the direction over entries inside the prefix's low and high
// bounds whose values the keys do not match, stopping on the first match or the first entry
// outside the bounds. Returns 1 also when the bounds cannot be made or a row cannot be read, and 0
// when the tree runs off an end. Prefixes come only with text keys, so each key holds a record's
// address.
int CIndexFixedSizeItem::_bSkipUnfound(int nDirection, const CAny* pclSearch)
{
    if (!m_clKeys.bRecord(*pclSearch, CNASortKey::kLowBound, &m_sLow) ||
        !m_clKeys.bRecord(*pclSearch, CNASortKey::kHighBound, &m_sHigh))
        return 1;
    // The bounds live in the members m_sLow and m_sHigh, so these pointers stay valid through the
    // walk.
    const auto* pbyLow = reinterpret_cast<const unsigned char*>(m_sLow.data());
    const auto* pbyHigh = reinterpret_cast<const unsigned char*>(m_sHigh.data());
    for (;;) {
        const void* pKey = m_pclTree->pReadKey();
        const auto* pbyRow = static_cast<const unsigned char*>(m_pclTree->pReadValue());
        if (pKey == nullptr || pbyRow == nullptr)
            return 0;
        const unsigned char* pbyRecord = pbyRecordOf(pKey);
        if (CNASortKey::s_nCompareRecords(pbyRecord, pbyLow) < 0 || CNASortKey::s_nCompareRecords(pbyRecord, pbyHigh) > 0)
            return 1;
        CAny clValue;
        if (!_bGetRecordValue(&clValue, s_nBytesToRow(pbyRow)) || m_clKeys.bMatches(clValue, *pclSearch, 1))
            return 1;
        int nMoved = 0;
        if (!m_pclTree->bAdvance(nDirection, &nMoved, 0))
            return 0;
    }
}

int CIndexFixedSizeItem::_bMove(int64_t nCount, const CAny* pclSearch, int bPrefix)
{
    // Without a generic search a single tree move covers the whole count; with one, each step is
    // followed by a skip, so a count of 3 goes to the third found entry inside the bounds.
    if (pclSearch == nullptr || !bPrefix || nCount == 0)
        return _bAdvance(nCount);
    const int nDirection = nCount > 0 ? 1 : -1;
    for (int64_t k = 0; k < (nCount > 0 ? nCount : -nCount); ++k) {
        if (!_bAdvance(nDirection) || !_bSkipUnfound(nDirection, pclSearch))
            return 0;
    }
    return 1;
}

int CIndexFixedSizeItem::bGetRecordPosition(eNA_PARSEDIRECTION eDirection, int nCount, int* pnRow,
                                            unsigned* pnDuplicateIndex)
{
    // The outputs are reset first, so every early return reports no row; an empty tree succeeds
    // with none.
    if (pnRow != nullptr)
        *pnRow = -1;
    if (pnDuplicateIndex != nullptr)
        *pnDuplicateIndex = 0;
    if (m_pclTree == nullptr || m_pclTree->nGetNumRecord() == 0)
        return 1;
    const int64_t n = nCount;
    int bPrefix = 0;
    const CAny* pclSearch = _pclGetSearch(&bPrefix);
    int bMoved = 0;
    // A search on server-weighed texts walks the prepared search's found positions; every other
    // case moves in the tree's own order.
    if (!(pclSearch != nullptr && _bServer() ? _bServerSearchMove(eDirection, n, pclSearch, bPrefix, &bMoved)
                                             : _bMoveInOrder(eDirection, n, pclSearch, bPrefix, &bMoved)))
        return 0;
    const auto* pbyRow = static_cast<const unsigned char*>(m_pclTree->pReadValue());
    // A failed move, past an end, still returns 1 with row -1.
    if (!bMoved || pbyRow == nullptr)
        return 1;
    const int nRow = s_nBytesToRow(pbyRow);
    if (pnRow != nullptr)
        *pnRow = nRow;
    // The twins are counted only when the key has more than one entry.
    if (pnDuplicateIndex != nullptr && m_pclTree->nNumDuplicates() > 1)
        return _bDuplicateIndex(nRow, pnDuplicateIndex);
    return 1;
}

int CIndexFixedSizeItem::_bMoveInOrder(eNA_PARSEDIRECTION eDirection, int64_t n, const CAny* pclSearch, int bPrefix,
                                       int* pbMoved)
{
    *pbMoved = 0;
    std::string sScratch;
    int bMoved = 0;
    switch (static_cast<int>(eDirection)) {
    case 0:
        // The tree stays where it was when the search finds nothing: that
        // place is no answer. A prefix starts at its lower bound.
        if (pclSearch != nullptr) {
            if (!_bKeyOf(pclSearch, m_pbyKey, bPrefix ? CNASortKey::kLowBound : CNASortKey::kValueRecord, false,
                         &sScratch) ||
                m_pclTree->pSearch(m_pbyKey, 0) == nullptr || (bPrefix && !_bSkipUnfound(1, pclSearch)))
                return 1;
        } else {
            m_pclTree->GotoFirstRecord();
        }
        // Landing on the first entry and then moving n - 1 more, so count 1 is the first entry
        // itself.
        bMoved = _bMove(n - 1, pclSearch, bPrefix);
        break;
    case 1:
        // An exact search goes to its key's last entry, a prefix to the last entry not above its
        // high bound, then skips backwards over entries it does not find.
        if (pclSearch != nullptr) {
            if (!_bKeyOf(pclSearch, m_pbyKey, bPrefix ? CNASortKey::kHighBound : CNASortKey::kValueRecord, false,
                         &sScratch) ||
                m_pclTree->pSearch(m_pbyKey, CMemBTree::kSearchLast) == nullptr ||
                (bPrefix && !_bSkipUnfound(-1, pclSearch)))
                return 1;
        } else {
            m_pclTree->MoveTo(m_pclTree->nGetNumRecord() - 1);
        }
        // From the last entry, count 1 stays put and count 2 moves one entry back.
        bMoved = _bMove(1 - n, pclSearch, bPrefix);
        break;
    case 2:
        bMoved = _bMove(n, pclSearch, bPrefix);
        break;
    case 3:
        bMoved = _bMove(-n, pclSearch, bPrefix);
        break;
    default:
        // An unknown direction stays put and reports whether the tree stands on an entry.
        bMoved = _bAdvance(0);
        break;
    }
    *pbMoved = bMoved;
    return 1;
}

CIndexTwins* CIndexFixedSizeItem::_pclTwins()
{
    // The twins are built at most once: a failure is remembered in m_bTwinsFailed, so later calls
    // fall back to walking without trying again.
    if (m_pTwins != nullptr || m_bTwinsFailed)
        return m_pTwins.get();
    std::vector<int32_t> rows;
    m_pTwins.reset(new (std::nothrow) CIndexTwins(m_pclCache));
    bool bBuilt = false;
    try {
        // The twins are built from the rows in the tree's order; a bad_alloc thrown while building
        // counts as failure.
        bBuilt = m_pTwins != nullptr && _bRowsInOrder(&rows) && m_pTwins->bBuild(rows);
    } catch (const std::bad_alloc&) {
        bBuilt = false;
    }
    if (!bBuilt) {
        m_pTwins.reset();
        m_bTwinsFailed = true;
    }
    return m_pTwins.get();
}

int CIndexFixedSizeItem::_bDuplicateIndex(int nRow, unsigned* pnIndex)
{
    CIndexTwins* pTwins = _pclTwins();
    const int64_t nRank = pTwins != nullptr ? pTwins->nRank(nRow) : -1;
    // A negative rank (twins unavailable, or the row unknown to them) falls back to walking the
    // tree; a rank found is capped at INT32_MAX.
    if (nRank < 0)
        return _bWalkedDuplicateIndex(nRow, pnIndex);
    *pnIndex = static_cast<unsigned>(std::min<int64_t>(nRank, INT32_MAX));
    return 1;
}

// Walks back from the current entry while the key stays the same, counting rows that bEquals finds
// equal to this row, then steps forward as many times to return. For example, entries r1, r2, r3
// share a key, the walk starts on r3, and only r1 equals r3: two steps back, a count of 1, two
// steps forward.
int CIndexFixedSizeItem::_bWalkedDuplicateIndex(int nRow, unsigned* pnIndex)
{
    const CNARecordValue* pclRow = _pclReadRow(nRow);
    const auto* pbyKey = static_cast<const unsigned char*>(m_pclTree->pReadKey());
    if (pclRow == nullptr || pbyKey == nullptr)
        return 0;
    // Every entry of the key in front of this one: its twins need not
    // follow each other.
    const std::vector<unsigned char> key(pbyKey, pbyKey + m_nKeySize);
    const auto bSameKey = [&] {
        const void* pKey = m_pclTree->pReadKey();
        return pKey != nullptr && (m_bRecords ? nCompareRecordKeys(pKey, key.data(), m_nKeySize)
                                              : nCompareBytes(pKey, key.data(), m_nKeySize)) == 0;
    };
    unsigned nEqual = 0;
    int nSteps = 0;
    int nMoved = 0;
    while (m_pclTree->bAdvance(-1, &nMoved, 0)) {
        ++nSteps;
        const auto* pbyRow = static_cast<const unsigned char*>(m_pclTree->pReadValue());
        if (pbyRow == nullptr || !bSameKey())
            break;
        nEqual += m_pclCache->bEquals(s_nBytesToRow(pbyRow), pclRow, 1) != 0;
    }
    if (nSteps > 0)
        (void)m_pclTree->bAdvance(nSteps, &nMoved, 0);
    *pnIndex = nEqual;
    return 1;
}

int CIndexFixedSizeItem::nGetCurrentRecordId()
{
    const auto* pbyRow = m_pclTree != nullptr ? static_cast<const unsigned char*>(m_pclTree->pReadValue()) : nullptr;
    return pbyRow != nullptr ? s_nBytesToRow(pbyRow) : -1;
}

int CIndexFixedSizeItem::nGetRecordNbr()
{
    return m_pclTree != nullptr ? m_pclTree->nGetNumRecord() : 0;
}

int CIndexFixedSizeItem::nGetPreviousRecordNbr()
{
    if (m_pclTree == nullptr)
        return 0;
    int nMoved = 0;
    (void)m_pclTree->bAdvance(-INT_MAX, &nMoved, 0);
    return -nMoved;
}

int CIndexFixedSizeItem::bSetCurrentPos(int nRow, int nSkip, int* pbFound)
{
    if (pbFound != nullptr)
        *pbFound = 0;
    if (m_pclTree == nullptr || nRow < -1)
        return 0;
    // The record is sought by its own text as the server sent it, as its
    // row was weighed: the '?' its 8-bit item holds weighs as another text.
    CAny clValue;
    std::string sScratch;
    const CNARecordValue* pclOriginal = nullptr;
    // The key is always the current record's original value, weighed from its own server text when
    // that is given; nRow's cached value is not used.
    if (!_bGetOriginalValue(&clValue, &pclOriginal) ||
        !_bKeyOf(&clValue, m_pbyKey, CNASortKey::kValueRecord, false, &sScratch, pclOriginal))
        return 0;
    if (nRow != -1) {
        unsigned char abyRow[4];
        s_RowToBytes(nRow, abyRow);
        // Both the key and the row must match, so a row whose cached value differs from the
        // original's is not found there.
        const int bFound = m_pclTree->bFindRecord(m_pbyKey, abyRow);
        if (pbFound != nullptr)
            *pbFound = bFound;
        return 1;
    }
    if (m_pclTree->pSearch(m_pbyKey, CMemBTree::kSearchExact) == nullptr) {
        // The place the key would take: before the next greater key, or the
        // end (no current row) when none is greater; never where the tree
        // happened to be.
        if (m_pclTree->pSearch(m_pbyKey, 0) == nullptr)
            m_pclTree->GotoEnd();
        return 1;
    }
    // The key exists: pSearch with kSearchExact has placed the tree on it.
    int bFound = 1;
    _FindOriginalRow(nSkip, &bFound);
    if (pbFound != nullptr)
        *pbFound = bFound;
    return 1;
}

void CIndexFixedSizeItem::_FindOriginalRow(int nSkip, int* pbFound)
{
    CNARecord* pclRecord = _pclGetRecordNoRef();
    const CNARecordValue* pclOriginal = pclRecord != nullptr ? pclRecord->pclGetOriginalRecordValueNoRef() : nullptr;
    auto bEqualsOriginal = [&] {
        const auto* pbyRow = static_cast<const unsigned char*>(m_pclTree->pReadValue());
        return pbyRow != nullptr && pclOriginal != nullptr &&
               m_pclCache->bEquals(s_nBytesToRow(pbyRow), pclOriginal, 1) != 0;
    };
    int nMoved = 0;
    const int nDuplicates = m_pclTree->nNumDuplicates();
    // The twin of the rank given, found by the twins where they can tell
    // (its key is the record's: twins share their values).
    CIndexTwins* pTwins = nDuplicates > 1 && pclOriginal != nullptr ? _pclTwins() : nullptr;
    // When the twins can name the row of rank nSkip and the tree holds it under this key, the
    // position is set there and the search ends.
    const int nTwin = pTwins != nullptr ? pTwins->nTwin(pclOriginal, nSkip) : -1;
    if (nTwin >= 0) {
        unsigned char abyRow[4];
        s_RowToBytes(nTwin, abyRow);
        if (m_pclTree->bFindRecord(m_pbyKey, abyRow))
            return;
    }
    // The key's entries from its first: the first equal row, then nSkip more
    // equal rows, the others passed over; back to the first equal row when
    // there are fewer.
    int nSteps = 0;
    // First, at most nDuplicates - 1 steps look for any row equal to the original; when none is
    // found the tree goes back to the key's first entry and *pbFound becomes 0.
    if (nDuplicates > 1) {
        bool bHit = bEqualsOriginal();
        while (!bHit && nSteps + 1 < nDuplicates && m_pclTree->bAdvance(1, &nMoved, 0)) {
            ++nSteps;
            bHit = bEqualsOriginal();
        }
        if (!bHit) {
            *pbFound = 0;
            if (nSteps > 0)
                (void)m_pclTree->bAdvance(-nSteps, &nMoved, 0);
            return;
        }
    }
    // A key with a single entry skips both scans and is taken as found without comparing rows.
    int nWalked = 0;
    int nEqual = 0;
    // Then up to nSkip more equal rows, staying inside the key's entries. With 5 entries, nSkip 2
    // and equal rows at entries 1 and 3, the walk finds only one more, so it steps back to entry
    // 1.
    while (nEqual < nSkip && nSteps + nWalked + 1 < nDuplicates && m_pclTree->bAdvance(1, &nMoved, 0)) {
        ++nWalked;
        nEqual += bEqualsOriginal() ? 1 : 0;
    }
    if (nEqual < nSkip && nWalked > 0)
        (void)m_pclTree->bAdvance(-nWalked, &nMoved, 0);
}

int CIndexFixedSizeItem::_nRowHere() const
{
    const auto* pbyRow = static_cast<const unsigned char*>(m_pclTree->pReadValue());
    return pbyRow != nullptr ? s_nBytesToRow(pbyRow) : -1;
}

int CIndexFixedSizeItem::_bRowsInOrder(std::vector<int32_t>* pRows)
{
    pRows->clear();
    if (m_pclTree == nullptr)
        return 1;
    // The walk moves the tree: it comes back to where it stood.
    int nMoved = 0;
    // The tree's index is taken before the walk, since nGetPreviousRecordNbr itself moves it to
    // the first entry.
    const bool bOnRecord = m_pclTree->bAdvance(0, &nMoved, 0) != 0;
    const int nAt = bOnRecord ? nGetPreviousRecordNbr() : -1;
    pRows->reserve(static_cast<size_t>(m_pclTree->nGetNumRecord()));
    m_pclTree->GotoFirstRecord();
    // Rows are read from the first entry to the last; an entry without a value is recorded as -1.
    for (bool bOn = m_pclTree->nGetNumRecord() > 0; bOn; bOn = m_pclTree->bAdvance(1, &nMoved, 0) != 0)
        pRows->push_back(_nRowHere());
    // The tree goes back to the entry it stood on, or to the end when it stood on none.
    if (bOnRecord)
        m_pclTree->MoveTo(nAt);
    else
        m_pclTree->GotoEnd();
    return 1;
}

// Steps through the prepared search's positions rather than the tree's entries. Each step goes
// from the current index to the next position _nServerStep gives, and the tree moves there only
// when all of the count's steps land inside it. A count of 0 reports whether the tree stands on an
// entry.
int CIndexFixedSizeItem::_bServerMove(int64_t nCount)
{
    if (nCount == 0)
        return _bAdvance(0);
    const int nDirection = nCount > 0 ? 1 : -1;
    int64_t nAt = nGetPreviousRecordNbr();
    for (int64_t k = 0; k < (nCount > 0 ? nCount : -nCount); ++k) {
        nAt = _nServerStep(nAt, nDirection);
        if (nAt < 0 || nAt >= m_pclTree->nGetNumRecord())
            return 0;
    }
    m_pclTree->MoveTo(static_cast<int>(nAt));
    return 1;
}

int CIndexFixedSizeItem::_bServerSearchMove(eNA_PARSEDIRECTION eDirection, int64_t nCount, const CAny* pclSearch,
                                            int bGeneric, int* pbMoved)
{
    *pbMoved = 0;
    // The search is prepared, or kept while still current; only a server that cannot be asked
    // fails the call.
    if (!_bPrepareServerSearch(*pclSearch, bGeneric))
        return 0;
    std::string sScratch;
    switch (static_cast<int>(eDirection)) {
    case 0:
    case 1: {
        const bool bFirst = static_cast<int>(eDirection) == 0;
        // First or last starts on the first or last found position.
        const int64_t nFound = _nServerStart(!bFirst);
        if (nFound >= 0) {
            m_pclTree->MoveTo(static_cast<int>(nFound));
        } else {
            // Nothing found: where the value would stand, as on the server
            // the rows after it follow.
            if (!_bKeyOf(pclSearch, m_pbyKey, CNASortKey::kValueRecord, false, &sScratch))
                return 0;
            if (m_pclTree->pSearch(m_pbyKey, bFirst ? 0 : CMemBTree::kSearchLast) == nullptr)
                return 1;
        }
        *pbMoved = _bServerMove(bFirst ? nCount - 1 : 1 - nCount);
        return 1;
    }
    // Next and previous move among found positions only.
    case 2:
        *pbMoved = _bServerMove(nCount);
        return 1;
    case 3:
        *pbMoved = _bServerMove(-nCount);
        return 1;
    // An unknown direction stays put and reports whether the tree stands on an entry.
    default:
        *pbMoved = _bAdvance(0);
        return 1;
    }
}
