#pragma once

// SHA-256 (FIPS 180-4) of a byte string, whole or fed in pieces: the digest
// a server's SHA2(x, 256) gives of the same bytes, so that a long value can
// be named by its length and digest instead of by itself.
#include <cstddef>
#include <cstdint>

class CNASha256
{
public:
    static constexpr size_t kDigestSize = 32;

    CNASha256();
    void Add(const unsigned char* p, size_t n);
    // The digest of what was added; the object is then spent.
    void Finish(unsigned char abyDigest[kDigestSize]);

    // The digest of the bytes at once.
    static void Digest(const unsigned char* p, size_t n, unsigned char abyDigest[kDigestSize]);

private:
    void _Block(const unsigned char* p);

    uint32_t m_adwState[8];
    unsigned char m_abyBlock[64];
    size_t m_nBlock = 0;
    uint64_t m_llLength = 0;
};
