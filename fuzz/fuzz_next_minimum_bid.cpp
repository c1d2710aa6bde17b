// NextMinimumBid: "no bids" or a plain amount with two decimals, never past the buffer.
#include "BidReplies.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Digits, one point and two digits: strlen(dot) counts the point itself, hence 3. "12.50" passes,
// while ".50", "1.5" and "1.2.50" fail.
bool IsAmount(const char* text) {
    const char* dot = std::strchr(text, '.');
    if (dot == nullptr || dot == text || std::strlen(dot) != 3) {
        return false;
    }
    for (const char* p = text; *p != '\0'; ++p) {
        if (p != dot && (*p < '0' || *p > '9')) {
            return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<char> price(data, data + size);
    price.push_back('\0');
    char out[32];
    NextMinimumBid(price.data(), out, sizeof out);
    if (std::strcmp(out, "no bids") != 0 && !IsAmount(out)) {
        std::abort();
    }
    // A price starting with '$' must give an amount and any other must give "no bids"; the two
    // tests being equal means that rule was broken.
    if ((price[0] == '$') == (std::strcmp(out, "no bids") == 0)) {
        std::abort();
    }
    // Holds 14 characters, so a longer result must be the same text cut short.
    char small[15];
    NextMinimumBid(price.data(), small, sizeof small);
    if (std::strncmp(small, out, sizeof small - 1) != 0) {
        std::abort();
    }
    return 0;
}
