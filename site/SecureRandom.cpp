/*
 * Draws kernel random bytes and shapes them into hex text or a number below a limit.
 */
#include "SecureRandom.h"

#include "Sha256.h"

#include <cerrno>
#include <stdexcept>
#include <sys/random.h>
#include <vector>

void FillSecureRandom(void* buffer, std::size_t size) {
    auto* out = static_cast<unsigned char*>(buffer);
    // The kernel may deliver fewer bytes than asked or be interrupted by a signal, so the loop
    // continues until the buffer is full.
    while (size > 0) {
        const ssize_t got = getrandom(out, size, 0);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw std::runtime_error("getrandom failed");
        }
        out += got;
        size -= static_cast<std::size_t>(got);
    }
}

std::string SecureRandomHex(std::size_t bytes) {
    std::vector<std::uint8_t> data(bytes);
    FillSecureRandom(data.data(), data.size());
    return ToHex(data.data(), data.size());
}

std::uint64_t SecureRandomBelow(std::uint64_t limit) {
    if (limit <= 1) {
        return 0;
    }
    // Rejection sampling keeps every value equally likely.
    const std::uint64_t bound = UINT64_MAX - UINT64_MAX % limit;
    for (;;) {
        std::uint64_t value = 0;
        FillSecureRandom(&value, sizeof value);
        // With limit 10 the bound ends in 610 and the top six values are redrawn; they would
        // favour 0 to 5.
        if (value < bound) {
            return value % limit;
        }
    }
}
