#include "ItemPage.h"

#include <array>
#include <cstring>

namespace {

// Bytes kept outside a tag: printable ASCII and the line feed ('<' and '>' never get here
// as text; '>' outside a tag is markup too).
constexpr std::array<unsigned char, 256> MakeKeepTable() {
    std::array<unsigned char, 256> keep{};
    for (int c = 32; c <= 126; ++c) {
        keep[static_cast<std::size_t>(c)] = 1;
    }
    keep['\n'] = 1;
    keep['>'] = 0;
    return keep;
}

constexpr std::array<unsigned char, 256> Keep = MakeKeepTable();

} // namespace

void StripTags(const char* source, char* destination, std::size_t capacity) {
    if (capacity == 0) {
        return;
    }
    const std::size_t limit = capacity - 1;
    std::size_t written = 0;
    // Start inside a tag: the status line, the headers and the first tag go.
    const char* p = std::strchr(source, '>');
    while (p != nullptr && written < limit) {
        ++p; // past the '>': outside a tag up to the next '<'
        const char* open = std::strchr(p, '<');
        const char* end = open != nullptr ? open : p + std::strlen(p);
        // Branch-free copy: every byte is stored, and only kept ones advance the output.
        // Each byte adds at most one, so stopping at the room left keeps us in bounds.
        while (p < end && written < limit) {
            const std::size_t room = limit - written;
            const std::size_t span = static_cast<std::size_t>(end - p);
            const char* stop = p + (span < room ? span : room);
            for (; p < stop; ++p) {
                const auto c = static_cast<unsigned char>(*p);
                destination[written] = static_cast<char>(c);
                written += Keep[c];
            }
        }
        if (open == nullptr) {
            break;
        }
        // Inside a tag: nothing is copied up to the next '>'; another '<' changes nothing.
        p = std::strchr(open, '>');
    }
    destination[written] = '\0';
}
