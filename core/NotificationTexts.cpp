/*
 * Turns auction records, bid outcomes and risks into the summaries and bodies of desktop
 * notifications. The summaries put a short lead before AuctionLabel, while the bodies pass their
 * amounts through SiteAmount so that prices and maximums look alike. Refusal reasons are taken
 * from the snipe log's wording in MonthlyLogs, and minutes from NotificationRules. The functions
 * only return strings; showing them is the caller's part.
 */
#include "NotificationTexts.h"

#include "MonthlyLogs.h"

#include <cstring>

namespace NotificationTexts {

namespace {

std::string Field(const char* text, std::size_t size) {
    return std::string(text, strnlen(text, size));
}

// The refusal in the snipe log's words: "Snipe failed: bid under ..." gives "bid under ...".
std::string RefusalReason(AcceptOutcome outcome) {
    // The closing full stop goes as well, because OutcomeBody adds its own: "\nSnipe failed:
    // unknown reason." becomes "unknown reason". A text without the prefix keeps its wording and
    // loses only trailing stops and newlines.
    std::string text = SnipeOutcomeText(outcome);
    static constexpr std::string_view prefix = "\nSnipe failed: ";
    if (text.compare(0, prefix.size(), prefix) == 0) {
        text.erase(0, prefix.size());
    }
    while (!text.empty() && (text.back() == '.' || text.back() == '\n')) {
        text.pop_back();
    }
    return text;
}

} // namespace

std::string SiteAmount(std::string_view amount) {
    // Leading blanks go in every case, even when no sign is added. Only a digit or a point in
    // front earns the '$': " 7.25" gives "$7.25" and ".50" gives "$.50", while "no bids" passes
    // through, which OutcomeBody and FinalPriceBody rely on when they compare with it.
    while (!amount.empty() && amount.front() == ' ') {
        amount.remove_prefix(1);
    }
    if (!amount.empty() &&
        (amount.front() == '.' || (amount.front() >= '0' && amount.front() <= '9'))) {
        std::string text = "$"; // appended: GCC 12 warns falsely on "$" + text (PR 105329)
        text.append(amount);
        return text;
    }
    return std::string(amount);
}

std::string AuctionLabel(const AuctionRecord& auction) {
    const std::string number = Field(auction.ItemNumber, sizeof auction.ItemNumber);
    const std::string title = Field(auction.Title, sizeof auction.Title);
    return title.empty() ? number : title + " (" + number + ")";
}

std::string SnipeSentSummary(const AuctionRecord& auction) {
    return "Snipe sent: " + AuctionLabel(auction);
}

std::string BidPlacedSummary(const AuctionRecord& auction) {
    return "Bid placed: " + AuctionLabel(auction);
}

std::string OutcomeBody(AcceptOutcome outcome, std::string_view maximum,
                        std::string_view lastPrice) {
    const std::string most = SiteAmount(maximum);
    std::string price = SiteAmount(lastPrice);
    // From here on price is either empty or a whole sentence with its own leading blank, so the
    // returns below can append it without a test. "7.25" becomes " Current price $7.25 when last
    // read."; an amount that starts with another currency sign is dropped like an unread one.
    if (!price.empty() && price.front() == '$') {
        price = " Current price " + price + " when last read.";
    } else if (price == "no bids") {
        price = " No bids when last read.";
    } else {
        price.clear(); // not read yet, or no price of one item (a Dutch auction)
    }
    switch (outcome) {
    case AcceptOutcome::HighBidder:
        return "You are the high bidder, with a maximum bid of " + most + "." + price;
    case AcceptOutcome::Outbid:
        return "Outbid: your maximum bid of " + most + " was not enough.";
    default:
        return "Your maximum bid of " + most + " was refused: " + RefusalReason(outcome) + "." +
               price;
    }
}

std::string ReplyLostBody(std::string_view maximum) {
    return "Your maximum bid of " + SiteAmount(maximum) +
           " was sent; the reply was lost, checking the item page.";
}

std::string OverSummary(AuctionEnd end, const AuctionRecord& auction) {
    // Anything but Won reads as "Lost: ", Running included, so call this only once EndOf has
    // reported an end.
    return (end == AuctionEnd::Won ? "Won: " : "Lost: ") + AuctionLabel(auction);
}

std::string FinalPriceBody(std::string_view price) {
    const std::string amount = SiteAmount(price);
    if (amount == "no bids") {
        return "No bids were placed.";
    }
    return "Final price " + amount + ".";
}

std::string AtRiskSummary(const AuctionRecord& auction) {
    return "Snipe at risk: " + AuctionLabel(auction);
}

std::string RiskBody(SnipeRisk risk) {
    switch (risk) {
    case SnipeRisk::NoPassword:
        return "No password is set.";
    case SnipeRisk::NoUserId:
        return "No user ID is set.";
    case SnipeRisk::ClockNotSynced:
        return "The site clock has not been synchronised.";
    case SnipeRisk::PageUnreadable:
        return "The item page could not be read twice in a row.";
    case SnipeRisk::StaleBidKey:
        return "The bid key is more than a day old.";
    case SnipeRisk::MomentMissed:
        return "Its moment passed while the program was not running or the computer slept.";
    }
    // Reached only for a value outside the enum, since every named risk returns above.
    return {};
}

std::string RiskBody(const std::vector<SnipeRisk>& risks) {
    std::string body;
    for (const SnipeRisk risk : risks) {
        // The blank goes between sentences only, so an empty list gives an empty body and a single
        // risk has no stray blank.
        if (!body.empty()) {
            body += ' ';
        }
        body += RiskBody(risk);
    }
    return body;
}

std::string AlmostOverSummary(const AuctionRecord& auction) {
    return "Almost over: " + AuctionLabel(auction);
}

std::string AlmostOverBody(std::time_t secondsLeft) {
    // MinutesLeft rounds down, so 119 seconds read as "Ends in 1 minute." and 59 seconds give 0,
    // which takes the wording without a number.
    const int minutes = MinutesLeft(secondsLeft);
    if (minutes < 1) {
        return "Ends in less than a minute.";
    }
    return "Ends in " + std::to_string(minutes) + (minutes == 1 ? " minute." : " minutes.");
}

} // namespace NotificationTexts
