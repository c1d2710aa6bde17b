#include "Clock.h"
#include "MonthlyLogs.h"
#include "ScopedTimeZone.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::vector<std::string> Lines(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

AuctionRecord Ended(const char* item, const std::string& title, const char* ends, const char* bid,
                    const char* bidder) {
    AuctionRecord r;
    InitAuctionRecord(r);
    CopyField(r.ItemNumber, item);
    CopyField(r.Title, title);
    CopyField(r.EndsText, ends);
    CopyField(r.CurrentBid, bid);
    CopyField(r.HighBidder, bidder);
    return r;
}

class MonthlyLogs : public ::testing::Test {
protected:
    ScopedTimeZone zone{"UTC"};
    void SetUp() override {
        SetFakeTime(JulyFifteenth2026);
        m_dir = std::filesystem::temp_directory_path() /
                ("lotsentry-logs-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override {
        ClearFakeTime();
        std::filesystem::remove_all(m_dir);
    }

    static constexpr std::time_t JulyFifteenth2026 = 1784116800; // 2026-07-15 12:00 UTC
    std::filesystem::path m_dir;
};

TEST_F(MonthlyLogs, EndedEntriesAreAppendedOldestFirst) {
    const std::string longTitle = std::string(60, 'a') + std::string(40, 'b');
    const AuctionRecord batch[] = {
        Ended("123456789", longTitle, "07/14/26 18:00:00 PDT", "$12.50", "winner"),
        Ended("987654321", "Never read", "", "", ""),
    };
    ASSERT_TRUE(WriteEndedEntries(m_dir.string(), batch, 2));
    ASSERT_TRUE(WriteEndedEntries(m_dir.string() + "/", batch + 1, 1));

    const std::string hyphens(79, '-');
    const std::vector<std::string> expected = {
        "Auction     : 123456789 - " + longTitle.substr(0, 66),
        "Ended       : 07/14/26 18:00:00 PDT",
        "High Bid    : $12.50",
        "High Bidder : winner",
        hyphens,
        "Auction     : 987654321 - Never read",
        "Ended       : ",
        "High Bid    : not read",
        "High Bidder : ",
        hyphens,
        "Auction     : 987654321 - Never read",
        "Ended       : ",
        "High Bid    : not read",
        "High Bidder : ",
        hyphens,
    };
    EXPECT_EQ(Lines((m_dir / "log7_26.txt").string()), expected);
}

TEST_F(MonthlyLogs, AnEndedEntryCarriesTheOutcomeOfASnipedAuction) {
    AuctionRecord lost = Ended("123456789", "Clock", "07/14/26 18:00:00 PDT", "$31.00", "rival");
    lost.Outcome.Reason = OutcomeReason::OutbidLater;
    CopyField(lost.Outcome.Price, "$31.00");
    CopyField(lost.Outcome.Maximum, "30.00");
    ASSERT_TRUE(WriteEndedEntries(m_dir.string(), &lost, 1));
    const std::vector<std::string> lines = Lines((m_dir / "log7_26.txt").string());
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[4], "Outcome     : Lost: outbid at $31.00; your maximum was $30.00 (a later "
                        "bid beat yours)");
    EXPECT_EQ(lines[5], std::string(79, '-'));
}

TEST_F(MonthlyLogs, NothingWaitingWritesNoFile) {
    EXPECT_TRUE(WriteEndedEntries(m_dir.string(), nullptr, 0));
    EXPECT_TRUE(std::filesystem::is_empty(m_dir));
}

TEST_F(MonthlyLogs, SnipeEntryHasFourLines) {
    const AuctionRecord r = Ended("123456789", "Vintage clock", "07/15/26 18:00:00 PDT", "", "");
    const std::string path = MonthlyLogPath(m_dir.string(), "snipe", true);
    EXPECT_EQ(path, (m_dir / "snipe7_26.txt").string());
    ASSERT_TRUE(AppendToLogFile(path, FormatSnipeEntry(r, AcceptOutcome::HighBidder)));
    ASSERT_TRUE(AppendToLogFile(path, FormatSnipeEntry(r, AcceptOutcome::BadLogin)));
    const std::string hyphens(110, '-');
    const std::vector<std::string> expected = {
        "123456789 Vintage clock",
        "07/15/26 18:00:00 PDT",
        "Snipe was a success, you were the high bidder",
        hyphens,
        "123456789 Vintage clock",
        "07/15/26 18:00:00 PDT",
        "Snipe failed: invalid password or username",
        hyphens,
    };
    EXPECT_EQ(Lines(path), expected);
}

TEST(SnipeOutcomes, EachOutcomeHasItsText) {
    const struct {
        int outcome;
        const char* text;
    } cases[] = {
        {1, "\nSnipe was a success, you were the high bidder"},
        {2, "\nSnipe executed, but you were outbid."},
        {3, "\nSnipe failed: bid under the current asking price"},
        {4, "\nSnipe failed: problem with bid quantity"},
        {5, "\nSnipe failed: auction ended before bid submitted"},
        {6, "\nSnipe failed: invalid password or username"},
        {7, "\nSnipe failed: unknown reason."},
        {0, "\nSnipe failed: unknown reason."},
        {42, "\nSnipe failed: unknown reason."},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(SnipeOutcomeText(static_cast<AcceptOutcome>(c.outcome)), c.text)
            << "outcome " << c.outcome;
    }
}

TEST_F(MonthlyLogs, EntriesGoToTheMonthOfWriting) {
    AuctionRecord r = Ended("1", "A", "01/31/27 23:59:50 PST", "", "");
    SetFakeTime(1801439999); // 2027-01-31 23:59:59 UTC
    ASSERT_TRUE(AppendToLogFile(MonthlyLogPath(m_dir.string(), "snipe", true),
                                FormatSnipeEntry(r, AcceptOutcome::Ended)));
    SetFakeTime(1801440000); // a second later: February
    ASSERT_TRUE(AppendToLogFile(MonthlyLogPath(m_dir.string(), "snipe", true),
                                FormatSnipeEntry(r, AcceptOutcome::Outbid)));
    EXPECT_EQ(Lines((m_dir / "snipe1_27.txt").string()).size(), 4u);
    EXPECT_EQ(Lines((m_dir / "snipe2_27.txt").string()).at(2),
              "Snipe executed, but you were outbid.");
    EXPECT_EQ(MonthlyLogPath("", "log", false), "log1_27.txt");
}

TEST_F(MonthlyLogs, UnopenableFileReportsFailure) {
    const AuctionRecord r = Ended("1", "A", "", "", "");
    EXPECT_FALSE(WriteEndedEntries((m_dir / "missing").string(), &r, 1));
    EXPECT_FALSE(AppendToLogFile((m_dir / "missing" / "snipe7_26.txt").string(), "x"));
}

} // namespace
