#pragma once

// The weight tables of the collations texts held in memory are ordered by,
// as scripts/collation-weights takes them from the server into
// collation_weight_data.cpp. A character of the Basic Multilingual Plane
// that no table lists takes its collation's rule (collation.cpp); listed
// characters come in runs whose weight stays or grows by one per character,
// and the unicode collations' characters of several weights in lists.
#include <cstdint>

namespace NACollationData {

struct stWeightRun
{
    uint16_t nFirst;   // first code point
    uint16_t nCount;   // code points in the run
    uint16_t nWeight;  // the first one's weight
    uint16_t nStep;    // 0: every one weighs the same; 1: one more each
};

struct stWeightList
{
    uint16_t nCodePoint;
    uint16_t nCount;   // weights: 0 (ignored) or several
    uint16_t nOffset;  // into kUnicodeListWeights
};

// utf8mb4_general_ci and utf8mb3_general_ci (and their nopad forms): one
// weight per character, the code point unless listed.
extern const stWeightRun kGeneralRuns[];
extern const unsigned kGeneralRunsCount;
// utf8mb4_unicode_ci and utf8mb3_unicode_ci (UCA 4.0.0): runs of one
// weight, lists of other counts, a computed pair of weights otherwise.
extern const stWeightRun kUnicodeRuns[];
extern const unsigned kUnicodeRunsCount;
extern const stWeightList kUnicodeLists[];
extern const unsigned kUnicodeListsCount;
extern const uint16_t kUnicodeListWeights[];
// latin1_swedish_ci: the weight of each byte.
extern const uint8_t kLatin1Swedish[256];

}  // namespace NACollationData
