// StripTags then ParseEmailReply, as the e-mail lookup runs them.
#include "ItemPage.h"
#include "ListReplies.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<char> raw(data, data + size);
    raw.push_back('\0');
    // The parser is tried on the stripped text and on the raw bytes, so it must also cope with
    // tags and control characters.
    std::vector<char> text(50000);
    StripTags(raw.data(), text.data(), text.size());
    const char* inputs[] = {text.data(), raw.data()};
    for (const char* input : inputs) {
        // A marker value: code 1 may replace it, while codes 2 and 3 must leave the caller's
        // buffer exactly as it was.
        char address[EmailAddressSize] = "untouched";
        const int code = ParseEmailReply(input, address);
        if (code < 1 || code > 3 || std::memchr(address, '\0', sizeof address) == nullptr) {
            std::abort();
        }
        if (code != 1 && std::strcmp(address, "untouched") != 0) {
            std::abort();
        }
    }
    return 0;
}
