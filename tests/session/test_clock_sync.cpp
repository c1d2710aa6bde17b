// SyncClock against lotsentry-site: the offset under three time zones, and the failures
// that keep the previous state.
#include "Clock.h"
#include "ProgramIds.h"
#include "SiteSessionSuites.h"
#include "TimeFormats.h"

namespace {

class ClockSyncZones : public SessionWatchListTest,
                       public ::testing::WithParamInterface<const char*> {};

TEST_P(ClockSyncZones, TheOffsetPutsCountDownsAndTheClockOnTheSiteTime) {
    ScopedTimeZone local(GetParam());
    const std::string number = CreateItem(3600);
    site->MoveClock(20); // the site's clock now runs 20 s ahead of this computer's
    session->SyncClockCommand();
    ASSERT_TRUE(session->ClockSynced);
    AddByPrompt(number);
    ASSERT_EQ(session->AuctionCount, 1);
    // What the site says is left, whatever the zone and the clock error (the sync and the
    // add take their time).
    const std::int64_t siteLeft = site->Item(number)["end_time"].get<std::int64_t>() -
                                  site->Admin("/admin/clock")["site_time"].get<std::int64_t>();
    EXPECT_NEAR(
        static_cast<double>(SecondsLeft(session->Auctions[0].EndTime, session->ClockOffset)),
        static_cast<double>(siteLeft), 2);
    // The clock shows the site's Pacific time of day.
    const std::string pacific = site->Admin("/admin/clock")["pacific"].get<std::string>();
    char shown[16] = {};
    FormatClock(session->ClockOffset, shown, sizeof shown);
    ASSERT_EQ(std::strlen(shown), 8u);
    const std::string shownTime(shown);
    const auto seconds = [](const std::string& hms) {
        return std::stoi(hms.substr(0, 2)) * 3600 + std::stoi(hms.substr(3, 2)) * 60 +
               std::stoi(hms.substr(6, 2));
    };
    const std::size_t at = pacific.find(':');
    ASSERT_NE(at, std::string::npos) << pacific;
    EXPECT_NEAR(seconds(shownTime), seconds(pacific.substr(at - 2, 8)), 3) << pacific;
    EXPECT_FALSE(session->Busy);
}

INSTANTIATE_TEST_SUITE_P(ThreeZones, ClockSyncZones,
                         ::testing::Values("America/Los_Angeles", "Europe/Berlin", "Asia/Tokyo"));

// The whole-second offset is the nearest one: rounded down, a site clock a fraction of a
// second behind this computer's would put the clock and every time left a second late.
TEST_F(SessionWatchListTest, TheWholeSecondOffsetIsTheNearestSecond) {
    ScopedTimeZone pacific("America/Los_Angeles"); // the offset is then the site's skew
    const struct {
        std::int64_t moveMs; // on top of the moves before it
        std::time_t seconds;
    } cases[] = {{-300, 0}, {1000, 1}, {-2400, -2}};
    std::int64_t skewMs = 0;
    for (const auto& c : cases) {
        site->Admin("/admin/clock/move", {{"ms", c.moveMs}});
        skewMs += c.moveMs;
        session->SyncClock();
        ASSERT_TRUE(session->ClockSynced);
        EXPECT_EQ(session->ClockOffset, c.seconds) << skewMs;
        EXPECT_NEAR(static_cast<double>(session->ClockOffsetMs()), static_cast<double>(skewMs), 150)
            << skewMs;
    }
}

TEST_F(SessionWatchListTest, AFailedSyncKeepsTheFlagAndTheOffset) {
    TGetHtml::SetReceiveTimeoutMs(1500);
    const struct {
        const char* mode;
        nlohmann::json extra;
    } cases[] = {
        {"refuse", nlohmann::json::object()},
        {"truncate", {{"bytes", 500}}},
        {"garble", {{"bytes", 6000}}},    // long enough, but no time line
        {"silent", {{"hold_ms", 60000}}}, // until the client gives up
    };
    for (bool synced : {false, true}) {
        for (const auto& c : cases) {
            session->ClockSynced = synced;
            session->ClockOffset = 1234;
            site->AddFault(c.mode, "TimeShow", 1, c.extra);
            session->SyncClock();
            EXPECT_EQ(session->ClockSynced, synced) << c.mode;
            EXPECT_EQ(session->ClockOffset, 1234) << c.mode;
            EXPECT_FALSE(session->Busy);
        }
    }
    EXPECT_TRUE(host.shown.isEmpty());
}

TEST_F(SessionWatchListTest, ASyncGivesUpAfterFourSecondsWhateverTheReceiveTimeOut) {
    TGetHtml::SetReceiveTimeoutMs(30000);
    site->AddFault("trickle", "TimeShow", 1, {{"delay_ms", 20}}); // minutes for a page
    session->ClockOffset = 77;
    const std::time_t started = std::time(nullptr);
    session->SyncClock();
    EXPECT_LE(std::time(nullptr) - started, 8);
    EXPECT_FALSE(session->ClockSynced);
    EXPECT_EQ(session->ClockOffset, 77);
}

TEST_F(SessionWatchListTest, ARangeThatStaysTooWideGetsMoreReadingsAndTheLogSaysSo) {
    // A site clock that runs a hundred times as fast: every reading is seconds away from
    // the one before, so the range starts again each time and stays a second wide.
    site = std::make_unique<SiteProcess>(Seed(), false, "",
                                         std::vector<std::string>{"--clock-rate", "100"});
    ASSERT_TRUE(site->Started());
    site->UseAsSite();
    testing::internal::CaptureStderr();
    session->SyncClock();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(session->ClockSynced);
    EXPECT_EQ(site->Requests("TimeShow"), 11) << "seven readings, and four more";
    EXPECT_EQ(session->SyncWidthMs(), 1000);
    EXPECT_NE(
        log.find("clock sync still 1000 ms wide after 7 readings (wanted 25 ms): taking more"),
        std::string::npos)
        << log;
    EXPECT_NE(log.find("clock synchronised from 11 readings, 1000 ms wide (wanted 25 ms)"),
              std::string::npos)
        << log;
}

TEST_F(SessionWatchListTest, ASyncWhileBusyDoesNothing) {
    session->Busy = true;
    session->SyncClock();
    EXPECT_FALSE(session->ClockSynced);
    EXPECT_TRUE(session->Busy);
}

} // namespace
