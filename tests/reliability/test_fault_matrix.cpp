// Every fault mode of the sandbox site against every request the program sends: the
// program keeps running, says the right thing (or nothing, for the automatic passes),
// works again once the site does, and loses no record, setting or log entry.
#include "FaultModeMessages.h"
#include "ProgramIds.h"
#include "ProgramSettingsPrinter.h"
#include "SiteWindowFixture.h"

#include <QTest>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>

namespace reliability {
namespace {

std::string Joined(const QStringList& texts) {
    return texts.join(QStringLiteral(" | ")).toStdString();
}

struct Mode {
    const char* name;
    nlohmann::json extra;
};

// The receive time-out is cut to 2 s for these tests; "silent" and "flood" hold the
// connection longer than that.
const std::vector<Mode>& Modes() {
    static const std::vector<Mode> modes = {
        {"refuse", nlohmann::json::object()}, {"silent", {{"hold_ms", 60000}}},
        {"close", nlohmann::json::object()},  {"midreply", nlohmann::json::object()},
        {"truncate", {{"bytes", 100}}},       {"flood", {{"bytes", 60000}, {"hold_ms", 5000}}},
        {"garble", {{"bytes", 6000}}},        {"trickle", {{"delay_ms", 1}}},
    };
    return modes;
}

// What must survive any failed request.
struct Snapshot {
    std::vector<AuctionRecord> records;
    ProgramSettings settings;
    std::string userId;
    std::string password;
    std::vector<std::string> bidItems;
    bool clockSynced = false;
    std::time_t clockOffset = 0;
    std::string snipeLog;
    std::string endedLog;
};

class FaultMatrix : public SiteWindowTest {
protected:
    void SetUp() override {
        SiteWindowTest::SetUp();
        TGetHtml::SetReceiveTimeoutMs(2000);
    }

    Snapshot Take() const {
        Snapshot s;
        s.records.assign(window->Session().Auctions,
                         window->Session().Auctions + window->Session().AuctionCount);
        s.settings = window->Session().Settings;
        s.userId = window->Session().UserId;
        s.password = window->Session().Password;
        for (int i = 0; i < window->Session().BidItemCount; ++i) {
            s.bidItems.emplace_back(window->Session().BidItems[i]);
        }
        s.clockSynced = window->Session().ClockSynced;
        s.clockOffset = window->Session().ClockOffset;
        s.snipeLog = FileText(MonthlyLogPath("", "snipe", true));
        s.endedLog = FileText(MonthlyLogPath("", "log", true));
        return s;
    }

    // Everything in before is still there; changed names the one record the operation
    // may have changed (and the clock, for a sync).
    void ExpectKept(const Snapshot& before, const std::string& changed = {},
                    bool clockMayChange = false) {
        const Snapshot after = Take();
        for (const AuctionRecord& record : before.records) {
            const int index = window->Session().FindAuction(record.ItemNumber);
            ASSERT_GE(index, 0) << "lost " << record.ItemNumber;
            if (changed != "*" && changed != record.ItemNumber) {
                EXPECT_EQ(window->Session().Auctions[index], record);
            }
        }
        EXPECT_EQ(after.settings, before.settings);
        EXPECT_EQ(after.userId, before.userId);
        EXPECT_EQ(after.password, before.password);
        if (!bidListMayBeReplaced) {
            ASSERT_GE(after.bidItems.size(), before.bidItems.size());
            EXPECT_TRUE(
                std::equal(before.bidItems.begin(), before.bidItems.end(), after.bidItems.begin()));
        }
        if (!clockMayChange) {
            EXPECT_EQ(after.clockSynced, before.clockSynced);
            EXPECT_EQ(after.clockOffset, before.clockOffset);
        }
        EXPECT_EQ(after.snipeLog.compare(0, before.snipeLog.size(), before.snipeLog), 0)
            << "the snipe log lost lines";
        EXPECT_EQ(after.endedLog.compare(0, before.endedLog.size(), before.endedLog), 0)
            << "the completed-auction log lost lines";
        EXPECT_FALSE(window->Session().Busy);
        EXPECT_FALSE(window->Session().ActivityShown());
    }

    // Runs the operation once under every fault mode of kind, checks what was shown
    // against expected (mode -> texts; a mode not listed must show nothing), then checks
    // that nothing else changed and that the operation works again with the fault gone.
    void ForEveryMode(const char* kind, const std::map<std::string, QStringList>& expected,
                      const std::function<void()>& operation,
                      const std::function<void(const std::string& mode)>& afterFault,
                      const std::string& target = {}) {
        for (const Mode& mode : Modes()) {
            SCOPED_TRACE(std::string(kind) + " under " + mode.name);
            site->ClearFaults();
            const Snapshot before = Take();
            dialogs.shown.clear();
            site->AddFault(mode.name, kind, 1, mode.extra);
            operation();
            const auto it = expected.find(mode.name);
            EXPECT_EQ(Joined(dialogs.texts()),
                      Joined(it == expected.end() ? QStringList{} : it->second));
            EXPECT_EQ(PendingFaults(), 0) << "the request never went out";
            ExpectKept(before, target, std::string(kind) == "TimeShow");
            afterFault(mode.name);
            if (ActiveBidDialog) {
                ActiveBidDialog->CloseDialog();
            }
        }
    }

    // A list of the user's and other sellers' auctions the faults must not disturb,
    // one of them with a prepared snipe.
    void WatchBystanders() {
        bystander = CreateItem(7200);
        sniped = CreateItem(5400);
        Watch(bystander);
        Watch(sniped);
        PressInBidDialog(sniped, "snipe", "11.00");
        ASSERT_EQ(Record(sniped).SnipeScheduled, 1);
        window->Session().SyncClock();
        ASSERT_TRUE(window->Session().ClockSynced);
    }

    // The snipe log and ls.cfg still hold everything after a restart.
    void ExpectRestartKeepsEverything() {
        const Snapshot before = Take();
        Restart();
        ASSERT_EQ(window->Session().AuctionCount, static_cast<int>(before.records.size()));
        for (const AuctionRecord& record : before.records) {
            const AuctionRecord& reread = Record(record.ItemNumber);
            EXPECT_EQ(reread.SnipeScheduled, record.SnipeScheduled) << record.ItemNumber;
            EXPECT_STREQ(reread.SnipeMaxBid, record.SnipeMaxBid);
            EXPECT_STREQ(reread.BidKey, record.BidKey);
            EXPECT_EQ(reread.EndTime, record.EndTime);
        }
        EXPECT_EQ(window->Session().ClockOffset, before.clockOffset);
        EXPECT_EQ(FileText(MonthlyLogPath("", "snipe", true)), before.snipeLog);
    }

    // Entries end with a line of dashes.
    static std::size_t EntryCount(const std::string& text) {
        std::size_t count = 0;
        for (std::size_t at = text.find("\n---"); at != std::string::npos;
             at = text.find("\n---", at + 1)) {
            ++count;
        }
        return count;
    }
    static std::string LogText() { return FileText(MonthlyLogPath("", "snipe", true)); }

    std::string bystander;
    std::string sniped;
    // A list page read whole replaces the items bid on, even when it lists none.
    bool bidListMayBeReplaced = false;
};

TEST_F(FaultMatrix, ViewItemWhenAdding) {
    WatchBystanders();
    std::string item;
    ForEveryMode(
        "ViewItem", FaultModeMessages::Shown(FaultModeMessages::Adding),
        [&] {
            item = CreateItem(3600);
            window->Session().AddAuction(item.c_str());
        },
        [&](const std::string& mode) {
            const bool added = window->Session().FindAuction(item.c_str()) >= 0;
            EXPECT_EQ(added, mode == "flood" || mode == "trickle");
            if (!added) {
                Watch(item); // the site is back: the same number goes in
                EXPECT_STREQ(Record(item).Title, "Item ending in 3600");
            }
        });
    ExpectRestartKeepsEverything();
}

TEST_F(FaultMatrix, ViewItemWhenUpdatingTheSelectedAuction) {
    WatchBystanders();
    ForEveryMode(
        "ViewItem", FaultModeMessages::Shown(FaultModeMessages::UpdatingOne),
        [&] {
            site->PlaceBid("bob", sniped, "6.00");
            Select(sniped);
            window->DispatchCommand(Command::UpdateAuction);
        },
        [&](const std::string& mode) {
            // Only a whole page is read in, and the snipe stays either way.
            EXPECT_EQ(Record(sniped).SnipeScheduled, 1);
            EXPECT_STREQ(Record(sniped).SnipeMaxBid, "11.00");
            if (mode != "flood" && mode != "trickle") {
                dialogs.shown.clear();
                window->DispatchCommand(Command::UpdateAuction);
                EXPECT_EQ(Joined(dialogs.texts()), "");
            }
            EXPECT_STREQ(Record(sniped).HighBidder, "bob");
        },
        sniped);
    ExpectRestartKeepsEverything();
}

// A page cut off between 1,000 and 5,000 bytes has the size of the site's "no such item"
// page; it must not take a watched auction, and its snipe, off the list.
TEST_F(FaultMatrix, APageCutShortIsNotReadAsAMissingItem) {
    WatchBystanders();
    for (const bool quiet : {false, true}) {
        SCOPED_TRACE(quiet ? "quiet pass" : "update command");
        site->AddFault("truncate", "ViewItem", 1, {{"bytes", 3000}});
        if (quiet) {
            window->Session().UpdateAllAuctions(false);
        } else {
            Select(sniped);
            window->DispatchCommand(Command::UpdateAuction);
        }
        ASSERT_GE(window->Session().FindAuction(sniped.c_str()), 0);
        EXPECT_EQ(Record(sniped).SnipeScheduled, 1);
    }
}

TEST_F(FaultMatrix, ViewItemInTheQuietPassOfTheUpdateTimer) {
    WatchBystanders();
    ForEveryMode(
        "ViewItem", {}, [&] { window->Session().UpdateAllAuctions(false); },
        [&](const std::string&) {
            EXPECT_EQ(Record(sniped).SnipeScheduled, 1);
            EXPECT_EQ(window->Session().AuctionCount, 2);
        },
        // A pass may refresh either auction; ExpectKept then only checks they are there.
        "*");
    ExpectRestartKeepsEverything();
}

TEST_F(FaultMatrix, MakeBidWhenPreparingASnipe) {
    WatchBystanders();
    const std::string item = CreateItem(3600);
    Watch(item);
    const QStringList noConnection{QStringLiteral("Bid failed - unable to connect to server")};
    const QStringList noKey{QStringLiteral("Bid failed: unknown reason")};
    ForEveryMode(
        "MakeBid",
        {{"refuse", noConnection},
         {"silent", noConnection},
         {"close", noKey},
         {"midreply", noConnection},
         {"truncate", noKey},
         {"garble", noKey}},
        [&] { PressInBidDialog(item, "snipe", "9.00"); },
        [&](const std::string& mode) {
            const bool stored = Record(item).SnipeScheduled == 1;
            EXPECT_EQ(stored, mode == "flood" || mode == "trickle");
            if (stored) {
                window->Session().CancelSnipe(window->Session().FindAuction(item.c_str()));
            } else {
                PressInBidDialog(item, "snipe", "9.00");
                EXPECT_EQ(Record(item).SnipeScheduled, 1);
                window->Session().CancelSnipe(window->Session().FindAuction(item.c_str()));
            }
        },
        item);
    ExpectRestartKeepsEverything();
}

TEST_F(FaultMatrix, MakeBidAndAcceptBidWhenBiddingAtOnce) {
    WatchBystanders();
    const std::string item = CreateItem(3600);
    Watch(item);
    double amount = 10.0;
    const auto bidNow = [&] {
        amount += 1.0;
        char text[16];
        std::snprintf(text, sizeof text, "%.2f", amount);
        PressInBidDialog(item, "bidNow", text);
        // An unclear reply is settled by the item page, read from the event loop.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs.shown.isEmpty(); }, 30000));
        QCoreApplication::sendPostedEvents(window.get());
        QCoreApplication::sendPostedEvents(&window->Session());
    };
    const QStringList noConnection{QStringLiteral("Bid failed - unable to connect to server")};
    const QStringList noKey{QStringLiteral("Bid submission failed: unknown reason")};
    const QStringList placed{QStringLiteral("Bid transaction complete: you are the high bidder!")};
    ForEveryMode(
        "MakeBid",
        {{"refuse", noConnection},
         {"silent", noConnection},
         {"close", noKey},
         {"midreply", noConnection},
         {"truncate", noKey},
         {"flood", placed},
         {"garble", noKey},
         {"trickle", placed}},
        bidNow, [&](const std::string&) {}, item);
    // Every fault here strikes after the site took the bid: where the reply does not say
    // so, the item page does, and the user hears the truth.
    ForEveryMode(
        "AcceptBid",
        {{"refuse", placed},
         {"silent", placed},
         {"close", placed},
         {"midreply", placed},
         {"truncate", placed},
         {"flood", placed},
         {"garble", placed},
         {"trickle", placed}},
        bidNow, [&](const std::string&) {}, item);
    ExpectRestartKeepsEverything();
}

TEST_F(FaultMatrix, AcceptBidWhenASnipeFires) {
    WatchBystanders();
    std::string item;
    std::size_t entries = 0;
    ForEveryMode(
        "AcceptBid", {},
        [&] {
            // A fresh auction each time: a snipe is sent once, whatever becomes of it.
            item = CreateItem(1800);
            Watch(item);
            PressInBidDialog(item, "snipe", "9.00");
            ASSERT_EQ(Record(item).SnipeScheduled, 1);
            dialogs.shown.clear();
            entries = EntryCount(LogText());
            SetSecondsLeft(item, 10);
            window->Session().TimerTick(Timer::Clock);
            window->Session().TimerTick(Timer::Clock); // a second tick must not send it again
            ASSERT_TRUE(
                QTest::qWaitFor([&] { return window->Session().SnipesInFlight() == 0; }, 30000));
        },
        [&](const std::string& mode) {
            EXPECT_EQ(Record(item).SnipeScheduled, 0);
            EXPECT_STREQ(Record(item).BidKey, "");
            const std::string log = "-\n" + LogText(); // every entry after a dash line
            // One entry, naming the auction.
            EXPECT_EQ(EntryCount(log), entries + 1) << log;
            EXPECT_NE(log.find("-\n" + item + " "), std::string::npos) << log;
            EXPECT_EQ(site->Bids(item).size(), 1u);
            // The bystander's snipe, far from its end, is untouched.
            EXPECT_EQ(Record(sniped).SnipeScheduled, 1);
            // The site took each one; a reply that does not say so is settled by the item
            // page (after resends with the same key, which the site refuses).
            const std::string last = log.substr(log.rfind("-\n" + item + " "));
            EXPECT_NE(last.find("you were the high bidder"), std::string::npos) << mode << last;
            ClearFakeTime();
        },
        "*");
    ExpectRestartKeepsEverything();
}

TEST_F(FaultMatrix, TimeShowWhenSynchronisingTheClock) {
    WatchBystanders();
    ForEveryMode(
        "TimeShow", {},
        [&] {
            window->Session().ClockSynced = false;
            window->Session().ClockOffset = 4321;
            window->Session().SyncClock();
        },
        [&](const std::string& mode) {
            const bool synced = window->Session().ClockSynced;
            EXPECT_EQ(synced, mode == "flood" || mode == "trickle");
            if (!synced) {
                EXPECT_EQ(window->Session().ClockOffset, 4321);
                window->Session().SyncClock();
                EXPECT_TRUE(window->Session().ClockSynced);
            }
            EXPECT_LT(std::llabs(static_cast<long long>(window->Session().ClockOffset)), 3600 * 24);
        });
    ExpectRestartKeepsEverything();
}

TEST_F(FaultMatrix, ViewListedItemsAndViewBidItemsWhenTracking) {
    WatchBystanders();
    const std::string own = CreateItem(4000, "sniper");
    const std::string bidOn = CreateItem(4500);
    site->PlaceBid("sniper", bidOn, "6.00");
    bidListMayBeReplaced = true;
    for (const char* kind : {"ViewListedItems", "ViewBidItems"}) {
        std::map<std::string, QStringList> expected;
        if (std::string(kind) == "ViewBidItems") {
            // A garbled page of 1,000 bytes or more reads as a list without rows.
            for (const char* mode : {"refuse", "silent", "close", "midreply", "truncate"}) {
                expected[mode] = {QStringLiteral("Network error")};
            }
        }
        ForEveryMode(
            kind, expected, [&] { window->DispatchCommand(Command::CheckNewAuctions); },
            [&](const std::string&) {
                // Whatever the fault, the next check brings both auctions in.
                dialogs.shown.clear();
                window->DispatchCommand(Command::CheckNewAuctions);
                EXPECT_EQ(Joined(dialogs.texts()), "");
                EXPECT_GE(window->Session().FindAuction(own.c_str()), 0);
                EXPECT_GE(window->Session().FindAuction(bidOn.c_str()), 0);
                EXPECT_EQ(Record(sniped).SnipeScheduled, 1);
            },
            "*");
    }
    ExpectRestartKeepsEverything();
}

TEST_F(FaultMatrix, ReturnUserEmailWhenMailingAMember) {
    WatchBystanders();
    ForEveryMode(
        "ReturnUserEmail",
        {{"refuse", {QStringLiteral("A network error occured.")}},
         {"silent", {QStringLiteral("A network error occured.")}},
         {"close", {QStringLiteral("An unknown error occurred.")}},
         {"midreply", {QStringLiteral("A network error occured.")}},
         {"truncate", {QStringLiteral("An unknown error occurred.")}},
         {"garble", {QStringLiteral("An unknown error occurred.")}}},
        [&] {
            urls.opened.clear();
            window->EmailMember("alice");
        },
        [&](const std::string&) {
            if (urls.opened.isEmpty()) {
                window->EmailMember("alice");
            }
            ASSERT_EQ(urls.opened.size(), 1);
            EXPECT_EQ(urls.opened[0].path(), QStringLiteral("alice@example.com"));
        });
    ExpectRestartKeepsEverything();
}

} // namespace
} // namespace reliability
