// The site's money and quantity readers on arbitrary text: whatever they accept lies in
// range and reads back the same from the site's own formats.
#include "Money.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const auto cents = ParseAmount(text)) {
        if (*cents < 0 || *cents > MaxAmount)
            std::abort();
        if (ParseAmount(FormatDollars(*cents)) != cents ||
            ParseAmount(FormatPlain(*cents)) != cents)
            std::abort();
        if (BidIncrement(*cents) <= 0)
            std::abort();
    }
    if (const auto quantity = ParseQuantity(text)) {
        if (*quantity < 1 || *quantity > 999999)
            std::abort();
        if (ParseQuantity(std::to_string(*quantity)) != quantity)
            std::abort();
    }
    return 0;
}
