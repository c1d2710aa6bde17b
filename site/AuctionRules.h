#pragma once

#include "AuctionTypes.h"

#include <optional>
#include <vector>

// Proxy bidding with the site's increment table; Dutch auctions sell their quantity to
// the highest bids, every winner paying the lowest successful bid.
AuctionState ComputeState(const ItemFacts& item, const std::vector<BidRecord>& bids);

// Checks a new bid against the rules at the site time nowMs; nullopt when it may be
// placed. The caller then adds it and asks OutcomeFor.
std::optional<BidOutcome> CheckBid(const ItemFacts& item, const AuctionState& state,
                                   const std::vector<BidRecord>& bids, const std::string& bidder,
                                   Cents amount, int quantity, std::int64_t nowMs);

// HighBidder when bidder leads (Dutch: wins at least one item), Outbid otherwise.
BidOutcome OutcomeFor(const AuctionState& state, const std::string& bidder);

bool Ended(const ItemFacts& item, std::int64_t nowMs);
