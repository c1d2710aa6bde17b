// EndWatch against lotsentry-site: the item page read a grace second after the end, again
// a few seconds later while the page does not show the end yet, and told once.
#include "EndWatch.h"
#include "SiteProcess.h"
#include "WaitUntil.h"

#include <QSignalSpy>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <string>

namespace {

class EndWatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(site.Started());
        site.UseAsSite();
        // The auction began an hour ago and has 600 seconds to run, so the bid below is accepted
        // and the page shows a running auction until a test moves the site's clock.
        item = site.CreateItem({{"seller", "alice"},
                                {"title", "Brass compass"},
                                {"first_bid", "5.00"},
                                {"starts_in", -3600},
                                {"ends_in", 600}})["item"]
                   .get<std::string>();
        site.PlaceBid("bob", item, "7.00");
    }

    // What our clock says is left, per item; an item without an entry is not known.
    void Tick(std::int64_t msLeft) {
        // The entry must be set before the tick, because the watch asks for the time left through
        // the lookup given to its constructor. Waiting until no read is in flight means that the
        // counts and signals checked afterwards are final for this tick.
        left[item] = msLeft;
        watch.Tick();
        ASSERT_TRUE(WaitUntil([this] { return watch.ReadsInFlight() == 0; }));
    }
    int PageReads() const {
        return static_cast<int>(
            site.Admin("/admin/requests", {{"kind", "ViewItem"}, {"item", item}})["requests"]
                .size());
    }
    // Matches the ends_in of SetUp, which brings the site's clock to the end. The time left that
    // the watch sees is separate and changes only through Tick.
    void EndOnTheSite() { site.MoveClock(600); }

    SiteProcess site{R"({"users": [{"id": "alice", "password": "pw"},
                                   {"id": "bob", "password": "pw"}]})"};
    std::string item;
    std::map<std::string, std::int64_t> left;
    // The lookup reads the map through this, so the map is declared earlier and outlives the
    // watch. The spy comes last because it needs a living watch to attach to.
    EndWatch watch{[this](const std::string& number) -> std::optional<std::int64_t> {
        const auto found = left.find(number);
        return found == left.end() ? std::nullopt : std::optional<std::int64_t>(found->second);
    }};
    QSignalSpy told{&watch, &EndWatch::Read};
};

TEST_F(EndWatchTest, ReadsAGraceSecondAfterTheEndAndAgainUntilThePageShowsIt) {
    watch.Follow(item);
    watch.Follow(item); // once is enough
    for (const std::int64_t ms : {5000, 0, -999}) {
        Tick(ms);
    }
    EXPECT_EQ(PageReads(), 0) << "nothing before the grace second has passed";

    // The first read falls exactly at -1000, one millisecond after the last value that was refused
    // above. The retry is counted from there: -3999 is still too early and -4000 is the first
    // value that reads again.
    Tick(-1000); // our clock is ahead of the site's: the page still runs
    EXPECT_EQ(PageReads(), 1);
    Tick(-2000);
    Tick(-3999);
    EXPECT_EQ(PageReads(), 1) << "the next try comes three seconds later";
    EXPECT_TRUE(told.isEmpty());

    EndOnTheSite();
    Tick(-4000);
    EXPECT_EQ(PageReads(), 2);
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told[0][0].toString().toStdString(), item);
    const EndReading reading = told[0][1].value<EndReading>();
    EXPECT_TRUE(reading.read);
    EXPECT_TRUE(reading.showsEnd);
    EXPECT_STREQ(reading.page.ItemNumber, item.c_str());
    EXPECT_STREQ(reading.page.HighBidder, "bob");
    // Bob offered 7.00 but is the only bidder, so the price stays at the first bid of 5.00.
    EXPECT_STREQ(reading.page.CurrentBid, "$5.00");
    EXPECT_FALSE(watch.Following(item));

    Tick(-60000);
    EXPECT_EQ(PageReads(), 2) << "told once, then left alone";
    EXPECT_EQ(told.size(), 1);
}

TEST_F(EndWatchTest, APageThatNeverShowsTheEndIsToldAfterTheLastTry) {
    watch.Follow(item);
    // Only the first read is refused. The later ones succeed but show a running auction, since the
    // site's clock is never moved here.
    site.AddFault("refuse", "ViewItem", 1);
    for (int tries = 0; tries < EndWatch::MostReads; ++tries) {
        EXPECT_TRUE(told.isEmpty()) << tries;
        // Each round lands exactly on the next moment a read is allowed, so every tick costs one
        // try: -GraceMs, then RetryMs further each time. Nothing may be told before the last of
        // them.
        Tick(-EndWatch::GraceMs - tries * EndWatch::RetryMs);
    }
    // The refused request is in the site's log too, so it counts as one of the tries.
    EXPECT_EQ(PageReads(), EndWatch::MostReads);
    ASSERT_EQ(told.size(), 1);
    const EndReading reading = told[0][1].value<EndReading>();
    EXPECT_TRUE(reading.read) << "the last readable page, though the first was refused";
    EXPECT_FALSE(reading.showsEnd);
    EXPECT_STREQ(reading.page.HighBidder, "bob");
}

TEST_F(EndWatchTest, NothingReadableAndAnAuctionNoLongerKnown) {
    watch.Follow(item);
    site.AddFault("refuse", "ViewItem", EndWatch::MostReads);
    for (int tries = 0; tries < EndWatch::MostReads; ++tries) {
        Tick(-EndWatch::GraceMs - tries * EndWatch::RetryMs);
    }
    ASSERT_EQ(told.size(), 1);
    EXPECT_FALSE(told[0][1].value<EndReading>().read);

    // An auction that has left the list meanwhile is forgotten without a read.
    watch.Follow(item);
    // With no entry the lookup returns nullopt, which the watch takes as an auction that is gone.
    // The read count and the signal count below therefore stay where the loop left them.
    left.erase(item);
    watch.Tick();
    EXPECT_FALSE(watch.Following(item));
    EXPECT_EQ(PageReads(), EndWatch::MostReads);
    EXPECT_EQ(told.size(), 1);
}

} // namespace
