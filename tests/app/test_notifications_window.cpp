// The main window's desktop notifications against the sandbox site, told to a mock
// notification service on a private session bus.
#include "DesktopNotifier.h"
#include "EndWatch.h"
#include "MockDBusService.h"
#include "ProgramIds.h"
#include "RowText.h"
#include "SiteWindowSuites.h"
#include "UrlRecorder.h"

namespace {

class WindowNotifications : public SnipeSiteTest {
protected:
    // The check comes before the base set-up, so a skipped test does not start the site or the
    // window.
    void SetUp() override {
        if (!MockDBusService::Installed()) {
            GTEST_SKIP() << "python3-dbusmock is not installed";
        }
        SnipeSiteTest::SetUp();
    }

    // A fresh service of this kind, and the window told to use it.
    void Listen(MockDBusService::Service kind = MockDBusService::Service::Notifications,
                int timeoutMs = 25000) {
        mock = std::make_unique<MockDBusService>();
        ASSERT_TRUE(mock->Start(kind));
        window->Desktop().UseNotificationBus(mock->Bus(), timeoutMs);
    }

    // Everything told so far, once the notifier has its answers.
    std::vector<NotifyCall> Told() {
        EXPECT_TRUE(WaitUntil([this] { return window->Desktop().Notifier()->Idle(); }));
        return mock->Calls();
    }

    static QString Summary(const char* text) { return QString::fromLatin1(text); }

    // Our clock moved on by this many seconds.
    void Later(std::time_t seconds) { SetFakeTime(CurrentTime() + seconds); }

    void ReadAll() {
        window->Session().Busy = true;
        window->Session().UpdateAllAuctions(false);
        window->Session().Busy = false;
    }

    // Our clock where the auction has msLeft to go, and the site's clock in step with it.
    void InStep(const char* item, std::int64_t msLeft) {
        // The site's clock can only be moved by an amount, so the difference is worked out: with
        // the end at 100000 ms, msLeft 10000 and the site at 70000, it moves by 20000 to 90000. A
        // negative msLeft puts both clocks after the end.
        SetMsLeft(item, msLeft);
        const std::int64_t endMs = site->Item(item)["end_time"].get<std::int64_t>() * 1000;
        const std::int64_t siteMs = site->Admin("/admin/clock")["site_ms"].get<std::int64_t>();
        site->Admin("/admin/clock/move", {{"ms", endMs - msLeft - siteMs}});
    }
    // When each read of the item page reached the site, in site-clock milliseconds.
    std::vector<std::int64_t> PageReads(const char* item) const {
        const nlohmann::json answer =
            site->Admin("/admin/requests", {{"kind", "ViewItem"}, {"item", item}});
        std::vector<std::int64_t> reads;
        for (const auto& read : answer["requests"]) {
            // Kept in the order of the site's answer, so the tests take back() as the latest read.
            reads.push_back(read["site_ms"].get<std::int64_t>());
        }
        return reads;
    }
    RowText Row(const char* item) const {
        return RowText::Split(window->List->RowTextAt(Index(item)));
    }

    std::unique_ptr<MockDBusService> mock;
};

} // namespace

TEST_F(WindowNotifications, AWinningSnipeShowsAtOnceAndWonComesFromTheReadRightAfterTheEnd) {
    Listen();
    site->PlaceBid("bob", Compass, "7.00");
    Watch(Compass);
    Sync();
    PrepareSnipe(Compass, "20.00");
    InStep(Compass, 10000);
    window->Session().TimerTick(Timer::Clock);
    SettleSnipes();
    // The reply said so: the row is the user's high bid at once; the price comes later.
    EXPECT_EQ(Record(Compass).UserStatus, UserRole::HighBidder);
    EXPECT_EQ(Row(Compass).Involvement, UserRole::HighBidder);
    EXPECT_EQ(Row(Compass).Price, "$5.00 (1)");
    EXPECT_TRUE(window->Session().EndWatcher()->Following(Compass));

    const std::int64_t endMs = site->Item(Compass)["end_time"].get<std::int64_t>() * 1000;
    const std::size_t readBefore = PageReads(Compass).size();
    for (const std::int64_t msLeft : {5000, 1000, 0, -999}) {
        InStep(Compass, msLeft);
        window->Session().TimerTick(Timer::Clock);
    }
    EXPECT_EQ(PageReads(Compass).size(), readBefore) << "not before the end and its grace";
    InStep(Compass, -1000);
    window->Session().TimerTick(Timer::Clock);
    ASSERT_TRUE(WaitUntil([this] { return !window->Session().EndWatcher()->Following(Compass); }));

    const std::vector<std::int64_t> reads = PageReads(Compass);
    ASSERT_EQ(reads.size(), readBefore + 1);
    EXPECT_GE(reads.back(), endMs);
    EXPECT_LE(reads.back(), endMs + 3000) << "read within 3 s of the end";
    const std::string price = site->Item(Compass)["price"].get<std::string>();
    EXPECT_EQ(Row(Compass).Price.toStdString(), "$" + price + " (2)");
    EXPECT_EQ(Row(Compass).TimeLeft, "Auction Ended");
    const std::vector<NotifyCall> told = Told();
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.back().summary, Summary("Won: Brass compass (100000001)"));
    EXPECT_EQ(told.back().body, QStringLiteral("Won at $%1.").arg(price.c_str()));

    ReadAll(); // the next update: no second "Won"
    EXPECT_EQ(Told().size(), told.size());
}

TEST_F(WindowNotifications, AnOutbidSnipeIsLostFromTheReadRightAfterTheEnd) {
    Listen();
    Watch(Compass);
    Sync();
    PrepareSnipe(Compass, "6.00");
    site->PlaceBid("bob", Compass, "30.00");
    InStep(Compass, 10000);
    window->Session().TimerTick(Timer::Clock);
    SettleSnipes();
    EXPECT_EQ(Record(Compass).UserStatus, UserRole::Outbid);
    InStep(Compass, -1500);
    window->Session().TimerTick(Timer::Clock);
    ASSERT_TRUE(WaitUntil([this] { return !window->Session().EndWatcher()->Following(Compass); }));
    const std::vector<NotifyCall> told = Told();
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.back().summary, Summary("Lost: Brass compass (100000001)"));
    // Why: another maximum was already higher when the snipe arrived.
    const QString price = QString::fromStdString(site->Item(Compass)["price"].get<std::string>());
    EXPECT_EQ(told.back().body, QStringLiteral("Lost: outbid at $%1; your maximum was $6.00 (a "
                                               "higher maximum was already in place).")
                                    .arg(price));
    EXPECT_EQ(Row(Compass).Involvement, UserRole::Outbid);
    EXPECT_STREQ(Record(Compass).HighBidder, "bob");
}

TEST_F(WindowNotifications, WarningThenSnipeThenWonShareOneNotification) {
    Listen();
    site->PlaceBid("bob", Compass, "7.00"); // a price apart from the user's maximum
    Watch(Compass);
    Sync();
    PrepareSnipe(Compass, "20.00");
    CopyField(window->Session().Password, "");

    SetSecondsLeft(Compass, 1700);
    window->Session().TimerTick(
        Timer::Clock); // the first tick after the start: the keyring may still answer
    EXPECT_TRUE(Told().empty());
    Later(30);
    window->Session().TimerTick(Timer::Clock);
    Later(1);
    window->Session().TimerTick(Timer::Clock);
    std::vector<NotifyCall> told = Told();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].summary, Summary("Snipe at risk: Brass compass (100000001)"));
    EXPECT_EQ(told[0].body, Summary("No password is set."));
    EXPECT_EQ(told[0].hints.value(QStringLiteral("urgency")).toUInt(), 2u);
    const uint id = *window->Desktop().Notifier()->IdOf(QString::fromLatin1(Compass),
                                                        DesktopNotifier::Slot::Auction);

    CopyField(window->Session().Password, UserPassword);
    SetSecondsLeft(Compass, 24);
    window->Session().TimerTick(Timer::Clock);
    SettleSnipes();
    told = Told();
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[1].summary, Summary("Snipe sent: Brass compass (100000001)"));
    EXPECT_EQ(told[1].body, Summary("You are the high bidder, with a maximum bid of $20.00. "
                                    "Current price $5.00 when last read."));
    EXPECT_EQ(told[1].replacesId, id);

    site->MoveClock(1800);
    SetSecondsLeft(Compass, -60);
    ReadAll();
    ReadAll(); // an ended auction that stays listed is read again: no second "Won"
    told = Told();
    ASSERT_EQ(told.size(), 3u);
    EXPECT_EQ(told[2].summary, Summary("Won: Brass compass (100000001)"));
    EXPECT_EQ(told[2].body, Summary("Won at $7.50."));
    EXPECT_EQ(told[2].replacesId, id);
    for (const NotifyCall& call : told) {
        EXPECT_EQ(call.appName, QStringLiteral("lotsentry"));
    }

    // Its default action opens the item page as the list's command does.
    UrlRecorder browser;
    mock->InvokeAction(id, QStringLiteral("default"));
    ASSERT_TRUE(WaitUntil([&] { return !browser.opened.isEmpty(); }));
    EXPECT_TRUE(browser.opened[0].toString().endsWith(QString::fromLatin1(Compass)))
        << browser.opened[0].toString().toStdString();
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.shown.join(QStringLiteral("\n")).toStdString();

    // Nor after a restart: ls.cfg remembers that the end was told.
    Restart();
    Listen();
    ReadAll();
    EXPECT_TRUE(Told().empty());
}

TEST_F(WindowNotifications, EachRiskOncePerCauseAndAMissedMomentAfterARestart) {
    Listen();
    Watch(Compass);
    Sync();
    PrepareSnipe(Compass, "20.00");
    SetSecondsLeft(Compass, 3000);
    window->Session().TimerTick(Timer::Clock);
    Later(30);
    window->Session().TimerTick(Timer::Clock);
    EXPECT_TRUE(Told().empty()); // all in order

    site->AddFault("refuse", "ViewItem", 2);
    for (int read = 0; read < 2; ++read) {
        window->Session().Busy = true;
        window->Session().UpdateDueAuctions();
        window->Session().Busy = false;
        window->Session().TimerTick(Timer::Clock);
    }
    ASSERT_EQ(Told().size(), 1u);
    CopyField(window->Session().UserId, "");
    for (int tick = 0; tick < 3; ++tick) {
        Later(1);
        window->Session().TimerTick(Timer::Clock);
    }
    std::vector<NotifyCall> told = Told();
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[0].body, Summary("The item page could not be read twice in a row."));
    // The newer warning replaces the older one and names every cause that holds.
    EXPECT_EQ(told[1].body,
              Summary("No user ID is set. The item page could not be read twice in a row."));
    EXPECT_EQ(told[1].replacesId,
              *window->Desktop().Notifier()->IdOf(QString::fromLatin1(Compass),
                                                  DesktopNotifier::Slot::Auction));
    CopyField(window->Session().UserId, User);

    // The program is closed over the snipe's moment.
    SetSecondsLeft(Compass, 600);
    Restart();
    Listen();
    SetSecondsLeft(Compass, -300);
    for (int tick = 0; tick < 3; ++tick) {
        window->Session().TimerTick(Timer::Clock);
    }
    // Told once, as not sent, with why; marked and logged too.
    told = Told();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].summary, Summary("1 snipe was not sent"));
    EXPECT_EQ(told[0].body, Summary("Brass compass (100000001): Not sent: lotsentry was not "
                                    "running at the moment of the snipe."));
    EXPECT_EQ(Record(Compass).Outcome.Reason, OutcomeReason::Missed);
    EXPECT_FALSE(Record(Compass).Outcome.Asleep);
}

// A lost reply whose item page cannot be read at first is checked again after the end:
// the user hears of the lost reply once, then of the outcome.
TEST_F(WindowNotifications, TheReplyLostNoticeComesOnceAcrossTheRecheck) {
    Listen();
    Watch(Compass);
    Sync();
    PrepareSnipe(Compass, "9.00");
    site->AddFault("close", "AcceptBid"); // taken, the reply lost
    site->AddFault("refuse", "ViewItem"); // the first check cannot read the page
    SetMsLeft(Compass, 1500);             // too late to send again
    window->Session().TimerTick(Timer::Clock);
    SetMsLeft(Compass, -1000); // the recheck comes two seconds later
    SettleSnipes();
    EXPECT_EQ(PendingFaults(), 0) << "the page was read twice";
    const std::vector<NotifyCall> told = Told();
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[0].body, Summary("Your maximum bid of $9.00 was sent; the reply was lost, "
                                    "checking the item page."));
    EXPECT_EQ(told[1].summary, Summary("Snipe sent: Brass compass (100000001)"));
    EXPECT_EQ(told[1].body, Summary("You are the high bidder, with a maximum bid of $9.00. No bids "
                                    "when last read."));
}

TEST_F(WindowNotifications, AKeyMoreThanADayOldIsNamedAfterARestartToo) {
    Watch(Compass);
    Sync();
    PrepareSnipe(Compass, "20.00");
    window->Session().NoteKeyObtained(Compass, CurrentTime() - 24 * 3600 - 60);
    Restart();
    Listen();
    SetSecondsLeft(Compass, 1700);
    window->Session().TimerTick(Timer::Clock);
    const std::vector<NotifyCall> told = Told();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].body, Summary("The bid key is more than a day old."));
}

TEST_F(WindowNotifications, ABidPlacedNowIsWonFromTheReadRightAfterTheEnd) {
    Listen();
    Watch(Robot);
    Sync();
    PressInBidDialog(Robot, "bidNow", "12.00");
    ASSERT_TRUE(window->Session().EndWatcher()->Following(Robot));
    InStep(Robot, -1000);
    window->Session().TimerTick(Timer::Clock);
    ASSERT_TRUE(WaitUntil([this] { return !window->Session().EndWatcher()->Following(Robot); }));
    const std::vector<NotifyCall> told = Told();
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.back().summary, Summary("Won: Tin robot (100000002)"));
    EXPECT_EQ(Row(Robot).TimeLeft, "Auction Ended");
}

TEST_F(WindowNotifications, BidNowTellsItsOutcome) {
    Listen();
    Watch(Robot);
    struct Case {
        const char* name;
        std::function<void()> before;
        const char* amount;
        const char* body;
    };
    const Case cases[] = {
        {"high bidder", [] {}, "12.00",
         "You are the high bidder, with a maximum bid of $12.00. No bids when last read."},
        {"outbid", [this] { site->PlaceBid("bob", Robot, "40.00"); }, "20.00",
         "Outbid: your maximum bid of $20.00 was not enough."},
        {"bad password", [this] { CopyField(window->Session().Password, "wrong"); }, "45.00",
         "Your maximum bid of $45.00 was refused: invalid password or username. No bids when "
         "last read."},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        cases[i].before();
        window->List->SetSelectedIndex(window->Session().FindAuction(Robot));
        window->DispatchCommand(Command::OpenBidDialog);
        ASSERT_TRUE(ActiveBidDialog);
        ActiveBidDialog->findChild<QLineEdit*>(QStringLiteral("amount"))
            ->setText(QString::fromLatin1(cases[i].amount));
        QTest::mouseClick(ActiveBidDialog->findChild<QPushButton*>(QStringLiteral("bidNow")),
                          Qt::LeftButton);
        QCoreApplication::sendPostedEvents(window.get());
        QCoreApplication::sendPostedEvents(&window->Session());
        const std::vector<NotifyCall> told = Told();
        ASSERT_EQ(told.size(), i + 1);
        EXPECT_EQ(told[i].summary, Summary("Bid placed: Tin robot (100000002)"));
        EXPECT_EQ(told[i].body, Summary(cases[i].body));
        if (i > 0) {
            EXPECT_EQ(told[i].replacesId,
                      *window->Desktop().Notifier()->IdOf(QString::fromLatin1(Robot),
                                                          DesktopNotifier::Slot::Auction));
        }
    }
    // The dialog's news of a reply that never came.
    window->Session().NotifyBidReplyLost(Record(Robot), "50.00");
    const std::vector<NotifyCall> told = Told();
    ASSERT_EQ(told.size(), std::size(cases) + 1);
    EXPECT_EQ(told.back().summary, Summary("Bid placed: Tin robot (100000002)"));
    EXPECT_EQ(told.back().body,
              Summary("Your maximum bid of $50.00 was sent; the reply was lost, checking the "
                      "item page."));
}

TEST_F(WindowNotifications, AlmostOverOnceWithItsOwnIdAndTheEndingSoonFlagClears) {
    Listen();
    window->Session().Settings.NotifyAlmostOver = true;
    Watch(Compass);
    Watch(Box);
    Sync();
    AuctionRecord snipe = Record(Compass);
    CopyField(snipe.SnipeMaxBid, "9.00");
    window->Session().NotifySnipeReplyLost(snipe); // as the outcome check would
    SetSecondsLeft(Compass, 1500);
    window->Session().RefreshList();
    EXPECT_TRUE(window->Session().EndingSoon);

    window->Session().TimerTick(Timer::Update);
    window->Session().TimerTick(Timer::Update);
    std::vector<NotifyCall> told = Told();
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[0].body, Summary("Your maximum bid of $9.00 was sent; the reply was lost, "
                                    "checking the item page."));
    EXPECT_EQ(told[1].summary, Summary("Almost over: Brass compass (100000001)"));
    EXPECT_EQ(told[1].body, Summary("Ends in 25 minutes."));
    EXPECT_EQ(told[1].replacesId, 0u); // its own, not the snipe's
    const auto snipeId = window->Desktop().Notifier()->IdOf(QString::fromLatin1(Compass),
                                                            DesktopNotifier::Slot::Auction);
    const auto almostId = window->Desktop().Notifier()->IdOf(QString::fromLatin1(Compass),
                                                             DesktopNotifier::Slot::AlmostOver);
    ASSERT_TRUE(snipeId && almostId);
    EXPECT_NE(*snipeId, *almostId);

    // Both auctions end and stay listed: the flag clears at the next redraw, so the
    // doorbell stops and the tracking pass runs again.
    site->MoveClock(2500);
    SetSecondsLeft(Box, -60);
    window->Session().TimerTick(Timer::Update);
    EXPECT_FALSE(window->Session().EndingSoon);
    EXPECT_EQ(window->Session().AuctionCount, 2);
    window->Session().TimerTick(Timer::Tracking);
    EXPECT_EQ(window->Session().TimerInterval(Timer::Tracking), 2700000);
    // The first read of its ended page: the snipe's auction was lost; nothing for Box,
    // where the user did not bid, and no "Almost over" for an ended auction.
    told = Told();
    ASSERT_EQ(told.size(), 3u);
    EXPECT_EQ(told[2].summary, Summary("Lost: Brass compass (100000001)"));
    EXPECT_STREQ(Record(Compass).CurrentBid, "no bids");
    EXPECT_EQ(told[2].body, QStringLiteral("No bids were placed."));
    EXPECT_EQ(told[2].replacesId, *snipeId);
}

TEST_F(WindowNotifications, SwitchedOffOrWithoutAServiceTheSnipeStillGoesOut) {
    struct Case {
        const char* name;
        MockDBusService::Service kind;
        bool switchedOn;
    };
    const Case cases[] = {{"switched off", MockDBusService::Service::Notifications, false},
                          {"no service", MockDBusService::Service::Nothing, true},
                          {"never answers", MockDBusService::Service::SilentNotifications, true}};
    const char* items[] = {Compass, Robot, Box};
    Watch(Compass);
    Watch(Robot);
    Watch(Box);
    Sync();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        Listen(cases[i].kind, 300);
        window->Session().Settings.DesktopNotifications = cases[i].switchedOn;
        PrepareSnipe(items[i], "9.00");
        SetSecondsLeft(items[i], 20);
        window->Session().TimerTick(Timer::Clock);
        SettleSnipes();
        EXPECT_EQ(BiddersOf(items[i]), std::vector<std::string>{User});
        EXPECT_EQ(LogLines().size(), 4 * (i + 1));
        window->Session().TimerTick(Timer::Clock); // the clock goes on
        EXPECT_FALSE(window->ClockText().isEmpty());
        EXPECT_TRUE(WaitUntil([this] { return window->Desktop().Notifier()->Idle(); }));
        EXPECT_TRUE(dialogs.shown.isEmpty());
        if (cases[i].kind == MockDBusService::Service::Notifications) {
            EXPECT_TRUE(mock->Calls().empty());
        }
    }
}
