// Snipe groups end to end, through the watch session against the sandbox site: members
// fired in end order, the tally from the page read right after each end, the rest
// cancelled without a request once the group is complete, a later member held back while
// an earlier one may still be won, and all of it across a restart.
#include "EndWatch.h"
#include "ProgramIds.h"
#include "SiteSessionSuites.h"
#include "WaitUntil.h"

#include <algorithm>

namespace {

// A notification the session decided on.
struct Told {
    std::string summary;
    std::string body;
};

class SnipeGroupSiteTest : public SiteSessionTest {
protected:
    std::string Seed() const override {
        return R"({"users": [{"id": "sniper", "password": "s3cret&pw"},
                             {"id": "alice", "password": "pw"}, {"id": "bob", "password": "pw"}],
                   "items": []})";
    }

    void SetUp() override {
        SiteSessionTest::SetUp();
        QObject::connect(
            session.get(), &WatchSession::NotificationDue, [this](const SessionNotice& notice) {
                told.push_back({notice.summary.toStdString(), notice.body.toStdString()});
            });
    }

    // Auctions ending the given seconds from now, watched, each with a snipe of $20.00.
    std::vector<std::string> Sniped(std::initializer_list<std::int64_t> endsIn) {
        std::vector<std::string> items;
        for (const std::int64_t end : endsIn) {
            items.push_back(CreateItem(end, "alice", {{"title", "Camera " + std::to_string(end)}}));
            Watch(items.back());
        }
        Sync();
        for (const std::string& item : items) {
            PrepareSnipe(item, "20.00");
        }
        return items;
    }

    // The group typed at the list's menu item on the auction ("G" or "G N").
    void Group(const std::string& item, const char* typed) {
        const std::string text = typed;
        const int group = text[0] - '0';
        const int wanted = text.size() > 2 ? text[2] - '0' : 0;
        session->SetSnipeGroup(item, group, wanted);
    }

    // One clock tick at that moment, then whatever it sent has its answer.
    void TickAt(const std::string& item, std::int64_t msLeft) {
        InStep(item, msLeft);
        session->TimerTick(Timer::Clock);
        SettleSnipes();
        ASSERT_TRUE(WaitUntil([this] {
            return session->EndWatcher()->ReadsInFlight() == 0 &&
                   session->GroupEndReadsInFlight() == 0;
        }));
        QCoreApplication::processEvents();
        SettleSnipes(); // a member let go by that read
    }

    // bob outbids at this long before the auction's end (site clock).
    void OutbidAt(const std::string& item, std::int64_t beforeEndMs, const char* amount) {
        const nlohmann::json answer =
            site->Admin("/admin/bids/schedule", {{"bidder", "bob"},
                                                 {"item", item},
                                                 {"amount", amount},
                                                 {"before_end_ms", beforeEndMs}});
        ASSERT_FALSE(answer.contains("error")) << answer.dump();
    }

    // The messages told.
    QStringList Messages() const { return host.texts(); }

    int AcceptBids(const std::string& item) const {
        const nlohmann::json answer =
            site->Admin("/admin/requests", {{"kind", "AcceptBid"}, {"item", item}});
        return static_cast<int>(answer["requests"].size());
    }

    // The snipe log's outcome lines, in order.
    std::vector<std::string> Outcomes() const {
        std::vector<std::string> outcomes;
        const std::vector<std::string> lines = LogLines();
        for (std::size_t i = 2; i < lines.size(); i += 4) {
            outcomes.push_back(lines[i]);
        }
        return outcomes;
    }

    bool Mentions(const std::string& summary, const std::string& body) const {
        return std::any_of(told.begin(), told.end(), [&](const Told& call) {
            return call.summary.find(summary) != std::string::npos &&
                   call.body.find(body) != std::string::npos;
        });
    }

    std::vector<Told> told;
};

TEST_F(SnipeGroupSiteTest, FirstLostSecondWonThirdCancelledWithoutARequest) {
    const std::vector<std::string> items = Sniped({1800, 1900, 2000});
    const std::string &a = items[0], &b = items[1], &c = items[2];
    for (const std::string& item : items) {
        Group(item, "1");
    }
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join('\n').toStdString();
    EXPECT_EQ(session->Groups().GroupOf(c), 1);
    OutbidAt(a, 5000, "50.00"); // after a's snipe: a is lost

    TickAt(a, 24000);
    EXPECT_EQ(AcceptBids(a), 1);
    TickAt(a, -1100);
    EXPECT_EQ(session->Groups().Member(a)->End, GroupEnd::Lost);
    EXPECT_EQ(session->Groups().Wins(1), 0);
    EXPECT_EQ(Record(c).SnipeScheduled, 1) << "a loss leaves the group as it was";

    TickAt(b, 24000);
    EXPECT_EQ(AcceptBids(b), 1);
    TickAt(b, -1100);
    EXPECT_EQ(session->Groups().Member(b)->End, GroupEnd::Won);
    EXPECT_EQ(session->Groups().Wins(1), 1);
    // c is cancelled at once: no key, nothing to send.
    EXPECT_EQ(Record(c).SnipeScheduled, 0);
    EXPECT_STREQ(Record(c).BidKey, "");
    EXPECT_EQ(session->Groups().Member(c)->Snipe, GroupSnipe::Cancelled);
    TickAt(c, 24000);
    TickAt(c, 10000);
    EXPECT_EQ(AcceptBids(c), 0);
    EXPECT_TRUE(BiddersOf(c).empty());

    const std::vector<std::string> outcomes = Outcomes();
    // Each ended member's reason follows its snipe's entry; the cancelled one has its own.
    ASSERT_EQ(outcomes.size(), 5u) << ::testing::PrintToString(outcomes);
    EXPECT_EQ(outcomes[0], "Snipe was a success, you were the high bidder");
    EXPECT_EQ(outcomes[1].rfind("Lost: outbid at $", 0), 0u) << outcomes[1];
    EXPECT_NE(outcomes[1].find("(a later bid beat yours)"), std::string::npos) << outcomes[1];
    EXPECT_EQ(outcomes[2], "Snipe was a success, you were the high bidder");
    EXPECT_EQ(outcomes[3], "Snipe cancelled: group 1 has the 1 win it wanted (won " + b +
                               "), nothing was sent.");
    EXPECT_EQ(outcomes[4].rfind("Won at $", 0), 0u) << outcomes[4];
    EXPECT_EQ(LogLines()[12], c + " Camera 2000");
    EXPECT_EQ(Record(c).Outcome.Reason, OutcomeReason::GroupComplete);
    EXPECT_TRUE(
        Mentions("Group 1 complete: won Camera 1900 (" + b + ")", "Camera 2000 (" + c + ")"));
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join('\n').toStdString();
}

// Two members 3 s apart and the first won: the second is held back at its moment, and
// the first one's ended page cancels it before anything is sent. A snipe in no group,
// due beside them, is not held.
TEST_F(SnipeGroupSiteTest, FirstWonSoTheSecondThreeSecondsLaterIsNeverSent) {
    const std::vector<std::string> items = Sniped({1800, 1803, 1803});
    const std::string &a = items[0], &b = items[1], &outside = items[2];
    Group(a, "2");
    Group(b, "2");
    ASSERT_EQ(Messages().size(), 1) << Messages().join('\n').toStdString();
    EXPECT_TRUE(Messages().back().contains("within 35 seconds"));

    TickAt(a, 24000);
    EXPECT_EQ(AcceptBids(a), 1);
    TickAt(b, 24000); // a leads and its end is not read yet: b waits
    EXPECT_EQ(Record(b).SnipeScheduled, 1);
    EXPECT_EQ(AcceptBids(b), 0);
    TickAt(b, 23000);
    EXPECT_EQ(AcceptBids(outside), 1) << "a snipe in no group goes out beside a held one";
    TickAt(b, 10000);
    EXPECT_EQ(AcceptBids(b), 0);
    TickAt(a, -1000); // b has 2 s left
    EXPECT_EQ(session->Groups().Member(a)->End, GroupEnd::Won);
    EXPECT_EQ(Record(b).SnipeScheduled, 0);
    TickAt(b, 1000);
    EXPECT_EQ(AcceptBids(b), 0);
    const std::vector<std::string> outcomes = Outcomes();
    ASSERT_GE(outcomes.size(), 2u);
    EXPECT_EQ(outcomes[outcomes.size() - 2],
              "Snipe cancelled: group 2 has the 1 win it wanted (won " + a + "), nothing was sent.")
        << ::testing::PrintToString(outcomes);
    EXPECT_EQ(outcomes.back().rfind("Won at $", 0), 0u) << "a's reason, read at its end";
}

// The same two members, the first lost in its last seconds: the second goes out late,
// as soon as the first one's ended page is read, and still before its own end.
TEST_F(SnipeGroupSiteTest, FirstLostSoTheSecondGoesOutLateButBeforeItsEnd) {
    const std::vector<std::string> items = Sniped({1800, 1803});
    const std::string &a = items[0], &b = items[1];
    Group(a, "2");
    Group(b, "2");
    OutbidAt(a, 4000, "50.00");

    TickAt(a, 24000);
    TickAt(b, 24000);
    EXPECT_EQ(AcceptBids(b), 0) << "held back while a may still be won";
    // a's page is read as soon as a has ended, without the end watch's grace second.
    TickAt(a, -200);
    EXPECT_EQ(session->Groups().Member(a)->End, GroupEnd::Lost);
    EXPECT_EQ(AcceptBids(b), 1);
    const nlohmann::json bids = site->Admin("/admin/bids", {{"item", b}})["bids"];
    ASSERT_EQ(bids.size(), 1u);
    const std::int64_t endMs = site->Item(b)["end_time"].get<std::int64_t>() * 1000;
    EXPECT_LT(bids[0]["site_ms"].get<std::int64_t>(), endMs) << "before its end";
    EXPECT_GT(bids[0]["site_ms"].get<std::int64_t>(), endMs - 24000) << "late";
    EXPECT_EQ(site->Item(b)["high_bidder"], User);
}

// Too close to know: when the first's page is not read before the second's last 2 s,
// the second is not sent, and the log says why.
TEST_F(SnipeGroupSiteTest, OutcomeStillUnknownAtTheLastMomentSendsNothing) {
    const std::vector<std::string> items = Sniped({1800, 1802});
    const std::string &a = items[0], &b = items[1];
    Group(a, "3");
    Group(b, "3");
    TickAt(a, 24000);
    TickAt(b, 24000);
    TickAt(b, 1900); // a has not ended yet on the site: its outcome is unknown
    EXPECT_EQ(Record(b).SnipeScheduled, 0);
    EXPECT_EQ(session->Groups().Member(b)->Snipe, GroupSnipe::Dropped);
    EXPECT_EQ(AcceptBids(b), 0);
    EXPECT_EQ(Outcomes().back(),
              "Snipe not sent: outcome still unknown of " + a + ", which ends earlier in group 3.");
    EXPECT_TRUE(Mentions("Snipe not sent: Camera 1802", "was still unknown"));
}

// Wanted 2: the first win leaves the group open; the second completes it.
TEST_F(SnipeGroupSiteTest, AGroupThatWantsTwoCancelsOnlyAfterTheSecondWin) {
    const std::vector<std::string> items = Sniped({1800, 1900, 2000});
    Group(items[0], "4 2");
    Group(items[1], "4");
    Group(items[2], "4");
    EXPECT_EQ(session->Groups().Wanted(4), 2);
    TickAt(items[0], 24000);
    TickAt(items[0], -1100);
    EXPECT_EQ(session->Groups().Wins(4), 1);
    EXPECT_EQ(Record(items[2]).SnipeScheduled, 1);
    TickAt(items[1], 24000);
    EXPECT_EQ(AcceptBids(items[1]), 1);
    TickAt(items[1], -1100);
    EXPECT_EQ(session->Groups().Wins(4), 2);
    EXPECT_EQ(Record(items[2]).SnipeScheduled, 0);
    TickAt(items[2], 24000);
    EXPECT_EQ(AcceptBids(items[2]), 0);
}

// A restart between two members: the group, its wanted count and the first member's sent
// snipe come back from ls.cfg; the first's win, read after the restart, cancels the second.
TEST_F(SnipeGroupSiteTest, ARestartBetweenTwoMembersKeepsTheGroup) {
    const std::vector<std::string> items = Sniped({1800, 1900});
    const std::string &a = items[0], &b = items[1];
    Group(a, "5");
    Group(b, "5");
    TickAt(a, 24000);
    EXPECT_EQ(AcceptBids(a), 1);
    session->Settings.CheckOnStartup = false;
    Restart();
    ASSERT_EQ(session->Groups().GroupOf(a), 5);
    ASSERT_EQ(session->Groups().GroupOf(b), 5);
    EXPECT_EQ(session->Groups().Member(a)->Snipe, GroupSnipe::Sent);
    EXPECT_TRUE(session->Groups().Member(a)->Leading);
    EXPECT_EQ(Record(b).SnipeScheduled, 1);

    // Closed across a's end: b's moment holds it back and has a's page read.
    InStep(a, -30000);
    TickAt(b, 24000);
    ASSERT_TRUE(WaitUntil([&] { return session->Groups().Member(a)->End != GroupEnd::Open; }));
    EXPECT_EQ(session->Groups().Member(a)->End, GroupEnd::Won);
    EXPECT_EQ(Record(b).SnipeScheduled, 0);
    TickAt(b, 10000);
    EXPECT_EQ(AcceptBids(b), 0);

    Restart();
    EXPECT_EQ(session->Groups().Wins(5), 1);
    EXPECT_EQ(session->Groups().Member(b)->Snipe, GroupSnipe::Cancelled);
}

} // namespace
