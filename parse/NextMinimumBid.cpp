#include "BidReplies.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

struct Band {
    std::int64_t below; // cents; the band holds amounts under this
    std::int64_t increment;
};

constexpr Band Bands[] = {
    {100, 5},     {500, 25},      {2500, 50},     {10000, 100},   {25000, 250},
    {50000, 500}, {100000, 1000}, {250000, 2500}, {500000, 5000},
};

constexpr std::int64_t TopIncrement = 10000;

// '$1,250.00' -> 125000. Grouping commas are skipped; the reading ends at the first
// character that is neither digit nor the one decimal point; cents beyond two places
// are dropped, which is what cutting the printed sum does too.
std::int64_t AmountInCents(const char* digits) {
    std::int64_t whole = 0;
    std::int64_t cents = 0;
    int fraction = -1; // decimals read so far, -1 before the point
    for (int i = 0; i < 14 && digits[i] != '\0'; ++i) {
        const char c = digits[i];
        if (c == ',') {
            continue;
        }
        if (c == '.' && fraction < 0) {
            fraction = 0;
            continue;
        }
        if (c < '0' || c > '9') {
            break;
        }
        if (fraction < 0) {
            whole = whole * 10 + (c - '0');
        } else if (fraction < 2) {
            cents = cents * 10 + (c - '0');
            ++fraction;
        }
    }
    if (fraction == 1) {
        cents *= 10;
    }
    return whole * 100 + cents;
}

} // namespace

void NextMinimumBid(const char* price, char* out, std::size_t outSize) {
    if (price[0] != '$') {
        std::snprintf(out, outSize, "no bids");
        return;
    }
    const std::int64_t amount = AmountInCents(price + 1);
    std::int64_t increment = TopIncrement;
    for (const Band& band : Bands) {
        if (amount < band.below) {
            increment = band.increment;
            break;
        }
    }
    const std::int64_t next = amount + increment;
    std::snprintf(out, outSize, "%lld.%02lld", static_cast<long long>(next / 100),
                  static_cast<long long>(next % 100));
}
