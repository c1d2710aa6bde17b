// The busy hold: an operation that ends early lets go of Busy, and an operation refused
// because another holds Busy leaves that hold alone.
#include "AuctionStats.h"
#include "BusyScope.h"
#include "MainWindowFixture.h"
#include "ProgramIds.h"
#include "ScriptedDialogs.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>

TEST(BusyScope, TakesOnlyAFreeFlagAndClearsOnlyWhatItTook) {
    bool busy = false;
    {
        BusyScope outer(busy);
        EXPECT_TRUE(outer.Taken());
        EXPECT_TRUE(busy);
        {
            BusyScope inner(busy);
            EXPECT_FALSE(inner.Taken());
            inner.Release(); // not its hold: nothing happens
            EXPECT_TRUE(busy);
        }
        EXPECT_TRUE(busy) << "a refused scope ended the outer hold";
        outer.Release();
        EXPECT_FALSE(busy);
        busy = true; // someone else takes it after the early release
    }
    EXPECT_TRUE(busy) << "a released scope cleared the flag a second time";
}

TEST(BusyScope, ALetGoHoldCallsItsReleasedOnceAndARefusedOneNever) {
    bool busy = false;
    int released = 0;
    const std::function<void()> onRelease = [&] { ++released; };
    {
        BusyScope outer(busy, &onRelease);
        { BusyScope refused(busy, &onRelease); }
        EXPECT_EQ(released, 0) << "a refused scope let go of a hold it never had";
        outer.Release();
        EXPECT_EQ(released, 1);
    }
    EXPECT_EQ(released, 1) << "released twice";
}

TEST(WaitingCommands, RunInTheOrderGivenAndOneOfEachKindWaits) {
    WaitingCommands waiting;
    EXPECT_TRUE(waiting.Empty());
    EXPECT_FALSE(waiting.TakeNext());
    EXPECT_TRUE(waiting.Add(Command::AddAuction, "200000001"));
    EXPECT_TRUE(waiting.Add(Command::SyncClock));
    EXPECT_TRUE(waiting.Add(Command::UpdateAuction, "200000002"));
    // A second of a kind changes nothing: neither its place nor what it acts on.
    EXPECT_FALSE(waiting.Add(Command::AddAuction, "200000009"));
    EXPECT_FALSE(waiting.Add(Command::SyncClock));
    EXPECT_EQ(waiting.Count(), 3);
    EXPECT_TRUE(waiting.Waiting(Command::SyncClock));
    EXPECT_FALSE(waiting.Waiting(Command::CheckNewAuctions));

    std::vector<std::pair<int, std::string>> order;
    while (const auto next = waiting.TakeNext()) {
        order.emplace_back(next->kind, next->item);
    }
    const std::vector<std::pair<int, std::string>> expected = {
        {Command::AddAuction, "200000001"},
        {Command::SyncClock, ""},
        {Command::UpdateAuction, "200000002"}};
    EXPECT_EQ(order, expected);
    // Once it has run, the kind may wait again.
    EXPECT_TRUE(waiting.Add(Command::SyncClock));
    waiting.Clear();
    EXPECT_TRUE(waiting.Empty());
}

namespace {

// The window in a folder of its own, with the keyring and the site replaced.
using BusyWindowTest = MainWindowTest;

struct Operation {
    const char* name;
    std::function<void(AuctionStats&, ScriptedDialogs&)> run;
};

const Operation kEarlyEnds[] = {
    {"delete all answered No",
     [](AuctionStats& w, ScriptedDialogs& d) {
         d.answers = {false};
         w.Session().DeleteAllAuctions();
     }},
    {"paste with an empty clipboard",
     [](AuctionStats& w, ScriptedDialogs&) {
         QGuiApplication::clipboard()->clear();
         w.PasteAuction();
     }},
    {"update with nothing selected",
     [](AuctionStats& w, ScriptedDialogs&) { w.UpdateSelectedAuction(); }},
    {"quit answered No",
     [](AuctionStats& w, ScriptedDialogs& d) {
         d.answers = {false};
         w.DispatchCommand(Command::Quit);
     }},
};

} // namespace

TEST_F(BusyWindowTest, AnOperationThatEndsEarlyLeavesTheProgramIdle) {
    for (const Operation& op : kEarlyEnds) {
        SCOPED_TRACE(op.name);
        op.run(*window, dialogs);
        EXPECT_FALSE(window->Session().Busy);
    }
}

TEST_F(BusyWindowTest, ACommandThatFindsBusyHeldWaitsAndLeavesTheHoldInPlace) {
    QGuiApplication::clipboard()->setText(QStringLiteral("200000001"));
    const Operation waiting[] = {
        {"clock sync",
         [](AuctionStats& w, ScriptedDialogs&) { w.DispatchCommand(Command::SyncClock); }},
        {"delete all",
         [](AuctionStats& w, ScriptedDialogs& d) {
             d.answers = {true};
             w.Session().DeleteAllAuctions();
         }},
        {"paste", [](AuctionStats& w, ScriptedDialogs&) { w.PasteAuction(); }},
        {"check for new auctions",
         [](AuctionStats& w, ScriptedDialogs&) { w.Session().CheckNewAuctions(); }},
    };
    window->Session().Busy = true;
    int count = 0;
    for (const Operation& op : waiting) {
        SCOPED_TRACE(op.name);
        dialogs.shown.clear();
        op.run(*window, dialogs);
        EXPECT_TRUE(window->Session().Busy);
        EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.shown.join('\n').toStdString();
        EXPECT_EQ(window->Session().Waiting().Count(), ++count);
    }
    EXPECT_STREQ(window->Session().StatusText, "4 commands waiting...");
    // The sync the timers start is not a click: with Busy held it does nothing at all.
    window->Session().SyncClock();
    EXPECT_EQ(window->Session().Waiting().Count(), count);
    window->Session().Busy = false;
}
