// The snipe engine on a QCoreApplication against lotsentry-site, with no window: a due
// snipe leaves once and settles, the gate lets it go, holds it or drops it, a lost reply
// is sent again with the same key (which the site refuses once used), and a program
// ending settles what is on its way.
#include "BidReplies.h"
#include "Clock.h"
#include "EventWait.h"
#include "PreopenedConnection.h"
#include "SiteConfig.h"
#include "SiteProcess.h"
#include "SiteRequests.h"
#include "SnipeAim.h"
#include "SnipeEngine.h"
#include "TGetHtml.h"
#include "UnusedPort.h"

#include <QTest>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

constexpr const char* User = "sniper";

// The watch list as the engine sees it: a plain vector.
class ListRecords final : public SnipeRecords {
public:
    // Schedule and Fire take indexes into this vector. Records are only ever appended, so an index
    // stays right once Find has given it, but a reference from At can dangle after the next
    // SnipeOn, whose push_back may move the whole vector.
    std::vector<AuctionRecord> records;
    std::vector<std::string> bidOn;
    int stored = 0;

    int Count() const override { return static_cast<int>(records.size()); }
    // A -1 from Find becomes a huge size_t here, so at() throws std::out_of_range instead of
    // reading outside the vector.
    AuctionRecord& At(int index) override { return records.at(static_cast<std::size_t>(index)); }
    // The number is turned into a std::string first: comparing the two plain character pointers
    // with == would compare addresses, not text.
    int Find(const char* itemNumber) const override {
        for (std::size_t i = 0; i < records.size(); ++i) {
            if (std::string(records[i].ItemNumber) == itemNumber) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
    // Only the high bidder is taken over from the page, enough for these tests. The first argument
    // is ignored, and an item that is not in the list gives -1 and is not counted.
    int StoreRead(const AuctionRecord&, const AuctionRecord& page) override {
        const int index = Find(page.ItemNumber);
        if (index >= 0) {
            AuctionRecord& current = At(index);
            CopyField(current.HighBidder, page.HighBidder);
            ++stored;
        }
        return index;
    }
    // Repeats are kept, so a test that compares the whole list also notices a bid that was noted
    // twice.
    void NoteBidOn(const char* itemNumber) override { bidOn.emplace_back(itemNumber); }
};

// The login and the timing that the engine reads, held in plain members so that a test can change
// them between two exchanges.
class FixedContext final : public SnipeContext {
public:
    bool synced = true;
    int offsetSeconds = 10;
    // The & would split a query string if it went out unescaped, so each accepted bid also shows
    // that the password is encoded. It must match the password given for the user in the site's
    // JSON below.
    std::string password = "s3cret&pw";
    const char* UserId() const override { return User; }
    // This points into the string member, so a pointer kept from before an assignment to password
    // may no longer be valid. The test that changes it does so only when nothing is in flight.
    const char* Password() const override { return password.c_str(); }
    bool ClockSynced() const override { return synced; }
    // With no clock offset and no round trip, the time left is simply the end time less the fake
    // time, which SetMsLeft counts on.
    std::int64_t ClockOffsetMs() const override { return 0; }
    std::int64_t RoundTripMs() const override { return 0; }
    int SnipeOffsetSeconds() const override { return offsetSeconds; }
};

// What a SnipeSettled signal carried, copied while the signal runs, so that the checks do not
// depend on what happens to the record afterwards.
struct Settled {
    std::string item;
    AcceptOutcome outcome;
    SnipeOutcome reason;
};

class SnipeEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(site.Started());
        site.UseAsSite();
        QObject::connect(
            &engine, &SnipeEngine::SnipeSettled, &engine,
            [this](const AuctionRecord& snipe, AcceptOutcome outcome, const std::string&) {
                settled.push_back({snipe.ItemNumber, outcome, snipe.Outcome});
            });
        QObject::connect(&engine, &SnipeEngine::SnipeDropped, &engine,
                         [this](const AuctionRecord& snipe, const std::string& reason) {
                             dropped.push_back(std::string(snipe.ItemNumber) + ": " + reason);
                         });
    }
    // The fake time is set through a free function and outlives the fixture, so it would carry
    // over into the next test.
    void TearDown() override { ClearFakeTime(); }

    // A new auction on the site, watched with a snipe whose key came from MakeBid.
    std::string SnipeOn(const char* amount = "9.00", int lead = 0) {
        // The numbers run 100000001, 100000002 and so on, so several snipes in one test stay apart
        // on the site and in Find.
        const std::string item = std::to_string(100000001 + serial++);
        site.CreateItem({{"item", item},
                         {"title", "Lot " + item},
                         {"seller", "alice"},
                         {"first_bid", "5.00"},
                         {"starts_in", -600},
                         {"ends_in", 1800}});
        // The key has to come from the site, which accepts a later AcceptBid only with a key it
        // gave out itself. The request names no user and no password, so a key can be had even
        // while the context holds a wrong login.
        TGetHtml fetch(MakeBidPath(item, amount, "1").c_str(), PrimaryServer);
        fetch.Start();
        WaitHandlingEvents(fetch, WaitOptions{});
        char line[KeyLineSize] = {};
        char key[100] = {};
        EXPECT_EQ(fetch.FetchStatus, FetchDone);
        EXPECT_EQ(ParseMakeBidReply(fetch.Reply, line), 1);
        EXPECT_TRUE(ExtractBidKey(line, key, sizeof key));
        AuctionRecord record;
        InitAuctionRecord(record);
        CopyField(record.ItemNumber, item);
        // All records get the same end, unrelated to the 1800 seconds given to the site. The
        // engine times its snipes by this value and the fake clock, so moving that clock does not
        // end the auction on the site.
        record.EndTime = 2'000'000'000;
        records.records.push_back(record);
        PreparedSnipe snipe;
        snipe.itemNumber = item;
        snipe.amount = amount;
        snipe.quantity = "1";
        snipe.key = key;
        snipe.lead = lead;
        // The record must already be in the list, since Schedule is given its index.
        engine.Schedule(records.Find(item.c_str()), snipe);
        return item;
    }
    AuctionRecord& Record(const std::string& item) {
        return records.At(records.Find(item.c_str()));
    }
    // Moves the one fake clock, not the record. With the shared end time this sets the time left
    // of every snipe in the list: 5000 puts the clock at 1,999,999,995,000 ms, and the engine must
    // then read back 5000.
    void SetMsLeft(const std::string& item, std::int64_t left) {
        SetFakeTimeMs(static_cast<std::int64_t>(Record(item).EndTime) * 1000 - left);
        ASSERT_EQ(engine.MsLeft(Record(item)), left);
    }
    // The wait runs the event loop, through which the engine gets its replies; a plain sleep would
    // leave the snipe in flight. It gives up after 20 seconds.
    void SettleAll() {
        ASSERT_TRUE(QTest::qWaitFor([&] { return engine.InFlightCount() == 0; }, 20000));
    }
    // Read from the site itself, so it shows which bids really arrived, whatever the engine
    // believes. One name in the list means one bid, even when the request was sent twice.
    std::vector<std::string> BiddersOf(const std::string& item) const {
        std::vector<std::string> bidders;
        for (const auto& bid : site.Bids(item)) {
            bidders.push_back(bid["bidder"].get<std::string>());
        }
        return bidders;
    }

    SiteProcess site{R"({"users": [{"id": "sniper", "password": "s3cret&pw"},
                                   {"id": "alice", "password": "pw"}]})"};
    ListRecords records;
    FixedContext context;
    // Declared after records and context because it is built on both of them; members are
    // destroyed in reverse order, so both outlive it.
    SnipeEngine engine{records, context};
    std::vector<Settled> settled;
    std::vector<std::string> dropped;
    int serial = 0;
};

TEST_F(SnipeEngineTest, ADueSnipeLeavesOnceAndSettlesAsTheHighBid) {
    const std::string item = SnipeOn();
    std::vector<std::string> fired;
    // The key is copied inside the slot: by the time Tick returns, the watched record's key has
    // been emptied.
    QObject::connect(&engine, &SnipeEngine::SnipeFired, &engine,
                     [&](const AuctionRecord& snipe) { fired.emplace_back(snipe.BidKey); });

    SetMsLeft(item, 30000);
    EXPECT_FALSE(engine.Tick()) << "not due yet";
    // Five seconds is inside the ten-second offset, so only the missing clock sync can hold the
    // snipe back here. The same moment fires as soon as synced is true again.
    context.synced = false;
    SetMsLeft(item, 5000);
    EXPECT_FALSE(engine.Tick()) << "an unsynchronised clock fires nothing";
    context.synced = true;
    EXPECT_TRUE(engine.Tick());
    EXPECT_TRUE(engine.InFlight(item.c_str()));
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_FALSE(fired[0].empty()) << "the fired snipe carries its key";
    // Firing takes the snipe off the watched record at once, before any reply, and that is what
    // stops the second Tick from sending it again.
    EXPECT_EQ(Record(item).SnipeScheduled, 0);
    EXPECT_STREQ(Record(item).BidKey, "");
    EXPECT_FALSE(engine.Tick()) << "a snipe fires once";

    SettleAll();
    ASSERT_EQ(settled.size(), 1u);
    EXPECT_EQ(settled[0].outcome, AcceptOutcome::HighBidder);
    EXPECT_EQ(BiddersOf(item), std::vector<std::string>{User});
    EXPECT_EQ(records.bidOn, std::vector<std::string>{item});
    EXPECT_EQ(Record(item).UserStatus, UserRole::Outbid);
}

TEST_F(SnipeEngineTest, ThePreciseTriggerIsArmedForItsMomentAndFiresWhenItGoesOff) {
    const std::string item = SnipeOn();
    // The trigger's interval is the time left less the time left at which the snipe must go, so
    // 4000 ms above FireMsLeft() gives exactly 4000.
    SetMsLeft(item, engine.FireMsLeft() + 4000);
    engine.ArmTriggers();
    EXPECT_EQ(engine.ArmedIntervalMs(item.c_str()), 4000);
    SetMsLeft(item, engine.FireMsLeft() + 3);
    engine.TriggerFired(item); // a little early: inside the tolerance
    EXPECT_TRUE(engine.InFlight(item.c_str()));
    // -1 stands for no armed trigger: firing has removed it.
    EXPECT_EQ(engine.ArmedIntervalMs(item.c_str()), -1);
    SettleAll();
    EXPECT_EQ(BiddersOf(item), std::vector<std::string>{User});
}

TEST_F(SnipeEngineTest, TheConnectionIsOpenedAheadKeptAndReplacedWhenTheSiteClosesIt) {
    using State = PreopenedConnection::State;
    constexpr int ConnectMs = 300;
    engine.SeedSendLead(ConnectMs); // as a clock sync over a long path measured it
    // Each close by the site costs one more open: no close needs 1, one close needs 2. When the
    // site closes MostOpens connections the engine stops at that many opens and ends in Failed.
    const struct Case {
        const char* name;
        int closedBySite; // connections the site closes while they wait
        int opens;
        State state;
    } cases[] = {
        {"kept", 0, 1, State::Open},
        {"replaced", 1, 2, State::Open},
        {"given up", PreopenedConnection::MostOpens, PreopenedConnection::MostOpens, State::Failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous round left the fake clock just inside the opening window. A new snipe with
        // the same end would be in that window as soon as it was scheduled, before its fault is
        // set.
        ClearFakeTime(); // the snipes share their end time
        const std::string item = SnipeOn();
        if (c.closedBySite > 0) {
            site.AddFault("idleclose", "any", c.closedBySite, {{"hold_ms", 300}});
        }
        // It opens a round trip (here the connect is longer) and a margin before the send.
        const std::int64_t opensAt = engine.FireMsLeft() + ConnectMs + SnipeAim::OpenMarginMs;
        // The clock is put 100 ms before and then 100 ms after the opening moment, so the two
        // ArmTriggers calls pin it down from both sides.
        SetMsLeft(item, opensAt + 100);
        engine.ArmTriggers();
        EXPECT_EQ(engine.Preopened(item.c_str()), nullptr) << "none before its moment";
        SetMsLeft(item, opensAt - 100);
        engine.ArmTriggers();
        ASSERT_NE(engine.Preopened(item.c_str()), nullptr);
        // Opening, being closed and opening again all happen in the event loop, so the state is
        // polled. The pointer is fetched anew on each look and may be null.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const PreopenedConnection* open = engine.Preopened(item.c_str());
                return open != nullptr && open->Opens() == c.opens && open->GetState() == c.state;
            },
            10000));
        // Without a connection to send on, the snipe connects at its moment, that much earlier.
        EXPECT_EQ(engine.FireMsLeft(Record(item)),
                  engine.FireMsLeft() + (c.state == State::Failed ? ConnectMs : 0));

        // The engine counts over its whole life, so each case compares with the count just before
        // its own send.
        const int onOpen = engine.SentOnOpenConnection();
        // Fire sends at once, without waiting for the moment or asking Tick, so the case does not
        // depend on a timer.
        ASSERT_TRUE(engine.Fire(records.Find(item.c_str())));
        EXPECT_EQ(engine.Preopened(item.c_str()), nullptr) << "the send took it";
        SettleAll();
        site.ClearFaults();
        EXPECT_EQ(engine.SentOnOpenConnection(), onOpen + (c.state == State::Open ? 1 : 0));
        EXPECT_EQ(BiddersOf(item), std::vector<std::string>{User});
        EXPECT_EQ(settled.back().outcome, AcceptOutcome::HighBidder);
    }
}

TEST_F(SnipeEngineTest, ASnipeWithALeadOfItsOwnGoesOutAtThatLead) {
    context.offsetSeconds = 10;
    const std::string own = SnipeOn("9.00", 2);
    const std::string plain = SnipeOn();
    EXPECT_EQ(Record(own).SnipeLead, 2);
    EXPECT_EQ(engine.FireMsLeft(Record(own)), engine.FireMsLeft(2));
    EXPECT_EQ(engine.FireMsLeft(Record(plain)), engine.FireMsLeft(10));
    // Whatever both leads add for the sending time cancels out, leaving 10 s less 2 s, which is
    // 8000 ms.
    EXPECT_EQ(engine.FireMsLeft(10) - engine.FireMsLeft(2), 8000);

    // Both end together: at the offset only the one without a lead is due.
    SetMsLeft(own, engine.FireMsLeft(10));
    EXPECT_TRUE(engine.Tick());
    EXPECT_TRUE(engine.InFlight(plain.c_str()));
    EXPECT_FALSE(engine.InFlight(own.c_str()));
    EXPECT_EQ(engine.ArmedIntervalMs(own.c_str()), -1) << "more than 5 s before its moment";
    // This is 4 s before its own moment, inside the 5 s within which a trigger is armed; at the
    // earlier Tick it was still 8 s away.
    SetMsLeft(own, engine.FireMsLeft(2) + 4000);
    engine.ArmTriggers();
    EXPECT_EQ(engine.ArmedIntervalMs(own.c_str()), 4000);
    SetMsLeft(own, engine.FireMsLeft(2));
    engine.TriggerFired(own);
    EXPECT_TRUE(engine.InFlight(own.c_str()));
    EXPECT_EQ(Record(own).SnipeLead, 0) << "gone with the rest of the snipe";
    SettleAll();
    ASSERT_EQ(settled.size(), 2u);
    // Both snipes must show the same reason twice: in the record the signal carried and in the one
    // still in the list.
    for (const Settled& s : settled) {
        EXPECT_EQ(s.reason.Reason, OutcomeReason::Leading) << s.item;
        EXPECT_TRUE(Record(s.item).Outcome == s.reason) << "the watched record keeps it";
    }
}

TEST_F(SnipeEngineTest, EachExchangeLeavesTheReasonItShowed) {
    // Refused for the login: the site's own words.
    context.password = "wrong";
    // MakeBid carries no login, so the snipe is scheduled as usual and only AcceptBid meets the
    // wrong password.
    const std::string refused = SnipeOn();
    SetMsLeft(refused, 20000);
    engine.Fire(records.Find(refused.c_str()));
    SettleAll();
    context.password = "s3cret&pw";
    ASSERT_EQ(settled.size(), 1u);
    EXPECT_EQ(settled[0].reason.Reason, OutcomeReason::Refused);
    EXPECT_EQ(settled[0].reason.Refused, SiteRefusal::Login);

    // After the end on the site: arrived late, with the moments it was sent and answered.
    const std::string late = SnipeOn();
    // An hour takes the site past the auction's 1800 seconds, while the engine still sees 20
    // seconds left. That difference is what makes the bid arrive late.
    site.Admin("/admin/clock/move", {{"ms", 3600 * 1000}});
    SetMsLeft(late, 20000);
    const std::int64_t firedAt = CurrentTimeMs();
    engine.Fire(records.Find(late.c_str()));
    SettleAll();
    ASSERT_EQ(settled.size(), 2u);
    EXPECT_EQ(settled[1].outcome, AcceptOutcome::Ended);
    EXPECT_EQ(settled[1].reason.Reason, OutcomeReason::ArrivedLate);
    EXPECT_GE(settled[1].reason.SentMs, firedAt);
    EXPECT_GE(settled[1].reason.AnsweredMs, settled[1].reason.SentMs);

    // Nothing listens: never sent for want of a connection.
    const std::string unsent = SnipeOn();
    UnusedPort nobody;
    // Only the primary port is changed; everything else stays as the running site has it.
    SiteConfig config = LoadSiteConfigText(site.SiteConfigText());
    config.primary.port = nobody.Port();
    SetSiteConfig(config);
    SetMsLeft(unsent, -5000); // no time left for a resend or a later look at the page
    engine.Fire(records.Find(unsent.c_str()));
    SettleAll();
    site.UseAsSite();
    ASSERT_EQ(settled.size(), 3u);
    EXPECT_EQ(settled[2].reason.Reason, OutcomeReason::NoConnection);
}

TEST_F(SnipeEngineTest, TheGateFiresHoldsOrDropsASnipe) {
    const std::string held = SnipeOn();
    const std::string droppedItem = SnipeOn();
    const std::string expired = SnipeOn();
    bool release = false;
    std::vector<std::string> asked;
    // Called once for each due snipe. The number given to Wait is a deadline in milliseconds left
    // before the end, not a duration: at 5000 left both waits hold, at 2900 the one with 3000 has
    // run out while the one with 1000 still holds.
    engine.SetGate([&](const AuctionRecord& snipe) {
        const std::string item = snipe.ItemNumber;
        asked.push_back(item);
        if (item == droppedItem) {
            return SnipeGateAnswer::Drop("another snipe of the group won");
        }
        if (item == expired) {
            return SnipeGateAnswer::Wait(3000, "waiting for the group");
        }
        return release ? SnipeGateAnswer::Fire() : SnipeGateAnswer::Wait(1000, "waiting");
    });
    // All three share one end time: each tick looks at them in list order.
    SetMsLeft(held, 5000);
    EXPECT_FALSE(engine.Tick());
    EXPECT_EQ(asked, (std::vector<std::string>{held, droppedItem, expired}));
    EXPECT_EQ(dropped, std::vector<std::string>{droppedItem + ": another snipe of the group won"});
    EXPECT_EQ(Record(droppedItem).SnipeScheduled, 0);
    EXPECT_EQ(Record(held).SnipeScheduled, 1) << "a waiting snipe stays scheduled";
    EXPECT_GE(engine.ArmedIntervalMs(held.c_str()), 0) << "and is asked again soon";

    SetMsLeft(held, 2900); // past the expiring wait's deadline
    EXPECT_FALSE(engine.Tick());
    // A wait that runs out is reported with the text the gate gave for waiting.
    EXPECT_EQ(dropped.back(), expired + ": waiting for the group");
    EXPECT_EQ(Record(expired).SnipeScheduled, 0);

    release = true;
    // The trigger goes through the gate as well; it fires now only because release changed the
    // answer.
    engine.TriggerFired(held);
    EXPECT_TRUE(engine.InFlight(held.c_str()));
    SettleAll();
    EXPECT_EQ(BiddersOf(held), std::vector<std::string>{User});
    EXPECT_TRUE(BiddersOf(droppedItem).empty());
    EXPECT_TRUE(BiddersOf(expired).empty());
}

TEST_F(SnipeEngineTest, ALostReplyIsSentAgainAndAnUnclearOneIsSettledByTheItemPage) {
    struct Case {
        const char* mode;
        nlohmann::json extra;
        std::int64_t msLeft;
    } cases[] = {
        {"refuse", nlohmann::json::object(), 20000},
        {"close", nlohmann::json::object(), 20000},
        {"truncate", {{"bytes", 300}}, 20000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        const std::string item = SnipeOn();
        int lost = 0;
        const auto connection = QObject::connect(&engine, &SnipeEngine::SnipeReplyLost, &engine,
                                                 [&](const AuctionRecord&) { ++lost; });
        // The count of 1 spoils just the first AcceptBid, so the resend gets a proper answer.
        site.AddFault(c.mode, "AcceptBid", 1, c.extra);
        SetMsLeft(item, c.msLeft);
        engine.Fire(records.Find(item.c_str()));
        SettleAll();
        // The slot holds a reference to this round's lost, which is gone in the next round, where
        // the engine would otherwise still call it.
        QObject::disconnect(connection);
        site.ClearFaults();
        // Two requests reached the site but it holds a single bid, because the key can be used
        // only once.
        EXPECT_EQ(BiddersOf(item), std::vector<std::string>{User});
        ASSERT_FALSE(settled.empty());
        EXPECT_EQ(settled.back().item, item);
        EXPECT_EQ(settled.back().outcome, AcceptOutcome::HighBidder);
        // The site had each request: the used key refuses a resend, and the page decides.
        EXPECT_EQ(lost, 1);
    }
}

TEST_F(SnipeEngineTest, EndingTheProgramSettlesWhatIsOnItsWayAsUnknown) {
    const std::string item = SnipeOn();
    // The site sits on the reply for 3 seconds, so the snipe is surely still in flight when
    // SettleAllInFlight is called.
    site.AddFault("silent", "AcceptBid", 1, {{"hold_ms", 3000}});
    SetMsLeft(item, 20000);
    engine.Fire(records.Find(item.c_str()));
    ASSERT_TRUE(engine.InFlight(item.c_str()));
    engine.SettleAllInFlight();
    EXPECT_EQ(engine.InFlightCount(), 0);
    ASSERT_EQ(settled.size(), 1u);
    EXPECT_EQ(settled[0].outcome, AcceptOutcome::Unknown);
    EXPECT_EQ(settled[0].reason.Why, UnknownWhy::Stopped);
    // With an unknown outcome nobody can say that a bid was placed, so the item is not noted as
    // bid on.
    EXPECT_TRUE(records.bidOn.empty());
}

} // namespace
