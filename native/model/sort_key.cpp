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
#include "native/model/item_type.h"

namespace {

constexpr int32_t kHighPad = INT32_MAX;
// The key options of the column indexes.
constexpr unsigned short kKeyOptions = 0x2800;

void Put32(std::string* ps, size_t nAt, uint32_t n)
{
    for (int k = 0; k < 4; ++k)
        (*ps)[nAt + k] = static_cast<char>(n >> (8 * k));
}

uint32_t Get32(const uint8_t* pby)
{
    return static_cast<uint32_t>(pby[0]) | static_cast<uint32_t>(pby[1]) << 8 | static_cast<uint32_t>(pby[2]) << 16 |
           static_cast<uint32_t>(pby[3]) << 24;
}

uint32_t nWeightAt(const uint8_t* pbyWeights, unsigned nBytes, size_t i)
{
    const uint8_t* pby = pbyWeights + i * nBytes;
    uint32_t n = 0;
    for (unsigned k = 0; k < nBytes; ++k)
        n = n << 8 | pby[k];
    return n;
}

int nRank(uint8_t nKind)
{
    return nKind == CNASortKey::kLowBound ? -1 : nKind == CNASortKey::kHighBound ? 1 : 0;
}

}  // namespace

void CNASortKey::Init(const CNAColumn* pclColumn, const CNACollation* pclCollation)
{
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
    m_nFixedKeySize =
        1 + std::max<unsigned long>(
                CQFConvertKey::nCalculateKeySize(m_nZLType, nLogical > 0 ? static_cast<unsigned long>(nLogical) : 0), 1);
}

void CNASortKey::FixedKey(const CAny& clValue, unsigned char* pbyKey) const
{
    // Keyed through a copy: keying a NULL value rewrites the value.
    CAny clCopy(clValue);
    const bool bNull = clCopy.bIsNull();
    pbyKey[0] = bNull ? 0 : 1;
    (void)CConvertKey::nConvertKeyAndGetSize(&clCopy, pbyKey + 1, m_nFixedKeySize - 1, m_nZLType, kKeyOptions,
                                             m_nIntegerPart, m_nDecimalPart);
    if (bNull)
        std::memset(pbyKey + 1, 0, m_nFixedKeySize - 1);
}

bool CNASortKey::s_bText(const CAny& clValue, std::wstring* psOut)
{
    psOut->clear();
    if (clValue.bIsNull() || clValue.nGetTypeCode() == 0)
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
    if (clValue.bIsNull() || clValue.nGetTypeCode() == 0)
        return false;
    CAny clCopy(clValue);
    unsigned long nSize = 0;
    if (clCopy.Objet().nGetDataSize(&nSize) > 99)
        return false;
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
    psOut->assign(kHeader, '\0');
    const bool bNull = clValue.bIsNull() || clValue.nGetTypeCode() == 0;
    (*psOut)[0] = static_cast<char>(bNull ? kNullRecord : nKind);
    if (bNull)
        return 1;
    int64_t llPad = CNACollation::kNoPad;
    unsigned nBytes = 1;
    size_t nWeights = 0;
    if (m_eKind == kText) {
        std::wstring sText;
        if (!s_bText(clValue, &sText))
            return 0;
        nBytes = m_pclCollation->nWeightBytes();
        llPad = m_pclCollation->llPadWeight();
        psOut->reserve(kHeader + sText.size() * nBytes);
        uint32_t anWeights[CNACollation::kMaxCharWeights];
        for (const wchar_t c : sText) {
            const int n = m_pclCollation->nCharWeights(static_cast<uint32_t>(c), anWeights);
            for (int k = 0; k < n; ++k) {
                for (int b = static_cast<int>(nBytes) - 1; b >= 0; --b)
                    psOut->push_back(static_cast<char>(anWeights[k] >> (8 * b)));
            }
            nWeights += static_cast<size_t>(n);
        }
    } else {
        std::string sBytes;
        if (!s_bBytes(clValue, &sBytes))
            return 0;
        psOut->append(sBytes);
        nWeights = sBytes.size();
    }
    if (nWeights > UINT32_MAX)
        return 0;
    if (nKind == kLowBound)
        llPad = CNACollation::kNoPad;
    else if (nKind == kHighBound)
        llPad = kHighPad;
    (*psOut)[1] = static_cast<char>(nBytes);
    Put32(psOut, 2, static_cast<uint32_t>(static_cast<int32_t>(llPad)));
    Put32(psOut, 6, static_cast<uint32_t>(nWeights));
    return 1;
}

size_t CNASortKey::s_nRecordSize(const uint8_t* pbyRecord)
{
    return kHeader + static_cast<size_t>(Get32(pbyRecord + 6)) * pbyRecord[1];
}

int CNASortKey::s_nCompareRecords(const uint8_t* pbyA, const uint8_t* pbyB)
{
    if (pbyA == pbyB)
        return 0;
    if (pbyA[0] == kNullRecord || pbyB[0] == kNullRecord)
        return pbyA[0] == pbyB[0] ? 0 : pbyA[0] == kNullRecord ? -1 : 1;
    const unsigned nBytesA = pbyA[1], nBytesB = pbyB[1];
    const int64_t llPadA = static_cast<int32_t>(Get32(pbyA + 2));
    const int64_t llPadB = static_cast<int32_t>(Get32(pbyB + 2));
    const size_t nA = Get32(pbyA + 6), nB = Get32(pbyB + 6);
    const uint8_t* pbyWA = pbyA + kHeader;
    const uint8_t* pbyWB = pbyB + kHeader;
    const size_t nCommon = nA < nB ? nA : nB;
    if (nBytesA == nBytesB) {
        // Big-endian weights of one width compare as their bytes.
        const int c = nCommon > 0 ? std::memcmp(pbyWA, pbyWB, nCommon * nBytesA) : 0;
        if (c != 0)
            return c < 0 ? -1 : 1;
    } else {
        for (size_t i = 0; i < nCommon; ++i) {
            const uint32_t a = nWeightAt(pbyWA, nBytesA, i), b = nWeightAt(pbyWB, nBytesB, i);
            if (a != b)
                return a < b ? -1 : 1;
        }
    }
    // The longer goes on against the shorter one's padding.
    for (size_t i = nCommon; i < nA; ++i) {
        const int64_t a = nWeightAt(pbyWA, nBytesA, i);
        if (a != llPadB)
            return a < llPadB ? -1 : 1;
    }
    for (size_t i = nCommon; i < nB; ++i) {
        const int64_t b = nWeightAt(pbyWB, nBytesB, i);
        if (b != llPadA)
            return llPadA < b ? -1 : 1;
    }
    const int nA0 = nRank(pbyA[0]), nB0 = nRank(pbyB[0]);
    return nA0 < nB0 ? -1 : nA0 > nB0 ? 1 : 0;
}

int CNASortKey::bMatches(const CAny& clRow, const CAny& clSearch, int bGeneric) const
{
    const bool bRowNull = clRow.bIsNull() || clRow.nGetTypeCode() == 0;
    const bool bSearchNull = clSearch.bIsNull() || clSearch.nGetTypeCode() == 0;
    if (bRowNull || bSearchNull)
        return bRowNull && bSearchNull;
    if (m_eKind == kText) {
        std::wstring sRow, sSearch;
        if (!s_bText(clRow, &sRow) || !s_bText(clSearch, &sSearch))
            return 0;
        if (bGeneric)
            return m_pclCollation->bLikePrefix(sRow.data(), sRow.size(), sSearch.data(), sSearch.size());
        return m_pclCollation->nCompare(sRow.data(), sRow.size(), sSearch.data(), sSearch.size()) == 0;
    }
    if (m_eKind == kBinary) {
        std::string sRow, sSearch;
        return s_bBytes(clRow, &sRow) && s_bBytes(clSearch, &sSearch) && sRow == sSearch;
    }
    std::vector<unsigned char> row(m_nFixedKeySize), search(m_nFixedKeySize);
    FixedKey(clRow, row.data());
    FixedKey(clSearch, search.data());
    return row == search;
}
