/*
 * Writes entries with the program's own log functions and reads them back through ReadMonthlyLog,
 * so the writing and reading sides must agree on file names and entry format. An empty month
 * stands for the current one, which is why clock and time zone are pinned first.
 */
#include "MonthlyLogReader.h"
#include "MonthlyLogs.h"
#include "ScopedFakeTime.h"
#include "ScopedTimeZone.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

AuctionRecord Auction(const char* item, const char* title) {
    AuctionRecord record;
    InitAuctionRecord(record);
    CopyField(record.ItemNumber, item);
    CopyField(record.Title, title);
    return record;
}

TEST(MonthlyLogReader, GivesTheEntriesOfTheMonthNewestFirst) {
    // At this instant any zone west of UTC is still in December 2026, and the entries would land
    // in another file.
    ScopedTimeZone zone("UTC");
    ScopedFakeTime now(1798761600); // 2027-01-01 00:00 UTC
    QTemporaryDir folder;
    const std::string dir = folder.path().toStdString();
    ASSERT_TRUE(AppendToLogFile(MonthlyLogPath(dir, "snipe", true),
                                FormatSnipeEntry(Auction("111", "First"), AcceptOutcome::Outbid)));
    ASSERT_TRUE(
        AppendToLogFile(MonthlyLogPath(dir, "snipe", true),
                        FormatSnipeEntry(Auction("222", "Second"), AcceptOutcome::HighBidder)));

    const std::optional<ControlLog> log = ReadMonthlyLog(dir, ControlLogKind::Snipe, "");
    ASSERT_TRUE(log);
    EXPECT_EQ(log->month, "2027-01");
    EXPECT_EQ(log->file, "snipe1_27.txt");
    ASSERT_EQ(log->entries.size(), 2U);
    // The entry appended last comes first. Searching with rfind from position 0 matches just at
    // the start of the text.
    EXPECT_EQ(log->entries[0].rfind("222 Second", 0), 0U) << log->entries[0];
    EXPECT_NE(log->entries[1].find("111 First"), std::string::npos);
    EXPECT_EQ(log->entries[0].find("---"), std::string::npos);

    const std::optional<ControlLog> ended = ReadMonthlyLog(dir, ControlLogKind::Ended, "2026-12");
    // A valid month without a file gives an empty log, while a malformed month gives no log at
    // all.
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->file, "log12_26.txt");
    EXPECT_TRUE(ended->entries.empty());
    for (const char* bad : {"2027-13", "27-01", "2027/01", "2027-1x", "January"}) {
        EXPECT_FALSE(ReadMonthlyLog(dir, ControlLogKind::Snipe, bad)) << bad;
    }
}

} // namespace
