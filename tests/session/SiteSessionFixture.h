#pragma once

// The watch session alone, on a QCoreApplication, against a lotsentry-site of its own: its
// data folder is a throw-away folder (also the working directory while the test runs, as
// for the program), its questions are answered by a script, the awake locks have no bus,
// and its timers run only when a test ticks them. A suite picks its site's users and items
// with Seed(), and whether the user is signed in with KeptPassword().
#include "MemorySecrets.h"
#include "ProgramIds.h"
#include "SessionHost.h"
#include "SiteProcess.h"
#include "TGetHtml.h"
#include "WatchSession.h"

#include <QStringList>
#include <QTemporaryDir>
#include <cstdint>
#include <ctime>
#include <deque>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Answers the session's questions from a script (an unscripted one is No) and records
// what the session asks and tells, "title|text" each, in order; the password goes to the
// secret store, which the fixture keeps in memory.
class ScriptedHost final : public KeyringHost {
public:
    bool Ask(const QString& text, const QString& title) override;

    std::deque<bool> answers;
    QStringList shown;
    QStringList texts() const; // just the texts
};

class SiteSessionTest : public ::testing::Test {
protected:
    static constexpr const char* User = "sniper";
    static constexpr const char* UserPassword = "s3cret&pw";

    // The site's users and items; by default the users sniper, alice and bob, no items.
    virtual std::string Seed() const;
    // The password kept as if once kept in the settings window; the user ID and it are
    // filled in when the session starts without them. Empty: nobody signed in.
    virtual std::string KeptPassword() const { return UserPassword; }

    void SetUp() override;
    void TearDown() override;

    // Made, given its host and started as a program starts it, then its timers stopped:
    // the test ticks them. The user is signed in unless ls.cfg named one.
    void OpenSession();
    // Shut down (ls.cfg written) and opened again on the same folder.
    void Restart();

    // An item on the site ending endsIn seconds from now (site clock); its number.
    std::string CreateItem(std::int64_t endsIn, const std::string& seller = "alice",
                           nlohmann::json extra = nlohmann::json::object());
    // Adds the item through the watch list's own read; fails the test when refused.
    void Watch(const std::string& item);
    // The number as typed at the add command's question.
    void AddByPrompt(const std::string& item);
    // Puts an auction on the list as the tracking passes do, its page not read: the number,
    // and the title and end when given (an end of 0 is not known yet).
    void WatchUnread(const std::string& item, const std::string& title = {},
                     std::optional<std::time_t> endsIn = {});
    int Index(const std::string& item) const { return session->FindAuction(item.c_str()); }
    AuctionRecord& Record(const std::string& item);
    // A snipe prepared through the site (MakeBid), as a program without the bid dialog does.
    void PrepareSnipe(const std::string& item, const char* amount);
    // Until every sent snipe's reply (and any item-page check) is in and logged.
    void SettleSnipes(int timeoutMs = 20000);
    // The sync, with its fraction of a second dropped.
    void Sync();
    // Our clock put where the auction has this long left on the site's clock.
    void SetSecondsLeft(const std::string& item, std::time_t left);
    void SetMsLeft(const std::string& item, std::int64_t left);
    // Our clock and the site's both put there.
    void InStep(const std::string& item, std::int64_t msLeft);
    std::vector<std::string> BiddersOf(const std::string& item) const;
    // A file of the data folder ("ls.cfg"), and this month's snipe log line by line.
    std::string DataFile(const std::string& name) const;
    std::vector<std::string> LogLines() const;
    // Faults still queued: a queued fault that is still there proves no request went out.
    int PendingFaults() const;

    ScriptedHost host;
    MemorySecrets secrets;
    std::unique_ptr<SiteProcess> site;
    std::unique_ptr<WatchSession> session;
    QTemporaryDir folder;

private:
    QString m_oldDir;
};
