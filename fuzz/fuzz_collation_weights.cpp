// Texts of the characters the collations tell apart (cases, accents,
// blanks, code page 1252's letters and the C1 controls, expansions, the
// plane's end and beyond) through every collation the driver orders and
// searches in memory by, against its weight rules written here on their
// own: each character's weights (the code point; latin1's byte, which a
// search character U+0080 to U+009F takes as the server converts it; the
// tables' runs and lists looked up one by one; the computed pair), the
// order of two texts as the order of their weights with the shorter padded
// by the blank's weight (PAD SPACE) or ending first, and LIKE's prefix as
// equal weights character by character.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "native/model/collation.h"
#include "native/model/collation_weight_data.h"

namespace {

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

const wchar_t* const kNames[] = {
    L"utf8mb4_general_ci", L"utf8mb3_general_ci", L"utf8mb4_general_nopad_ci", L"utf8mb3_general_nopad_ci",
    L"utf8mb4_unicode_ci", L"utf8mb3_unicode_ci", L"utf8mb4_unicode_nopad_ci", L"utf8mb3_unicode_nopad_ci",
    L"utf8mb4_bin",        L"utf8mb3_bin",        L"utf8mb4_nopad_bin",        L"utf8mb3_nopad_bin",
    L"latin1_swedish_ci",  L"latin1_swedish_nopad_ci", L"latin1_bin",          L"latin1_nopad_bin",
};

const uint32_t kCharacters[] = {
    'a',    'A',    'b',    'e',    's',    'S',    'z',    ' ',    '\t',   0x01,   0x7F,   0xA0,   0xC4,
    0xE1,   0xE9,   0xC9,   0xDF,   0xE6,   0xF8,   0xFC,   0xFF,   0x80,   0x81,   0x88,   0x8D,   0x8F,
    0x90,   0x9D,   0x9F,   0x20AC, 0x201A, 0x0152, 0x0153, 0x0160, 0x0178, 0x02C6, 0x02DC, 0x2122, 0x0130,
    0x0131, 0x1E9E, 0x00AD, 0x3400, 0x4E00, 0x9FA5, 0xF900, 0xFB01, 0xFFFD, 0xFFFF, 0x10000, 0x1F600, 0x10FFFF,
};

// Code page 1252's characters of the bytes 0x80 to 0x9F; the five it
// leaves undefined are their own bytes.
const uint32_t k1252High[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                                0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};

// The latin1 byte of a character: a text's as code page 1252 wrote it, a
// search value's as the server converts it ('?' for what latin1 lacks).
uint32_t Latin1Byte(uint32_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    for (uint32_t b = 0; b < 32; ++b) {
        if (k1252High[b] == c)
            return 0x80 + b;
    }
    return '?';
}

std::vector<uint32_t> Weights(const CNACollation& collation, uint32_t c)
{
    using namespace NACollationData;
    switch (collation.eGetKind()) {
    case CNACollation::kCodePoint:
        return {c};
    case CNACollation::kLatin1Bytes:
        return {Latin1Byte(c)};
    case CNACollation::kLatin1Swedish:
        return {kLatin1Swedish[Latin1Byte(c)]};
    case CNACollation::kGeneral:
        if (c > 0xFFFF)
            return {0xFFFD};
        for (unsigned r = 0; r < kGeneralRunsCount; ++r) {
            if (c >= kGeneralRuns[r].nFirst && c < uint32_t{kGeneralRuns[r].nFirst} + kGeneralRuns[r].nCount)
                return {static_cast<uint16_t>(kGeneralRuns[r].nWeight + kGeneralRuns[r].nStep * (c - kGeneralRuns[r].nFirst))};
        }
        return {c};
    case CNACollation::kUnicode: {
        if (c > 0xFFFF)
            return {0xFFFD};
        // A list (read last, as a list takes the place of a run's weight).
        for (unsigned l = 0; l < kUnicodeListsCount; ++l) {
            if (kUnicodeLists[l].nCodePoint != c)
                continue;
            std::vector<uint32_t> weights;
            for (unsigned k = 0; k < kUnicodeLists[l].nCount && k < CNACollation::kMaxCharWeights; ++k)
                weights.push_back(kUnicodeListWeights[kUnicodeLists[l].nOffset + k]);
            return weights;
        }
        for (unsigned r = 0; r < kUnicodeRunsCount; ++r) {
            if (c >= kUnicodeRuns[r].nFirst && c < uint32_t{kUnicodeRuns[r].nFirst} + kUnicodeRuns[r].nCount)
                return {static_cast<uint16_t>(kUnicodeRuns[r].nWeight + kUnicodeRuns[r].nStep * (c - kUnicodeRuns[r].nFirst))};
        }
        const uint32_t base = (c >= 0x4E00 && c <= 0x9FA5) || (c >= 0xF900 && c <= 0xFA2D) ? 0xFB40
                              : c >= 0x3400 && c <= 0x4DB5                                 ? 0xFB80
                                                                                           : 0xFBC0;
        return {base + (c >> 15), (c & 0x7FFF) | 0x8000};
    }
    }
    return {};
}

std::vector<uint32_t> TextWeights(const CNACollation& collation, const std::wstring& s)
{
    std::vector<uint32_t> all;
    for (wchar_t c : s) {
        const std::vector<uint32_t> w = Weights(collation, static_cast<uint32_t>(c));
        all.insert(all.end(), w.begin(), w.end());
    }
    return all;
}

// The order of two weight sequences, the shorter padded with the pad
// weight (none: the shorter first).
int Order(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int64_t pad)
{
    const size_t n = std::max(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const int64_t x = i < a.size() ? a[i] : pad;
        const int64_t y = i < b.size() ? b[i] : pad;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

std::wstring Text(const uint8_t*& p, const uint8_t* end)
{
    std::wstring s;
    const size_t n = p < end ? *p++ % 12 : 0;
    for (size_t i = 0; i < n && p < end; ++i)
        s += static_cast<wchar_t>(kCharacters[*p++ % std::size(kCharacters)]);
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const CNACollation* collation = CNACollation::s_pclByName(kNames[data[0] % std::size(kNames)]);
    Check(collation != nullptr);
    const uint8_t* p = data + 1;
    const uint8_t* end = data + size;
    const std::wstring a = Text(p, end);
    const std::wstring b = Text(p, end);

    for (const std::wstring* s : {&a, &b}) {
        for (wchar_t c : *s) {
            uint32_t weights[CNACollation::kMaxCharWeights];
            const int n = collation->nCharWeights(static_cast<uint32_t>(c), weights);
            Check(std::vector<uint32_t>(weights, weights + n) == Weights(*collation, static_cast<uint32_t>(c)));
        }
    }
    // PAD SPACE: the blank's one weight pads; else the shorter comes first
    // (-1 lies below every weight).
    const int64_t pad = collation->llPadWeight();
    const std::vector<uint32_t> blank = Weights(*collation, L' ');
    const bool padSpace = std::wstring(collation->pszGetName()).find(L"nopad") == std::wstring::npos;
    Check(pad == (padSpace && blank.size() == 1 ? int64_t{blank[0]} : CNACollation::kNoPad));
    const int order = Order(TextWeights(*collation, a), TextWeights(*collation, b), pad);
    Check(collation->nCompare(a.c_str(), a.size(), b.c_str(), b.size()) == order);
    Check(collation->nCompare(b.c_str(), b.size(), a.c_str(), a.size()) == -order);
    const std::wstring padded = a + L"  ";
    Check((collation->nCompare(a.c_str(), a.size(), padded.c_str(), padded.size()) == 0) == padSpace);

    // LIKE 'prefix%': as many characters, each of the same weights (the
    // unicode collations take a character past the plane for itself only).
    const size_t cut = b.size() <= a.size() ? b.size() : a.size();
    for (const std::wstring& prefix : {b, a.substr(0, cut)}) {
        bool like = prefix.size() <= a.size();
        for (size_t i = 0; like && i < prefix.size(); ++i) {
            const uint32_t x = static_cast<uint32_t>(a[i]), y = static_cast<uint32_t>(prefix[i]);
            if (x == y)
                continue;
            if (collation->eGetKind() == CNACollation::kUnicode && (x > 0xFFFF || y > 0xFFFF))
                like = false;
            else
                like = Weights(*collation, x) == Weights(*collation, y);
        }
        Check(collation->bLikePrefix(a.c_str(), a.size(), prefix.c_str(), prefix.size()) == like);
    }
    return 0;
}
