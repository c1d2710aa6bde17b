// The session's timer handler for timers 4, 1 and 2, called by number.
#include "Clock.h"
#include "ProgramIds.h"
#include "SiteSessionSuites.h"

namespace {

class SchedulerTest : public SessionWatchListTest {
protected:
    void SetUp() override {
        SessionWatchListTest::SetUp();
        QObject::connect(session.get(), &WatchSession::DoorbellDue, [this] { ++doorbells; });
    }
    // A watched auction read from the site, ending in endsIn seconds.
    std::string WatchRead(std::int64_t endsIn) {
        const std::string number = CreateItem(endsIn);
        AddByPrompt(number);
        return number;
    }
    // The doorbell the session asks for (the window plays it).
    int doorbells = 0;
};

TEST_F(SchedulerTest, TheStartUpCheckWithoutTrackingSyncsAndStartsTheTimers) {
    session->Settings.CheckOnStartup = false;
    session->StartTimer(Timer::StartupCheck, 300);
    session->TimerTick(Timer::StartupCheck);
    EXPECT_TRUE(session->ClockSynced);
    EXPECT_FALSE(session->TimerRunning(Timer::StartupCheck));
    EXPECT_EQ(session->TimerInterval(Timer::Update), 60000);
    EXPECT_EQ(session->TimerInterval(Timer::Tracking), 2700000);
    EXPECT_FALSE(session->Busy);
}

TEST_F(SchedulerTest, TheUpdateTimerChoosesItsNextPeriod) {
    // No auction: only the clock is synchronised.
    session->TimerTick(Timer::Update);
    EXPECT_TRUE(session->ClockSynced);
    EXPECT_EQ(session->TimerInterval(Timer::Update), 60000);

    const std::string number = WatchRead(600);
    session->Busy = true;
    session->TimerTick(Timer::Update);
    EXPECT_EQ(session->TimerInterval(Timer::Update), 30000);
    session->Busy = false;

    // A snipe within its last minute holds the update back; one whose auction ended
    // long ago no longer does.
    AuctionRecord& r = session->Auctions[Index(number)];
    r.SnipeScheduled = 1;
    const struct {
        std::time_t secondsLeft;
        int period;
    } cases[] = {{50, 90000}, {0, 90000}, {-3600, 60000}, {600, 60000}};
    for (const auto& c : cases) {
        session->Auctions[Index(number)].EndTime =
            CurrentTime() + session->ClockOffset + c.secondsLeft;
        session->Auctions[Index(number)].CurrentBid[0] = '\0';
        session->TimerTick(Timer::Update);
        EXPECT_EQ(session->TimerInterval(Timer::Update), c.period) << c.secondsLeft;
        // The update ran exactly when the period is the normal one.
        EXPECT_EQ(session->Auctions[Index(number)].CurrentBid[0] != '\0', c.period == 60000)
            << c.secondsLeft;
        EXPECT_FALSE(session->Busy);
    }
}

TEST_F(SchedulerTest, TheDoorbellRingsAfterAnUpdateWhileAnAuctionEndsSoon) {
    WatchRead(600);
    ASSERT_TRUE(session->EndingSoon);
    session->Settings.NotifyAlmostOver = false;
    session->TimerTick(Timer::Update);
    EXPECT_EQ(doorbells, 0);
    session->Settings.NotifyAlmostOver = true;
    session->TimerTick(Timer::Update);
    EXPECT_EQ(doorbells, 1);
    host.answers = {true};
    session->DeleteAllAuctions(); // clears EndingSoon
    WatchRead(7200);
    ASSERT_FALSE(session->EndingSoon);
    session->TimerTick(Timer::Update);
    EXPECT_EQ(doorbells, 1);
}

TEST_F(SchedulerTest, TrackingWaitsWhileBusyOrWhileAnAuctionEndsSoon) {
    session->Busy = true;
    session->TimerTick(Timer::Tracking);
    EXPECT_EQ(session->TimerInterval(Timer::Tracking), 120000);
    session->Busy = false;
    session->EndingSoon = true;
    session->TimerTick(Timer::Tracking);
    EXPECT_EQ(session->TimerInterval(Timer::Tracking), 120000);
    EXPECT_FALSE(session->ClockSynced);
    session->EndingSoon = false;
    session->TimerTick(Timer::Tracking);
    EXPECT_EQ(session->TimerInterval(Timer::Tracking), 2700000);
    EXPECT_TRUE(session->ClockSynced);
    EXPECT_FALSE(session->Busy);
}

} // namespace
