// The snipe trigger: the precise timer armed near the moment and re-armed when the offset,
// the end or the clock moves; the clock's fraction of a second; a snipe falling due inside
// every kind of wait that still handles messages; the item page read before a snipe of an
// auction this session has not read.
#include "ProgramIds.h"
#include "ScopedTimeZone.h"
#include "SiteWindowSuites.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTimer>

namespace {

// Answers the input dialog and message boxes only after running the event loop as a
// modal dialog does, until the condition holds (or ten seconds pass).
class WaitingDialogs final : public DialogHandler {
public:
    WaitingDialogs(DialogHandler& previous, std::function<bool()> until)
        : m_previous(previous), m_until(std::move(until)) {
        SetDialogHandler(this);
    }
    ~WaitingDialogs() override { SetDialogHandler(&m_previous); }
    void Message(QWidget*, const QString&, const QString&, bool) override { Wait(); }
    bool Ask(QWidget*, const QString&, const QString&) override {
        Wait();
        return false;
    }
    std::optional<QString> Input(QWidget*, const QString&, const QString&, int,
                                 const QString&) override {
        Wait();
        return std::nullopt;
    }
    bool metWhileOpen = false;

private:
    void Wait() { metWhileOpen = QTest::qWaitFor(m_until, 10000); }
    DialogHandler& m_previous;
    std::function<bool()> m_until;
};

class SnipeTriggerTest : public SnipeSiteTest {
protected:
    // The clock stands where the precise trigger goes off a millisecond from now, and
    // the tick (which alone would not fire yet) has armed it.
    void ArmForOneMs(const char* item) {
        SetMsLeft(item, window->Session().SnipeFireMsLeft() + 1);
        window->Session().TimerTick(Timer::Clock);
        // A trigger armed a moment earlier for (nearly) the same instant is left alone, so
        // the interval it was started with may be a millisecond or two either side.
        const int interval = window->Session().ArmedSnipeIntervalMs(item);
        ASSERT_GE(interval, 0);
        ASSERT_LE(interval, 3);
        ASSERT_FALSE(window->Session().SnipeInFlight(item));
        ASSERT_EQ(Record(item).SnipeScheduled, 1);
    }
    bool Sent(const char* item) const { return !site->Bids(item).empty(); }
};

TEST_F(SnipeTriggerTest, ThePreciseTriggerIsArmedNearItsMomentAndFollowsOffsetEndAndClock) {
    Watch(Compass);
    Sync();
    PrepareSnipe(Compass, "9.00");
    const std::int64_t fireAt = window->Session().SnipeFireMsLeft();
    EXPECT_GT(fireAt, 24500);
    EXPECT_LE(fireAt, 25000);

    SetMsLeft(Compass, fireAt + 6000);
    window->Session().TimerTick(Timer::Clock);
    EXPECT_EQ(window->Session().ArmedSnipeIntervalMs(Compass), -1) << "too far off to arm";
    SetMsLeft(Compass, fireAt + 3000);
    window->Session().TimerTick(Timer::Clock);
    EXPECT_EQ(window->Session().ArmedSnipeIntervalMs(Compass), 3000);

    window->Session().Settings.SnipeOffset += 1; // a second earlier
    window->Session().ArmSnipeTimers();
    EXPECT_EQ(window->Session().ArmedSnipeIntervalMs(Compass), 2000);
    Record(Compass).EndTime += 1; // a page said the end is a second later
    window->Session().ArmSnipeTimers();
    EXPECT_EQ(window->Session().ArmedSnipeIntervalMs(Compass), 3000);
    window->Session().SetClockOffsetMs(window->Session().ClockOffsetMs() +
                                       500); // the site's clock is later
    window->Session().ArmSnipeTimers();
    EXPECT_EQ(window->Session().ArmedSnipeIntervalMs(Compass), 2500);
    window->Session().ClockSynced = false;
    window->Session().ArmSnipeTimers();
    EXPECT_EQ(window->Session().ArmedSnipeIntervalMs(Compass), -1);
    window->Session().ClockSynced = true;
    window->Session().ArmSnipeTimers();
    window->List->SetSelectedIndex(window->Session().FindAuction(Compass));
    window->DispatchCommand(Command::CancelSnipe);
    EXPECT_EQ(window->Session().ArmedSnipeIntervalMs(Compass), -1) << "a cancelled snipe disarms";
}

TEST_F(SnipeTriggerTest, WhicheverTriggerComesFirstFiresOnce) {
    Watch(Compass);
    Watch(Box);
    Sync();
    PrepareSnipe(Compass, "9.00");
    PrepareSnipe(Box, "9.00");
    // The precise trigger first: the tick that follows finds nothing left to send.
    SetMsLeft(Compass, window->Session().SnipeFireMsLeft() - 10);
    window->Session().SnipeTimerFired(Compass);
    EXPECT_TRUE(window->Session().SnipeInFlight(Compass));
    window->Session().TimerTick(Timer::Clock);
    // The tick first: a late precise trigger finds nothing.
    SetMsLeft(Box, 3000);
    window->Session().TimerTick(Timer::Clock);
    EXPECT_TRUE(window->Session().SnipeInFlight(Box));
    window->Session().SnipeTimerFired(Box);
    window->Session().SnipeTimerFired(Compass);
    SettleSnipes();
    window->Session().TimerTick(Timer::Clock);
    SettleSnipes();
    EXPECT_EQ(BiddersOf(Compass).size(), 1u);
    EXPECT_EQ(BiddersOf(Box).size(), 1u);
    EXPECT_EQ(LogLines().size(), 8u);
}

TEST_F(SnipeTriggerTest, TheSyncFindsTheFractionOfASecondAndTheFileKeepsWholeSeconds) {
    ScopedTimeZone pacific("America/Los_Angeles"); // the offset is then the site's skew
    site->Admin("/admin/clock/move", {{"ms", -2600}});
    window->Session().ClockOffset = 0;
    window->Session().SyncClock();
    ASSERT_TRUE(window->Session().ClockSynced);
    EXPECT_EQ(window->Session().ClockOffset, -3);
    EXPECT_NEAR(static_cast<double>(window->Session().ClockOffsetMs()), -2600, 250);

    // ls.cfg keeps whole seconds; a ClockOffset set from outside drops the fraction.
    Restart();
    EXPECT_EQ(window->Session().ClockOffset, -3);
    EXPECT_EQ(window->Session().ClockOffsetMs(), -3000);
}

// A snipe falls due while each kind of wait runs; it goes out from inside the wait.
TEST_F(SnipeTriggerTest, ASnipeDueDuringAnyWaitGoesOutFromInsideIt) {
    Watch(Compass);
    Watch(Robot);
    Watch(Box);
    Sync();
    const auto sentWhile = [&](const char* item, const std::function<void()>& wait,
                               const char* what) {
        PrepareSnipe(item, "9.00");
        ArmForOneMs(item);
        wait();
        SettleSnipes();
        EXPECT_EQ(BiddersOf(item).size(), 1u) << what;
    };

    // The input dialog, open until the snipe has gone out.
    {
        WaitingDialogs open(dialogs, [&] { return Sent(Compass); });
        sentWhile(
            Compass, [&] { window->DispatchCommand(Command::AddAuction); }, "input dialog");
        EXPECT_TRUE(open.metWhileOpen) << "input dialog";
    }
    // A message box (the about box).
    {
        WaitingDialogs open(dialogs, [&] { return Sent(Robot); });
        sentWhile(
            Robot, [&] { window->ShowAboutBox(); }, "message box");
        EXPECT_TRUE(open.metWhileOpen) << "message box";
    }
    // The list's popup menu, closed once the snipe has gone out.
    bool sentWhileMenuOpen = false;
    sentWhile(
        Box,
        [&] {
            QTimer poll;
            QObject::connect(&poll, &QTimer::timeout, [&] {
                if (QWidget* menu = QApplication::activePopupWidget(); menu && Sent(Box)) {
                    sentWhileMenuOpen = true;
                    menu->close();
                }
            });
            poll.start(5);
            QTimer::singleShot(10000, [] {
                if (QWidget* menu = QApplication::activePopupWidget()) {
                    menu->close();
                }
            });
            // The menu key: the menu opens at the selected row.
            QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(10, 10),
                                    window->List->mapToGlobal(QPoint(10, 10)));
            QCoreApplication::sendEvent(window->List, &event);
        },
        "popup menu");
    EXPECT_TRUE(sentWhileMenuOpen);
}

TEST_F(SnipeTriggerTest, ASnipeDueDuringAPageReadTheSyncOrTheBidDialogGoesOutFromInsideIt) {
    Watch(Compass);
    Watch(Robot);
    Watch(Box);
    Sync();
    struct Case {
        const char* what;
        const char* item;
        const char* fault; // the request kind that trickles for a few seconds
        std::function<void()> wait;
    };
    const Case cases[] = {
        {"double-click update", Compass, "ViewItem",
         [&] {
             window->List->SetSelectedIndex(window->Session().FindAuction(Box));
             window->DispatchCommand(Control::AuctionList, Control::DoubleClick);
         }},
        {"clock sync", Robot, "TimeShow", [&] { window->Session().SyncClock(); }},
        {"bid dialog's MakeBid", Box, "MakeBid",
         [&] {
             window->List->SetSelectedIndex(window->Session().FindAuction(Compass));
             window->DispatchCommand(Command::OpenBidDialog);
             ASSERT_TRUE(ActiveBidDialog);
             ActiveBidDialog->findChild<QLineEdit*>(QStringLiteral("amount"))
                 ->setText(QStringLiteral("9.00"));
             QTest::mouseClick(ActiveBidDialog->findChild<QPushButton*>(QStringLiteral("snipe")),
                               Qt::LeftButton);
         }},
    };
    for (const Case& c : cases) {
        PrepareSnipe(c.item, "9.00");
        ArmForOneMs(c.item);
        site->AddFault("trickle", c.fault, 1, {{"delay_ms", 1}});
        bool sentInside = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] { sentInside = sentInside || Sent(c.item); });
        poll.start(20);
        c.wait();
        poll.stop();
        EXPECT_TRUE(sentInside) << c.what;
        site->ClearFaults();
        SettleSnipes();
        EXPECT_EQ(BiddersOf(c.item).size(), 1u) << c.what;
        QCoreApplication::sendPostedEvents(window.get());
        QCoreApplication::sendPostedEvents(&window->Session());
    }
}

// The clock tick never waits for an AcceptBid: while one snipe's reply trickles in or is
// held back, the next due snipe goes out and comes back first.
TEST_F(SnipeTriggerTest, ASnipeDueWhileAnotherSnipesReplyIsOutstandingGoesOut) {
    Sync();
    const struct {
        const char* mode;
        nlohmann::json extra;
    } cases[] = {
        {"trickle", {{"delay_ms", 3}}},
        {"silent", {{"hold_ms", 3000}}}, // lost: sent again, and the item page decides
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        // Ten minutes apart: the second is not due yet while the first fires.
        const std::string first = CreateItem(1800);
        const std::string second = CreateItem(2400);
        Watch(first);
        Watch(second);
        PrepareSnipe(first, "9.00");
        PrepareSnipe(second, "9.00");
        const std::size_t logged = LogLines().size();
        site->AddFault(c.mode, "AcceptBid", 1, c.extra);
        SetSecondsLeft(first, 20);
        window->Session().TimerTick(Timer::Clock);
        ASSERT_TRUE(window->Session().SnipeInFlight(first.c_str()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return Sent(first.c_str()); }, 5000)); // reply held
        SetSecondsLeft(second, 20);
        window->Session().TimerTick(Timer::Clock);
        EXPECT_TRUE(window->Session().SnipeInFlight(second.c_str()));
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return !window->Session().SnipeInFlight(second.c_str()); }, 10000));
        EXPECT_TRUE(window->Session().SnipeInFlight(first.c_str()))
            << "the first reply is still outstanding";
        SettleSnipes(30000);
        const std::vector<std::string> lines = LogLines();
        ASSERT_EQ(lines.size(), logged + 8);
        EXPECT_EQ(lines[logged].substr(0, 9), second);
        EXPECT_EQ(lines[logged + 4].substr(0, 9), first);
        EXPECT_EQ(BiddersOf(first).size(), 1u);
        EXPECT_EQ(BiddersOf(second).size(), 1u);
    }
}

// An auction restored from ls.cfg has not been read in this session: its page is read in
// the last minutes, so the trigger and the log entry use the page's facts.
TEST_F(SnipeTriggerTest, AnUnreadAuctionIsReadInTheLastMinutesBeforeItsSnipe) {
    Watch(Compass);
    Sync();
    PrepareSnipe(Compass, "9.00");
    const std::string endsText = Record(Compass).EndsText;
    Restart();
    CopyField(Record(Compass).EndsText, "");
    const int pagesRead = site->Requests("ViewItem");
    SetMsLeft(Compass, window->Session().SnipeFireMsLeft() + 10 * 60 * 1000);
    window->Session().TimerTick(Timer::Clock); // too early: no read
    SetMsLeft(Compass, window->Session().SnipeFireMsLeft() + 2 * 60 * 1000);
    window->Session().TimerTick(Timer::Clock);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Record(Compass).EndsText[0] != '\0'; }, 10000));
    EXPECT_EQ(Record(Compass).EndsText, endsText);
    EXPECT_EQ(Record(Compass).SnipeScheduled, 1);

    SetSecondsLeft(Compass, 10);
    window->Session().TimerTick(Timer::Clock);
    SettleSnipes();
    const std::vector<std::string> lines = LogLines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1], endsText);
    EXPECT_EQ(site->Requests("ViewItem"), pagesRead + 1) << "read once, in the last minutes";
}

} // namespace
