// ParseEndTime and the count-down texts built on its result.
#include "Clock.h"
#include "TimeFormats.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SetFakeTime(1797958800); // a fixed "now", so that two count-downs agree
    std::vector<char> text(data, data + size);
    text.push_back('\0');
    const std::time_t end = ParseEndTime(text.data());
    if (std::strlen(text.data()) <= 12 && end != -1) {
        std::abort();
    }
    char left[20];
    const std::time_t seconds = FormatTimeLeft(end, 0, left, sizeof left);
    if (std::strlen(left) >= sizeof left || seconds != SecondsLeft(end, 0)) {
        std::abort();
    }
    char clock[9] = "";
    FormatClock(end, clock, sizeof clock);
    if (std::strlen(clock) >= sizeof clock) {
        std::abort();
    }
    return 0;
}
