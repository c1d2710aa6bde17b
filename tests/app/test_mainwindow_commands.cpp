/*
 * Checks the main window's texts, timers and commands, from plain text functions up to the ways of
 * quitting. The text tests call static functions and need no window. The others set the session's
 * flags or timers directly, then act through a click, a dispatched command, a timer tick or a
 * close, and read the result from the session, the window or the pixels of a screenshot. Scripted
 * dialogs stand in for the user, so their answers must be set before the command that asks.
 * Quitting ties the parts together: Busy decides whether the window closes at once or after the
 * running operation.
 */
#include "Clock.h"
#include "MainWindowFixture.h"
#include "ProgramIds.h"
#include "ScopedFakeTime.h"
#include "ScopedTimeZone.h"
#include "Termination.h"
#include "WaitUntil.h"

#include <QSignalSpy>
#include <cstdlib>
#include <ctime>

namespace {

// A code is either a status id or a progress count, and the total and the lists flag decide how it
// reads. 23 of 100 gives "updating 23/100", 1 of 1 names a single auction, and 3 with lists set
// speaks of the bid list. For SyncingClockWide the total is the width in milliseconds.
TEST(MainWindowTexts, StatusLineTexts) {
    struct Case {
        int code, total;
        bool lists;
        const char* text;
    };
    const Case cases[] = {
        {Status::SyncingClock, 0, false, "syncing clock..."},
        {Status::AddingAuction, 0, false, "adding auction..."},
        {Status::UpdatingAuction, 0, false, "updating..."},
        {Status::GettingEmail, 0, false, "getting email..."},
        {Status::SyncingClock, 0, true, "syncing clock..."},
        {Status::SyncingClockWide, 120, false, "syncing clock: 120 ms wide..."},
        {Status::Listings, 0, true, "updating listings"},
        {3, 0, true, "updating bid list"},
        {0, 0, true, "updating bid list"},
        {1, 1, false, "updating auction..."},
        {5, 0, false, "updating auction..."},
        {23, 100, false, "updating 23/100"},
        {0, 2, false, "updating 0/2"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WatchSession::StatusTextFor(c.code, c.total, c.lists), QString(c.text))
            << c.code << "/" << c.total;
    }
    // Clearing gives 35 spaces, not an empty string.
    EXPECT_EQ(WatchSession::StatusTextFor(Status::Clear, 0, false), QString(35, QLatin1Char(' ')));
}

TEST(MainWindowTexts, CaptionShowsAUserIdOfTwoOrMoreCharacters) {
    EXPECT_EQ(AuctionStats::CaptionFor(""), "lotsentry");
    EXPECT_EQ(AuctionStats::CaptionFor("b"), "lotsentry");
    EXPECT_EQ(AuctionStats::CaptionFor("bo"), "lotsentry - bo");
    EXPECT_EQ(AuctionStats::CaptionFor("bob"), "lotsentry - bob");
}

// Whether anything but black is drawn in the status box left of the clock.
bool StatusBoxHasText(const QImage& shot) {
    // The ranges cover 92 by 14 pixels at fixed places in the window, so they must follow if the
    // status box moves. One pixel that is not pure black counts as text.
    for (int y = 20; y < 34; ++y) {
        for (int x = 322; x < 414; ++x) {
            if (QColor(shot.pixel(x, y)) != QColor(0, 0, 0)) {
                return true;
            }
        }
    }
    return false;
}

TEST_F(MainWindowTest, StatusTextSurvivesRepaintsAndClearingLeavesTheBoxEmpty) {
    const int auctionsRead = 23; // a progress count, not a status id
    window->Session().SetStatus(auctionsRead, 100, false);
    EXPECT_STREQ(window->Session().StatusText, "updating 23/100");
    // The repaint forces the text to be drawn again from what the session has stored; a text drawn
    // only once by SetStatus would be gone.
    window->repaint();
    EXPECT_TRUE(StatusBoxHasText(Shot()));
    window->Session().SetStatus(Status::Clear, 0, false);
    window->repaint();
    EXPECT_FALSE(StatusBoxHasText(Shot()));
}

TEST_F(MainWindowTest, ActivityLightTurnsBrightWhenOn) {
    window->Session().ShowActivity(true);
    // A single pixel inside the light is sampled. The gap between the limits, 160 and 180 of
    // green, keeps the two states clearly apart.
    const QColor on(Shot().pixel(464, 27));
    window->Session().ShowActivity(false);
    const QColor off(Shot().pixel(464, 27));
    EXPECT_GT(on.green(), 180);
    EXPECT_LT(off.green(), 160);
}

TEST_F(MainWindowTest, SetupStartsTheStartupAndClockTimers) {
    // The whole map is compared, so a further timer started by the setup would fail here as well.
    EXPECT_EQ(setupTimers, (std::map<int, int>{{Timer::StartupCheck, 300}, {Timer::Clock, 1000}}));
    // Running again, but never due while the test runs.
    window->Session().StartTimer(Timer::StartupCheck, 3600000);
    window->Session().StartTimer(Timer::Clock, 3600000);
    window->Session().TimerTick(Timer::StartupCheck);
    EXPECT_FALSE(
        window->Session().TimerRunning(Timer::StartupCheck)); // the start-up check runs once
    EXPECT_TRUE(window->Session().TimerRunning(Timer::Clock));
}

TEST_F(MainWindowTest, ClockShowsNoSyncThenTheSiteTimeYellowWhileEndingSoon) {
    // The zone is fixed because the clock text depends on it. 01:46:40 plus the offset of 3605
    // seconds, one hour and five seconds, gives the 02:46:45 expected below.
    const ScopedTimeZone utc("UTC");
    window->Session().TimerTick(Timer::Clock);
    EXPECT_EQ(window->ClockText(), "no sync");
    EXPECT_EQ(window->ClockColor(), window->Colors.StatusTextColor);

    const ScopedFakeTime now(1000000000); // 01:46:40 UTC
    window->Session().ClockSynced = true;
    window->Session().ClockOffset = 3600 + 5;
    window->Session().EndingSoon = true;
    window->Session().TimerTick(Timer::Clock);
    EXPECT_EQ(window->ClockText(), "02:46:45");
    EXPECT_EQ(window->ClockColor(), QColor(255, 255, 0));
}

TEST_F(MainWindowTest, QuitAsksAndNoKeepsTheWindow) {
    dialogs.answers = {false};
    // Set beforehand to show that answering No takes the request back, so that later operations
    // are not cancelled by a quit that never happened.
    window->Session().CancelRequested = true;
    Click(Command::Quit);
    EXPECT_EQ(dialogs.shown, QStringList{"lotsentry|Quit lotsentry?"});
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->Session().CancelRequested);
    EXPECT_FALSE(window->Session().Busy);
    EXPECT_TRUE(window->Button(Command::Quit)->UpShown());
}

TEST_F(MainWindowTest, QuitWhileBusyAsksAtOnceAndClosesOnceTheOperationHasUnwound) {
    // Stands for an operation still on the call stack. Closing now would take the window away from
    // under it, so Yes may only hide the window and ask the operation to stop.
    window->Session().Busy = true;
    dialogs.answers = {false};
    Click(Command::CloseBox);
    EXPECT_EQ(dialogs.shown, QStringList{"lotsentry|Quit lotsentry?"});
    EXPECT_TRUE(window->Session().Busy) << "the running operation keeps its hold";
    EXPECT_FALSE(window->Session().CancelRequested);
    EXPECT_TRUE(window->isVisible());

    QSignalSpy closed(window.get(), &AuctionStats::Closed);
    dialogs.answers = {true};
    Click(Command::CloseBox);
    EXPECT_FALSE(window->isVisible()) << "gone from the screen at once";
    EXPECT_TRUE(window->Session().CancelRequested);
    EXPECT_TRUE(ProgramTerminationRequested()) << "every wait stops at its next tick";
    // Lets any close that is already posted arrive; with Busy still held, none may get through.
    QCoreApplication::processEvents();
    EXPECT_EQ(closed.count(), 0) << "closed under the running operation";
    window->Session().Busy = false; // the operation has unwound
    // Nothing is clicked again: letting go of Busy is enough for the pending close to go ahead,
    // though only from a later event, hence the wait.
    EXPECT_TRUE(WaitUntil([&] { return closed.count() == 1; }));
}

TEST_F(MainWindowTest, QuitYesClosesAndCleansUp) {
    QSignalSpy closed(window.get(), &AuctionStats::Closed);
    window->Session().StartTimer(Timer::Clock, 3600000); // stopped by the close
    dialogs.answers = {true};
    Click(Command::CloseBox);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(window->Session().TimerRunning(Timer::Clock));
}

TEST_F(MainWindowTest, WindowSystemCloseAsksFirst) {
    QSignalSpy closed(window.get(), &AuctionStats::Closed);
    // One answer for each close() below. QWidget::close returns false when the window refuses the
    // close event, which is how the No shows.
    dialogs.answers = {false, true};
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->close());
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(dialogs.shown.size(), 2);
    EXPECT_EQ(closed.count(), 1);
}

TEST_F(MainWindowTest, PostedCloseDoesNotAskAgain) {
    // This close was decided elsewhere, so it must get through with no answer scripted and no
    // question shown.
    window->PostCloseMessage();
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(MainWindowTest, AboutStopAndMinimise) {
    Click(Command::About);
    EXPECT_EQ(dialogs.shown, QStringList{"About lotsentry|Lotsentry\nversion 1.0.1 beta"});
    EXPECT_TRUE(window->Button(Command::About)->UpShown());
    // Stop only raises a flag for running work to notice; the true returned says that the command
    // was recognised.
    EXPECT_TRUE(window->DispatchCommand(Command::Stop));
    EXPECT_TRUE(window->Session().StopRequested);
    Click(Command::Minimise);
    EXPECT_TRUE(window->windowState().testFlag(Qt::WindowMinimized));
}

TEST_F(MainWindowTest, UnknownCommandsAreNotAnswered) {
    constexpr int UnknownCommand = 4242;
    EXPECT_FALSE(window->DispatchCommand(UnknownCommand));
    EXPECT_FALSE(window->DispatchCommand(
        Command::Collapse, Control::DoubleClick)); // notifications are routed on their own
}

} // namespace
