// ParseTimeShowReply: a failed read must leave the offset alone.
#include "TimeFormats.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<char> text(data, data + size);
    text.push_back('\0');
    std::time_t offset = 777;
    if (!ParseTimeShowReply(text.data(), offset) && offset != 777) {
        std::abort();
    }
    return 0;
}
