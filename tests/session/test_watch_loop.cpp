// The whole watch loop with no window at all, as lotsentryd runs it: the start-up sync and
// check, the minute update's pass, a snipe sent at its offset, the read right after the
// end, and the quit that writes ls.cfg, with the snipe log written on the way.
#include "Clock.h"
#include "EndWatch.h"
#include "MonthlyLogs.h"
#include "SiteSessionFixture.h"
#include "WaitUntil.h"

#include <QObject>
#include <cstring>

namespace {

class WatchLoopTest : public SiteSessionTest {};

TEST_F(WatchLoopTest, StartsSyncsUpdatesSnipesReadsTheEndAndQuitsWithoutAWindow) {
    const std::string item = CreateItem(3600, "alice", {{"title", "Brass compass"}});
    site->PlaceBid("bob", item, "7.00");
    std::vector<SessionNotice> told;
    QObject::connect(session.get(), &WatchSession::NotificationDue,
                     [&told](const SessionNotice& notice) { told.push_back(notice); });
    int listChanges = 0;
    QObject::connect(session.get(), &WatchSession::ListChanged, [&listChanges] { ++listChanges; });

    // Start-up: the clock sync first, then the check of the account; the minute update
    // and tracking are armed once it is done.
    const int timeShows = site->Requests("TimeShow");
    session->TimerTick(Timer::StartupCheck);
    EXPECT_TRUE(session->ClockSynced);
    EXPECT_GT(site->Requests("TimeShow"), timeShows);
    EXPECT_FALSE(session->TimerRunning(Timer::StartupCheck));
    EXPECT_TRUE(session->TimerRunning(Timer::Update));
    EXPECT_TRUE(session->TimerRunning(Timer::Tracking));
    session->SetClockOffsetMs(static_cast<std::int64_t>(session->ClockOffset) * 1000);

    // The item joins the list, and the minute update's quiet pass reads its page again.
    Watch(item);
    EXPECT_STREQ(Record(item).Title, "Brass compass");
    const int reads = site->Requests("ViewItem");
    session->TimerTick(Timer::Update);
    EXPECT_EQ(site->Requests("ViewItem"), reads + 1);
    EXPECT_TRUE(session->TimerRunning(Timer::Update)) << "re-armed after the pass";
    EXPECT_GT(listChanges, 0);
    EXPECT_FALSE(session->Busy);

    // The snipe: its key from the site, sent once its moment has come on the site clock.
    PrepareSnipe(item, "20.00");
    const std::int64_t fireAt = session->SnipeFireMsLeft();
    EXPECT_GT(fireAt, 0);
    EXPECT_LE(fireAt, session->Settings.SnipeOffset * 1000);
    InStep(item, fireAt + 2000);
    session->TimerTick(Timer::Clock);
    EXPECT_EQ(BiddersOf(item), std::vector<std::string>{"bob"}) << "not before its moment";
    InStep(item, fireAt);
    session->TimerTick(Timer::Clock);
    SettleSnipes();
    const nlohmann::json bids = site->Bids(item);
    ASSERT_EQ(bids.size(), 2u);
    EXPECT_EQ(bids[1]["bidder"], "sniper");
    const std::int64_t endMs = site->Item(item)["end_time"].get<std::int64_t>() * 1000;
    const std::int64_t arrival = bids[1]["site_ms"].get<std::int64_t>();
    EXPECT_LT(arrival, endMs) << "before its end";
    EXPECT_GE(arrival, endMs - fireAt) << "not before its offset";
    EXPECT_EQ(Record(item).SnipeScheduled, 0) << "a snipe fires once";
    EXPECT_EQ(Record(item).UserStatus, UserRole::HighBidder);
    // The snipe log has it once, with the outcome the site decided.
    const std::vector<std::string> log = LogLines();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0].rfind(item + " Brass compass", 0), 0u) << log[0];
    std::string logText;
    for (const std::string& line : log) {
        logText += line + '\n';
    }
    EXPECT_NE(logText.find(SnipeOutcomeText(AcceptOutcome::HighBidder)), std::string::npos)
        << logText;
    EXPECT_EQ(logText.find(item), logText.rfind(item)) << logText;

    // The read right after the end tells the outcome.
    ASSERT_TRUE(session->EndWatcher()->Following(item));
    InStep(item, -1000);
    session->TimerTick(Timer::Clock);
    ASSERT_TRUE(WaitUntil([this, &item] { return !session->EndWatcher()->Following(item); }));
    EXPECT_STREQ(Record(item).TimeLeftText, "Auction has ended.") << "the page read after the end";
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.back().summary,
              QStringLiteral("Won: Brass compass (%1)").arg(QString::fromStdString(item)));

    // The quit: nothing waits, so the session shuts down at once and ls.cfg keeps the list.
    bool finished = false;
    QObject::connect(session.get(), &WatchSession::Finished, [&finished] { finished = true; });
    session->Quit();
    ASSERT_TRUE(WaitUntil([&finished] { return finished; }));
    EXPECT_TRUE(session->IsShutDown());
    const std::string saved = DataFile("ls.cfg");
    EXPECT_NE(saved.find(item), std::string::npos) << saved;
    EXPECT_NE(saved.find(User), std::string::npos) << saved;
    EXPECT_EQ(saved.find(UserPassword), std::string::npos) << "never the password";
}

} // namespace
