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
         w.DeleteAllAuctions();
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
        EXPECT_FALSE(window->Busy);
    }
}

TEST_F(BusyWindowTest, AnOperationRefusedWhileBusyLeavesTheHoldInPlace) {
    const Operation refused[] = {
        {"clock sync", [](AuctionStats& w, ScriptedDialogs&) { w.SyncClock(); }},
        {"delete all",
         [](AuctionStats& w, ScriptedDialogs& d) {
             d.answers = {true};
             w.DeleteAllAuctions();
         }},
        {"paste", [](AuctionStats& w, ScriptedDialogs&) { w.PasteAuction(); }},
        {"check for new auctions", [](AuctionStats& w, ScriptedDialogs&) { w.CheckNewAuctions(); }},
    };
    for (const Operation& op : refused) {
        SCOPED_TRACE(op.name);
        window->Busy = true;
        dialogs.shown.clear();
        op.run(*window, dialogs);
        EXPECT_TRUE(window->Busy);
        EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.shown.join('\n').toStdString();
    }
    window->Busy = false;
}
