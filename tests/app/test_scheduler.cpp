// The timer handler for timers 4, 1 and 2, called by number.
#include "Clock.h"
#include "CountingSoundPlayer.h"
#include "ProgramIds.h"
#include "SiteWindowSuites.h"

namespace {

// Calls the window's timer handler directly with a timer's number and then reads the period it
// set, so the periods are checked without waiting for them. WatchRead puts a real item on the list
// first where a test needs one. The sound player belongs to the fixture and is withdrawn before
// the base tear-down, so the program is not left pointing at a destroyed object.
class SchedulerTest : public WatchListTest {
protected:
    void SetUp() override {
        WatchListTest::SetUp();
        SetSoundPlayer(&player);
    }
    void TearDown() override {
        SetSoundPlayer(nullptr);
        WatchListTest::TearDown();
    }
    // A watched auction read from the site, ending in endsIn seconds.
    std::string WatchRead(std::int64_t endsIn) {
        const std::string number = CreateItem(endsIn);
        AddByPrompt(number);
        return number;
    }
    CountingSoundPlayer player;
};

TEST_F(SchedulerTest, TheStartUpCheckWithoutTrackingSyncsAndStartsTheTimers) {
    window->Settings.CheckOnStartup = false;
    window->StartTimer(Timer::StartupCheck, 300);
    window->TimerTick(Timer::StartupCheck);
    EXPECT_TRUE(window->ClockSynced);
    // The start-up check runs once: its tick stops the timer that was started above with 300 ms
    // and hands over to the other two, at one minute and 45 minutes.
    EXPECT_FALSE(window->TimerRunning(Timer::StartupCheck));
    EXPECT_EQ(window->TimerInterval(Timer::Update), 60000);
    EXPECT_EQ(window->TimerInterval(Timer::Tracking), 2700000);
    EXPECT_FALSE(window->Busy);
}

TEST_F(SchedulerTest, TheUpdateTimerChoosesItsNextPeriod) {
    // No auction: only the clock is synchronised.
    window->TimerTick(Timer::Update);
    EXPECT_TRUE(window->ClockSynced);
    EXPECT_EQ(window->TimerInterval(Timer::Update), 60000);

    const std::string number = WatchRead(600);
    // Busy set by hand stands for an operation still running; the tick then only asks to be called
    // again in 30 s.
    window->Busy = true;
    window->TimerTick(Timer::Update);
    EXPECT_EQ(window->TimerInterval(Timer::Update), 30000);
    window->Busy = false;

    // A snipe within its last minute holds the update back; one whose auction ended
    // long ago no longer does.
    AuctionRecord& r = window->Auctions[Index(number)];
    r.SnipeScheduled = 1;
    const struct {
        std::time_t secondsLeft;
        int period;
    } cases[] = {{50, 90000}, {0, 90000}, {-3600, 60000}, {600, 60000}};
    // The end is set on the clock corrected by ClockOffset. With 50 or 0 seconds left the next
    // tick comes after 90 s; with 600 left, or an hour past the end, the normal minute applies.
    for (const auto& c : cases) {
        window->Auctions[Index(number)].EndTime =
            CurrentTime() + window->ClockOffset + c.secondsLeft;
        // Blanked before each tick, so that a bid found afterwards can only come from this tick's
        // update.
        window->Auctions[Index(number)].CurrentBid[0] = '\0';
        window->TimerTick(Timer::Update);
        EXPECT_EQ(window->TimerInterval(Timer::Update), c.period) << c.secondsLeft;
        // The update ran exactly when the period is the normal one.
        EXPECT_EQ(window->Auctions[Index(number)].CurrentBid[0] != '\0', c.period == 60000)
            << c.secondsLeft;
        EXPECT_FALSE(window->Busy);
    }
}

TEST_F(SchedulerTest, TheDoorbellRingsAfterAnUpdateWhileAnAuctionEndsSoon) {
    WatchRead(600);
    ASSERT_TRUE(window->EndingSoon);
    window->Settings.NotifyAlmostOver = false;
    window->TimerTick(Timer::Update);
    EXPECT_EQ(player.Plays(), 0);
    window->Settings.NotifyAlmostOver = true;
    window->TimerTick(Timer::Update);
    EXPECT_EQ(player.Plays(), 1);
    dialogs.answers = {true};
    window->DispatchCommand(Command::DeleteAllAuctions); // clears EndingSoon
    // Two hours to the end do not count as ending soon, whereas the 600 seconds above do; the play
    // count therefore stays at 1.
    WatchRead(7200);
    ASSERT_FALSE(window->EndingSoon);
    window->TimerTick(Timer::Update);
    EXPECT_EQ(player.Plays(), 1);
}

TEST_F(SchedulerTest, TrackingWaitsWhileBusyOrWhileAnAuctionEndsSoon) {
    window->Busy = true;
    window->TimerTick(Timer::Tracking);
    EXPECT_EQ(window->TimerInterval(Timer::Tracking), 120000);
    window->Busy = false;
    window->EndingSoon = true;
    window->TimerTick(Timer::Tracking);
    EXPECT_EQ(window->TimerInterval(Timer::Tracking), 120000);
    // Still unsynchronised, which shows that the two postponed ticks did none of the tracking work
    // and only set a new try in two minutes.
    EXPECT_FALSE(window->ClockSynced);
    window->EndingSoon = false;
    window->TimerTick(Timer::Tracking);
    EXPECT_EQ(window->TimerInterval(Timer::Tracking), 2700000);
    EXPECT_TRUE(window->ClockSynced);
    EXPECT_FALSE(window->Busy);
}

} // namespace
