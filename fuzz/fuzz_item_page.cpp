// StripTags then ParseItemPage, as the item refresh runs them on every page.
#include "AuctionRecord.h"
#include "ItemPage.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The search is limited to the field itself, so a missing terminator is found here instead of
// running on into the next member.
template <std::size_t N> void CheckTerminated(const char (&field)[N]) {
    if (std::memchr(field, '\0', N) == nullptr) {
        std::abort();
    }
}

// Stripped text must leave room for its terminator and hold nothing but line feeds and printable
// ASCII, codes 32 to 126.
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

// Expects a record that began as ListEntry and then went through ParseItemPage. The values
// compared at the end are the ones ListEntry sets, so the two functions must be changed together.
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
        r.SnipeScheduled != 1 || r.UserStatus != UserRole::Outbid) {
        std::abort(); // fields the page does not own stay as they were
    }
}

// The plain character-by-character form of StripTags, to hold the fast one against.
std::string ReferenceStrip(const char* source, std::size_t capacity) {
    std::string out;
    // The scan starts as if inside a tag, so everything before the first '>' is dropped:
    // "ab>c<d>e" gives "ce". An input without any '>' gives an empty string.
    bool inside = true;
    for (const char* p = source; *p != '\0'; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c == '<') {
            inside = true;
        } else if (c == '>') {
            // A '>' is never copied, even when no tag was open.
            inside = false;
        } else if (!inside && out.size() + 1 < capacity && ((c >= 32 && c <= 126) || c == '\n')) {
            out += static_cast<char>(c);
        }
    }
    // Once the output is full the remaining characters are dropped, so a short destination
    // receives a prefix of the full result.
    return out;
}

// Gives the page reader a record that already holds list and snipe values, so a parse that clears
// or overwrites them shows up in CheckRecord. A fresh one is made for each parse, or leftovers of
// the first page could hide a field the second failed to set.
AuctionRecord ListEntry() {
    AuctionRecord record;
    InitAuctionRecord(record);
    CopyField(record.ItemNumber, "123456789");
    CopyField(record.BidKey, "K");
    record.SnipeScheduled = 1;
    record.UserStatus = UserRole::Outbid;
    return record;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<char> raw(data, data + size);
    raw.push_back('\0');

    std::vector<char> stripped(50000);
    StripTags(raw.data(), stripped.data(), stripped.size());
    CheckStripped(stripped.data(), stripped.size());
    // Both sides must agree on every character, including where the text is cut at the size of the
    // buffer.
    if (ReferenceStrip(raw.data(), stripped.size()) != stripped.data()) {
        std::abort();
    }

    AuctionRecord record = ListEntry();
    ParseItemPage(stripped.data(), record);
    CheckRecord(record);

    // The raw bytes straight into the page reader, and a tight destination.
    record = ListEntry();
    ParseItemPage(raw.data(), record);
    CheckRecord(record);

    // Between 1 and 64 bytes, chosen by the first input byte: 70 gives 1 + 6 = 7, which leaves
    // room for six characters. Size 0 is handled apart because there is no byte to read.
    const std::size_t small = size == 0 ? 1 : 1 + data[0] % 64;
    std::vector<char> tight(small);
    StripTags(raw.data(), tight.data(), tight.size());
    CheckStripped(tight.data(), tight.size());
    if (ReferenceStrip(raw.data(), tight.size()) != tight.data()) {
        std::abort();
    }
    return 0;
}
