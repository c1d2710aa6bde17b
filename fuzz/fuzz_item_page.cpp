// StripTags then ParseItemPage, as the item refresh runs them on every page.
#include "AuctionRecord.h"
#include "ItemPage.h"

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

void CheckStripped(const char* text, std::size_t capacity) {
    const std::size_t n = std::strlen(text);
    if (n >= capacity) {
        std::abort();
    }
    for (std::size_t i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c != '\n' && (c < 32 || c > 126)) {
            std::abort();
        }
    }
}

void CheckRecord(const AuctionRecord& r) {
    CheckTerminated(r.Title);
    CheckTerminated(r.CurrentBid);
    CheckTerminated(r.FirstBid);
    CheckTerminated(r.Quantity);
    CheckTerminated(r.BidCount);
    CheckTerminated(r.TimeLeftText);
    CheckTerminated(r.Location);
    CheckTerminated(r.StartedText);
    CheckTerminated(r.EndsText);
    CheckTerminated(r.Seller);
    CheckTerminated(r.HighBidder);
    CheckTerminated(r.LowestBid);
    CheckTerminated(r.SellerRating);
    CheckTerminated(r.HighBidderRating);
    if (r.CurrentBid[0] == '\0') {
        std::abort(); // the reader never leaves the current price empty
    }
    if (std::strcmp(r.ItemNumber, "123456789") != 0 || std::strcmp(r.BidKey, "K") != 0 ||
        r.SnipeScheduled != 1 || r.UserStatus != '3') {
        std::abort(); // fields the page does not own stay as they were
    }
}

AuctionRecord ListEntry() {
    AuctionRecord record;
    InitAuctionRecord(record);
    CopyField(record.ItemNumber, "123456789");
    CopyField(record.BidKey, "K");
    record.SnipeScheduled = 1;
    record.UserStatus = '3';
    return record;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<char> raw(data, data + size);
    raw.push_back('\0');

    std::vector<char> stripped(50000);
    StripTags(raw.data(), stripped.data(), stripped.size());
    CheckStripped(stripped.data(), stripped.size());

    AuctionRecord record = ListEntry();
    ParseItemPage(stripped.data(), record);
    CheckRecord(record);

    // The raw bytes straight into the page reader, and a tight destination.
    record = ListEntry();
    ParseItemPage(raw.data(), record);
    CheckRecord(record);

    const std::size_t small = size == 0 ? 1 : 1 + data[0] % 64;
    std::vector<char> tight(small);
    StripTags(raw.data(), tight.data(), tight.size());
    CheckStripped(tight.data(), tight.size());
    return 0;
}
