#include "LineReader.h"
#include "ListReplies.h"

#include <string_view>

namespace {

constexpr int RowPieces = 6;
constexpr int HighBidderPiece = 5;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Every auction row starts with its item number; the site's own rows (the column
// headings, the rejection of an unknown user) do not.
bool IsAuctionRow(std::string_view line) {
    return line.size() >= 4 && IsDigit(line[1]) && IsDigit(line[2]) && IsDigit(line[3]);
}

std::string_view TrimBlanks(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The first RowPieces non-empty tab-separated pieces; returns how many were found.
int SplitRow(std::string_view line, std::string_view (&pieces)[RowPieces]) {
    int count = 0;
    std::size_t pos = 0;
    while (count < RowPieces) {
        pos = line.find_first_not_of('\t', pos);
        if (pos == std::string_view::npos) {
            break;
        }
        std::size_t end = line.find('\t', pos);
        if (end == std::string_view::npos) {
            end = line.size();
        }
        pieces[count++] = line.substr(pos, end - pos);
        pos = end;
    }
    return count;
}

} // namespace

bool ListPageRejected(const char* text) {
    LineReader reader(text);
    std::string_view line;
    bool rejectionRow = false;
    while (reader.Next(line)) {
        if (IsAuctionRow(line)) {
            return false; // a page that lists auctions was not refused
        }
        rejectionRow = rejectionRow || line.find("invalid") != std::string_view::npos;
    }
    return rejectionRow;
}

int ParseItemList(AuctionRecord* records, const char* text) {
    LineReader reader(text);
    std::string_view line;
    int count = 0;
    while (count < MaxListRecords && reader.Next(line)) {
        if (!IsAuctionRow(line)) {
            continue;
        }
        std::string_view pieces[RowPieces];
        if (SplitRow(line, pieces) < RowPieces) {
            break; // an incomplete row ends the list and fills no record
        }
        // Only the high-bidder cell can mark a hidden row: a title or an item number
        // with the word in it is an ordinary auction.
        if (TrimBlanks(pieces[HighBidderPiece]) == HiddenRowMark) {
            continue;
        }
        AuctionRecord& record = records[count++];
        CopyField(record.ItemNumber, pieces[0]);
        CopyField(record.EndsText, pieces[2]);
        CopyField(record.CurrentBid, pieces[3]);
        CopyField(record.Title, pieces[4]);
        CopyField(record.HighBidder, pieces[5]);
        const std::string_view bidder(record.HighBidder);
        if (bidder.find("No Bids") != std::string_view::npos) {
            CopyField(record.CurrentBid, "No Bids");
        } else if (bidder.find("Dutch bids") != std::string_view::npos) {
            CopyField(record.CurrentBid, "Dutch");
        }
    }
    return count;
}
