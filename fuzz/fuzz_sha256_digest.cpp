// SHA-256 of arbitrary bytes against a reference written here from the
// standard alone: the whole message padded at once, every word of the
// schedule and every round spelled out, and the constants worked out from
// the primes' roots in integers rather than copied. The digest is taken
// whole and fed in pieces whose sizes come from the input (empty ones
// among them); the message is the input repeated up to four times, so that
// short inputs reach the block and padding edges too. Any difference aborts.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "native/model/sha256_digest.h"

namespace {

// The first n primes.
std::vector<uint32_t> Primes(size_t n)
{
    std::vector<uint32_t> primes;
    for (uint32_t k = 2; primes.size() < n; ++k) {
        bool prime = true;
        for (uint32_t p : primes)
            prime = prime && k % p != 0;
        if (prime)
            primes.push_back(k);
    }
    return primes;
}

// The largest r with r^power <= n (power 2 or 3, r below 2^40), by
// bisection.
unsigned __int128 Root(unsigned __int128 n, int power)
{
    unsigned __int128 low = 0, high = static_cast<unsigned __int128>(1) << 40;  // no power of it overflows
    while (low < high) {
        const unsigned __int128 mid = (low + high + 1) / 2;
        unsigned __int128 v = 1;
        for (int i = 0; i < power; ++i)
            v *= mid;
        if (v <= n)
            low = mid;
        else
            high = mid - 1;
    }
    return low;
}

struct Constants
{
    uint32_t k[64];
    uint32_t h[8];
    Constants()
    {
        const std::vector<uint32_t> primes = Primes(64);
        // The first 32 bits of the fractional parts of the cube roots of the
        // first 64 primes, and of the square roots of the first 8.
        for (int i = 0; i < 64; ++i)
            k[i] = static_cast<uint32_t>(Root(static_cast<unsigned __int128>(primes[i]) << 96, 3));
        for (int i = 0; i < 8; ++i)
            h[i] = static_cast<uint32_t>(Root(static_cast<unsigned __int128>(primes[i]) << 64, 2));
    }
};

uint32_t Rotr(uint32_t x, int n)
{
    return (x >> n) | (x << (32 - n));
}

void Reference(const std::vector<unsigned char>& message, unsigned char digest[32])
{
    static const Constants c;
    std::vector<unsigned char> m = message;
    const uint64_t bits = static_cast<uint64_t>(message.size()) * 8;
    m.push_back(0x80);
    while (m.size() % 64 != 56)
        m.push_back(0);
    for (int i = 7; i >= 0; --i)
        m.push_back(static_cast<unsigned char>(bits >> (8 * i)));
    uint32_t h[8];
    std::memcpy(h, c.h, sizeof h);
    for (size_t at = 0; at < m.size(); at += 64) {
        uint32_t w[64];
        for (int t = 0; t < 16; ++t)
            w[t] = static_cast<uint32_t>(m[at + 4 * t]) << 24 | static_cast<uint32_t>(m[at + 4 * t + 1]) << 16 |
                   static_cast<uint32_t>(m[at + 4 * t + 2]) << 8 | m[at + 4 * t + 3];
        for (int t = 16; t < 64; ++t) {
            const uint32_t s0 = Rotr(w[t - 15], 7) ^ Rotr(w[t - 15], 18) ^ (w[t - 15] >> 3);
            const uint32_t s1 = Rotr(w[t - 2], 17) ^ Rotr(w[t - 2], 19) ^ (w[t - 2] >> 10);
            w[t] = w[t - 16] + s0 + w[t - 7] + s1;
        }
        uint32_t a = h[0], b = h[1], cc = h[2], d = h[3], e = h[4], f = h[5], g = h[6], hh = h[7];
        for (int t = 0; t < 64; ++t) {
            const uint32_t t1 = hh + (Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25)) + ((e & f) ^ (~e & g)) + c.k[t] + w[t];
            const uint32_t t2 = (Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22)) + ((a & b) ^ (a & cc) ^ (b & cc));
            hh = g;
            g = f;
            f = e;
            e = d + t1;
            d = cc;
            cc = b;
            b = a;
            a = t1 + t2;
        }
        h[0] += a;
        h[1] += b;
        h[2] += cc;
        h[3] += d;
        h[4] += e;
        h[5] += f;
        h[6] += g;
        h[7] += hh;
    }
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 4; ++j)
            digest[4 * i + j] = static_cast<unsigned char>(h[i] >> (24 - 8 * j));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const uint8_t pieces = data[0];
    const int copies = 1 + data[1] % 4;
    std::vector<unsigned char> message;
    for (int i = 0; i < copies; ++i)
        message.insert(message.end(), data + 2, data + size);

    unsigned char expected[32];
    Reference(message, expected);
    unsigned char whole[CNASha256::kDigestSize];
    CNASha256::Digest(message.data(), message.size(), whole);
    if (std::memcmp(whole, expected, sizeof expected) != 0)
        std::abort();

    // Pieces of 0 to 130 bytes, their sizes stepping with the first byte.
    CNASha256 sha;
    size_t at = 0;
    for (unsigned step = 1; at < message.size(); ++step) {
        const size_t n = std::min<size_t>((pieces * step + step / 3) % 131, message.size() - at);
        sha.Add(message.data() + at, n);
        at += n;
    }
    unsigned char fed[CNASha256::kDigestSize];
    sha.Finish(fed);
    if (std::memcmp(fed, expected, sizeof expected) != 0)
        std::abort();
    return 0;
}
