/*
 * Drives the program's main window against a site process and reads back what reached the site.
 * SetUp enters a temporary directory, starts the site, installs the password store and opens the
 * window; TearDown undoes this, running pending deletions while the site is still up. The helpers
 * create auctions, put them on the window's list, press bid buttons and move the fake time instead
 * of waiting. Site config, secret backend, fake time, receive timeout and working directory are
 * process-wide, so what one test sets must be put back before the next.
 */
#include "SiteWindowFixture.h"

#include <QDBusConnection>
#include <fstream>

// The first password must equal UserPassword, which KeptPassword() returns by default, or the
// window would sign in with a password the site does not know.
std::string SiteWindowTest::Seed() const {
    return R"({"users": [
        {"id": "sniper", "password": "s3cret&pw", "email": "sniper@example.com"},
        {"id": "alice", "password": "pw", "email": "alice@example.com"},
        {"id": "bob", "password": "pw"}], "items": []})";
}

void SiteWindowTest::SetUp() {
    ASSERT_TRUE(m_dir.isValid());
    m_oldDir = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
    site = std::make_unique<SiteProcess>(Seed());
    ASSERT_TRUE(site->Started());
    site->UseAsSite();
    SetSecretBackend(&secrets);
    const std::string kept = KeptPassword();
    if (!kept.empty()) {
        secrets.stored = kept;
    }
    OpenWindow();
}

void SiteWindowTest::TearDown() {
    if (ActiveBidDialog) {
        ActiveBidDialog->CloseDialog();
    }
    window.reset();
    // Objects handed to deleteLater() go only when their event is delivered; no event loop runs
    // here, so it is done by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    site.reset();
    ClearFakeTime();
    TGetHtml::SetReceiveTimeoutMs(30000);
    // The backend is a member of this fixture, so it is taken back before the fixture is
    // destroyed.
    SetSecretBackend(nullptr);
    SetSiteConfig(SiteConfig{});
    QDir::setCurrent(m_oldDir);
}

void SiteWindowTest::OpenWindow() {
    window = std::make_unique<AuctionStats>();
    // No connection is registered under this name, so Qt hands back one that is not connected.
    window->Session().UseSleepBus(QDBusConnection(QStringLiteral("lotsentry-test-no-bus")));
    window->SetupWindow();
    for (int timer : {Timer::Update, Timer::Tracking, Timer::StartupCheck, Timer::Clock}) {
        window->Session().KillTimer(timer);
    }
    window->show();
    const std::string kept = KeptPassword();
    // After Restart() the user ID may already have come from ls.cfg; only a blank one is filled
    // in.
    if (!kept.empty() && window->Session().UserId[0] == '\0') {
        CopyField(window->Session().UserId, User);
        CopyField(window->Session().Password, kept.c_str());
    }
}

void SiteWindowTest::Restart() {
    window->CleanupWindow();
    window.reset();
    OpenWindow();
}

std::string SiteWindowTest::CreateItem(std::int64_t endsIn, const std::string& seller,
                                       nlohmann::json extra) {
    // seller and ends_in replace fields of those names in extra; the defaults below only fill
    // gaps. CreateItem(600) gives "Item ending in 600", a first bid of 5.00 and a start an hour
    // ago.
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

void SiteWindowTest::Watch(const std::string& item) {
    window->Session().AddAuction(item.c_str());
    ASSERT_GE(Index(item), 0) << dialogs.shown.join(QStringLiteral("\n")).toStdString();
}

void SiteWindowTest::AddByPrompt(const std::string& item) {
    dialogs.inputs.push_back(QString::fromStdString(item));
    window->DispatchCommand(Command::AddAuction);
}

void SiteWindowTest::WatchUnread(const std::string& item, const std::string& title,
                                 std::optional<std::time_t> endsIn) {
    AuctionRecord& record = window->Session().Auctions[window->Session().AuctionCount++];
    InitAuctionRecord(record);
    CopyField(record.ItemNumber, item.c_str());
    CopyField(record.Title, title.c_str());
    if (endsIn) {
        // Counts from the machine's own time(), not from the fake time.
        record.EndTime = std::time(nullptr) + *endsIn;
    }
}

AuctionRecord& SiteWindowTest::Record(const std::string& item) {
    const int index = Index(item);
    EXPECT_GE(index, 0) << item;
    // EXPECT does not leave the function and a reference must be returned, so a missing item falls
    // back to slot 0 with the failure already recorded.
    return window->Session().Auctions[index < 0 ? 0 : index];
}

const AuctionRecord& SiteWindowTest::Record(const std::string& item) const {
    const int index = Index(item);
    EXPECT_GE(index, 0) << item;
    return window->Session().Auctions[index < 0 ? 0 : index];
}

void SiteWindowTest::Select(const std::string& item) {
    window->List->SetSelectedIndex(Index(item));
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
    // Delivers what the dialog posted to the window, then to the session, so a caller sees the
    // result at once.
    QCoreApplication::sendPostedEvents(window.get());
    QCoreApplication::sendPostedEvents(&window->Session());
}

void SiteWindowTest::PrepareSnipe(const std::string& item, const char* amount) {
    PressInBidDialog(item, "snipe", amount);
    ASSERT_FALSE(ActiveBidDialog) << dialogs.shown.join(QStringLiteral("\n")).toStdString();
    ASSERT_EQ(Record(item).SnipeScheduled, 1);
}

void SiteWindowTest::SettleSnipes(int timeoutMs) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->Session().SnipesInFlight() == 0; }, timeoutMs))
        << window->Session().SnipesInFlight() << " snipe(s) still in flight";
}

void SiteWindowTest::Sync() {
    window->Session().SyncClock();
    ASSERT_TRUE(window->Session().ClockSynced);
    window->Session().SetClockOffsetMs(static_cast<std::int64_t>(window->Session().ClockOffset) *
                                       1000);
}

void SiteWindowTest::SetSecondsLeft(const std::string& item, std::time_t left) {
    SetMsLeft(item, static_cast<std::int64_t>(left) * 1000);
}

void SiteWindowTest::SetMsLeft(const std::string& item, std::int64_t left) {
    // With an end at 1000 s, an offset of 2000 ms and 500 ms left, our clock is set to 997500; the
    // site's is then 999500, 500 short of the end.
    SetFakeTimeMs(static_cast<std::int64_t>(Record(item).EndTime) * 1000 -
                  window->Session().ClockOffsetMs() - left);
    ASSERT_EQ(window->Session().MsLeft(Record(item)), left);
}

std::vector<std::string> SiteWindowTest::BiddersOf(const std::string& item) const {
    std::vector<std::string> bidders;
    for (const auto& bid : site->Bids(item)) {
        bidders.push_back(bid["bidder"].get<std::string>());
    }
    return bidders;
}

std::vector<std::string> SiteWindowTest::LogLines() {
    std::ifstream in(MonthlyLogPath("", "snipe", true));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

int SiteWindowTest::PendingFaults() const {
    int count = 0;
    // Kept in a named variable, since looping over ["faults"] of a temporary would leave a
    // dangling reference.
    const nlohmann::json pending = site->Admin("/admin/faults");
    for (const auto& fault : pending["faults"]) {
        count += fault["count"].get<int>();
    }
    return count;
}
