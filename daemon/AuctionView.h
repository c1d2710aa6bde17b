#pragma once

#include "AuctionRecord.h"
#include "ControlBackend.h"
#include "SiteTime.h"

#include <optional>
#include <string>

// What the control interface shows of one watched auction besides its record.
struct AuctionViewFacts {
    std::string browserHost; // site.cfg's host, for the item page's link
    int leadS = 0;           // the snipe offset
    std::optional<std::string> group;
    bool inFlight = false; // the snipe's AcceptBid is on its way
    bool held = false;     // the snipe group's rule holds it back
    std::optional<ControlOutcome> outcome;
};

// The auction as the list and the snipe calls give it; times on the site's clock.
ControlAuction AuctionView(const AuctionRecord& record, const SiteTime& clock,
                           const AuctionViewFacts& facts);

// The user's part in words: "high bidder", "outbid", "seller", "watching".
std::string UserPartText(UserRole role);
