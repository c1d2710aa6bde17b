// Which snipe keeps the computer awake.
#include "AwakeLocks.h"
#include "Clock.h"
#include "ScopedFakeTime.h"

#include <gtest/gtest.h>

namespace {

constexpr std::time_t Now = 1'700'000'000;

AuctionRecord Auction(const char* item, std::time_t secondsLeft, bool snipe) {
    AuctionRecord auction;
    InitAuctionRecord(auction);
    CopyField(auction.ItemNumber, item);
    auction.EndTime = Now + secondsLeft;
    auction.SnipeScheduled = snipe ? 1 : 0;
    return auction;
}

std::string Reason(const AuctionRecord* auctions, int count, std::time_t offset) {
    const std::optional<QString> reason = AwakeLocks::DueSnipeReason(auctions, count, offset);
    return reason ? reason->toStdString() : "<none>";
}

TEST(DueSnipeReason, NamesTheEarliestSnipeEndingWithinTheHour) {
    const ScopedFakeTime now(Now);
    const AuctionRecord auctions[] = {
        Auction("100000001", 1200, false), // soonest, but no snipe
        Auction("100000002", -5, true),    // already over
        Auction("100000003", 3000, true),
        Auction("100000004", 1800, true), // the earliest due snipe
        Auction("100000005", 7200, true), // not within the hour
    };
    EXPECT_EQ(Reason(auctions, 5, 0), "Snipe due on auction 100000004");
    // With the site 1,900 seconds ahead, one is over and the other beyond the hour.
    EXPECT_EQ(Reason(auctions + 3, 2, 1900), "<none>");
    EXPECT_EQ(Reason(auctions, 2, 0), "<none>");
    // An unreadable end time never keeps the computer awake.
    AuctionRecord unreadable = Auction("100000006", 0, true);
    unreadable.EndTime = -1;
    EXPECT_EQ(Reason(&unreadable, 1, -Now - 100), "<none>");
}

TEST(DueSnipeReason, TheWindowRunsBeforeEachSnipesOwnMoment) {
    const ScopedFakeTime now(Now);
    // The lid lock's two minutes: from 120 s before the snipe goes out.
    AuctionRecord early = Auction("100000007", 400, true);
    early.SnipeLead = 300; // goes out 100 s from now
    const AuctionRecord plain = Auction("100000008", 140, true);
    const auto reason = [](const AuctionRecord& a, int offset) {
        const auto words = AwakeLocks::DueSnipeReason(&a, 1, 0, 120, offset);
        return words ? words->toStdString() : "<none>";
    };
    EXPECT_EQ(reason(early, 25), "Snipe due on auction 100000007");
    EXPECT_EQ(reason(plain, 25), "Snipe due on auction 100000008");
    EXPECT_EQ(reason(plain, 10), "<none>") << "goes out 130 s from now";
}

} // namespace
