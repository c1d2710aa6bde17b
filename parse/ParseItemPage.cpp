/*
 * Fills a record from the stripped text of an item page. The first line may give the title; after
 * that, each line that equals a known label makes the next line its value, which ApplyLabel stores
 * as the table directs. At the end the seller and high bidder fields are split into name and
 * rating, and the result tells whether both names were there.
 */
#include "ItemPage.h"
#include "LineReader.h"

#include <cstring>

namespace {

constexpr std::size_t AmountLimit = 14;

const ItemLabel* FindLabel(std::string_view line) {
    if (line.size() > 15) { // longer than the longest label
        return nullptr;
    }
    for (const ItemLabel& label : ItemLabels) {
        if (line == label.label) {
            return &label;
        }
    }
    return nullptr;
}

void CheckReserve(std::string_view value, AuctionRecord& record) {
    // With neither phrase the state stays as it was, which is 'x' at the start of a parse.
    if (value.find("reserve not") != std::string_view::npos) {
        record.ReserveState = 'n';
    } else if (value.find("reserve met") != std::string_view::npos) {
        record.ReserveState = 'y';
    }
}

std::size_t Limit(std::size_t fieldSize, std::size_t chars) {
    // Turns a character limit into a buffer size with room for the terminator, never beyond the
    // field: 14 characters give 15.
    return chars + 1 < fieldSize ? chars + 1 : fieldSize;
}

void ApplyLabel(const ItemLabel& label, std::string_view value, AuctionRecord& record) {
    char* field = LabelField(label, record);
    switch (label.action) {
    case LabelAction::ReserveOnly:
        CheckReserve(value, record);
        break;
    case LabelAction::CurrentAmount:
        // The reserve note is looked for in the whole value, since the amount copy stops before
        // it: "$12.50 (reserve not yet met)" sets 'n' and stores "$12.50".
        CheckReserve(value, record);
        CopyText(field, Limit(label.fieldSize, AmountLimit), LeadingRun(value, AmountChars));
        break;
    case LabelAction::Amount:
    case LabelAction::Lowest:
        CopyText(field, Limit(label.fieldSize, AmountLimit), LeadingRun(value, AmountChars));
        break;
    case LabelAction::Count:
        CopyText(field, Limit(label.fieldSize, AmountLimit), LeadingRun(value, CountChars));
        break;
    case LabelAction::FirstWord:
        // Without a blank, find returns npos and substr keeps the whole value.
        CopyText(field, Limit(label.fieldSize, AmountLimit), value.substr(0, value.find(' ')));
        break;
    case LabelAction::Text:
        CopyText(field, label.fieldSize, value);
        break;
    case LabelAction::DutchHighBids:
        // The value is not used. This label is unguarded and overwrites both fields; once they are
        // filled, later "Currently" and "High bid" lines are ignored.
        CopyField(record.CurrentBid, "Dutch");
        CopyField(record.HighBidder, "Dutch Auction");
        break;
    }
}

void TakeTitle(std::string_view line, AuctionRecord& record) {
    if (line.find("eBay item") == std::string_view::npos) {
        return;
    }
    const std::size_t dash = line.find('-');
    // Requires a character after the dash, so dash + 2 is at most the line's length; substr throws
    // beyond that.
    if (dash == std::string_view::npos || dash + 1 >= line.size()) {
        return;
    }
    // Skips the dash and the one character after it. A line that fails the checks above leaves the
    // record's earlier title in place.
    CopyField(record.Title, line.substr(dash + 2));
}

// 'name (153)' -> name stays in the field, '(153)' goes into rating. False when the
// field holds no name at all.
template <std::size_t N, std::size_t R> bool SplitNameRating(char (&name)[N], char (&rating)[R]) {
    const std::string_view text(name, strnlen(name, N));
    const std::size_t start = text.find_first_not_of(' ');
    if (start == std::string_view::npos) {
        return false;
    }
    std::size_t end = text.find(' ', start);
    if (end == std::string_view::npos) {
        end = text.size();
    }
    const std::size_t after = text.find_first_not_of(' ', end);
    // For "bob (153)" the run is "(153", and the closing parenthesis is put back below if it fits.
    // When nothing follows the name, rating keeps its earlier content.
    if (after != std::string_view::npos && text[after] != ')') {
        std::string_view run = text.substr(after);
        run = run.substr(0, run.find(')'));
        char taken[R];
        CopyText(taken, R, run);
        const std::size_t n = std::strlen(taken);
        if (n + 1 < R) {
            taken[n] = ')';
            taken[n + 1] = '\0';
        }
        CopyText(rating, R, taken);
    }
    // The name is rewritten last because text and run are views into this same buffer.
    CopyText(name, N, text.substr(start, end - start));
    return true;
}

} // namespace

bool ParseItemPage(const char* text, AuctionRecord& record) {
    // Guarded labels are skipped when their field is filled, so a refreshed copy must start with
    // these fields empty or it would keep the old values. The item number, title and ratings are
    // not cleared.
    record.CurrentBid[0] = '\0';
    record.FirstBid[0] = '\0';
    record.Quantity[0] = '\0';
    record.BidCount[0] = '\0';
    record.TimeLeftText[0] = '\0';
    record.Location[0] = '\0';
    record.StartedText[0] = '\0';
    record.EndsText[0] = '\0';
    record.Seller[0] = '\0';
    record.HighBidder[0] = '\0';
    record.LowestBid[0] = '\0';
    record.ReserveState = 'x';

    LineReader reader(text);
    std::string_view line;
    if (reader.Next(line)) {
        TakeTitle(line, record);
    }
    while (reader.Next(line)) {
        if (line.empty()) {
            continue;
        }
        const ItemLabel* label = FindLabel(line);
        // A skipped repeat does not consume its value line; the loop then tests that line as a
        // possible label. A field whose first value came out empty is still open to a later
        // occurrence.
        if (label == nullptr || (label->guarded && LabelField(*label, record)[0] != '\0')) {
            continue;
        }
        std::string_view value;
        // Blank lines are skipped only between labels. The value is the very next line, even if
        // empty, and a label on the last line gets an empty value.
        if (!reader.Next(value)) {
            value = {};
        }
        ApplyLabel(*label, value, record);
    }

    if (record.CurrentBid[0] == '\0') {
        CopyField(record.CurrentBid, "no bids");
    }
    if (!SplitNameRating(record.Seller, record.SellerRating)) {
        return false;
    }
    // These two entries are not user names with a rating, so they count as success without a
    // split.
    if (std::strcmp(record.HighBidder, "Dutch Auction") == 0 ||
        std::strcmp(record.HighBidder, "--") == 0) {
        return true;
    }
    return SplitNameRating(record.HighBidder, record.HighBidderRating);
}
