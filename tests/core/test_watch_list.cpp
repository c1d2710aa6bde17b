// WatchList without a window: removal closes the gap, the sort keeps equal end times in
// order, the full lists refuse more, and the due checks read the site clock's offset.
#include "Clock.h"
#include "WatchList.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// Appends straight into the array and raises AuctionCount, so the caller must leave room below
// MaxWatchedAuctions. InitAuctionRecord runs first because the fields set after it have to
// survive.
void Add(WatchList& list, const char* item, std::time_t end, bool snipe = false) {
    AuctionRecord& r = list.Auctions[list.AuctionCount++];
    InitAuctionRecord(r);
    CopyField(r.ItemNumber, item);
    r.EndTime = end;
    r.SnipeScheduled = snipe ? 1 : 0;
}

std::string Order(const WatchList& list) {
    std::string order;
    for (int i = 0; i < list.AuctionCount; ++i) {
        order += std::string(list.Auctions[i].ItemNumber) + " ";
    }
    return order;
}

TEST(WatchList, FindSortAndRemoveKeepTheListInOrder) {
    WatchList list;
    Add(list, "300", 30);
    Add(list, "100", 10);
    Add(list, "201", 20);
    // 201 and 202 share end time 20, so only a stable sort is sure to leave them in the order they
    // were added.
    Add(list, "202", 20);
    list.SortByEndTime();
    EXPECT_EQ(Order(list), "100 201 202 300 ");
    EXPECT_EQ(list.Find("202"), 2);
    EXPECT_EQ(list.Find("20"), -1) << "whole numbers only";
    EXPECT_EQ(list.Find(""), -1);
    EXPECT_TRUE(list.FindContaining("20"));
    EXPECT_FALSE(list.FindContaining("4"));

    EXPECT_TRUE(list.RemoveAt(1));
    EXPECT_EQ(Order(list), "100 202 300 ");
    EXPECT_STREQ(list.Auctions[3].ItemNumber, "") << "the freed place is cleared";
    EXPECT_FALSE(list.RemoveAt(3));
    EXPECT_FALSE(list.RemoveAt(-1));
    EXPECT_EQ(list.NextUnread({"100", "300"}), 1);
    EXPECT_EQ(list.NextUnread({"100", "202", "300"}), -1);
}

TEST(WatchList, TheFullListsRefuseMore) {
    WatchList list;
    for (int i = 0; i < MaxWatchedAuctions; ++i) {
        EXPECT_FALSE(list.Full());
        Add(list, std::to_string(100000000 + i).c_str(), 0);
    }
    EXPECT_TRUE(list.Full());
    // The same number is added each time and still takes a new place, so the limit counts entries,
    // not different items.
    for (int i = 0; i < BidItemLimit; ++i) {
        EXPECT_TRUE(list.AddBidItem("100000001"));
    }
    EXPECT_FALSE(list.AddBidItem("100000002"));
    EXPECT_EQ(list.BidItemCount, BidItemLimit);
}

TEST(WatchList, DueChecksCountOnTheSiteClock) {
    const std::time_t now = 1'800'000'000;
    SetFakeTime(now);
    const struct {
        std::time_t left; // on the site clock
        bool snipe;
        bool snipeDue;
        bool endsSoon;
    } cases[] = {
        {59, true, true, true},      {60, true, false, true},  {-59, true, true, false},
        {-60, true, false, false},   {59, false, false, true}, {1799, false, false, true},
        {1800, false, false, false},
    };
    const std::time_t offset = -7; // the site runs 7 s behind
    for (const auto& c : cases) {
        WatchList list;
        // The end is placed relative to the site's clock: with 60 left it is now + 53. A check
        // that ignored the offset would see 53 seconds and call the snipe due, and 1800 left would
        // look like 1793 and count as ending soon. The cases therefore sit on both sides of each
        // bound: a snipe is due at 59 and -59 but not at 60 or -60.
        Add(list, "100", now + offset + c.left, c.snipe);
        EXPECT_EQ(list.SnipeDueSoon(offset), c.snipeDue) << c.left;
        EXPECT_EQ(list.AnyEndsSoon(offset), c.endsSoon) << c.left;
        EXPECT_EQ(list.HasPreparedSnipes(), c.snipe);
    }
    ClearFakeTime();
}

} // namespace
