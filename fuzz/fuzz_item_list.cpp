// ReduceListPage, the refusal test and ParseItemList, as tracking runs them on the user's list
// pages.
#include "ListReplies.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Taking the array by reference lets N be the declared size of the field, so the search covers the
// whole field and stops at its end.
template <std::size_t N> void CheckTerminated(const char (&field)[N]) {
    if (std::memchr(field, '\0', N) == nullptr) {
        std::abort();
    }
}

void ParseAndCheck(const char* text) {
    // One record more than the parser may fill. It starts out blank and must still have an empty
    // item number afterwards, which shows a write of one row too many.
    std::vector<AuctionRecord> records(MaxListRecords + 1);
    for (AuctionRecord& r : records) {
        InitAuctionRecord(r);
    }
    const int count = ParseItemList(records.data(), text);
    if (count < 0 || count > MaxListRecords || records[MaxListRecords].ItemNumber[0] != '\0') {
        std::abort();
    }
    // A refusal lists no auctions, so a page that yields rows was never refused.
    if (count > 0 && ListPageRejected(text)) {
        std::abort();
    }
    for (int i = 0; i < count; ++i) {
        const AuctionRecord& r = records[static_cast<std::size_t>(i)];
        CheckTerminated(r.ItemNumber);
        CheckTerminated(r.EndsText);
        CheckTerminated(r.CurrentBid);
        CheckTerminated(r.Title);
        CheckTerminated(r.HighBidder);
        // A counted row must carry an item number, and the seller must stay blank because the list
        // reader does not fill it in.
        if (r.ItemNumber[0] == '\0' || r.Seller[0] != '\0') {
            std::abort();
        }
    }
}

// The plain character-by-character form of ExtractTableRows, to hold the fast one against.
std::string ReferenceRows(const char* source, std::size_t capacity) {
    std::string out;
    auto put = [&](char c) {
        // One byte is kept for the terminator, so a capacity of 4 holds three characters and a
        // capacity of 1 gives an empty string. Characters that do not fit are dropped while the
        // scan goes on.
        if (out.size() + 1 < capacity) {
            out += c;
        }
    };
    // Text outside rows is dropped, and line feeds inside a row become spaces, so each closed row
    // ends up on one line: "<tr>a\nb</tr>x" gives "<tr>a b</tr>" and a line feed. A row that is
    // never closed is kept up to the end of the text.
    bool inRow = false;
    for (const char* p = source; *p != '\0'; ++p) {
        if (!inRow) {
            if (std::strncmp(p, "<tr>", 4) == 0) {
                put('<');
                put('t');
                put('r');
                put('>');
                // With the loop's own step this passes all four characters of the tag. It also
                // means that at least four characters lie behind p inside a row, so looking back
                // three stays within the text.
                p += 3;
                inRow = true;
            }
        } else if (*p == '>' && std::strncmp(p - 3, "/tr", 3) == 0) {
            put('>');
            put('\n');
            inRow = false;
        } else {
            put(*p == '\n' ? ' ' : *p);
        }
    }
    return out;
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
    // The parser must keep the same rules on text that was never reduced.
    ParseAndCheck(raw.data());

    std::vector<char> rows(ListBufferSize);
    ExtractTableRows(raw.data(), rows.data(), rows.size());
    if (ReferenceRows(raw.data(), rows.size()) != rows.data()) {
        std::abort();
    }

    // A capacity from 1 to 64 taken from the first input byte, so that truncation is tested too: a
    // byte of 200 gives 1 + 8 = 9. An empty input has no first byte to read.
    const std::size_t small = size == 0 ? 1 : 1 + data[0] % 64;
    std::vector<char> tight(small);
    ExtractTableRows(raw.data(), tight.data(), tight.size());
    if (ReferenceRows(raw.data(), small) != tight.data()) {
        std::abort();
    }
    StripTagsTabbed(raw.data(), tight.data(), tight.size());
    if (std::strlen(tight.data()) >= small) {
        std::abort();
    }
    return 0;
}
