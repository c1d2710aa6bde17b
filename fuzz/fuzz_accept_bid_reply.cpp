// ParseAcceptBidReply: every reply gives one of the seven outcomes.
#include "BidReplies.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<char> text(data, data + size);
    text.push_back('\0');
    const int outcome = static_cast<int>(ParseAcceptBidReply(text.data()));
    if (outcome < 1 || outcome > 7) {
        std::abort();
    }
    return 0;
}
