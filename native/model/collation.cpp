// The collations of collation.h: looked up by name or number, each
// character's weights from the server's tables, and texts compared by them.
#include "native/model/collation.h"

#include <cwctype>
#include <memory>
#include <string>

#include "common/text/cp1252.h"
#include "native/model/collation_weight_data.h"

namespace {

using CData = CNACollation;

// The server's numbers of the collations known here.
constexpr CNACollation kCollations[] = {
    {L"utf8mb4_general_ci", 45, CData::kGeneral, true},
    {L"utf8mb3_general_ci", 33, CData::kGeneral, true},
    {L"utf8mb4_general_nopad_ci", 1069, CData::kGeneral, false},
    {L"utf8mb3_general_nopad_ci", 1057, CData::kGeneral, false},
    {L"utf8mb4_unicode_ci", 224, CData::kUnicode, true},
    {L"utf8mb3_unicode_ci", 192, CData::kUnicode, true},
    {L"utf8mb4_unicode_nopad_ci", 1248, CData::kUnicode, false},
    {L"utf8mb3_unicode_nopad_ci", 1216, CData::kUnicode, false},
    {L"utf8mb4_bin", 46, CData::kCodePoint, true},
    {L"utf8mb3_bin", 83, CData::kCodePoint, true},
    {L"utf8mb4_nopad_bin", 1070, CData::kCodePoint, false},
    {L"utf8mb3_nopad_bin", 1058, CData::kCodePoint, false},
    {L"latin1_swedish_ci", 8, CData::kLatin1Swedish, true},
    {L"latin1_swedish_nopad_ci", 1032, CData::kLatin1Swedish, false},
    {L"latin1_bin", 47, CData::kLatin1Bytes, true},
    {L"latin1_nopad_bin", 1071, CData::kLatin1Bytes, false},
};
// The weight of a character past the Basic Multilingual Plane in the
// general and unicode collations.
constexpr uint32_t kReplacementWeight = 0xFFFD;

wchar_t Lower(wchar_t c)
{
    return static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
}

bool bSameName(const wchar_t* pA, const wchar_t* pB)
{
    for (; *pA != 0 && *pB != 0; ++pA, ++pB) {
        if (Lower(*pA) != Lower(*pB))
            return false;
    }
    return *pA == *pB;
}

bool bStartsWith(const wchar_t* pszName, const wchar_t* pszStart)
{
    for (; *pszStart != 0; ++pszName, ++pszStart) {
        if (Lower(*pszName) != *pszStart)
            return false;
    }
    return true;
}

bool bContains(const wchar_t* pszName, const wchar_t* pszPiece)
{
    for (; *pszName != 0; ++pszName) {
        if (bStartsWith(pszName, pszPiece))
            return true;
    }
    return false;
}

// "utf8_" is the older name of "utf8mb3_".
const CNACollation* pclKnown(const wchar_t* pszName)
{
    std::wstring sName(pszName);
    if (bStartsWith(pszName, L"utf8_"))
        sName = L"utf8mb3_" + sName.substr(5);
    for (const CNACollation& collation : kCollations) {
        if (bSameName(collation.pszGetName(), sName.c_str()))
            return &collation;
    }
    return nullptr;
}

// The general collations' weight of each character of the plane.
const uint16_t* pnGeneralTable()
{
    static const std::unique_ptr<uint16_t[]> table = [] {
        auto p = std::make_unique<uint16_t[]>(0x10000);
        for (uint32_t c = 0; c < 0x10000; ++c)
            p[c] = static_cast<uint16_t>(c);
        for (unsigned r = 0; r < NACollationData::kGeneralRunsCount; ++r) {
            const NACollationData::stWeightRun& run = NACollationData::kGeneralRuns[r];
            for (uint32_t k = 0; k < run.nCount; ++k)
                p[run.nFirst + k] = static_cast<uint16_t>(run.nWeight + run.nStep * k);
        }
        return p;
    }();
    return table.get();
}

// The unicode collations' weights of each character of the plane: the
// count in the high half and the weight (one) or the list's offset in the
// low half; kComputed for the computed pair.
constexpr uint32_t kComputed = 0xFFFFFFFFu;
const uint32_t* pnUnicodeTable()
{
    static const std::unique_ptr<uint32_t[]> table = [] {
        auto p = std::make_unique<uint32_t[]>(0x10000);
        for (uint32_t c = 0; c < 0x10000; ++c)
            p[c] = kComputed;
        for (unsigned r = 0; r < NACollationData::kUnicodeRunsCount; ++r) {
            const NACollationData::stWeightRun& run = NACollationData::kUnicodeRuns[r];
            for (uint32_t k = 0; k < run.nCount; ++k)
                p[run.nFirst + k] = 1u << 16 | ((run.nWeight + run.nStep * k) & 0xFFFFu);
        }
        for (unsigned l = 0; l < NACollationData::kUnicodeListsCount; ++l) {
            const NACollationData::stWeightList& list = NACollationData::kUnicodeLists[l];
            p[list.nCodePoint] = static_cast<uint32_t>(list.nCount) << 16 | list.nOffset;
        }
        return p;
    }();
    return table.get();
}

// The byte a latin1 text's character came from, or the one the server
// converts a search character to.
unsigned char nLatin1Byte(uint32_t nChar)
{
    unsigned char nByte = 0;
    if (nChar <= 0xFFFF && STR_bIsCp1252(static_cast<wchar_t>(nChar), &nByte))
        return nByte;
    // The five bytes code page 1252 leaves undefined come as themselves; the
    // server's latin1 holds no other control character U+0080 to U+009F
    // (their bytes are 1252's letters and signs), and nothing else fits.
    const bool bUndefinedIn1252 = nChar == 0x81 || nChar == 0x8D || nChar == 0x8F || nChar == 0x90 || nChar == 0x9D;
    return bUndefinedIn1252 ? static_cast<unsigned char>(nChar) : static_cast<unsigned char>('?');
}

}  // namespace

const CNACollation* CNACollation::s_pclByName(const wchar_t* pszName)
{
    return pszName != nullptr ? pclKnown(pszName) : nullptr;
}

const CNACollation* CNACollation::s_pclById(unsigned nId)
{
    for (const CNACollation& collation : kCollations) {
        if (collation.m_nId == nId)
            return &collation;
    }
    return nullptr;
}

const CNACollation* CNACollation::s_pclOf(const wchar_t* pszName)
{
    if (pszName == nullptr || bSameName(pszName, L"binary"))
        return nullptr;
    if (const CNACollation* pclKnownOne = pclKnown(pszName))
        return pclKnownOne;
    const bool bLatin1 = bStartsWith(pszName, L"latin1_");
    if (bContains(pszName, L"_bin"))
        return pclKnown(bLatin1 ? L"latin1_bin" : L"utf8mb4_bin");
    return pclKnown(bLatin1 ? L"latin1_swedish_ci" : L"utf8mb4_general_ci");
}

const CNACollation* CNACollation::s_pclDefault()
{
    return &kCollations[0];
}

wchar_t CNACollation::s_cLatin1Searched(uint32_t nChar)
{
    return nLatin1Byte(nChar) == '?' ? L'?' : static_cast<wchar_t>(nChar);
}

unsigned CNACollation::nWeightBytes() const
{
    switch (m_eKind) {
    case kLatin1Swedish:
    case kLatin1Bytes:
        return 1;
    case kCodePoint:
        // The three-byte set holds the plane only.
        return m_nId == 83 || m_nId == 1058 ? 2 : 3;
    default:
        return 2;
    }
}

int64_t CNACollation::llPadWeight() const
{
    if (!m_bPadSpace)
        return kNoPad;
    uint32_t anWeights[kMaxCharWeights];
    return nCharWeights(L' ', anWeights) == 1 ? anWeights[0] : kNoPad;
}

int CNACollation::nCharWeights(uint32_t nChar, uint32_t* pnOut) const
{
    switch (m_eKind) {
    case kGeneral:
        pnOut[0] = nChar <= 0xFFFF ? pnGeneralTable()[nChar] : kReplacementWeight;
        return 1;
    case kUnicode: {
        if (nChar > 0xFFFF) {
            pnOut[0] = kReplacementWeight;
            return 1;
        }
        const uint32_t nEntry = pnUnicodeTable()[nChar];
        if (nEntry == kComputed) {
            const uint32_t nBase = (nChar >= 0x4E00 && nChar <= 0x9FA5) || (nChar >= 0xF900 && nChar <= 0xFA2D) ? 0xFB40
                                   : nChar >= 0x3400 && nChar <= 0x4DB5                                          ? 0xFB80
                                                                                                                  : 0xFBC0;
            pnOut[0] = nBase + (nChar >> 15);
            pnOut[1] = (nChar & 0x7FFF) | 0x8000;
            return 2;
        }
        const int nCount = static_cast<int>(nEntry >> 16);
        if (nCount == 1) {
            pnOut[0] = nEntry & 0xFFFF;
            return 1;
        }
        const int n = nCount < kMaxCharWeights ? nCount : kMaxCharWeights;
        for (int k = 0; k < n; ++k)
            pnOut[k] = NACollationData::kUnicodeListWeights[(nEntry & 0xFFFF) + k];
        return n;
    }
    case kLatin1Swedish:
        pnOut[0] = NACollationData::kLatin1Swedish[nLatin1Byte(nChar)];
        return 1;
    case kLatin1Bytes:
        pnOut[0] = nLatin1Byte(nChar);
        return 1;
    case kCodePoint:
        pnOut[0] = nChar;
        return 1;
    }
    return 0;
}

int CNACollation::s_nCompareWeights(const uint32_t* pA, size_t nA, int64_t llPadA, const uint32_t* pB, size_t nB,
                                    int64_t llPadB)
{
    const size_t nCommon = nA < nB ? nA : nB;
    for (size_t i = 0; i < nCommon; ++i) {
        if (pA[i] != pB[i])
            return pA[i] < pB[i] ? -1 : 1;
    }
    // The longer goes on against the shorter one's padding.
    for (size_t i = nCommon; i < nA; ++i) {
        if (static_cast<int64_t>(pA[i]) != llPadB)
            return static_cast<int64_t>(pA[i]) < llPadB ? -1 : 1;
    }
    for (size_t i = nCommon; i < nB; ++i) {
        if (static_cast<int64_t>(pB[i]) != llPadA)
            return llPadA < static_cast<int64_t>(pB[i]) ? -1 : 1;
    }
    return 0;
}

int CNACollation::nCompare(const wchar_t* pA, size_t nA, const wchar_t* pB, size_t nB) const
{
    // Character by character, each side's weights queued, so that an
    // expansion meets the weights of the other side's next characters.
    uint32_t anA[kMaxCharWeights], anB[kMaxCharWeights];
    int nHaveA = 0, nAtA = 0, nHaveB = 0, nAtB = 0;
    size_t iA = 0, iB = 0;
    const int64_t llPad = llPadWeight();
    for (;;) {
        while (nAtA == nHaveA && iA < nA) {
            nHaveA = nCharWeights(static_cast<uint32_t>(pA[iA++]), anA);
            nAtA = 0;
        }
        while (nAtB == nHaveB && iB < nB) {
            nHaveB = nCharWeights(static_cast<uint32_t>(pB[iB++]), anB);
            nAtB = 0;
        }
        const bool bEndA = nAtA == nHaveA;
        const bool bEndB = nAtB == nHaveB;
        if (bEndA && bEndB)
            return 0;
        const int64_t llA = bEndA ? llPad : anA[nAtA];
        const int64_t llB = bEndB ? llPad : anB[nAtB];
        if (llA != llB)
            return llA < llB ? -1 : 1;
        if (!bEndA)
            ++nAtA;
        if (!bEndB)
            ++nAtB;
    }
}

bool CNACollation::bLikePrefix(const wchar_t* pText, size_t nText, const wchar_t* pPrefix, size_t nPrefix) const
{
    if (nText < nPrefix)
        return false;
    uint32_t anText[kMaxCharWeights], anPrefix[kMaxCharWeights];
    for (size_t i = 0; i < nPrefix; ++i) {
        if (pText[i] == pPrefix[i])
            continue;
        // The unicode collations hold no weights past the plane: = weighs
        // every such character alike, LIKE takes each for itself only.
        if (m_eKind == kUnicode && (static_cast<uint32_t>(pText[i]) > 0xFFFF || static_cast<uint32_t>(pPrefix[i]) > 0xFFFF))
            return false;
        const int n = nCharWeights(static_cast<uint32_t>(pText[i]), anText);
        if (n != nCharWeights(static_cast<uint32_t>(pPrefix[i]), anPrefix))
            return false;
        for (int k = 0; k < n; ++k) {
            if (anText[k] != anPrefix[k])
                return false;
        }
    }
    return true;
}
