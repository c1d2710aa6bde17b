#pragma once

#include "AuctionStats.h"
#include "MemorySecrets.h"
#include "ODListBox.h"
#include "ProgramIds.h"
#include "ScopedTimeZone.h"
#include "ScriptedDialogs.h"
#include "SecretStore.h"
#include "SiteProcess.h"
#include "TGetHtml.h"

#include <QDir>
#include <QTemporaryDir>
#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>

// The users every watch-list test site knows; "sniper" is the program's user.
inline const char* const WatchListSeed = R"({"users": [
    {"id": "alice", "password": "pw"}, {"id": "bob", "password": "pw"},
    {"id": "sniper", "password": "secret-pw"}], "items": []})";

// The real main window, set up offscreen in a working directory of its own, against a
// fresh lotsentry-site, with scripted message boxes. Its timers are stopped: tests call
// TimerTick by number.
class WatchListTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        m_oldDir = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(dir.path()));
        SetSecretBackend(&secrets);
        site = std::make_unique<SiteProcess>(WatchListSeed);
        ASSERT_TRUE(site->Started());
        site->UseAsSite();
        MakeWindow();
    }

    void TearDown() override {
        window.reset();
        site.reset();
        TGetHtml::SetReceiveTimeoutMs(30000);
        SetSecretBackend(nullptr);
        QDir::setCurrent(m_oldDir);
    }

    // A new window on what the working directory holds (ls.cfg), timers stopped.
    void MakeWindow() {
        window = std::make_unique<AuctionStats>();
        window->SetupWindow();
        for (int timer : {Timer::Update, Timer::Tracking, Timer::StartupCheck, Timer::Clock}) {
            window->KillTimer(timer);
        }
    }

    // Puts an item on the site; returns its number.
    std::string CreateItem(std::int64_t endsIn, const std::string& seller = "alice",
                           nlohmann::json extra = nlohmann::json::object()) {
        extra["seller"] = seller;
        extra["ends_in"] = endsIn;
        if (!extra.contains("title")) {
            extra["title"] = "Item ending in " + std::to_string(endsIn);
        }
        if (!extra.contains("first_bid")) {
            extra["first_bid"] = "5.00";
        }
        if (!extra.contains("starts_in")) {
            extra["starts_in"] = -3600;
        }
        return site->CreateItem(extra)["item"].get<std::string>();
    }

    // Adds an item through the add command's dialog, answered with the number.
    void AddByPrompt(const std::string& number) {
        dialogs.inputs.push_back(QString::fromStdString(number));
        window->DispatchCommand(Command::AddAuction);
    }

    int Index(const std::string& number) const { return window->FindAuction(number.c_str()); }
    const AuctionRecord& Record(const std::string& number) const {
        return window->Auctions[Index(number)];
    }

    // The site's own zone, so that an unsynchronised clock reads its times right too.
    ScopedTimeZone zone{"America/Los_Angeles"};
    QTemporaryDir dir;
    MemorySecrets secrets;
    ScriptedDialogs dialogs;
    std::unique_ptr<SiteProcess> site;
    std::unique_ptr<AuctionStats> window;

private:
    QString m_oldDir;
};
