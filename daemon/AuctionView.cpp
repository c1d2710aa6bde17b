/*
 * Turns a watched auction's record, with its texts as the site wrote them, into the typed values
 * the control interface shows. AuctionView copies the texts, reads the counts through Number,
 * reckons the times from the site's clock and adds the facts the record lacks. It keeps no state.
 */
#include "AuctionView.h"

#include "Clock.h"
#include "SiteRequests.h"

#include <cstdlib>

namespace {

int Number(const char* text) {
    // "1,234" as the site may write a count.
    std::string digits;
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c >= '0' && *c <= '9') {
            digits += *c;
        } else if (*c != ',') {
            // Reading stops at the first other character: "12 bids" gives 12, "none" gives 0.
            break;
        }
    }
    return digits.empty() ? 0 : std::atoi(digits.c_str());
}

} // namespace

std::string UserPartText(UserRole role) {
    switch (role) {
    case UserRole::HighBidder:
        return "high bidder";
    case UserRole::Outbid:
        return "outbid";
    case UserRole::Seller:
        return "seller";
    default:
        return "watching";
    }
}

ControlAuction AuctionView(const AuctionRecord& record, const SiteTime& clock,
                           const AuctionViewFacts& facts) {
    ControlAuction view;
    view.item = record.ItemNumber;
    view.title = record.Title;
    view.url = ItemPageUrl(facts.browserHost, record.ItemNumber);
    view.price = record.CurrentBid;
    view.bids = Number(record.BidCount);
    view.highBidder = record.HighBidder;
    view.seller = record.Seller;
    view.quantity = record.Quantity[0] == '\0' ? 1 : Number(record.Quantity);
    // An end time of -1 is not known: the time fields keep their defaults and the auction does not
    // count as ended.
    if (record.EndTime != -1) {
        view.endTime = static_cast<std::int64_t>(record.EndTime) + clock.offset;
        const std::int64_t msLeft = clock.MsLeft(record.EndTime, CurrentTimeMs());
        // Rounded up, so that 1 ms left still shows 1 s and 0 appears only together with ended.
        view.timeLeftS = msLeft > 0 ? (msLeft + 999) / 1000 : 0;
        view.ended = msLeft <= 0;
    }
    view.userPart = UserPartText(record.UserStatus);
    if (record.SnipeScheduled != 0 || facts.inFlight) {
        ControlSnipe snipe;
        snipe.amount = record.SnipeMaxBid;
        snipe.quantity = record.SnipeQuantity[0] == '\0' ? 1 : Number(record.SnipeQuantity);
        snipe.leadS = facts.leadS;
        snipe.group = facts.group;
        // A bid on its way outranks a hold, and it is shown even when the record no longer has a
        // snipe scheduled.
        snipe.state = facts.inFlight ? "sent" : facts.held ? "held" : "armed";
        view.snipe = snipe;
    }
    view.outcome = facts.outcome;
    return view;
}
