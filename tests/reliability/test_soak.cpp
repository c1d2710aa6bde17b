// A long run on a busy list: 100 watched auctions, snipes, other bidders, tracking and the
// update timer over 50 minutes of site time. The site clock is moved forward by the test
// and the program's clock follows it, so the run takes minutes, not an hour; every
// timer is ticked by number at the moment its period says. Run under the ASan build,
// LeakSanitizer checks for leaks at exit; the resident memory is printed as it goes.
#include "ProgramIds.h"
#include "SiteWindowFixture.h"

#include <QTest>
#include <map>
#include <random>
#include <unistd.h>

namespace reliability {
namespace {

constexpr std::int64_t kSoakSeconds = 50 * 60;
constexpr std::int64_t kStepSeconds = 5;
constexpr int kSnipes = 20;

// The resident set of this process in kB, from /proc/self/statm.
long ResidentKb() {
    std::ifstream in("/proc/self/statm");
    long size = 0;
    long resident = 0;
    in >> size >> resident;
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

class Soak : public SiteWindowTest {
protected:
    // The site's clock now, in seconds.
    std::time_t SiteTime() const {
        return site->Admin("/admin/clock")["site_time"].get<std::time_t>();
    }
};

TEST_F(Soak, HundredAuctionsWithSnipesAndTrackingForFiftyMinutes) {
    const std::time_t start = SiteTime();
    // Our clock follows the site's at the distance it has now.
    const std::time_t distance = start - std::time(nullptr);
    const auto follow = [&](std::time_t siteTime) { SetFakeTime(siteTime - distance); };
    follow(start);

    // 30 auctions end during the run (one a minute and a half apart), 64 hours away, and
    // the user sells three, which tracking brings in.
    std::vector<std::string> ending;
    std::vector<std::string> items;
    for (int i = 0; i < 30; ++i) {
        ending.push_back(CreateItem(180 + i * 90));
        items.push_back(ending.back());
    }
    for (int i = 0; i < 64; ++i) {
        items.push_back(CreateItem(5 * 3600 + i * 300));
    }
    std::vector<std::string> bidOn;
    for (int i = 0; i < 3; ++i) {
        bidOn.push_back(CreateItem(6 * 3600 + i * 60));
        site->PlaceBid("sniper", bidOn.back(), "6.00");
        items.push_back(bidOn.back());
    }
    std::vector<std::string> own;
    for (int i = 0; i < 3; ++i) {
        own.push_back(CreateItem(7 * 3600 + i * 60, "sniper"));
    }
    window->Session().Settings.TrackOwnListings = true;
    window->Session().Settings.TrackBidItems = true;
    window->Session().Settings.CheckOnStartup = true;
    for (const std::string& item : items) {
        Watch(item);
    }
    ASSERT_EQ(window->Session().AuctionCount, 97);

    // Snipes on the first 20 auctions to end, the amount above what the others bid.
    std::map<std::string, bool> sniped;
    for (int i = 0; i < kSnipes; ++i) {
        PressInBidDialog(ending[static_cast<std::size_t>(i)], "snipe", "40.00");
        ASSERT_EQ(Record(ending[static_cast<std::size_t>(i)]).SnipeScheduled, 1);
        sniped[ending[static_cast<std::size_t>(i)]] = true;
    }
    dialogs.shown.clear();

    // Timer 4: clock, tracking (the three listings join), the full pass. Our clock is
    // put level with the site's first, as the set-up took real time.
    follow(SiteTime());
    window->Session().TimerTick(Timer::StartupCheck);
    ASSERT_TRUE(window->Session().ClockSynced);
    EXPECT_EQ(window->Session().AuctionCount, 100);

    std::mt19937 random(7);
    std::map<std::string, int> bobBids;
    std::map<int, std::time_t> due = {{1, start + 60}, {2, start + 45 * 60}};
    std::vector<std::pair<std::int64_t, long>> resident;
    std::time_t now = start;
    for (std::int64_t elapsed = 0; elapsed <= kSoakSeconds; elapsed += kStepSeconds) {
        now = site->MoveClock(kStepSeconds)["site_time"].get<std::time_t>();
        follow(now);
        window->Session().TimerTick(Timer::Clock);
        // A snipe sent now completes from the event loop; the site's clock, which this
        // loop moves far faster than real time, waits for it.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return window->Session().SnipesInFlight() == 0; }, 30000));
        for (auto& [timer, at] : due) {
            if (now >= at) {
                window->Session().TimerTick(timer);
                // The handler restarts its own timer; the test keeps the period and
                // stops the real one.
                const int period = window->Session().TimerInterval(timer);
                at = now + (period > 0 ? period / 1000 : 60);
                window->Session().KillTimer(timer);
            }
        }
        if (elapsed % 60 == 0) {
            // Another bidder on some auction that is still running.
            const std::string& item = ending[random() % ending.size()];
            const int k = ++bobBids[item];
            site->PlaceBid("bob", item, std::to_string(5 + k) + ".00");
        }
        if (elapsed % 300 == 0) {
            resident.emplace_back(elapsed / 60, ResidentKb());
        }
    }

    std::printf("soak resident memory (site minute: kB):");
    for (const auto& [minute, kb] : resident) {
        std::printf(" %lld:%ld", static_cast<long long>(minute), kb);
    }
    std::printf("\n");
    RecordProperty("resident_kb_first", static_cast<int>(resident.front().second));
    RecordProperty("resident_kb_last", static_cast<int>(resident.back().second));

    // Every snipe went out once, before its end and inside the snipe offset.
    for (const auto& [item, yes] : sniped) {
        (void)yes;
        const nlohmann::json info = site->Item(item);
        const std::int64_t endMs = info["end_time"].get<std::int64_t>() * 1000;
        int ours = 0;
        for (const auto& bid : site->Bids(item)) {
            if (bid["bidder"] == "sniper") {
                ++ours;
                const std::int64_t at = bid["site_ms"].get<std::int64_t>();
                EXPECT_LT(at, endMs) << item;
                EXPECT_GT(at, endMs - (window->Session().Settings.SnipeOffset + kStepSeconds + 1) *
                                          1000)
                    << item;
            }
        }
        EXPECT_EQ(ours, 1) << item;
    }
    // Automatic passes say nothing.
    EXPECT_EQ(dialogs.shown.join(QStringLiteral(" | ")).toStdString(), "");
    const std::string log = "-\n" + FileText(MonthlyLogPath("", "snipe", true));
    for (const auto& [item, yes] : sniped) {
        (void)yes;
        EXPECT_NE(log.find("-\n" + item + " "), std::string::npos) << item;
    }
    EXPECT_FALSE(window->Session().SnipePending);
    // The auctions bid on before the start stay among the items bid on.
    for (const std::string& item : bidOn) {
        bool listed = false;
        for (int i = 0; i < window->Session().BidItemCount; ++i) {
            listed = listed || item == window->Session().BidItems[i];
        }
        EXPECT_TRUE(listed) << item;
    }

    // Everything watched is in ls.cfg after a restart.
    const int count = window->Session().AuctionCount;
    EXPECT_EQ(count, 100);
    Restart();
    EXPECT_EQ(window->Session().AuctionCount, count);
    for (const std::string& item : own) {
        EXPECT_GE(window->Session().FindAuction(item.c_str()), 0) << item;
    }
}

} // namespace
} // namespace reliability
