#pragma once

// The server's comparison of texts, for what the driver orders and searches
// in memory (a query's result held whole, see table_cache.h): a collation
// turns each character into weights, as the server's WEIGHT_STRING() gives
// them, and texts compare by their weights. The tables come from the server
// itself (scripts/collation-weights, collation_weight_data.cpp).
//
// Known: utf8mb4_/utf8mb3_general_ci, utf8mb4_/utf8mb3_unicode_ci (UCA
// 4.0.0, primary weights), latin1_swedish_ci, their nopad forms, the _bin
// and _nopad_bin forms (code points, or latin1's bytes) and binary. Any other
// collation is weighed by the server (server_collation.h); only where the
// server cannot weigh it is it compared as its character set's default one
// (s_pclOf): the weights of the general collations for the utf8 sets and
// any other set, latin1_swedish_ci for latin1, code points for the other
// _bin collations.
//
// PAD SPACE (every collation but binary and the nopad forms): the shorter
// text compares as if followed by blanks, so trailing blanks never count.
// LIKE compares character by character, each character's weights with the
// pattern character's, blanks included; the unicode collations take a
// character past the plane, which they weigh as U+FFFD, for itself only.
//
// Texts reach the driver as wide characters: a latin1 text comes as the
// code page 1252 characters of its bytes and weighs as those bytes. The
// collations are constants; nothing here allocates.
#include <cstddef>
#include <cstdint>

class CNACollation
{
public:
    enum eKind
    {
        kGeneral,        // one 16-bit weight per character
        kUnicode,        // 0 to 8 16-bit weights per character
        kLatin1Swedish,  // one 8-bit weight per byte
        kCodePoint,      // the code point itself (24 bits)
        kLatin1Bytes,    // the byte itself
    };
    // The most weights one character has.
    static constexpr int kMaxCharWeights = 8;
    // The pad weight of a collation without PAD SPACE: below every weight.
    static constexpr int64_t kNoPad = -1;

    // The collation of that name (case ignored); null for one not known.
    static const CNACollation* s_pclByName(const wchar_t* pszName);
    // The collation of that number (the server's id); null for one not
    // known.
    static const CNACollation* s_pclById(unsigned nId);
    // The collation a column of that name is compared in: the known one, or
    // its character set's default (see above); null for binary data (the
    // name "binary", or null).
    static const CNACollation* s_pclOf(const wchar_t* pszName);
    // The server's default collation of utf8mb4 texts.
    static const CNACollation* s_pclDefault();
    // The character a searched one is to a latin1 column: itself where the
    // server's latin1 holds it (code page 1252's, and the five bytes 1252
    // leaves undefined, as U+0081, U+008D, U+008F, U+0090 and U+009D), else
    // '?', as the server converts it to latin1.
    static wchar_t s_cLatin1Searched(uint32_t nChar);

    const wchar_t* pszGetName() const { return m_pszName; }
    eKind eGetKind() const { return m_eKind; }
    // Bytes of a weight in a sort key (1 to 3).
    unsigned nWeightBytes() const;
    // The weight of a blank, or kNoPad.
    int64_t llPadWeight() const;

    // The weights of one character (a code point) into pnOut (room for
    // kMaxCharWeights); their count.
    int nCharWeights(uint32_t nChar, uint32_t* pnOut) const;
    // -1, 0 or 1 as the first text sorts before, with or after the second.
    int nCompare(const wchar_t* pA, size_t nA, const wchar_t* pB, size_t nB) const;
    // Whether the text starts with the prefix by LIKE's rule: as many
    // characters, each of the same weights.
    bool bLikePrefix(const wchar_t* pText, size_t nText, const wchar_t* pPrefix, size_t nPrefix) const;

    // The order of two weight sequences whose ends pad with their own pad
    // weights (kNoPad: shorter first); -1, 0 or 1.
    static int s_nCompareWeights(const uint32_t* pA, size_t nA, int64_t llPadA, const uint32_t* pB, size_t nB,
                                 int64_t llPadB);

    constexpr CNACollation(const wchar_t* pszName, unsigned nId, eKind eKind, bool bPadSpace)
        : m_pszName(pszName), m_nId(nId), m_eKind(eKind), m_bPadSpace(bPadSpace)
    {
    }

private:
    const wchar_t* m_pszName;
    unsigned m_nId;
    eKind m_eKind;
    bool m_bPadSpace;
};
