// The timer handler for timers 4, 1 and 2, called by number.
#include "Clock.h"
#include "CountingSoundPlayer.h"
#include "ProgramIds.h"
#include "SiteWindowSuites.h"

namespace {

// Calls the session's timer handler directly and checks what each tick leaves behind: the next
// period, the synchronised clock, the Busy flag and the number of sounds played. A counting player
// stands in for the sound player during each test. The tests set Busy, EndingSoon or a record's
// end time by hand to steer the handler, then read the period back with TimerInterval.
class SchedulerTest : public WatchListTest {
protected:
    void SetUp() override {
        WatchListTest::SetUp();
        SetSoundPlayer(&player);
    }
    void TearDown() override {
        // The player is a member of this fixture, so it is unregistered before the fixture is
        // destroyed and no pointer to it outlives the test.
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
    window->Session().Settings.CheckOnStartup = false;
    // Started first, so that finding it stopped below shows that the tick itself ended it.
    window->Session().StartTimer(Timer::StartupCheck, 300);
    window->Session().TimerTick(Timer::StartupCheck);
    EXPECT_TRUE(window->Session().ClockSynced);
    EXPECT_FALSE(window->Session().TimerRunning(Timer::StartupCheck));
    EXPECT_EQ(window->Session().TimerInterval(Timer::Update), 60000);
    EXPECT_EQ(window->Session().TimerInterval(Timer::Tracking), 2700000);
    EXPECT_FALSE(window->Session().Busy);
}

TEST_F(SchedulerTest, TheUpdateTimerChoosesItsNextPeriod) {
    // No auction: only the clock is synchronised.
    window->Session().TimerTick(Timer::Update);
    EXPECT_TRUE(window->Session().ClockSynced);
    EXPECT_EQ(window->Session().TimerInterval(Timer::Update), 60000);

    const std::string number = WatchRead(600);
    // A busy session gets a retry after 30 seconds instead of the normal 60.
    window->Session().Busy = true;
    window->Session().TimerTick(Timer::Update);
    EXPECT_EQ(window->Session().TimerInterval(Timer::Update), 30000);
    window->Session().Busy = false;

    // A snipe within its last minute holds the update back; one whose auction ended
    // long ago no longer does.
    AuctionRecord& r = window->Session().Auctions[Index(number)];
    r.SnipeScheduled = 1;
    // With 50 seconds left, the 90 second wait puts the next tick 40 seconds past the end, clear
    // of the snipe.
    const struct {
        std::time_t secondsLeft;
        int period;
    } cases[] = {{50, 90000}, {0, 90000}, {-3600, 60000}, {600, 60000}};
    for (const auto& c : cases) {
        // End times are on the site's clock, so the offset is added to the local time.
        window->Session().Auctions[Index(number)].EndTime =
            CurrentTime() + window->Session().ClockOffset + c.secondsLeft;
        // Emptied as a marker: only an update that ran fills the bid in again.
        window->Session().Auctions[Index(number)].CurrentBid[0] = '\0';
        window->Session().TimerTick(Timer::Update);
        EXPECT_EQ(window->Session().TimerInterval(Timer::Update), c.period) << c.secondsLeft;
        // The update ran exactly when the period is the normal one.
        EXPECT_EQ(window->Session().Auctions[Index(number)].CurrentBid[0] != '\0',
                  c.period == 60000)
            << c.secondsLeft;
        EXPECT_FALSE(window->Session().Busy);
    }
}

TEST_F(SchedulerTest, TheDoorbellRingsAfterAnUpdateWhileAnAuctionEndsSoon) {
    WatchRead(600);
    ASSERT_TRUE(window->Session().EndingSoon);
    window->Session().Settings.NotifyAlmostOver = false;
    window->Session().TimerTick(Timer::Update);
    EXPECT_EQ(player.Plays(), 0);
    window->Session().Settings.NotifyAlmostOver = true;
    window->Session().TimerTick(Timer::Update);
    EXPECT_EQ(player.Plays(), 1);
    dialogs.answers = {true};
    window->DispatchCommand(Command::DeleteAllAuctions); // clears EndingSoon
    WatchRead(7200);
    ASSERT_FALSE(window->Session().EndingSoon);
    window->Session().TimerTick(Timer::Update);
    // The count is cumulative, so still 1 means this last tick was silent.
    EXPECT_EQ(player.Plays(), 1);
}

TEST_F(SchedulerTest, TrackingWaitsWhileBusyOrWhileAnAuctionEndsSoon) {
    window->Session().Busy = true;
    window->Session().TimerTick(Timer::Tracking);
    EXPECT_EQ(window->Session().TimerInterval(Timer::Tracking), 120000);
    window->Session().Busy = false;
    window->Session().EndingSoon = true;
    window->Session().TimerTick(Timer::Tracking);
    EXPECT_EQ(window->Session().TimerInterval(Timer::Tracking), 120000);
    // Checked before the third tick, which does synchronise: neither postponed tick got that far.
    EXPECT_FALSE(window->Session().ClockSynced);
    window->Session().EndingSoon = false;
    window->Session().TimerTick(Timer::Tracking);
    EXPECT_EQ(window->Session().TimerInterval(Timer::Tracking), 2700000);
    EXPECT_TRUE(window->Session().ClockSynced);
    EXPECT_FALSE(window->Session().Busy);
}

} // namespace
