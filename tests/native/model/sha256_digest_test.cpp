// SHA-256 against the standard's examples and a digest the server gives,
// whole and fed in pieces of every size around a block.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "native/model/sha256_digest.h"

namespace {

// Each byte becomes two lowercase hex digits, high nibble first: the shift by 4 and the mask 15
// split it, so byte 0xBA gives "b" then "a" and a 32-byte digest gives 64 characters.
std::string Hex(const unsigned char* p, size_t n)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += kDigits[p[i] >> 4];
        s += kDigits[p[i] & 15];
    }
    return s;
}

// Hashes the string's bytes in one call to the static Digest, into a buffer of kDigestSize bytes,
// and returns that buffer in hex so it can be compared with the expected text.
std::string Digest(const std::string& s)
{
    unsigned char aby[CNASha256::kDigestSize];
    CNASha256::Digest(reinterpret_cast<const unsigned char*>(s.data()), s.size(), aby);
    return Hex(aby, sizeof aby);
}

TEST(Sha256Digest, StandardExamplesWholeAndInPieces)
{
    EXPECT_EQ("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855", Digest(""));
    EXPECT_EQ("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad", Digest("abc"));
    EXPECT_EQ("248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1",
              Digest("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"));
    // SELECT SHA2(REPEAT('a', 1000000), 256) on the server.
    const std::string sMillion(1000000, 'a');
    EXPECT_EQ("cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0", Digest(sMillion));
    // Each size rebuilds the same million-byte digest with Add. Sizes 1 and 1000 send many small
    // or large pieces. Sizes 55, 56, 63, 64 and 65 sit just below, at and above the points where
    // the padding byte and the 8-byte length still fit in a 64-byte block or spill past it.
    for (size_t nPiece : {1u, 55u, 56u, 63u, 64u, 65u, 1000u}) {
        CNASha256 clDigest;
        const auto* p = reinterpret_cast<const unsigned char*>(sMillion.data());
        for (size_t nAt = 0; nAt < sMillion.size(); nAt += nPiece)
            clDigest.Add(p + nAt, std::min(nPiece, sMillion.size() - nAt));
        unsigned char aby[CNASha256::kDigestSize];
        clDigest.Finish(aby);
        EXPECT_EQ("cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0", Hex(aby, sizeof aby))
            << "pieces of " << nPiece;
    }
}

}  // namespace
