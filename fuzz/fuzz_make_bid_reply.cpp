// ParseMakeBidReply and ExtractBidKey, as the bid dialog runs them on the review page.
#include "BidReplies.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<char> text(data, data + size);
    text.push_back('\0');
    char line[KeyLineSize];
    std::memset(line, 'x', sizeof line);
    const int code = ParseMakeBidReply(text.data(), line);
    if (code < 1 || code > 4 || std::memchr(line, '\0', sizeof line) == nullptr) {
        std::abort();
    }
    if (code == 1 && std::strstr(line, "name=key") == nullptr) {
        std::abort();
    }
    char key[100];
    const bool ok = ExtractBidKey(line, key, sizeof key);
    if (std::strlen(key) >= sizeof key || (!ok && key[0] != '\0') ||
        std::strchr(key, '"') != nullptr) {
        std::abort();
    }
    // The reply itself as a key line, and a one-byte key buffer.
    char tiny[1];
    ExtractBidKey(text.data(), tiny, sizeof tiny);
    if (tiny[0] != '\0') {
        std::abort();
    }
    return 0;
}
