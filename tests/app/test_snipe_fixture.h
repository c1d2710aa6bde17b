#pragma once

// A main window against a lotsentry-site of its own, in a throw-away working directory,
// with scripted message boxes, an in-memory password store, no sleep lock and timers
// that only run when the test calls them.
#include "AuctionStats.h"
#include "Clock.h"
#include "HandOver.h"
#include "MemorySecrets.h"
#include "MonthlyLogs.h"
#include "ODListBox.h"
#include "ProgramIds.h"
#include "ScriptedDialogs.h"
#include "SecretStore.h"
#include "SiteConfig.h"
#include "SiteProcess.h"
#include "TMakeBid.h"
#include "TimeFormats.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

class SnipeSiteTest : public ::testing::Test {
protected:
    static constexpr const char* User = "sniper";
    static constexpr const char* UserPassword = "s3cret&pw";
    // Two auctions ending in the same second, a later one and a Dutch one.
    static constexpr const char* Compass = "100000001";
    static constexpr const char* Robot = "100000002";
    static constexpr const char* Box = "100000003";

    static std::string Seed() {
        return R"({
          "users": [{"id": "sniper", "password": "s3cret&pw"},
                    {"id": "alice", "password": "pw"}, {"id": "bob", "password": "pw"}],
          "items": [
            {"item": "100000001", "title": "Brass compass", "seller": "alice",
             "first_bid": "5.00", "starts_in": -3600, "ends_in": 1800},
            {"item": "100000002", "title": "Tin robot", "seller": "alice",
             "first_bid": "5.00", "starts_in": -3600, "ends_in": 1800},
            {"item": "100000003", "title": "Oak box", "seller": "alice",
             "first_bid": "5.00", "starts_in": -3600, "ends_in": 2400}]
        })";
    }

    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_oldDir = QDir::currentPath();
        QDir::setCurrent(m_dir.path());
        site = std::make_unique<SiteProcess>(Seed());
        ASSERT_TRUE(site->Started());
        site->UseAsSite();
        SetSecretBackend(&secrets);
        secrets.stored = UserPassword; // as kept in the settings window once
        OpenWindow();
    }

    void TearDown() override {
        if (ActiveBidDialog) {
            ActiveBidDialog->CloseDialog();
        }
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ClearFakeTime();
        SetSecretBackend(nullptr);
        SetSiteConfig(SiteConfig{});
        QDir::setCurrent(m_oldDir);
    }

    // Set-up as the program does it, then the timers stopped: the test ticks them.
    void OpenWindow() {
        window = std::make_unique<AuctionStats>();
        window->UseSleepBus(QDBusConnection(QStringLiteral("lotsentry-test-no-bus")));
        window->SetupWindow();
        window->KillTimer(Timer::StartupCheck);
        window->KillTimer(Timer::Clock);
        window->show();
        if (window->UserId[0] == '\0') {
            CopyField(window->UserId, User);
            CopyField(window->Password, UserPassword);
        }
    }

    // The clean-up writes ls.cfg; the next window reads it.
    void Restart() {
        window->CleanupWindow();
        window.reset();
        OpenWindow();
    }

    void Watch(const char* item) {
        window->AddAuction(item, false);
        ASSERT_GE(window->FindAuction(item), 0)
            << dialogs.shown.join(QStringLiteral("\n")).toStdString();
    }

    // The sync, with its fraction of a second dropped, so that a whole number of seconds
    // left means the same on the whole-second and the millisecond scale.
    void Sync() {
        window->SyncClock();
        ASSERT_TRUE(window->ClockSynced);
        window->SetClockOffsetMs(static_cast<std::int64_t>(window->ClockOffset) * 1000);
    }

    AuctionRecord& Record(const char* item) {
        const int index = window->FindAuction(item);
        EXPECT_GE(index, 0) << item;
        return window->Auctions[index < 0 ? 0 : index];
    }

    // Our clock put where the auction has this many seconds left on the site's clock,
    // the clock's fraction of a second included.
    void SetSecondsLeft(const char* item, std::time_t left) {
        SetMsLeft(item, static_cast<std::int64_t>(left) * 1000);
    }
    void SetMsLeft(const char* item, std::int64_t left) {
        SetFakeTimeMs(static_cast<std::int64_t>(Record(item).EndTime) * 1000 -
                      window->ClockOffsetMs() - left);
        ASSERT_EQ(window->MsLeft(Record(item)), left);
    }

    // The snipe as the bid dialog hands it over, with a real key from the site.
    void PrepareSnipe(const char* item, const char* amount) {
        window->List->SetSelectedIndex(window->FindAuction(item));
        window->DispatchCommand(Command::OpenBidDialog);
        ASSERT_TRUE(ActiveBidDialog);
        auto* edit = ActiveBidDialog->findChild<QLineEdit*>(QStringLiteral("amount"));
        auto* snipe = ActiveBidDialog->findChild<QPushButton*>(QStringLiteral("snipe"));
        ASSERT_TRUE(edit != nullptr && snipe != nullptr);
        edit->setText(QString::fromLatin1(amount));
        QTest::mouseClick(snipe, Qt::LeftButton);
        QCoreApplication::sendPostedEvents(window.get());
        ASSERT_FALSE(ActiveBidDialog) << dialogs.shown.join(QStringLiteral("\n")).toStdString();
        ASSERT_EQ(Record(item).SnipeScheduled, 1);
    }

    // Sent snipes complete from the event loop: until every reply (and any item-page check)
    // is in and logged.
    void SettleSnipes(int timeoutMs = 20000) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->SnipesInFlight() == 0; }, timeoutMs))
            << window->SnipesInFlight() << " snipe(s) still in flight";
    }

    // The bids the site received for an item, by bidder.
    std::vector<std::string> BiddersOf(const char* item) const {
        std::vector<std::string> bidders;
        for (const auto& bid : site->Bids(item)) {
            bidders.push_back(bid["bidder"].get<std::string>());
        }
        return bidders;
    }

    static std::vector<std::string> LogLines() {
        std::ifstream in(MonthlyLogPath("", "snipe", true));
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        return lines;
    }

    ScriptedDialogs dialogs;
    MemorySecrets secrets;
    std::unique_ptr<SiteProcess> site;
    std::unique_ptr<AuctionStats> window;

private:
    QTemporaryDir m_dir;
    QString m_oldDir;
};
