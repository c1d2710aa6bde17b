/*
 * Pins down how an auction record is reset, filled, compared and printed. The first two tests
 * start from a record full of 'z' bytes, so that a field left unset or a copy without a terminator
 * shows. Comparison is by value: text counts up to its terminator only, and a copy carries the
 * snipe fields along.
 */
#include "AuctionRecord.h"

#include <cstring>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace {

AuctionRecord DirtyRecord() {
    AuctionRecord record;
    // Filling the raw bytes is valid only while AuctionRecord stays trivially copyable.
    std::memset(&record, 'z', sizeof record);
    return record;
}

TEST(AuctionRecord, InitEmptiesEveryFieldOfADirtyRecord) {
    AuctionRecord record = DirtyRecord();
    InitAuctionRecord(record);
    EXPECT_STREQ(record.CurrentBid, "");
    EXPECT_STREQ(record.TimeLeftText, "");
    EXPECT_STREQ(record.EndsText, "");
    EXPECT_STREQ(record.BidKey, "");
    EXPECT_EQ(record.EndTime, 0);
    EXPECT_EQ(record.UserStatus, UserRole::NotInvolved);
    EXPECT_EQ(record.ReserveState, '0');
    EXPECT_EQ(record.SnipeScheduled, 0);

    // This one starts from zero bytes, so equality shows that the reset does not depend on the
    // earlier content.
    AuctionRecord fresh;
    std::memset(&fresh, 0, sizeof fresh);
    InitAuctionRecord(fresh);
    EXPECT_EQ(record, fresh);
}

TEST(AuctionRecord, CopyFieldCutsToTheFieldAndTerminates) {
    AuctionRecord record = DirtyRecord();
    const std::string title(200, 't');
    CopyField(record.Title, title);
    EXPECT_EQ(std::string(record.Title), title.substr(0, 128));

    // Seven characters fit, so the closing parenthesis is lost.
    CopyField(record.SellerRating, "(1234567890)");
    EXPECT_STREQ(record.SellerRating, "(123456");

    char small[4] = {'x', 'x', 'x', 'x'};
    // A size of 1 has room for the terminator alone; small[1] must keep its 'x'.
    CopyText(small, 1, "abc");
    EXPECT_EQ(small[0], '\0');
    EXPECT_EQ(small[1], 'x');
    CopyText(small, 0, "abc"); // no room at all: nothing is written
    EXPECT_EQ(small[0], '\0');
}

TEST(AuctionRecord, CopiesCarryTheSnipeAndComparisonSeesEveryField) {
    AuctionRecord record;
    InitAuctionRecord(record);
    CopyField(record.ItemNumber, "123456789");
    CopyField(record.SnipeMaxBid, "15.00");
    CopyField(record.SnipeQuantity, "1");
    CopyField(record.BidKey, "K1");
    record.SnipeScheduled = 1;

    AuctionRecord copy = record;
    EXPECT_EQ(copy, record);
    EXPECT_STREQ(copy.BidKey, "K1");

    copy.BidKey[1] = '2';
    EXPECT_FALSE(copy == record);
    copy = record;
    copy.EndTime = 5;
    EXPECT_FALSE(copy == record);

    // Bytes after the terminator are not part of the value.
    copy = record;
    // Title is empty here, so its terminator is at index 0 and index 5 lies behind it.
    copy.Title[5] = 'q';
    EXPECT_EQ(copy, record);
}

TEST(AuctionRecord, PrintsFieldsByName) {
    AuctionRecord record;
    InitAuctionRecord(record);
    CopyField(record.ItemNumber, "123456789");
    // The quote and the control byte test the escaping: both must be printed with a backslash.
    CopyField(record.BidKey, "a\"b\x01");
    record.EndTime = 951782400;
    std::ostringstream out;
    out << record;
    const std::string text = out.str();
    EXPECT_NE(text.find("ItemNumber: \"123456789\""), std::string::npos) << text;
    EXPECT_NE(text.find("BidKey: \"a\\\"b\\x01\""), std::string::npos) << text;
    EXPECT_NE(text.find("EndTime: 951782400"), std::string::npos) << text;
    EXPECT_NE(text.find("UserStatus: NotInvolved"), std::string::npos) << text;
    EXPECT_NE(text.find("SnipeScheduled: 0"), std::string::npos) << text;
}

} // namespace
