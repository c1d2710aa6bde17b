// Proxy bidding, reserve, Dutch auctions and the checks on a new bid.
#include "AuctionRules.h"

#include <gtest/gtest.h>

namespace {

// Start and end times are in seconds, while bids and CheckBid work in milliseconds, so this
// auction runs from 1'000'000 ms up to 2'000'000 ms. The defaults give a single-item auction
// without a reserve; the tests for those rules pass their own values.
ItemFacts Auction(Cents firstBid, Cents reserve = 0, int quantity = 1) {
    ItemFacts item;
    item.item = "123456789";
    item.seller = "seller";
    item.firstBid = firstBid;
    item.reserve = reserve;
    item.quantity = quantity;
    item.startTime = 1000;
    item.endTime = 2000;
    return item;
}

struct B {
    const char* bidder;
    Cents max;
    int quantity = 1;
};

// Ids count up from 1 and the times rise with them, so the order of the list is the order of
// bidding. Tie cases depend on this: of two equal maximums, the one listed first is the earlier.
std::vector<BidRecord> Bids(std::initializer_list<B> list) {
    std::vector<BidRecord> bids;
    std::int64_t id = 0;
    for (const B& b : list) {
        BidRecord r;
        r.id = ++id;
        r.bidder = b.bidder;
        r.maxBid = b.max;
        r.quantity = b.quantity;
        r.siteMs = 1'500'000 + id; // placed in this order
        bids.push_back(r);
    }
    return bids;
}

} // namespace

// Worked cases with a first bid of 1000: maximums 5000 and 2000 give 2000 + 50 = 2050, and the
// next bid must add the increment once more, 2100. With 10000 and 9950 the sum would be 10050, so
// the price stops at 10000.
TEST(AuctionRules, ProxyPriceIsSecondMaximumPlusIncrementCappedAtTheTop) {
    const struct {
        const char* name;
        std::vector<BidRecord> bids;
        Cents price;
        const char* high;
        Cents minimumNext;
    } cases[] = {
        {"no bids", Bids({}), 1000, "", 1000},
        {"one bid stays at the first bid", Bids({{"a", 5000}}), 1000, "a", 1050},
        {"second max plus its increment", Bids({{"a", 5000}, {"b", 2000}}), 2050, "a", 2100},
        {"later higher max takes the lead", Bids({{"a", 2000}, {"b", 5000}}), 2050, "b", 2100},
        {"equal maximums: the earlier wins", Bids({{"a", 5000}, {"b", 5000}}), 5000, "a", 5100},
        {"capped at the top maximum", Bids({{"a", 10000}, {"b", 9950}}), 10000, "a", 10250},
        {"a raise counts once per bidder", Bids({{"a", 3000}, {"b", 2000}, {"a", 6000}}), 2050, "a",
         2100},
        {"a lower repeat does not lower the maximum", Bids({{"a", 6000}, {"b", 2000}, {"a", 3000}}),
         2050, "a", 2100},
        {"band edge 0.99 -> +0.05", Bids({{"a", 100000}, {"b", 99}}), 1000, "a", 1050},
    };
    for (const auto& c : cases) {
        // The first bid is also a floor. In the last case 99 + 5 = 104 lies below it, so the price
        // stays at 1000.
        const AuctionState s = ComputeState(Auction(1000), c.bids);
        EXPECT_EQ(s.price, c.price) << c.name;
        EXPECT_EQ(s.highBidder, c.high) << c.name;
        EXPECT_EQ(s.minimumNext, c.minimumNext) << c.name;
        // Every record counts here, raises included: a, b and a again make three bids from two
        // bidders.
        EXPECT_EQ(s.bidCount, static_cast<int>(c.bids.size())) << c.name;
    }
    // Low first bid: the increment bands below $5.
    EXPECT_EQ(ComputeState(Auction(10), Bids({{"a", 500}, {"b", 99}})).price, 104);
    // The second maximum picks the increment: 99 adds 5 and gives 104, while 100 is already in the
    // next band, adds 25 and gives 125.
    EXPECT_EQ(ComputeState(Auction(10), Bids({{"a", 500}, {"b", 100}})).price, 125);
}

// The reserve of 3000 acts only when the top maximum reaches it. With 4000 and 2000 the proxy
// price of 2050 is lifted to 3000; with 4000 and 3500 it is already 3600 and stays. With 2900 and
// 2800 the reserve is not met and the plain proxy price stands.
TEST(AuctionRules, ReserveLiftsThePriceOnceMet) {
    const struct {
        std::vector<BidRecord> bids;
        Cents price;
        bool met;
    } cases[] = {
        {Bids({{"a", 2500}}), 1000, false},
        {Bids({{"a", 3000}}), 3000, true},
        {Bids({{"a", 4000}}), 3000, true},
        {Bids({{"a", 4000}, {"b", 2000}}), 3000, true},
        {Bids({{"a", 4000}, {"b", 3500}}), 3600, true},
        {Bids({{"a", 2900}, {"b", 2800}}), 2900, false},
    };
    for (const auto& c : cases) {
        const AuctionState s = ComputeState(Auction(1000, 3000), c.bids);
        EXPECT_EQ(s.price, c.price);
        EXPECT_EQ(s.reserveMet, c.met);
    }
}

TEST(AuctionRules, DutchSellsToTheHighestBidsAtTheLowestSuccessfulBid) {
    const ItemFacts dutch = Auction(500, 0, 3);
    // The higher bid is served first: b takes two of the three items and a gets the last one. Both
    // pay the lowest winning bid, 600, not their own.
    AuctionState s = ComputeState(dutch, Bids({{"a", 600, 2}, {"b", 700, 2}}));
    ASSERT_EQ(s.winners.size(), 2u);
    EXPECT_EQ(s.winners[0].bidder, "b");
    EXPECT_EQ(s.winners[0].quantity, 2);
    EXPECT_EQ(s.winners[1].bidder, "a");
    EXPECT_EQ(s.winners[1].quantity, 1); // only one item was left for a
    EXPECT_EQ(s.price, 600);
    EXPECT_EQ(s.minimumNext, 650);
    // A Dutch auction can have several winners, so the single leader field stays empty and the
    // winners list must be read instead.
    EXPECT_TRUE(s.highBidder.empty());

    // Items left over: the opening price still wins one.
    s = ComputeState(dutch, Bids({{"a", 600, 1}}));
    EXPECT_EQ(s.price, 500);
    EXPECT_EQ(s.minimumNext, 500);

    // A bidder's latest bid replaces the earlier one; equal bids go to the earlier bidder.
    s = ComputeState(dutch, Bids({{"a", 600, 3}, {"b", 600, 3}, {"a", 800, 1}}));
    // Only a's newer bid for one item at 800 counts, which leaves two of the three for b, who
    // asked for three.
    ASSERT_EQ(s.winners.size(), 2u);
    EXPECT_EQ(s.winners[0].bidder, "a");
    EXPECT_EQ(s.winners[0].quantity, 1);
    EXPECT_EQ(s.winners[1].bidder, "b");
    EXPECT_EQ(s.winners[1].quantity, 2);
    // Any winner of a Dutch auction is reported as HighBidder, even though highBidder itself is
    // empty.
    EXPECT_EQ(OutcomeFor(s, "a"), BidOutcome::HighBidder);
    EXPECT_EQ(OutcomeFor(s, "c"), BidOutcome::Outbid);
}

TEST(AuctionRules, ChecksANewBid) {
    const ItemFacts item = Auction(1000);
    const auto bids = Bids({{"a", 5000}, {"b", 2000}}); // price 20.50, next 21.00
    const AuctionState s = ComputeState(item, bids);
    // Second 1500, halfway through the auction, so timing plays no part in the cases that use it.
    const std::int64_t during = 1'500'000;
    const struct {
        const char* name;
        const char* bidder;
        Cents amount;
        int quantity;
        std::int64_t nowMs;
        // No value means that the bid may be placed. The leader is measured against their own
        // maximum: 5000 is far above the required 2100 but still refused, as it raises nothing.
        std::optional<BidOutcome> expected;
    } cases[] = {
        {"at the minimum", "c", 2100, 1, during, std::nullopt},
        {"one cent below", "c", 2099, 1, during, BidOutcome::BadAmount},
        {"leader raises", "a", 5001, 1, during, std::nullopt},
        {"leader may not lower", "a", 5000, 1, during, BidOutcome::BadAmount},
        {"seller", "seller", 9000, 1, during, BidOutcome::SellerBid},
        {"quantity 2 on a single item", "c", 9000, 2, during, BidOutcome::BadQuantity},
        {"quantity 0", "c", 9000, 0, during, BidOutcome::BadQuantity},
        {"at the end moment", "c", 9000, 1, 2'000'000, BidOutcome::Ended},
        {"one ms before the end", "c", 9000, 1, 1'999'999, std::nullopt},
        {"before the start", "c", 9000, 1, 999'999, BidOutcome::NotStarted},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckBid(item, s, bids, c.bidder, c.amount, c.quantity, c.nowMs), c.expected)
            << c.name;

    const ItemFacts dutch = Auction(500, 0, 3);
    const auto dutchBids = Bids({{"a", 800, 1}});
    const AuctionState ds = ComputeState(dutch, dutchBids);
    // One of three items is taken, so the opening price of 500 is still enough, even for a bid
    // that asks for all three.
    EXPECT_EQ(CheckBid(dutch, ds, dutchBids, "b", 500, 3, during), std::nullopt);
    EXPECT_EQ(CheckBid(dutch, ds, dutchBids, "b", 500, 4, during), BidOutcome::BadQuantity);
    // 700 is above the minimum of 500 but below a's own earlier 800, and a bidder may not go down.
    EXPECT_EQ(CheckBid(dutch, ds, dutchBids, "a", 700, 1, during), BidOutcome::BadAmount);
}
