// SHA-256 over 64-byte blocks, the message padded with a one bit, zeros and
// its length in bits (big-endian), as FIPS 180-4 sets it out.
#include "native/model/sha256_digest.h"

#include <cstring>

namespace {

// The 64 round constants FIPS 180-4 fixes for SHA-256; _Block adds the i-th one in round i.
constexpr uint32_t kRounds[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

// Right rotation by n bits. Every call passes n from 2 to 25, so neither shift is by 0 or 32.
constexpr uint32_t Rotate(uint32_t x, int n)
{
    return (x >> n) | (x << (32 - n));
}

}  // namespace

// The state starts at the standard's eight initial hash words. m_nBlock and m_llLength start at 0
// from their member initializers.
CNASha256::CNASha256()
    : m_adwState{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19}
{
}

// Folds one 64-byte block into the state. p is read byte by byte, so it may be the caller's buffer
// at any alignment as well as m_abyBlock.
void CNASha256::_Block(const unsigned char* p)
{
    // The message schedule: the block's 16 words read big-endian, then 48 more mixed from earlier
    // words.
    uint32_t w[64];
    for (int i = 0; i < 16; ++i)
        w[i] = (uint32_t{p[4 * i]} << 24) | (uint32_t{p[4 * i + 1]} << 16) | (uint32_t{p[4 * i + 2]} << 8) |
               uint32_t{p[4 * i + 3]};
    for (int i = 16; i < 64; ++i) {
        const uint32_t s0 = Rotate(w[i - 15], 7) ^ Rotate(w[i - 15], 18) ^ (w[i - 15] >> 3);
        const uint32_t s1 = Rotate(w[i - 2], 17) ^ Rotate(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    // Working copies; the state itself changes only after all 64 rounds.
    uint32_t a = m_adwState[0], b = m_adwState[1], c = m_adwState[2], d = m_adwState[3];
    uint32_t e = m_adwState[4], f = m_adwState[5], g = m_adwState[6], h = m_adwState[7];
    for (int i = 0; i < 64; ++i) {
        const uint32_t t1 = h + (Rotate(e, 6) ^ Rotate(e, 11) ^ Rotate(e, 25)) + ((e & f) ^ (~e & g)) + kRounds[i] + w[i];
        const uint32_t t2 = (Rotate(a, 2) ^ Rotate(a, 13) ^ Rotate(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    // Adding the rounds' result to the state, wrapping modulo 2^32, makes each block build on
    // every block before it.
    m_adwState[0] += a;
    m_adwState[1] += b;
    m_adwState[2] += c;
    m_adwState[3] += d;
    m_adwState[4] += e;
    m_adwState[5] += f;
    m_adwState[6] += g;
    m_adwState[7] += h;
}

// Bytes are buffered until 64 are held. With 10 buffered and 100 added, 54 fill the buffer, which
// is compressed, and the last 46 are buffered.
void CNASha256::Add(const unsigned char* p, size_t n)
{
    m_llLength += n;
    while (n > 0) {
        // With nothing buffered, whole blocks are compressed straight from the input, skipping the
        // copy.
        if (m_nBlock == 0 && n >= sizeof m_abyBlock) {
            _Block(p);
            p += sizeof m_abyBlock;
            n -= sizeof m_abyBlock;
            continue;
        }
        const size_t nTake = n < sizeof m_abyBlock - m_nBlock ? n : sizeof m_abyBlock - m_nBlock;
        std::memcpy(m_abyBlock + m_nBlock, p, nTake);
        m_nBlock += nTake;
        p += nTake;
        n -= nTake;
        if (m_nBlock == sizeof m_abyBlock) {
            _Block(m_abyBlock);
            m_nBlock = 0;
        }
    }
}

void CNASha256::Finish(unsigned char abyDigest[kDigestSize])
{
    const uint64_t llBits = m_llLength * 8;
    // Add never leaves 64 bytes buffered, so there is always room for the 0x80 byte (the one bit).
    m_abyBlock[m_nBlock++] = 0x80;
    // The last 8 bytes of a block hold the length. With 60 bytes buffered, the 0x80 makes 61, so a
    // zeroed extra block is compressed first. With 55 bytes, 56 just fits.
    if (m_nBlock > 56) {
        std::memset(m_abyBlock + m_nBlock, 0, sizeof m_abyBlock - m_nBlock);
        _Block(m_abyBlock);
        m_nBlock = 0;
    }
    std::memset(m_abyBlock + m_nBlock, 0, 56 - m_nBlock);
    // Bit length, most significant byte first.
    for (int i = 0; i < 8; ++i)
        m_abyBlock[56 + i] = static_cast<unsigned char>(llBits >> (56 - 8 * i));
    _Block(m_abyBlock);
    // Each state word goes out big-endian, in order.
    for (int i = 0; i < 8; ++i)
        for (int k = 0; k < 4; ++k)
            abyDigest[4 * i + k] = static_cast<unsigned char>(m_adwState[i] >> (24 - 8 * k));
}

void CNASha256::Digest(const unsigned char* p, size_t n, unsigned char abyDigest[kDigestSize])
{
    CNASha256 clDigest;
    clDigest.Add(p, n);
    clDigest.Finish(abyDigest);
}
