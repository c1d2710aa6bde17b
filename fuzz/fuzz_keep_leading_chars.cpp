// KeepLeadingChars: the input up to its first line feed is the set, the rest the text.
#include "ItemPage.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    // Without a line feed the whole input is the set and the text is empty. For "ab\nabcab" the
    // set is "ab", the text "abcab", and two characters must be kept.
    const std::size_t cut = input.find('\n');
    // Going through c_str cuts the set at its first zero byte, which is where a C string reader
    // would stop.
    const std::string set = input.substr(0, cut).c_str();
    std::string text = cut == std::string::npos ? std::string() : input.substr(cut + 1);
    const std::string original = text.c_str();
    KeepLeadingChars(text.data(), set.c_str());
    const std::size_t kept = std::strlen(text.c_str());
    if (kept > original.size() || original.compare(0, kept, text.c_str()) != 0) {
        std::abort();
    }
    for (std::size_t i = 0; i < kept; ++i) {
        if (set.find(original[i]) == std::string::npos) {
            std::abort();
        }
    }
    // The run must also be as long as possible: the first character cut off may not belong to the
    // set.
    if (kept < original.size() && set.find(original[kept]) != std::string::npos) {
        std::abort();
    }
    if (LeadingRun(original, set.c_str()).size() != kept) {
        std::abort();
    }
    return 0;
}
