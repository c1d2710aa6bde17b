/*
 * Runs the main window against a site process of its own and gives tests the steps a user would
 * take in it. Set-up puts the directory, the site and the password store in place before the
 * window that uses them. The helpers find items through the window's own list, so an item must be
 * watched before it is selected, bid on or timed.
 */
#include "ReliabilityFixture.h"

#include "ProgramIds.h"

#include <unistd.h>

namespace reliability {

std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The second field of statm counts pages: with 4096-byte pages the factor is 4, so 5000 pages are
// 20000 kB.
long ResidentKb() {
    std::ifstream in("/proc/self/statm");
    long size = 0;
    long resident = 0;
    in >> size >> resident;
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

std::string SiteWindowTest::Seed() {
    return R"({"users": [
        {"id": "sniper", "password": "s3cret&pw", "email": "sniper@example.com"},
        {"id": "alice", "password": "pw", "email": "alice@example.com"},
        {"id": "bob", "password": "pw"}], "items": []})";
}

void SiteWindowTest::SetUp() {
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

// Also runs after a failed set-up, when window and site may still be null. The password store is
// unhooked because it is a member and dies with the fixture.
void SiteWindowTest::TearDown() {
    if (ActiveBidDialog) {
        ActiveBidDialog->CloseDialog();
    }
    window.reset();
    // Deferred deletions normally wait for an event loop, so they are delivered by hand while the
    // site still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    site.reset();
    ClearFakeTime();
    TGetHtml::SetReceiveTimeoutMs(30000);
    SetSecretBackend(nullptr);
    SetSiteConfig(SiteConfig{});
    QDir::setCurrent(m_oldDir);
}

void SiteWindowTest::OpenWindow() {
    window = std::make_unique<AuctionStats>();
    window->UseSleepBus(QDBusConnection(QStringLiteral("lotsentry-reliability-no-bus")));
    window->SetupWindow();
    for (int timer : {Timer::Update, Timer::Tracking, Timer::StartupCheck, Timer::Clock}) {
        window->KillTimer(timer);
    }
    window->show();
    // Filled in only when set-up loaded no user, so that after Restart a saved user is kept.
    if (window->UserId[0] == '\0') {
        CopyField(window->UserId, User);
        CopyField(window->Password, UserPassword);
    }
}

void SiteWindowTest::Restart() {
    window->CleanupWindow();
    window.reset();
    OpenWindow();
}

std::string SiteWindowTest::CreateItem(std::int64_t endsIn, const std::string& seller) {
    return site
        ->CreateItem({{"seller", seller},
                      {"title", "Item ending in " + std::to_string(endsIn)},
                      {"first_bid", "5.00"},
                      {"starts_in", -3600},
                      {"ends_in", endsIn}})["item"]
        .get<std::string>();
}

void SiteWindowTest::Watch(const std::string& item) {
    window->AddAuction(item.c_str(), false);
    ASSERT_GE(window->FindAuction(item.c_str()), 0)
        << dialogs.shown.join(QStringLiteral("\n")).toStdString();
}

// A missing item fails the test but still needs something to return, hence slot 0. The reference
// dies with the window, so fetch it again after Restart.
AuctionRecord& SiteWindowTest::Record(const std::string& item) {
    const int index = window->FindAuction(item.c_str());
    EXPECT_GE(index, 0) << item;
    return window->Auctions[index < 0 ? 0 : index];
}

void SiteWindowTest::Select(const std::string& item) {
    window->List->SetSelectedIndex(window->FindAuction(item.c_str()));
}

void SiteWindowTest::PressInBidDialog(const std::string& item, const char* button,
                                      const char* amount) {
    Select(item);
    window->DispatchCommand(Command::OpenBidDialog);
    ASSERT_TRUE(ActiveBidDialog) << dialogs.shown.join(QStringLiteral("\n")).toStdString();
    auto* edit = ActiveBidDialog->findChild<QLineEdit*>(QStringLiteral("amount"));
    auto* press = ActiveBidDialog->findChild<QPushButton*>(QString::fromLatin1(button));
    ASSERT_TRUE(edit != nullptr && press != nullptr);
    edit->setText(QString::fromLatin1(amount));
    QTest::mouseClick(press, Qt::LeftButton);
    // Events the click posted to the window are handled now, before the test looks at the result.
    QCoreApplication::sendPostedEvents(window.get());
}

void SiteWindowTest::SetSecondsLeft(const std::string& item, std::time_t left) {
    // Solves left = EndTime - (now + ClockOffset) for now: with an end of 10000, an offset of 30
    // and 60 left, our clock becomes 9910.
    SetFakeTime(Record(item).EndTime - window->ClockOffset - left);
}

int SiteWindowTest::PendingFaults() const {
    int count = 0;
    const nlohmann::json pending = site->Admin("/admin/faults");
    for (const auto& fault : pending["faults"]) {
        count += fault["count"].get<int>();
    }
    return count;
}

} // namespace reliability
