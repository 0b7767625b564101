// The twins of an index's rows: their hashes, the tree of (hash, row) keys,
// and the ranks read from it.
#include "native/model/cache_index_twins.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "common/text/any.h"
#include "native/model/convert_variant.h"
#include "native/model/mem_btree.h"
#include "native/model/qf_record.h"
#include "native/model/record_cache.h"
#include "native/model/record_memo.h"
#include "native/model/record_value.h"
#include "native/model/variant_any.h"

namespace {

// Keys are 8 hash bytes then 4 row bytes, both high byte first, so a byte comparison orders them
// by hash and then by row.
constexpr unsigned long kKeySize = 12;

// With the layout of s_Key, memcmp ranks keys as the numbers (hash, row) compare, which keeps each
// hash's rows together in the tree, lowest row first.
int nCompareKeys(const void* pA, const void* pB, unsigned long nSize)
{
    return std::memcmp(pA, pB, nSize);
}

// r must lie between 1 and 63; the callers pass 31 and 27.
uint64_t nRotate(uint64_t n, int r)
{
    return n << r | n >> (64 - r);
}

// 64-bit words mixed in, then the tail and the length; a final scramble
// spreads every bit.
uint64_t nHashBytes(uint64_t nSeed, const unsigned char* pby, uint64_t n)
{
    constexpr uint64_t kA = 0x87C37B91114253D5ull;
    constexpr uint64_t kB = 0x4CF5AD432745937Full;
    uint64_t h = nSeed;
    uint64_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t k = 0;
        std::memcpy(&k, pby + i, 8);
        h ^= nRotate(k * kA, 31) * kB;
        h = nRotate(h, 27) * 5 + 0x52DCE729;
    }
    // The 0 to 7 bytes past the last whole word are packed low byte first. The length is then
    // mixed in, so "ABC" and "ABC\0" get the same tail word but still hash apart.
    uint64_t k = 0;
    for (uint64_t j = 0; i + j < n; ++j)
        k |= static_cast<uint64_t>(pby[i + j]) << (8 * j);
    h ^= nRotate(k * kA, 31) * kB ^ n;
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    return h ^ h >> 33;
}

// A memo entry as the set's equality takes it: none (null, NULL, empty) or
// a value.
bool bNoMemo(const CNAConvertVariant* pclValue)
{
    return pclValue == nullptr || pclValue->eGetVarType() == NA_VT_NONE || pclValue->pclGetValue()->bIsNull() ||
           pclValue->pclGetValue()->nGetTypeCode() == ZLTYPE_VIDE;
}

}  // namespace

CIndexTwins::CIndexTwins(CNARecordCache* pclCache) : m_pclCache(pclCache) {}

CIndexTwins::~CIndexTwins() = default;

bool CIndexTwins::s_bHash(const unsigned char* pbyBytes, uint64_t nBytes, const CNARecordMemo* pclMemo,
                          uint64_t* pnHash)
{
    // The fixed record bytes are hashed first, then each memo value is chained on from that
    // result.
    uint64_t h = nHashBytes(0x9E3779B97F4A7C15ull, pbyBytes, nBytes);
    // Entries none at the end count as none beyond the set: they are left
    // out, those between values counted.
    int nNone = 0;
    for (int i = 0; pclMemo != nullptr && i < pclMemo->nGetCount(); ++i) {
        const CNAConvertVariant* pclValue = pclMemo->pclGetNoRef(i);
        if (bNoMemo(pclValue)) {
            ++nNone;
            continue;
        }
        // A value that is not a CAny cannot be hashed. The false return makes the caller mark this
        // row's hash, so its rows get no rank or twin.
        if (pclValue->eGetVarType() != NA_VT_ANY)
            return false;
        unsigned long nData = 0;
        const void* pData = NA_pGetAnyData(*pclValue->pclGetValue(), &nData);
        if (pData == nullptr)
            return false;
        // Only the value's useful size is hashed, and never more than the data length read.
        const uint64_t nUseful = std::min<uint64_t>(NA_nGetAnyUtilSize(*pclValue->pclGetValue()), nData);
        // The seed carries the entry's index and the count of none entries just before it. For [v,
        // none, w], w is seeded with 2 and 1. Moving a value to another slot therefore changes the
        // hash.
        h = nHashBytes(h ^ (static_cast<uint64_t>(i) << 32 | static_cast<uint64_t>(nNone)),
                       static_cast<const unsigned char*>(pData), nUseful);
        nNone = 0;
    }
    *pnHash = h;
    return true;
}

// Returns false when the cache has no bytes for the row or its memo cannot be hashed. *pnHash is
// then left as it was.
bool CIndexTwins::_bRowHash(int nRow, uint64_t* pnHash) const
{
    uint64_t nBytes = 0;
    const unsigned char* pbyBytes = m_pclCache->GetRecordTable().pbyGetElement(nRow, &nBytes);
    return pbyBytes != nullptr && s_bHash(pbyBytes, nBytes, m_pclCache->pclGetMemoNoRef(nRow), pnHash);
}

// Rows are alike only when their record bytes match in length and content and their memos are
// equal by g_bEqualsNARecordMemo. A hash match alone is never taken as equality.
bool CIndexTwins::bAlike(int a, int b) const
{
    uint64_t nA = 0;
    uint64_t nB = 0;
    const unsigned char* pbyA = m_pclCache->GetRecordTable().pbyGetElement(a, &nA);
    const unsigned char* pbyB = m_pclCache->GetRecordTable().pbyGetElement(b, &nB);
    return pbyA != nullptr && pbyB != nullptr && nA == nB && std::memcmp(pbyA, pbyB, nA) == 0 &&
           CNARecordMemo::g_bEqualsNARecordMemo(m_pclCache->pclGetMemoNoRef(a), m_pclCache->pclGetMemoNoRef(b));
}

void CIndexTwins::s_Key(uint64_t nHash, uint32_t nRow, unsigned char* pbyKey)
{
    // High byte first: the bytes sort as the numbers do.
    for (int i = 0; i < 8; ++i)
        pbyKey[i] = static_cast<unsigned char>(nHash >> (56 - 8 * i));
    // The row is cast to 32 bits, so the key holds its low 32 bits.
    for (int i = 0; i < 4; ++i)
        pbyKey[8 + i] = static_cast<unsigned char>(nRow >> (24 - 8 * i));
}

// Rebuilds everything from scratch. hashes and entered are sized to the cache's row count, and
// rows outside 0 to count-1 are skipped.
bool CIndexTwins::bBuild(const std::vector<int32_t>& rows)
{
    m_pTree.reset();
    m_hashes.clear();
    m_entered.clear();
    m_marked.clear();
    const int nRows = m_pclCache->nGetRowCount();
    try {
        m_hashes.assign(static_cast<size_t>(std::max(nRows, 0)), 0);
        m_entered.assign(static_cast<size_t>(std::max(nRows, 0)), 0);
        std::vector<std::pair<uint64_t, int32_t>> keyed;
        keyed.reserve(rows.size());
        for (const int32_t nRow : rows) {
            if (nRow < 0 || nRow >= nRows)
                continue;
            uint64_t nHash = 0;
            const bool bHashed = _bRowHash(nRow, &nHash);
            m_hashes[static_cast<size_t>(nRow)] = nHash;
            m_entered[static_cast<size_t>(nRow)] = 1;
            // nHash stays 0 here, so hash 0 is marked along with any rows that really hash to 0.
            if (!bHashed)
                m_marked.insert(nHash);
            keyed.emplace_back(nHash, nRow);
        }
        std::sort(keyed.begin(), keyed.end());
        // Each row alike the first of its hash, or the hash is marked.
        for (size_t i = 1, nFirst = 0; i < keyed.size(); ++i) {
            // The keys are sorted, so each run of one hash starts at its lowest row. Every later
            // row is checked against that one: if rows 3 and 7 share a hash but differ, the hash
            // is marked.
            if (keyed[i].first != keyed[nFirst].first)
                nFirst = i;
            else if (!bAlike(keyed[nFirst].second, keyed[i].second))
                m_marked.insert(keyed[i].first);
        }
        std::vector<unsigned char> keys(keyed.size() * kKeySize);
        for (size_t i = 0; i < keyed.size(); ++i)
            s_Key(keyed[i].first, static_cast<uint32_t>(keyed[i].second), keys.data() + i * kKeySize);
        // The keys reach the tree already sorted in the comparer's order. On failure there is no
        // tree, and bEnter, Leave, nRank and nTwin do nothing until the next build.
        m_pTree.reset(CMemBTree::pclCreate(kKeySize, 0, nCompareKeys, nullptr, 0));
        if (m_pTree == nullptr || !m_pTree->bLoadBulk(keys.data(), nullptr, static_cast<int>(keyed.size()))) {
            m_pTree.reset();
            return false;
        }
    } catch (const std::bad_alloc&) {
        m_pTree.reset();
        return false;
    }
    return true;
}

// A row holds at most one key: any key it already has is removed first. The new row is then
// compared with the first row already under its hash, and the hash is marked when they differ.
bool CIndexTwins::bEnter(int nRow)
{
    if (m_pTree == nullptr || nRow < 0)
        return false;
    try {
        if (static_cast<size_t>(nRow) >= m_hashes.size()) {
            m_hashes.resize(static_cast<size_t>(nRow) + 1, 0);
            m_entered.resize(static_cast<size_t>(nRow) + 1, 0);
        }
        Leave(nRow);
        uint64_t nHash = 0;
        const bool bHashed = _bRowHash(nRow, &nHash);
        int64_t nRank = 0;
        const int nFirst = _nFirstOf(nHash, &nRank);
        if (!bHashed || (nFirst >= 0 && !bAlike(nFirst, nRow)))
            m_marked.insert(nHash);
        unsigned char abyKey[kKeySize];
        s_Key(nHash, static_cast<uint32_t>(nRow), abyKey);
        // A failed insert leaves the row not entered, since Leave cleared its flag, and its hash
        // marked.
        if (!m_pTree->bInsert(abyKey, nullptr)) {
            m_marked.insert(nHash);
            return false;
        }
        m_hashes[static_cast<size_t>(nRow)] = nHash;
        m_entered[static_cast<size_t>(nRow)] = 1;
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// The key is built from the stored hash, not from the row's current bytes. That way it matches the
// key that was inserted even after the row was rewritten.
void CIndexTwins::Leave(int nRow)
{
    if (m_pTree == nullptr || nRow < 0 || static_cast<size_t>(nRow) >= m_entered.size() ||
        m_entered[static_cast<size_t>(nRow)] == 0)
        return;
    unsigned char abyKey[kKeySize];
    s_Key(m_hashes[static_cast<size_t>(nRow)], static_cast<uint32_t>(nRow), abyKey);
    (void)m_pTree->bDelete(abyKey, nullptr);
    m_entered[static_cast<size_t>(nRow)] = 0;
}

// Re-enters only rows already entered, so their key and mark follow the new contents.
void CIndexTwins::Rewritten(int nRow)
{
    if (nRow >= 0 && static_cast<size_t>(nRow) < m_entered.size() && m_entered[static_cast<size_t>(nRow)] != 0)
        (void)bEnter(nRow);
}

// Searches for (hash, row 0), the lowest possible key of the hash, and reads the key the tree
// stands on. When its hash bytes differ, the hash has no rows. Otherwise the tree's rank there
// goes to *pnRank and the row is decoded from the last 4 bytes. The callers check that the tree
// exists.
int CIndexTwins::_nFirstOf(uint64_t nHash, int64_t* pnRank)
{
    unsigned char abyKey[kKeySize];
    s_Key(nHash, 0, abyKey);
    (void)m_pTree->pSearch(abyKey, 0);
    const auto* pbyFound = static_cast<const unsigned char*>(m_pTree->pReadKey());
    if (pbyFound == nullptr || std::memcmp(pbyFound, abyKey, 8) != 0)
        return -1;
    *pnRank = m_pTree->nGetRank();
    return static_cast<int>(static_cast<uint32_t>(pbyFound[8]) << 24 | static_cast<uint32_t>(pbyFound[9]) << 16 |
                            static_cast<uint32_t>(pbyFound[10]) << 8 | pbyFound[11]);
}

// Gives the row's place among the rows of its hash: its tree rank minus the first's. For keys
// (h,2), (h,5), (h,9) at ranks 10 to 12, row 9 gives 2. It is -1 for rows not entered and for
// marked hashes.
int64_t CIndexTwins::nRank(int nRow)
{
    if (m_pTree == nullptr || nRow < 0 || static_cast<size_t>(nRow) >= m_entered.size() ||
        m_entered[static_cast<size_t>(nRow)] == 0)
        return -1;
    const uint64_t nHash = m_hashes[static_cast<size_t>(nRow)];
    if (m_marked.count(nHash) != 0)
        return -1;
    int64_t nFirst = 0;
    if (_nFirstOf(nHash, &nFirst) < 0)
        return -1;
    unsigned char abyKey[kKeySize];
    s_Key(nHash, static_cast<uint32_t>(nRow), abyKey);
    if (!m_pTree->bFindRecord(abyKey, nullptr))
        return -1;
    return m_pTree->nGetRank() - nFirst;
}

// The row value is hashed the way cached rows are. For a hash that is not marked, it is then
// compared byte for byte and memo for memo with that hash's first row.
int CIndexTwins::nTwin(const CNARecordValue* pclRow, int64_t nSkip)
{
    const CNAQFRecord* pclRecord = pclRow != nullptr ? pclRow->pclGetNAQFRecordNoRef() : nullptr;
    uint64_t nHash = 0;
    if (m_pTree == nullptr || pclRecord == nullptr ||
        !s_bHash(pclRecord->pbyGetBuffer(), pclRecord->nGetBufferSize(), pclRow->pclGetRecordMemoNoRef(), &nHash) ||
        m_marked.count(nHash) != 0)
        return -1;
    int64_t nFirst = 0;
    const int nFirstRow = _nFirstOf(nHash, &nFirst);
    if (nFirstRow < 0)
        return -1;
    // The rows of a hash not marked are alike: the row value is their twin
    // when it is the first's.
    uint64_t nBytes = 0;
    const unsigned char* pbyFirst = m_pclCache->GetRecordTable().pbyGetElement(nFirstRow, &nBytes);
    if (pbyFirst == nullptr || nBytes != pclRecord->nGetBufferSize() ||
        (nBytes > 0 && std::memcmp(pbyFirst, pclRecord->pbyGetBuffer(), nBytes) != 0) ||
        !CNARecordMemo::g_bEqualsNARecordMemo(m_pclCache->pclGetMemoNoRef(nFirstRow), pclRow->pclGetRecordMemoNoRef()))
        return -1;
    // Steps nSkip keys past the first. If that key still has the hash, its row is returned;
    // otherwise the first row is. With the keys above, nSkip 1 gives row 5, and nSkip 3 reaches
    // rank 13, past the run, which gives row 2.
    if (nSkip > 0 && nFirst + nSkip < m_pTree->nGetNumRecord()) {
        m_pTree->MoveTo(static_cast<int>(nFirst + nSkip));
        const auto* pbyKey = static_cast<const unsigned char*>(m_pTree->pReadKey());
        unsigned char abyHash[kKeySize];
        s_Key(nHash, 0, abyHash);
        if (pbyKey != nullptr && std::memcmp(pbyKey, abyHash, 8) == 0)
            return static_cast<int>(static_cast<uint32_t>(pbyKey[8]) << 24 | static_cast<uint32_t>(pbyKey[9]) << 16 |
                                    static_cast<uint32_t>(pbyKey[10]) << 8 | pbyKey[11]);
    }
    return nFirstRow;
}
