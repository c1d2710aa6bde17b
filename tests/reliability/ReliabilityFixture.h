#pragma once

// The real main window, offscreen and in-process, against a lotsentry-site of its own, in
// a throw-away working directory: scripted message boxes, an in-memory password store,
// the desktop's URL opening caught, no sleep lock, and timers that run only when a test
// ticks them.
#include "AuctionStats.h"
#include "Clock.h"
#include "HandOver.h"
#include "MemorySecrets.h"
#include "MonthlyLogs.h"
#include "ODListBox.h"
#include "ScriptedDialogs.h"
#include "SecretStore.h"
#include "SettingsFileFormat.h"
#include "SiteConfig.h"
#include "SiteProcess.h"
#include "TGetHtml.h"
#include "TMakeBid.h"
#include "TimeFormats.h"
#include "UrlRecorder.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDesktopServices>
#include <QDir>
#include <QLineEdit>
#include <QObject>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace reliability {

// A whole file's text; empty when it does not exist.
std::string FileText(const std::string& path);
// The resident set of this process in kB, from /proc/self/statm.
long ResidentKb();

class SiteWindowTest : public ::testing::Test {
protected:
    static constexpr const char* User = "sniper";
    static constexpr const char* UserPassword = "s3cret&pw";

    // Users only; each test puts its own items on the site.
    static std::string Seed();

    void SetUp() override;
    void TearDown() override;

    // Set-up as the program does it, then the timers stopped: the test ticks them.
    void OpenWindow();
    // The clean-up writes ls.cfg; the next window reads it.
    void Restart();

    // An item on the site ending endsIn seconds from now (site clock); its number.
    std::string CreateItem(std::int64_t endsIn, const std::string& seller = "alice");
    // Adds the item through the watch list's own read; fails the test when refused.
    void Watch(const std::string& item);
    AuctionRecord& Record(const std::string& item);
    void Select(const std::string& item);

    // The bid dialog on the item, the amount typed and a button ("snipe", "bidNow") pressed.
    void PressInBidDialog(const std::string& item, const char* button, const char* amount);
    // Our clock set where the item has this many seconds left on the site's clock.
    void SetSecondsLeft(const std::string& item, std::time_t left);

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

} // namespace reliability
