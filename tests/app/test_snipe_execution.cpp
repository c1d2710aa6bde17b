// Snipes end to end: prepared in the bid dialog, kept across a restart, fired by the
// clock tick once, received by the site, and written to the month's snipe log.
#include "MonthlyLogs.h"
#include "ProgramIds.h"
#include "SiteWindowSuites.h"

#include <QTimer>
#include <cstring>

namespace {

const std::string Hyphens(110, '-');

TEST_F(SnipeSiteTest, PreparedSnipeSurvivesARestartFiresOnceUnderTheOffsetAndIsLogged) {
    Watch(Compass);
    Sync();
    PrepareSnipe(Compass, "20.00");
    const std::string key = Record(Compass).BidKey;
    ASSERT_FALSE(key.empty());
    EXPECT_TRUE(window->Session().SnipePending);

    Restart();
    AuctionRecord& restored = Record(Compass);
    EXPECT_EQ(restored.SnipeScheduled, 1);
    EXPECT_STREQ(restored.SnipeMaxBid, "20.00");
    EXPECT_STREQ(restored.SnipeQuantity, "1");
    EXPECT_EQ(restored.BidKey, key);
    EXPECT_TRUE(window->Session().SnipePending);
    EXPECT_TRUE(window->Session().ClockSynced);
    // The restored record has no page facts yet; the next pass reads them again.
    window->Session().Busy = true;
    window->Session().UpdateAllAuctions(false);
    window->Session().Busy = false;
    ASSERT_STRNE(Record(Compass).EndsText, "");
    const std::string endsText = Record(Compass).EndsText;

    for (const std::time_t left : {30, 26, 25}) {
        SetSecondsLeft(Compass, left);
        window->Session().TimerTick(Timer::Clock);
        EXPECT_EQ(Record(Compass).SnipeScheduled, 1) << left << " seconds left";
        EXPECT_TRUE(BiddersOf(Compass).empty());
    }
    SetSecondsLeft(Compass, 24);
    window->Session().TimerTick(Timer::Clock);
    SettleSnipes();
    EXPECT_EQ(BiddersOf(Compass), std::vector<std::string>{User});
    const AuctionRecord& fired = Record(Compass);
    EXPECT_EQ(fired.SnipeScheduled, 0);
    EXPECT_STREQ(fired.BidKey, "");
    EXPECT_STREQ(fired.SnipeMaxBid, "");
    EXPECT_STREQ(fired.SnipeQuantity, "");
    EXPECT_EQ(fired.UserStatus, UserRole::HighBidder); // the reply named the user high bidder
    EXPECT_FALSE(window->Session().SnipePending);
    ASSERT_EQ(window->Session().BidItemCount, 1);
    EXPECT_STREQ(window->Session().BidItems[0], Compass);
    EXPECT_EQ(site->Item(Compass)["high_bidder"], User);

    for (const std::time_t left : {23, 10, 1}) {
        SetSecondsLeft(Compass, left);
        window->Session().TimerTick(Timer::Clock);
    }
    EXPECT_EQ(BiddersOf(Compass).size(), 1u);
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.shown.join(QStringLiteral("\n")).toStdString();

    const std::vector<std::string> expected = {std::string(Compass) + " Brass compass", endsText,
                                               "Snipe was a success, you were the high bidder",
                                               Hyphens};
    EXPECT_EQ(LogLines(), expected);
}

// Two snipes due in the same second: the tick fires the first in list order, and the
// second goes out by its precise trigger while the first is still on its way.
TEST_F(SnipeSiteTest, TwoSnipesDueInTheSameSecondBothGoOutOnceInListOrder) {
    Watch(Robot);
    Watch(Compass);
    Sync();
    ASSERT_EQ(Record(Compass).EndTime, Record(Robot).EndTime);
    PrepareSnipe(Compass, "9.00");
    PrepareSnipe(Robot, "11.00");
    const std::string first = window->Session().Auctions[0].ItemNumber;
    const std::string second = window->Session().Auctions[1].ItemNumber;

    SetSecondsLeft(Compass, 30);
    window->Session().TimerTick(Timer::Clock);
    const QString clockBefore = window->ClockText();
    SetSecondsLeft(Compass, 20);
    window->Session().TimerTick(Timer::Clock);
    EXPECT_TRUE(window->Session().SnipeInFlight(first.c_str()));
    EXPECT_EQ(window->ClockText(), clockBefore) << "no clock is drawn on a tick that fired";
    SettleSnipes();
    EXPECT_EQ(BiddersOf(first.c_str()).size(), 1u);
    EXPECT_EQ(BiddersOf(second.c_str()).size(), 1u);
    EXPECT_FALSE(window->Session().SnipePending);

    window->Session().TimerTick(Timer::Clock);
    EXPECT_NE(window->ClockText(), clockBefore);
    const std::vector<std::string> lines = LogLines();
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(BiddersOf(first.c_str()).size(), 1u);
}

// Which ticks fire: only a synchronised clock, and only strictly inside (0, offset).
TEST_F(SnipeSiteTest, TriggerFiresOnlyWithASynchronisedClockInsideTheWindow) {
    Watch(Compass);
    Sync();
    PrepareSnipe(Compass, "9.00");
    struct Case {
        bool synced;
        int offset;
        std::time_t left;
        bool fires;
    };
    const Case cases[] = {
        {false, 25, 10, false}, {false, 25, 1, false}, {true, 25, 0, false},
        {true, 25, -30, false}, {true, 40, 40, false}, {true, 25, 25, false},
    };
    for (const Case& c : cases) {
        window->Session().ClockSynced = c.synced;
        window->Session().Settings.SnipeOffset = c.offset;
        SetSecondsLeft(Compass, c.left);
        window->Session().TimerTick(Timer::Clock);
        EXPECT_EQ(Record(Compass).SnipeScheduled, 1)
            << "synced " << c.synced << ", offset " << c.offset << ", left " << c.left;
        if (!c.synced) {
            EXPECT_EQ(window->ClockText(), QStringLiteral("no sync"));
        }
    }
    EXPECT_TRUE(BiddersOf(Compass).empty());

    // A larger offset fires earlier, and no list redraw is needed for it.
    window->Session().ClockSynced = true;
    window->Session().EndingSoon = false;
    window->Session().Settings.SnipeOffset = 40;
    SetSecondsLeft(Compass, 39);
    window->Session().TimerTick(Timer::Clock);
    SettleSnipes();
    EXPECT_EQ(Record(Compass).SnipeScheduled, 0);
    EXPECT_EQ(BiddersOf(Compass).size(), 1u);
}

TEST_F(SnipeSiteTest, SnipeFiresWhileAnUpdatePassWaitsForThatAuctionsPage) {
    Watch(Compass);
    Sync();
    PrepareSnipe(Compass, "9.00");
    // Far enough from the end that the minute update runs; it then stalls on the page.
    SetSecondsLeft(Compass, 100);
    site->AddFault("trickle", "ViewItem", 1, {{"delay_ms", 1}});
    bool tickedDuringPass = false;
    QTimer::singleShot(300, window.get(), [&] {
        tickedDuringPass = window->Session().Busy;
        SetSecondsLeft(Compass, 20);
        window->Session().TimerTick(Timer::Clock);
    });
    window->Session().TimerTick(Timer::Update);
    ASSERT_TRUE(tickedDuringPass);
    SettleSnipes();
    EXPECT_EQ(BiddersOf(Compass).size(), 1u);

    // The page read before the snipe fired is written back without bringing it back.
    const AuctionRecord& after = Record(Compass);
    EXPECT_STRNE(after.EndsText, "");
    EXPECT_EQ(after.SnipeScheduled, 0);
    EXPECT_STREQ(after.BidKey, "");
    for (const std::time_t left : {19, 18}) {
        SetSecondsLeft(Compass, left);
        window->Session().TimerTick(Timer::Clock);
    }
    EXPECT_EQ(BiddersOf(Compass).size(), 1u);
    EXPECT_EQ(LogLines().size(), 4u);
}

// Outcomes that the site decides after the key was issued: each is logged once, and the
// snipe is gone either way.
TEST_F(SnipeSiteTest, SnipesAreLoggedWithTheOutcomeTheSiteDecided) {
    Watch(Compass);
    Watch(Box);
    Sync();
    PrepareSnipe(Compass, "9.00");
    PrepareSnipe(Box, "9.00");

    // Someone else bids more before the snipe arrives.
    site->PlaceBid("bob", Compass, "30.00");
    SetSecondsLeft(Compass, 20);
    window->Session().TimerTick(Timer::Clock);
    EXPECT_EQ(Record(Compass).SnipeScheduled, 0);
    EXPECT_STREQ(Record(Compass).BidKey, "");
    SettleSnipes();
    // The site's clock is past the end although ours is not.
    site->MoveClock(2500);
    SetSecondsLeft(Box, 20);
    window->Session().TimerTick(Timer::Clock);
    SettleSnipes();

    const std::vector<std::string> lines = LogLines();
    ASSERT_EQ(lines.size(), 12u) << ::testing::PrintToString(lines);
    EXPECT_EQ(lines[2], "Snipe executed, but you were outbid.");
    // The page read once the site's clock had passed its end too: the reason.
    EXPECT_EQ(lines[6], "Lost: outbid at $9.50; your maximum was $9.00 (a higher maximum was "
                        "already in place)");
    EXPECT_EQ(lines[10], "Snipe failed: auction ended before bid submitted");
    // With the moments it went and came back on the site clock.
    EXPECT_EQ(Record(Box).Outcome.Reason, OutcomeReason::ArrivedLate);
    EXPECT_GT(Record(Box).Outcome.AnsweredMs, Record(Box).Outcome.SentMs - 1);
    ASSERT_EQ(window->Session().BidItemCount, 1);
    EXPECT_STREQ(window->Session().BidItems[0], Compass);
    EXPECT_EQ(Record(Compass).UserStatus, UserRole::Outbid);
    EXPECT_EQ(Record(Box).UserStatus, UserRole::NotInvolved);
    EXPECT_FALSE(window->Session().SnipePending);

    window->Session().TimerTick(Timer::Clock);
    EXPECT_EQ(LogLines().size(), 12u);
}

TEST_F(SnipeSiteTest, CancelSnipeForgetsItAndRecomputesThePendingFlag) {
    Watch(Compass);
    Watch(Box);
    Sync();
    PrepareSnipe(Compass, "9.00");
    PrepareSnipe(Box, "9.00");

    window->List->SetSelectedIndex(-1);
    window->DispatchCommand(Command::CancelSnipe);
    EXPECT_EQ(Record(Compass).SnipeScheduled, 1);
    EXPECT_EQ(Record(Box).SnipeScheduled, 1);

    window->List->SetSelectedIndex(window->Session().FindAuction(Compass));
    window->DispatchCommand(Command::CancelSnipe);
    EXPECT_EQ(Record(Compass).SnipeScheduled, 0);
    EXPECT_STREQ(Record(Compass).BidKey, "");
    EXPECT_STREQ(Record(Compass).SnipeMaxBid, "");
    EXPECT_TRUE(window->Session().SnipePending);
    const QString row = window->List->RowTextAt(window->Session().FindAuction(Compass));
    EXPECT_EQ(row.right(2).left(1), QStringLiteral("0")) << row.toStdString();

    // Again on the same auction: nothing left to forget.
    window->DispatchCommand(Command::CancelSnipe);
    EXPECT_EQ(Record(Compass).SnipeScheduled, 0);
    window->List->SetSelectedIndex(window->Session().FindAuction(Box));
    window->DispatchCommand(Command::CancelSnipe);
    EXPECT_FALSE(window->Session().SnipePending);

    SetSecondsLeft(Compass, 20);
    window->Session().TimerTick(Timer::Clock);
    EXPECT_TRUE(BiddersOf(Compass).empty());
    EXPECT_TRUE(LogLines().empty());
}

// The minute update keeps away while a snipe is about to fire, but not for ever for an
// auction that ended with its snipe unsent.
TEST_F(SnipeSiteTest, OnlyASnipeStillToComePostponesTheMinuteUpdate) {
    Watch(Compass);
    Sync();
    PrepareSnipe(Compass, "9.00");
    window->Session().ClockSynced = false; // so that no tick fires it
    struct Case {
        std::time_t left;
        int nextUpdateMs;
    };
    for (const Case c : {Case{50, 90000}, Case{-600, 60000}}) {
        SetSecondsLeft(Compass, c.left);
        window->Session().ClockSynced = true;
        window->Session().TimerTick(Timer::Update);
        EXPECT_EQ(window->Session().TimerInterval(Timer::Update), c.nextUpdateMs)
            << c.left << " seconds left";
    }
    window->Session().KillTimer(Timer::Update);
    EXPECT_EQ(Record(Compass).SnipeScheduled, 1);
}

} // namespace
