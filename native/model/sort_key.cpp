// The keys of the in-memory indexes: the records of texts and binary data,
// their order, and whether a row's value is found by a search.
#include "native/model/sort_key.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "common/text/any.h"
#include "common/text/convert_key.h"
#include "common/text/qf_convert_key.h"
#include "native/driver/wide_text_value.h"
#include "native/model/collation.h"
#include "native/model/column.h"
#include "native/model/column_members.h"
#include "native/model/item_type.h"

namespace {

// The key options of the column indexes.
constexpr unsigned short kKeyOptions = 0x2800;

// Writes n little-endian over four bytes already in the string; the caller must have sized it.
void Put32(std::string* ps, size_t nAt, uint32_t n)
{
    for (int k = 0; k < 4; ++k)
        (*ps)[nAt + k] = static_cast<char>(n >> (8 * k));
}

// Reads the little-endian count that Put32 wrote.
uint32_t Get32(const uint8_t* pby)
{
    return static_cast<uint32_t>(pby[0]) | static_cast<uint32_t>(pby[1]) << 8 | static_cast<uint32_t>(pby[2]) << 16 |
           static_cast<uint32_t>(pby[3]) << 24;
}

// Breaks ties once every compared level is equal: a low bound sorts before equal values and a high
// bound after them.
int nRank(uint8_t nKind)
{
    return nKind == CNASortKey::kLowBound ? -1 : nKind == CNASortKey::kHighBound ? 1 : 0;
}

// One level of a record as it is read: its pad (the unit's length, then the
// unit) and its weights.
struct stLevel
{
    // A level header holds the pad length at byte 0, the pad unit at bytes 1 to 4 and the weight
    // count at bytes 5 to 8; the weights follow it.
    const uint8_t* pbyPad;
    const uint8_t* pbyWeights;
    size_t nBytes;
};

stLevel LevelAt(const uint8_t* pby)
{
    return {pby, pby + CNASortKey::kLevelHeader, Get32(pby + 5)};
}

// The tail of the longer text against the shorter one's padding: -1, 0 or
// 1 as the tail sorts before, with or after it.
int nTailAgainstPad(const uint8_t* pbyTail, size_t nTail, const uint8_t* pbyPad)
{
    // A high bound's pad sorts after any tail. No pad (length 0), or an out-of-range length, sorts
    // the longer record after. Otherwise each tail byte meets the unit repeated: with unit 00 20
    // and tail 00 20 00 21, the fourth byte 21 beats 20, giving 1.
    const unsigned nUnit = pbyPad[0];
    if (nUnit == CNASortKey::kHighPad)
        return -1;
    if (nUnit == 0 || nUnit > 4)
        return 1;
    for (size_t i = 0; i < nTail; ++i) {
        const uint8_t byPad = pbyPad[1 + i % nUnit];
        if (pbyTail[i] != byPad)
            return pbyTail[i] < byPad ? -1 : 1;
    }
    return 0;
}

// Common bytes decide first. Then the longer level's extra weights meet the shorter one's pad,
// with the sign flipped when b is the longer. The same bytes at the same length give 0.
int nCompareLevels(const stLevel& a, const stLevel& b)
{
    const size_t nCommon = a.nBytes < b.nBytes ? a.nBytes : b.nBytes;
    const int c = nCommon > 0 ? std::memcmp(a.pbyWeights, b.pbyWeights, nCommon) : 0;
    if (c != 0)
        return c < 0 ? -1 : 1;
    if (a.nBytes > nCommon)
        return nTailAgainstPad(a.pbyWeights + nCommon, a.nBytes - nCommon, b.pbyPad);
    if (b.nBytes > nCommon)
        return -nTailAgainstPad(b.pbyWeights + nCommon, b.nBytes - nCommon, a.pbyPad);
    return 0;
}

// The records compared level by level, with the pads of the list when one
// is given.
int nCompare(const uint8_t* pbyA, const uint8_t* pbyB, const std::vector<std::string>* pPads,
             unsigned nMostLevels = CNASortKey::kMaxLevels)
{
    // The same record compares equal without reading it.
    if (pbyA == pbyB)
        return 0;
    // A null record sorts before every other record and equals another null record.
    if (pbyA[0] == CNASortKey::kNullRecord || pbyB[0] == CNASortKey::kNullRecord)
        return pbyA[0] == pbyB[0] ? 0 : pbyA[0] == CNASortKey::kNullRecord ? -1 : 1;
    // A bound has its first level only: the levels both have decide.
    const unsigned nLevels = std::min({static_cast<unsigned>(pbyA[1]), static_cast<unsigned>(pbyB[1]), nMostLevels});
    const uint8_t* pbyLevelA = pbyA + CNASortKey::kHeader;
    const uint8_t* pbyLevelB = pbyB + CNASortKey::kHeader;
    uint8_t abyPad[5];
    for (unsigned k = 0; k < nLevels; ++k) {
        stLevel a = LevelAt(pbyLevelA);
        stLevel b = LevelAt(pbyLevelB);
        // Pads from the list replace only a value record's stored pad. A bound keeps its own
        // (empty for a low bound, kHighPad for a high one), so a prefix range keeps its ends
        // whatever the list holds.
        if (pPads != nullptr && k < pPads->size()) {
            const CNASortKey::stPad pad = CNASortKey::stPad::s_Of((*pPads)[k]);
            abyPad[0] = pad.nLength;
            std::memcpy(abyPad + 1, pad.abyUnit, 4);
            if (pbyA[0] == CNASortKey::kValueRecord)
                a.pbyPad = abyPad;
            if (pbyB[0] == CNASortKey::kValueRecord)
                b.pbyPad = abyPad;
        }
        const int c = nCompareLevels(a, b);
        if (c != 0)
            return c;
        // The next level lies after this level's header and its own weight count.
        pbyLevelA += CNASortKey::kLevelHeader + a.nBytes;
        pbyLevelB += CNASortKey::kLevelHeader + b.nBytes;
    }
    // All compared levels are equal, so the kinds decide, ranked by nRank.
    const int nA0 = nRank(pbyA[0]), nB0 = nRank(pbyB[0]);
    return nA0 < nB0 ? -1 : nA0 > nB0 ? 1 : 0;
}

}  // namespace

// A unit longer than four bytes keeps stPad's defaults. Unit bytes past the length keep theirs as
// well.
CNASortKey::stPad CNASortKey::stPad::s_Of(const std::string& sUnit)
{
    stPad pad;
    if (sUnit.size() <= sizeof pad.abyUnit) {
        pad.nLength = static_cast<uint8_t>(sUnit.size());
        std::memcpy(pad.abyUnit, sUnit.data(), sUnit.size());
    }
    return pad;
}

// Replaces whatever psOut held with a zeroed header: the kind at byte 0 and the level count at
// byte 1.
void CNASortKey::s_BeginRecord(std::string* psOut, uint8_t nKind, unsigned nLevels)
{
    psOut->assign(kHeader, '\0');
    (*psOut)[0] = static_cast<char>(nKind);
    (*psOut)[1] = static_cast<char>(nLevels);
}

// Appends a level header (pad length, four unit bytes, weight count), then the weights.
void CNASortKey::s_AddLevel(std::string* psOut, const uint8_t* pbyWeights, size_t nBytes, const stPad& pad)
{
    const size_t nAt = psOut->size();
    psOut->resize(nAt + kLevelHeader);
    (*psOut)[nAt] = static_cast<char>(pad.nLength);
    std::memcpy(psOut->data() + nAt + 1, pad.abyUnit, 4);
    Put32(psOut, nAt + 5, static_cast<uint32_t>(nBytes));
    if (nBytes > 0)
        psOut->append(reinterpret_cast<const char*>(pbyWeights), nBytes);
}

// A value with type code 0 counts as null as well.
bool CNASortKey::s_bIsNull(const CAny& clValue)
{
    return clValue.bIsNull() || clValue.nGetTypeCode() == 0;
}

// Columns that are not texts or binaries, composite keys and a null column stay kFixed, keyed by
// FixedKey.
void CNASortKey::Init(const CNAColumn* pclColumn, const CNACollation* pclCollation,
                      std::shared_ptr<const CNAServerCollation> pServer,
                      std::shared_ptr<const CNAColumnMembers> pMembers)
{
    m_pServer = std::move(pServer);
    m_pMembers = std::move(pMembers);
    m_eKind = kFixed;
    // A composite key orders by the bytes of its components' keys.
    const bool bComposite = pclColumn != nullptr && pclColumn->bIsComposedKey();
    switch (pclColumn != nullptr && !bComposite ? pclColumn->eNAGetItemType() : NA_IT_EMPTY) {
    case NA_IT_TEXTE:
    case NA_IT_UNICODE:
    case NA_IT_CHAR:
    case NA_IT_MEMOTEXTE:
    case NA_IT_MEMOUNICODE:
        m_eKind = kText;
        break;
    case NA_IT_BINAIRE:
    case NA_IT_MEMOBINAIRE:
    case NA_IT_MEMOBINAIRE4:
    case NA_IT_IMAGE:
        m_eKind = kBinary;
        break;
    default:
        break;
    }
    // Without a collation, the default one orders texts.
    m_pclCollation = pclCollation != nullptr ? pclCollation : CNACollation::s_pclDefault();
    if (pclColumn == nullptr)
        return;
    m_nZLType = pclColumn->eGetZLType();
    m_nIntegerPart = pclColumn->nGetIntegerPart();
    m_nDecimalPart = pclColumn->nGetDecimalPart();
    // The logical size comes from a host's description: a negative one
    // counts as none, and a width that writes nothing still takes one byte,
    // so that every row keys alike.
    const int nLogical = pclColumn->nGetLogicalSize();
    // One byte of null flag plus at least one key byte. A logical size of -5 passes 0, and if the
    // key size comes back 0, the key takes 2 bytes.
    m_nFixedKeySize =
        1 + std::max<unsigned long>(
                CQFConvertKey::nCalculateKeySize(m_nZLType, nLogical > 0 ? static_cast<unsigned long>(nLogical) : 0), 1);
}

// pbyKey needs m_nFixedKeySize bytes. The conversion's returned size is not used.
void CNASortKey::FixedKey(const CAny& clValue, unsigned char* pbyKey) const
{
    // Keyed through a copy: keying a NULL value rewrites the value.
    CAny clCopy(clValue);
    const bool bNull = clCopy.bIsNull();
    // The flag byte sorts a null before every value. The key bytes are zeroed after conversion so
    // that every null keys alike, whatever the conversion wrote.
    pbyKey[0] = bNull ? 0 : 1;
    (void)CConvertKey::nConvertKeyAndGetSize(&clCopy, pbyKey + 1, m_nFixedKeySize - 1, m_nZLType, kKeyOptions,
                                             m_nIntegerPart, m_nDecimalPart);
    if (bNull)
        std::memset(pbyKey + 1, 0, m_nFixedKeySize - 1);
}

bool CNASortKey::s_bText(const CAny& clValue, std::wstring* psOut)
{
    // Cleared first, so a null or unreadable value leaves the text empty.
    psOut->clear();
    if (s_bIsNull(clValue))
        return false;
    CAny clCopy(clValue);
    const wchar_t* psz = NA_pszWideTextOf(&clCopy);
    if (psz == nullptr)
        return false;
    psOut->assign(psz);
    return true;
}

bool CNASortKey::s_bBytes(const CAny& clValue, std::string* psOut)
{
    psOut->clear();
    if (s_bIsNull(clValue))
        return false;
    CAny clCopy(clValue);
    unsigned long nSize = 0;
    // A status above 99 is taken as failure.
    if (clCopy.Objet().nGetDataSize(&nSize) > 99)
        return false;
    // An empty value succeeds before its address is asked for, leaving psOut empty.
    if (nSize == 0)
        return true;
    void* p = nullptr;
    if (clCopy.Objet().nGetDataAdr(&p) > 99 || p == nullptr)
        return false;
    psOut->assign(static_cast<const char*>(p), nSize);
    return true;
}

int CNASortKey::bRecord(const CAny& clValue, uint8_t nKind, std::string* psOut) const
{
    // A null value becomes a record of no levels, which nCompare orders before every other record.
    if (s_bIsNull(clValue)) {
        s_BeginRecord(psOut, kNullRecord, 0);
        return 1;
    }
    stPad pad;
    // The level's header first, its weights straight after it, its pad and
    // length written when they are known.
    s_BeginRecord(psOut, nKind, 1);
    s_AddLevel(psOut, nullptr, 0, pad);
    if (m_eKind == kText) {
        std::wstring sText;
        // With a server collation, no record is made here: 0 is returned.
        if (!s_bText(clValue, &sText) || pclGetServerCollation() != nullptr)
            return 0;
        if (m_pMembers != nullptr) {
            // The members that begin with a prefix lie anywhere in the
            // members' order: its bounds take in every value, and a search
            // passes over the rows it does not find.
            if (nKind == kLowBound || nKind == kHighBound)
                return _bCloseRecord(psOut, nKind, pad);
            // The member's number, written in 8 bytes most significant first, so that memcmp
            // orders the records as the numbers.
            const uint64_t nNumber = m_pMembers->nNumber(sText);
            for (int b = 7; b >= 0; --b)
                psOut->push_back(static_cast<char>(nNumber >> (8 * b)));
            return _bCloseRecord(psOut, nKind, pad);
        }
        const unsigned nBytes = m_pclCollation->nWeightBytes();
        const int64_t llPad = m_pclCollation->llPadWeight();
        // The pad unit is the pad weight's low nBytes bytes, most significant first. With kNoPad
        // the pad stays empty, so a longer text sorts after a shorter one it begins with.
        if (llPad != CNACollation::kNoPad) {
            pad.nLength = static_cast<uint8_t>(nBytes);
            for (unsigned b = 0; b < nBytes; ++b)
                pad.abyUnit[b] = static_cast<uint8_t>(llPad >> (8 * (nBytes - 1 - b)));
        }
        psOut->reserve(psOut->size() + sText.size() * nBytes);
        uint32_t anWeights[CNACollation::kMaxCharWeights];
        for (const wchar_t c : sText) {
            const int n = m_pclCollation->nCharWeights(static_cast<uint32_t>(c), anWeights);
            for (int k = 0; k < n; ++k) {
                // Each weight is written in nBytes bytes most significant first: with 2 bytes,
                // 0x1234 becomes 12 34, so byte order matches weight order.
                for (int b = static_cast<int>(nBytes) - 1; b >= 0; --b)
                    psOut->push_back(static_cast<char>(anWeights[k] >> (8 * b)));
            }
        }
    } else {
        std::string sBytes;
        if (!s_bBytes(clValue, &sBytes))
            return 0;
        psOut->append(sBytes);
    }
    return _bCloseRecord(psOut, nKind, pad);
}

int CNASortKey::_bCloseRecord(std::string* psOut, uint8_t nKind, stPad pad)
{
    // The weight count is taken from the string's length. A count beyond 32 bits fails.
    const size_t nWeights = psOut->size() - kHeader - kLevelHeader;
    if (nWeights > UINT32_MAX)
        return 0;
    // A low bound's empty pad sorts every value that extends it after it. A high bound's kHighPad
    // sorts every such value before it. Together they enclose the values beginning with the
    // bound's text.
    if (nKind == kLowBound)
        pad = stPad();
    else if (nKind == kHighBound)
        pad.nLength = kHighPad;
    (*psOut)[kHeader] = static_cast<char>(pad.nLength);
    std::memcpy(psOut->data() + kHeader + 1, pad.abyUnit, 4);
    Put32(psOut, kHeader + 5, static_cast<uint32_t>(nWeights));
    return 1;
}

// A null record has no levels, so its size is the header alone. Each level adds its header and its
// weight count.
size_t CNASortKey::s_nRecordSize(const uint8_t* pbyRecord)
{
    size_t nSize = kHeader;
    for (unsigned k = 0; k < pbyRecord[1]; ++k)
        nSize += kLevelHeader + Get32(pbyRecord + nSize + 5);
    return nSize;
}

int CNASortKey::s_nCompareRecords(const uint8_t* pbyA, const uint8_t* pbyB)
{
    // Values of one level, the most compared, straight.
    if (pbyA[0] == kValueRecord && pbyB[0] == kValueRecord && pbyA[1] == 1 && pbyB[1] == 1)
        return nCompareLevels(LevelAt(pbyA + kHeader), LevelAt(pbyB + kHeader));
    return nCompare(pbyA, pbyB, nullptr);
}

int CNASortKey::s_nCompareRecordsPadded(const uint8_t* pbyA, const uint8_t* pbyB, const std::vector<std::string>& pads,
                                        unsigned nLevels)
{
    // Only the first nLevels levels are compared, each value record taking the list's pad for its
    // level.
    return nCompare(pbyA, pbyB, &pads, nLevels);
}

int CNASortKey::bMatches(const CAny& clRow, const CAny& clSearch, int bGeneric) const
{
    const bool bRowNull = s_bIsNull(clRow);
    const bool bSearchNull = s_bIsNull(clSearch);
    // A null matches only a null.
    if (bRowNull || bSearchNull)
        return bRowNull && bSearchNull;
    if (m_eKind == kText) {
        std::wstring sRow, sSearch;
        if (!s_bText(clRow, &sRow) || !s_bText(clSearch, &sSearch))
            return 0;
        // A generic search matches the row's text by prefix in the collation; otherwise the
        // collation must find the texts equal.
        if (bGeneric)
            return m_pclCollation->bLikePrefix(sRow.data(), sRow.size(), sSearch.data(), sSearch.size());
        return m_pclCollation->nCompare(sRow.data(), sRow.size(), sSearch.data(), sSearch.size()) == 0;
    }
    if (m_eKind == kBinary) {
        std::string sRow, sSearch;
        return s_bBytes(clRow, &sRow) && s_bBytes(clSearch, &sSearch) && sRow == sSearch;
    }
    // Fixed values match when their keys are equal byte for byte, so two values that key alike
    // match even if they differ.
    std::vector<unsigned char> row(m_nFixedKeySize), search(m_nFixedKeySize);
    FixedKey(clRow, row.data());
    FixedKey(clSearch, search.data());
    return row == search;
}
