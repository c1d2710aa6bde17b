// ReduceListPage then ParseItemList, as tracking runs them on the user's list pages.
#include "ListReplies.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

template <std::size_t N> void CheckTerminated(const char (&field)[N]) {
    if (std::memchr(field, '\0', N) == nullptr) {
        std::abort();
    }
}

void ParseAndCheck(const char* text) {
    std::vector<AuctionRecord> records(MaxListRecords + 1);
    for (AuctionRecord& r : records) {
        InitAuctionRecord(r);
    }
    const int count = ParseItemList(records.data(), text);
    if (count < 0 || count > MaxListRecords || records[MaxListRecords].ItemNumber[0] != '\0') {
        std::abort();
    }
    for (int i = 0; i < count; ++i) {
        const AuctionRecord& r = records[static_cast<std::size_t>(i)];
        CheckTerminated(r.ItemNumber);
        CheckTerminated(r.EndsText);
        CheckTerminated(r.CurrentBid);
        CheckTerminated(r.Title);
        CheckTerminated(r.HighBidder);
        if (r.ItemNumber[0] == '\0' || r.Seller[0] != '\0') {
            std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<char> raw(data, data + size);
    raw.push_back('\0');
    std::vector<char> reduced(ListBufferSize);
    ReduceListPage(raw.data(), reduced.data());
    if (std::strlen(reduced.data()) > TabbedTextLimit) {
        std::abort();
    }
    ParseAndCheck(reduced.data());
    ParseAndCheck(raw.data());

    const std::size_t small = size == 0 ? 1 : 1 + data[0] % 64;
    std::vector<char> tight(small);
    ExtractTableRows(raw.data(), tight.data(), tight.size());
    if (std::strlen(tight.data()) >= small) {
        std::abort();
    }
    StripTagsTabbed(raw.data(), tight.data(), tight.size());
    if (std::strlen(tight.data()) >= small) {
        std::abort();
    }
    return 0;
}
