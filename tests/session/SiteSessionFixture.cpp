/*
 * Runs a watch session against a site process of its own and gives tests the steps to fill its
 * list, set its clocks and read back what it did. SetUp puts the working directory, the secret
 * store and the site in place before OpenSession builds and starts the session, and TearDown drops
 * the session first. The session's questions and its notices both end up in host.shown. The clock
 * helpers work from a record's EndTime and the session's offset, so the item must already be on
 * the list.
 */
#include "SiteSessionFixture.h"

#include "Clock.h"
#include "MonthlyLogs.h"
#include "SiteConfig.h"
#include "TGetHtml.h"
#include "WaitUntil.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDir>
#include <QTest>
#include <fstream>
#include <sstream>

// The question is recorded before the script is looked at, so one without a scripted answer still
// shows up in the list.
bool ScriptedHost::Ask(const QString& text, const QString& title) {
    shown << title + QLatin1Char('|') + text;
    if (answers.empty()) {
        return false;
    }
    const bool answer = answers.front();
    answers.pop_front();
    return answer;
}

QStringList ScriptedHost::texts() const {
    QStringList out;
    for (const QString& line : shown) {
        // Takes everything after the first bar, so a text with bars of its own stays whole:
        // "Add|a|b" gives "a|b".
        out << line.section(QLatin1Char('|'), 1);
    }
    return out;
}

std::string SiteSessionTest::Seed() const {
    return R"({"users": [
        {"id": "sniper", "password": "s3cret&pw", "email": "sniper@example.com"},
        {"id": "alice", "password": "pw", "email": "alice@example.com"},
        {"id": "bob", "password": "pw"}], "items": []})";
}

void SiteSessionTest::SetUp() {
    ASSERT_TRUE(folder.isValid());
    m_oldDir = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder.path()));
    SetSecretBackend(&secrets);
    if (!KeptPassword().empty()) {
        secrets.stored = KeptPassword();
    }
    // Seed and KeptPassword are called here and not in a constructor, where a suite's overrides
    // would not be reached yet.
    site = std::make_unique<SiteProcess>(Seed());
    ASSERT_TRUE(site->Started());
    site->UseAsSite();
    OpenSession();
}

void SiteSessionTest::TearDown() {
    session.reset();
    // Runs pending deleteLater deletions now, while the site is still there, instead of leaving
    // them to a later test's event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    site.reset();
    ClearFakeTime();
    // This and the settings below outlive the fixture, so they are put back for the next test.
    TGetHtml::SetReceiveTimeoutMs(30000);
    SetSecretBackend(nullptr);
    SetSiteConfig(SiteConfig{});
    QDir::setCurrent(m_oldDir);
}

void SiteSessionTest::OpenSession() {
    session = std::make_unique<WatchSession>(folder.path().toStdString());
    session->SetHost(&host);
    QObject::connect(session.get(), &WatchSession::ProblemToTell,
                     [this](const QString& text, const QString& title, bool) {
                         host.shown << title + QLatin1Char('|') + text;
                     });
    // No connection was ever opened under this name, so Qt hands back a disconnected one and the
    // desktop's real buses stay out of the test.
    session->UseSleepBus(QDBusConnection(QStringLiteral("lotsentry-test-no-bus")));
    session->UseAwakeBuses(QDBusConnection(QStringLiteral("lotsentry-test-no-bus")),
                           QDBusConnection(QStringLiteral("lotsentry-test-no-bus")));
    session->Start();
    for (int timer : {Timer::Update, Timer::Tracking, Timer::StartupCheck, Timer::Clock}) {
        session->KillTimer(timer);
    }
    const std::string kept = KeptPassword();
    if (!kept.empty() && session->UserId[0] == '\0') {
        CopyField(session->UserId, User);
        CopyField(session->Password, kept.c_str());
    }
}

void SiteSessionTest::Restart() {
    session->Shutdown();
    // The old session is gone before the new one opens the same folder; the site, the secrets and
    // host.shown carry over.
    session.reset();
    OpenSession();
}

// The seller and endsIn arguments overwrite the same keys in extra, while title, first_bid and
// starts_in are only filled in when absent.
std::string SiteSessionTest::CreateItem(std::int64_t endsIn, const std::string& seller,
                                        nlohmann::json extra) {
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

void SiteSessionTest::Watch(const std::string& item) {
    session->AddAuction(item.c_str());
    ASSERT_GE(Index(item), 0) << host.shown.join(QStringLiteral("\n")).toStdString();
}

void SiteSessionTest::AddByPrompt(const std::string& item) {
    session->AddTypedNumber(item);
}

void SiteSessionTest::WatchUnread(const std::string& item, const std::string& title,
                                  std::optional<std::time_t> endsIn) {
    AuctionRecord& record = session->Auctions[session->AuctionCount++];
    InitAuctionRecord(record);
    CopyField(record.ItemNumber, item.c_str());
    CopyField(record.Title, title.c_str());
    if (endsIn) {
        record.EndTime = std::time(nullptr) + *endsIn;
    }
}

AuctionRecord& SiteSessionTest::Record(const std::string& item) {
    const int index = Index(item);
    EXPECT_GE(index, 0) << item;
    // A missing item fails the test without stopping it, so slot 0 stands in to keep the returned
    // reference valid.
    return session->Auctions[index < 0 ? 0 : index];
}

void SiteSessionTest::PrepareSnipe(const std::string& item, const char* amount) {
    // The outer optional is empty until the callback runs; the inner one is empty when the snipe
    // was accepted and otherwise holds the refusal text.
    std::optional<std::optional<QString>> answer;
    session->PrepareSnipe(item, amount, "1",
                          [&answer](const std::optional<QString>& refusal) { answer = refusal; });
    ASSERT_TRUE(WaitUntil([&answer] { return answer.has_value(); }));
    ASSERT_FALSE(answer->has_value()) << answer->value().toStdString();
    ASSERT_EQ(Record(item).SnipeScheduled, 1);
}

void SiteSessionTest::SettleSnipes(int timeoutMs) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return session->SnipesInFlight() == 0; }, timeoutMs))
        << session->SnipesInFlight() << " snipe(s) still in flight";
}

void SiteSessionTest::Sync() {
    session->SyncClock();
    ASSERT_TRUE(session->ClockSynced);
    // An offset of 2 s becomes exactly 2000 ms, so millisecond and whole-second countdowns agree.
    session->SetClockOffsetMs(static_cast<std::int64_t>(session->ClockOffset) * 1000);
}

void SiteSessionTest::SetSecondsLeft(const std::string& item, std::time_t left) {
    SetMsLeft(item, static_cast<std::int64_t>(left) * 1000);
}

void SiteSessionTest::SetMsLeft(const std::string& item, std::int64_t left) {
    // Solves for our clock: with EndTime 1000 s, an offset of 2000 ms and 5000 ms left, it is set
    // to 993000, which is 995000 on the site's clock.
    SetFakeTimeMs(static_cast<std::int64_t>(Record(item).EndTime) * 1000 -
                  session->ClockOffsetMs() - left);
    ASSERT_EQ(session->MsLeft(Record(item)), left);
}

void SiteSessionTest::InStep(const std::string& item, std::int64_t msLeft) {
    SetMsLeft(item, msLeft);
    const std::int64_t endMs = site->Item(item)["end_time"].get<std::int64_t>() * 1000;
    const std::int64_t siteMs = site->Admin("/admin/clock")["site_ms"].get<std::int64_t>();
    // The move is relative: with the end at 1000000, 5000 left and the site at 990000, its clock
    // goes forward 5000 ms.
    site->Admin("/admin/clock/move", {{"ms", endMs - msLeft - siteMs}});
}

std::vector<std::string> SiteSessionTest::BiddersOf(const std::string& item) const {
    std::vector<std::string> bidders;
    for (const auto& bid : site->Bids(item)) {
        bidders.push_back(bid["bidder"].get<std::string>());
    }
    return bidders;
}

// A file that can't be opened gives an empty string, the same as an empty file.
std::string SiteSessionTest::DataFile(const std::string& name) const {
    std::ifstream in(folder.path().toStdString() + "/" + name);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> SiteSessionTest::LogLines() const {
    std::ifstream in(MonthlyLogPath(folder.path().toStdString(), "snipe", true));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

int SiteSessionTest::PendingFaults() const {
    int count = 0;
    // Kept in a variable because the loop walks a reference into it, which a temporary might not
    // outlive.
    const nlohmann::json pending = site->Admin("/admin/faults");
    for (const auto& fault : pending["faults"]) {
        // Adds up the uses left, not the entries: one fault queued for three requests counts as 3.
        count += fault["count"].get<int>();
    }
    return count;
}
