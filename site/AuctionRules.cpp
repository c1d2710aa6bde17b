/*
 * Works out where an auction stands and whether a new bid may join it. Standings cuts the bid
 * record down to one entry per bidder, best first, and ComputeState derives the price, the leader
 * or Dutch winners and the next minimum from that list. CheckBid tests a bid against the state
 * before it is added; OutcomeFor needs the state computed again with the bid included. Nothing is
 * stored between calls, so the same item and bids give the same state.
 */
#include "AuctionRules.h"

#include <algorithm>
#include <map>

namespace {

struct Standing {
    std::string bidder;
    Cents amount = 0;
    int quantity = 1;
    std::int64_t siteMs = 0;
    std::int64_t id = 0;
};

// The one bid that counts per bidder: the highest maximum (first placed wins a tie)
// for proxy auctions, the latest bid for Dutch auctions.
std::vector<Standing> Standings(const ItemFacts& item, const std::vector<BidRecord>& bids) {
    std::map<std::string, Standing> best;
    for (const BidRecord& bid : bids) {
        auto [it, added] = best.try_emplace(bid.bidder);
        Standing& s = it->second;
        const bool later = bid.siteMs > s.siteMs || (bid.siteMs == s.siteMs && bid.id > s.id);
        // For proxy auctions an equal maximum does not replace the entry, so the bids must come in
        // the order they were placed. A bidder with 50.00 twice keeps the earlier time and with it
        // the rank against others at 50.00.
        const bool replace = added || (item.Dutch() ? later : bid.maxBid > s.amount);
        if (replace) {
            s = {bid.bidder, bid.maxBid, bid.quantity, bid.siteMs, bid.id};
        }
    }
    std::vector<Standing> list;
    for (auto& [name, s] : best) {
        list.push_back(s);
    }
    // Equal amounts rank by arrival time, then by id, so the earlier bidder leads a tie.
    std::sort(list.begin(), list.end(), [](const Standing& a, const Standing& b) {
        if (a.amount != b.amount) {
            return a.amount > b.amount;
        }
        if (a.siteMs != b.siteMs) {
            return a.siteMs < b.siteMs;
        }
        return a.id < b.id;
    });
    return list;
}

// Hands out the quantity from the best bid down; the last winner may get fewer than asked. With 5
// items, a bid for 3 at 12.00 and one for 4 at 10.00, they get 3 and 2, and the price is 10.00.
void ComputeDutch(const ItemFacts& item, const std::vector<Standing>& list, AuctionState& state) {
    int left = item.quantity;
    Cents lowest = 0;
    for (const Standing& s : list) {
        // Without this stop, losing bidders would be listed as winners of 0 items and would pull
        // the lowest price down.
        if (left == 0) {
            break;
        }
        const int got = std::min(left, s.quantity);
        left -= got;
        state.winners.push_back({s.bidder, got, s.amount});
        lowest = s.amount;
    }
    if (left > 0) {
        // Items are left over: any bid at the opening price would still win one.
        state.price = item.firstBid;
        state.minimumNext = item.firstBid;
    } else {
        state.price = lowest;
        state.minimumNext = lowest + BidIncrement(lowest);
    }
}

} // namespace

const char* BidOutcomeName(BidOutcome outcome) {
    switch (outcome) {
    case BidOutcome::HighBidder:
        return "high bidder";
    case BidOutcome::Outbid:
        return "outbid";
    case BidOutcome::BadAmount:
        return "bad amount";
    case BidOutcome::BadQuantity:
        return "bad quantity";
    case BidOutcome::Ended:
        return "ended";
    case BidOutcome::NotStarted:
        return "not started";
    case BidOutcome::BadLogin:
        return "bad login";
    case BidOutcome::SellerBid:
        return "seller bid";
    case BidOutcome::UnknownItem:
        return "unknown item";
    case BidOutcome::BadKey:
        return "bad key";
    }
    return "unknown";
}

// The end moment itself is already closed: with endTime 1000, a bid at 999999 ms is in time and
// one at 1000000 ms is not.
bool Ended(const ItemFacts& item, std::int64_t nowMs) {
    return nowMs >= item.endTime * 1000;
}

AuctionState ComputeState(const ItemFacts& item, const std::vector<BidRecord>& bids) {
    AuctionState state;
    state.bidCount = static_cast<int>(bids.size());
    state.price = item.firstBid;
    state.minimumNext = item.firstBid;
    const std::vector<Standing> list = Standings(item, bids);
    if (item.Dutch()) {
        ComputeDutch(item, list, state);
        return state;
    }
    if (list.empty()) {
        return state;
    }
    const Standing& top = list[0];
    state.highBidder = top.bidder;
    state.highBidderMax = top.amount;
    Cents price = item.firstBid;
    if (list.size() > 1) {
        const Cents second = list[1].amount;
        // The leader pays one increment over the second bidder's maximum, but no more than the
        // leader's own maximum and no less than the opening price. If the second has 30.00 and the
        // increment is 1.00, a top of 50.00 gives 31.00 and a top of 30.50 gives 30.50.
        price = std::max(price, std::min(top.amount, second + BidIncrement(second)));
    }
    if (item.reserve > 0 && top.amount >= item.reserve) {
        price = std::max(price, item.reserve); // meeting the reserve lifts the price to it
    }
    state.price = price;
    state.reserveMet = item.reserve == 0 || top.amount >= item.reserve;
    state.minimumNext = price + BidIncrement(price);
    return state;
}

std::optional<BidOutcome> CheckBid(const ItemFacts& item, const AuctionState& state,
                                   const std::vector<BidRecord>& bids, const std::string& bidder,
                                   Cents amount, int quantity, std::int64_t nowMs) {
    // The order of the tests decides which problem is reported when several apply.
    if (Ended(item, nowMs)) {
        return BidOutcome::Ended;
    }
    if (nowMs < item.startTime * 1000) {
        return BidOutcome::NotStarted;
    }
    if (bidder == item.seller) {
        return BidOutcome::SellerBid;
    }
    // An item with quantity 1 takes only bids for exactly one.
    if (quantity < 1 || quantity > item.quantity) {
        return BidOutcome::BadQuantity;
    }
    if (amount <= 0 || amount > MaxAmount) {
        return BidOutcome::BadAmount;
    }
    // The leader is measured against the own hidden maximum, not minimumNext. With a maximum of
    // 50.00 and a price of 31.00, a bid of 40.00 would otherwise pass.
    if (!item.Dutch() && bidder == state.highBidder) {
        // The leader may only raise the maximum.
        return amount > state.highBidderMax ? std::nullopt
                                            : std::optional<BidOutcome>(BidOutcome::BadAmount);
    }
    if (amount < state.minimumNext) {
        return BidOutcome::BadAmount;
    }
    if (item.Dutch()) {
        // Standings counts a Dutch bidder's latest bid, so a lower one would replace the higher.
        // An equal amount passes, which lets the bidder change the quantity.
        for (const BidRecord& bid : bids) {
            if (bid.bidder == bidder && amount < bid.maxBid) {
                return BidOutcome::BadAmount; // a Dutch bid may not be lowered
            }
        }
    }
    return std::nullopt;
}

BidOutcome OutcomeFor(const AuctionState& state, const std::string& bidder) {
    if (!state.highBidder.empty()) {
        return state.highBidder == bidder ? BidOutcome::HighBidder : BidOutcome::Outbid;
    }
    // Reached for Dutch auctions, where highBidder stays empty and the winners list decides.
    for (const DutchWinner& w : state.winners) {
        if (w.bidder == bidder && w.quantity > 0) {
            return BidOutcome::HighBidder;
        }
    }
    return BidOutcome::Outbid;
}
