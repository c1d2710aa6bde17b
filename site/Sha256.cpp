/*
 * Computes SHA-256 and builds HMAC and PBKDF2 on top of it, with hex output and a comparison for
 * digests. Hasher gathers input into 64-byte blocks, compresses each full one into its state, and
 * pads the last in Finish. HmacSha256 runs two such hashes, and Pbkdf2Sha256 chains HMACs. Hashes
 * already stored depend on these exact results, so a change in any step makes them unmatchable.
 */
#include "Sha256.h"

#include <cstring>

namespace {

// One constant for each round in Compress, fixed by the standard; both order and values matter.
constexpr std::uint32_t RoundConstants[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// Valid for n from 1 to 31: at 0 the left shift would be by 32, which is undefined.
std::uint32_t Rotr(std::uint32_t x, int n) {
    return (x >> n) | (x << (32 - n));
}

// Serves one message: any number of Update calls, then a single Finish, which pads the buffer and
// alters the state.
class Hasher {
public:
    void Update(std::string_view data) {
        for (unsigned char c : data) {
            m_block[m_used++] = c;
            // A full block is compressed at once, so m_used is below 64 between calls and Finish
            // has room for its marker byte.
            if (m_used == 64) {
                Compress();
                m_used = 0;
            }
        }
        m_length += data.size();
    }

    Digest Finish() {
        const std::uint64_t bits = m_length * 8;
        m_block[m_used++] = 0x80;
        // The last 8 bytes of the final block hold the length, so the marker must end by byte 56.
        // A 55-byte message just fits in one block; a 56-byte one reaches 57, is filled with zeros
        // and compressed, and the length goes into a second block.
        if (m_used > 56) {
            while (m_used < 64) {
                m_block[m_used++] = 0;
            }
            Compress();
            m_used = 0;
        }
        while (m_used < 56) {
            m_block[m_used++] = 0;
        }
        // The length in bits, highest byte first. For "abc" that is 24: seven zero bytes, then
        // 0x18.
        for (int i = 7; i >= 0; --i) {
            m_block[m_used++] = static_cast<std::uint8_t>(bits >> (i * 8));
        }
        Compress();
        Digest out{};
        for (int i = 0; i < 8; ++i) {
            for (int j = 0; j < 4; ++j) {
                out[i * 4 + j] = static_cast<std::uint8_t>(m_state[i] >> (24 - j * 8));
            }
        }
        return out;
    }

private:
    void Compress() {
        std::uint32_t w[64];
        // The block is read as sixteen big-endian words whatever the machine's byte order, then
        // stretched to 64, each new word mixing four earlier ones.
        for (int i = 0; i < 16; ++i) {
            w[i] = (std::uint32_t{m_block[i * 4]} << 24) |
                   (std::uint32_t{m_block[i * 4 + 1]} << 16) |
                   (std::uint32_t{m_block[i * 4 + 2]} << 8) | std::uint32_t{m_block[i * 4 + 3]};
        }
        for (int i = 16; i < 64; ++i) {
            const std::uint32_t s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
            const std::uint32_t s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
            w[i] = w[i - 16] + s0 + w[i - 7] + s1;
        }
        std::uint32_t a = m_state[0], b = m_state[1], c = m_state[2], d = m_state[3];
        std::uint32_t e = m_state[4], f = m_state[5], g = m_state[6], h = m_state[7];
        for (int i = 0; i < 64; ++i) {
            const std::uint32_t s1 = Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25);
            const std::uint32_t ch = (e & f) ^ (~e & g);
            const std::uint32_t t1 = h + s1 + ch + RoundConstants[i] + w[i];
            const std::uint32_t s0 = Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22);
            const std::uint32_t maj = (a & b) ^ (a & c) ^ (b & c);
            const std::uint32_t t2 = s0 + maj;
            // The variables shift down one place, from the last upwards, so each is copied before
            // it is overwritten. Additions wrap at 32 bits, as the algorithm requires.
            h = g;
            g = f;
            f = e;
            e = d + t1;
            d = c;
            c = b;
            b = a;
            a = t1 + t2;
        }
        // The rounds' result is added to the old state, not stored over it, which chains each
        // block to those before.
        m_state[0] += a;
        m_state[1] += b;
        m_state[2] += c;
        m_state[3] += d;
        m_state[4] += e;
        m_state[5] += f;
        m_state[6] += g;
        m_state[7] += h;
    }

    std::uint32_t m_state[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    std::uint8_t m_block[64] = {};
    std::size_t m_used = 0;
    std::uint64_t m_length = 0;
};

// A view into the digest, not a copy: the digest must outlive its use.
std::string_view AsText(const Digest& digest) {
    return {reinterpret_cast<const char*>(digest.data()), digest.size()};
}

} // namespace

Digest Sha256(std::string_view data) {
    Hasher hasher;
    hasher.Update(data);
    return hasher.Finish();
}

Digest HmacSha256(std::string_view key, std::string_view message) {
    std::string block(64, '\0');
    // Keys longer than a block are replaced by their 32-byte hash; a key of exactly 64 bytes is
    // used as it is. Shorter ones keep the zeros on the right.
    if (key.size() > 64) {
        const Digest hashed = Sha256(key);
        std::memcpy(block.data(), hashed.data(), hashed.size());
    } else {
        std::memcpy(block.data(), key.data(), key.size());
    }
    std::string inner(64, '\0'), outer(64, '\0');
    for (int i = 0; i < 64; ++i) {
        inner[i] = static_cast<char>(block[i] ^ 0x36);
        outer[i] = static_cast<char>(block[i] ^ 0x5c);
    }
    Hasher in;
    in.Update(inner);
    in.Update(message);
    const Digest innerDigest = in.Finish();
    Hasher out;
    out.Update(outer);
    out.Update(AsText(innerDigest));
    return out.Finish();
}

Digest Pbkdf2Sha256(std::string_view password, std::string_view salt, int iterations) {
    // One block is all the site needs: the derived key is exactly one digest long.
    std::string first(salt);
    // The block number 1 as four big-endian bytes. The explicit length is needed because the
    // literal starts with a zero byte and would otherwise give an empty string.
    first += std::string("\0\0\0\1", 4);
    Digest u = HmacSha256(password, first);
    Digest result = u;
    // Starts at 1 because the first HMAC is already done. With 3 iterations the result is the XOR
    // of three chained HMACs.
    for (int i = 1; i < iterations; ++i) {
        u = HmacSha256(password, AsText(u));
        for (std::size_t j = 0; j < result.size(); ++j) {
            result[j] ^= u[j];
        }
    }
    return result;
}

std::string ToHex(const std::uint8_t* data, std::size_t size) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(size * 2);
    for (std::size_t i = 0; i < size; ++i) {
        // High half first, always two digits: 0x0f gives "0f".
        out += digits[data[i] >> 4];
        out += digits[data[i] & 15];
    }
    return out;
}

std::string ToHex(const Digest& digest) {
    return ToHex(digest.data(), digest.size());
}

bool ConstantTimeEquals(std::string_view a, std::string_view b) {
    const std::size_t n = a.size() > b.size() ? a.size() : b.size();
    // Unequal lengths are recorded up front, since the shorter text is compared as if padded with
    // zero bytes and could otherwise match one that ends in them.
    unsigned diff = a.size() == b.size() ? 0u : 1u;
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
        const unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
        diff |= static_cast<unsigned>(x ^ y);
    }
    return diff == 0;
}
