#pragma once

// The real main window, offscreen and in-process, against a lotsentry-site of its own, in
// a throw-away working directory: scripted message boxes, an in-memory password store,
// the desktop's URL opening caught, no sleep lock, and timers that run only when a test
// ticks them. A suite picks its site's users and items with Seed(), and whether the user
// is signed in with KeptPassword().
#include "AuctionStats.h"
#include "Clock.h"
#include "FileText.h"
#include "MemorySecrets.h"
#include "MonthlyLogs.h"
#include "ODListBox.h"
#include "ProgramIds.h"
#include "ScriptedDialogs.h"
#include "SecretStore.h"
#include "SiteConfig.h"
#include "SiteProcess.h"
#include "TGetHtml.h"
#include "TMakeBid.h"
#include "TimeFormats.h"
#include "UrlRecorder.h"

#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <cstdint>
#include <ctime>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class SiteWindowTest : public ::testing::Test {
protected:
    static constexpr const char* User = "sniper";
    static constexpr const char* UserPassword = "s3cret&pw";

    // The site's users and items; by default the users sniper, alice and bob, no items.
    virtual std::string Seed() const;
    // The password kept in the keyring as if once kept in the settings window; the user ID
    // and it are filled in when the window starts without them. Empty: nobody signed in.
    virtual std::string KeptPassword() const { return UserPassword; }

    void SetUp() override;
    void TearDown() override;

    // Set-up as the program does it, then the timers stopped: the test ticks them.
    void OpenWindow();
    // The clean-up writes ls.cfg; the next window reads it.
    void Restart();

    // An item on the site ending endsIn seconds from now (site clock); its number. extra
    // adds or overrides fields (title, first_bid, quantity, ...).
    std::string CreateItem(std::int64_t endsIn, const std::string& seller = "alice",
                           nlohmann::json extra = nlohmann::json::object());
    // Adds the item through the watch list's own read; fails the test when refused.
    void Watch(const std::string& item);
    // Adds the item through the add command's dialog, answered with the number.
    void AddByPrompt(const std::string& item);
    // Puts an auction on the list as the tracking passes do, its page not read: the number,
    // and the title and end when given (an end of 0 is not known yet).
    void WatchUnread(const std::string& item, const std::string& title = {},
                     std::optional<std::time_t> endsIn = {});
    int Index(const std::string& item) const { return window->Session().FindAuction(item.c_str()); }
    AuctionRecord& Record(const std::string& item);
    const AuctionRecord& Record(const std::string& item) const;
    void Select(const std::string& item);

    // The bid dialog on the item, the amount typed and a button ("snipe", "bidNow") pressed.
    void PressInBidDialog(const std::string& item, const char* button, const char* amount);
    // A snipe as the bid dialog hands it over, with a real key from the site.
    void PrepareSnipe(const std::string& item, const char* amount);
    // Sent snipes complete from the event loop: until every reply (and any item-page
    // check) is in and logged.
    void SettleSnipes(int timeoutMs = 20000);

    // The sync, with its fraction of a second dropped, so that a whole number of seconds
    // left means the same on the whole-second and the millisecond scale.
    void Sync();
    // Our clock put where the auction has this long left on the site's clock, the clock's
    // fraction of a second included.
    void SetSecondsLeft(const std::string& item, std::time_t left);
    void SetMsLeft(const std::string& item, std::int64_t left);

    // The bids the site received for an item, by bidder.
    std::vector<std::string> BiddersOf(const std::string& item) const;
    // This month's snipe log, line by line.
    static std::vector<std::string> LogLines();
    // Faults still queued: a queued fault that is still there proves no request went out.
    int PendingFaults() const;

    ScriptedDialogs dialogs;
    MemorySecrets secrets;
    UrlRecorder urls;
    std::unique_ptr<SiteProcess> site;
    std::unique_ptr<AuctionStats> window;

private:
    QTemporaryDir m_dir;
    QString m_oldDir;
};
