// The update passes and the removal of ended auctions, in the watch session against
// lotsentry-site.
#include "Clock.h"
#include "FaultModeMessages.h"
#include "FileText.h"
#include "MonthlyLogs.h"
#include "ProgramIds.h"
#include "ScopedFakeTime.h"
#include "SiteSessionSuites.h"
#include "TimeFormats.h"

#include <QDir>
#include <QFile>
#include <cstring>

namespace {

// A record as ls.cfg leaves it: number, title, end time, never read in this run.
AuctionRecord Stored(const std::string& number, std::time_t endTime, const char* title = "") {
    AuctionRecord r;
    InitAuctionRecord(r);
    CopyField(r.ItemNumber, number);
    CopyField(r.Title, title);
    r.EndTime = endTime;
    return r;
}

class WatchListUpdateTest : public SessionWatchListTest {
protected:
    void Watch(const AuctionRecord& r) { session->Auctions[session->AuctionCount++] = r; }
    // Added through the add command, so that its page has been read.
    std::string AddRead(std::int64_t endsIn) {
        const std::string number = CreateItem(endsIn);
        AddByPrompt(number);
        EXPECT_GE(Index(number), 0);
        return number;
    }
    void SetUp() override {
        SessionWatchListTest::SetUp();
        QObject::connect(session.get(), &WatchSession::StopAvailable,
                         [this](bool available) { stopAvailable = available; });
    }
    // The Stop command can end what runs (the window shows its button).
    bool StopShown() const { return stopAvailable; }
    bool stopAvailable = false;
    static QString LogPath() { return QString::fromStdString(MonthlyLogPath("", "log", true)); }
    // The file's whole text; empty when it is missing.
    static std::string LogText(const QString& path = LogPath()) {
        return FileText(path.toStdString());
    }
};

TEST_F(WatchListUpdateTest, AnOverloadedSiteRemovesNoAuctionInEitherPass) {
    const std::string number = AddRead(3000);
    AuctionRecord& r = session->Auctions[Index(number)];
    r.SnipeScheduled = 1;
    CopyField(r.SnipeMaxBid, "$30.00");
    CopyField(r.BidKey, "key-1");
    for (const bool full : {true, false}) {
        site->AddFault("overloaded", "ViewItem", 1, {{"bytes", 1500}});
        session->Busy = true;
        if (full) {
            session->UpdateAllAuctions(false);
        } else {
            session->UpdateDueAuctions();
        }
        session->Busy = false;
        ASSERT_EQ(Index(number), 0) << full;
        EXPECT_EQ(Record(number).SnipeScheduled, 1) << full;
        EXPECT_STREQ(Record(number).BidKey, "key-1") << full;
    }
}

TEST_F(WatchListUpdateTest, TheFullPassStopsAtAFailureAndReportsOnlyWhenAsked) {
    TGetHtml::SetReceiveTimeoutMs(800);
    const struct {
        bool report;
        const char* mode;
        nlohmann::json extra;
        QStringList messages;
    } cases[] = {
        {true, "refuse", nlohmann::json::object(), {QStringLiteral("Can't connect to server.")}},
        {true, "silent", {{"hold_ms", 60000}}, {QStringLiteral("Connection timed-out.")}},
        {false, "refuse", nlohmann::json::object(), {}},
    };
    for (const auto& c : cases) {
        session->AuctionCount = 0;
        const std::string a = CreateItem(20000);
        const std::string b = CreateItem(20600);
        Watch(Stored(a, 1));
        Watch(Stored(b, 2));
        host.shown.clear();
        // The first read succeeds, the second fails.
        site->AddFault("trickle", "ViewItem", 1, {{"delay_ms", 0}});
        site->AddFault(c.mode, "ViewItem", 1, c.extra);
        session->UpdateAllAuctions(c.report);
        EXPECT_EQ(host.texts(), c.messages) << c.mode;
        EXPECT_STRNE(Record(a).TimeLeftText, "");
        EXPECT_STREQ(Record(b).TimeLeftText, ""); // untouched
        EXPECT_FALSE(StopShown());
        site->ClearFaults();
    }
}

TEST_F(WatchListUpdateTest, TheQuietPassSkipsDistantReadAuctionsAndGivesUpSilently) {
    const std::string distant = AddRead(5 * 3600);
    const std::string fresh = CreateItem(5 * 3600);
    Watch(Stored(fresh, CurrentTime() + 5 * 3600));
    site->PlaceBid("bob", distant, "9.00");
    session->UpdateDueAuctions();
    EXPECT_STREQ(Record(distant).HighBidder, "--"); // not read again
    EXPECT_STRNE(Record(fresh).TimeLeftText, "");   // never read before, so read now
    EXPECT_FALSE(StopShown());

    const std::string soon = AddRead(600);
    const AuctionRecord before = Record(soon);
    site->PlaceBid("bob", soon, "9.00");
    site->AddFault("refuse", "ViewItem", 1);
    host.shown.clear();
    session->UpdateDueAuctions();
    EXPECT_TRUE(host.shown.isEmpty());
    EXPECT_EQ(Record(soon), before);
    EXPECT_FALSE(StopShown());
}

TEST_F(WatchListUpdateTest, EachEndedAuctionIsLoggedWhenItIsRemoved) {
    // Deleting a running auction logs nothing.
    Watch(Stored("200000000", CurrentTime() + 600));
    session->RemoveAuction(0);
    EXPECT_FALSE(QFile::exists(LogPath()));

    // Never read: the price is not known, which the entry says instead of "No Bids".
    Watch(Stored("200000001", CurrentTime() - 86400));
    session->RemoveAuction(0);
    EXPECT_EQ(LogText(), "Auction     : 200000001 - \nEnded       : \nHigh Bid    : not read\n"
                         "High Bidder : \n" +
                             std::string(79, '-') + "\n");

    // A log that cannot be written keeps the entry until it can, in order.
    ASSERT_TRUE(QFile::remove(LogPath()));
    ASSERT_TRUE(QDir().mkdir(LogPath()));
    Watch(Stored("200000002", CurrentTime() - 86400));
    session->RemoveAuction(0);
    EXPECT_EQ(session->EndedCount, 1);
    ASSERT_TRUE(QDir().rmdir(LogPath()));
    Watch(Stored("200000003", CurrentTime() - 86400));
    session->RemoveAuction(0);
    EXPECT_EQ(session->EndedCount, 0);
    const QString text = QString::fromStdString(LogText());
    EXPECT_EQ(text.count(QStringLiteral("Auction     : ")), 2);
    EXPECT_LT(text.indexOf(QStringLiteral("200000002")), text.indexOf(QStringLiteral("200000003")));
    session->Shutdown();
    EXPECT_EQ(QString::fromStdString(LogText()), text);
}

TEST_F(WatchListUpdateTest, AnEntryGoesToTheMonthOfItsRemoval) {
    const std::time_t julyFifteenth = 1784116800; // 2026-07-15 05:00 PDT
    SetFakeTime(julyFifteenth);
    Watch(Stored("200000001", julyFifteenth - 60));
    session->RemoveAuction(0);
    const QString july = LogPath();
    SetFakeTime(julyFifteenth + 31 * 86400);
    Watch(Stored("200000002", julyFifteenth + 30 * 86400));
    session->RemoveAuction(0);
    const QString august = LogPath();
    ClearFakeTime();
    ASSERT_NE(july, august);
    EXPECT_TRUE(LogText(july).starts_with("Auction     : 200000001 - "));
    EXPECT_EQ(LogText(july).find("200000002"), std::string::npos);
    EXPECT_TRUE(LogText(august).starts_with("Auction     : 200000002 - "));
}

TEST_F(WatchListUpdateTest, EndingSoonFollowsTheLastHalfHour) {
    Watch(Stored("200000001", CurrentTime() + 7200));
    session->RefreshList();
    EXPECT_FALSE(session->EndingSoon);
    Watch(Stored("200000002", CurrentTime() + 600));
    session->RefreshList();
    EXPECT_TRUE(session->EndingSoon);
    EXPECT_EQ(Index("200000002"), 0);
    session->RemoveAuction(0);
    EXPECT_FALSE(session->EndingSoon);
    // RefreshRow sets it too; an ended auction does not.
    session->Auctions[0].EndTime = CurrentTime() - 5;
    session->RefreshRow(0);
    EXPECT_FALSE(session->EndingSoon);
    session->Auctions[0].EndTime = CurrentTime() + 100;
    session->RefreshRow(0);
    EXPECT_TRUE(session->EndingSoon);
}

} // namespace
