#include "FileText.h"
#include "ProgramSettingsPrinter.h"
#include "SettingsFileFormat.h"
#include "WithCrLf.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Parses on top of the start values, so a field the text does not mention comes back with its
// start value. The result of ReadSettingsText goes to complete when one is given; tests that leave
// it out look only at the values kept.
StoredSettings Read(const std::string& text, bool* complete = nullptr) {
    StoredSettings s = StartValues();
    const bool done = ReadSettingsText(text, s);
    if (complete != nullptr) {
        *complete = done;
    }
    return s;
}

// Starts from InitAuctionRecord so that the fields not passed in hold defined values, which
// matters where whole records are compared. It sets no snipe: a test that wants one must fill the
// flag, quantity, amount and key itself.
AuctionRecord Record(const char* item, const char* title, UserRole status, std::time_t end) {
    AuctionRecord r;
    InitAuctionRecord(r);
    CopyField(r.ItemNumber, item);
    CopyField(r.Title, title);
    r.UserStatus = status;
    r.EndTime = end;
    return r;
}

// The 1 line holds the visible rows (12), five switches, the snipe offset (25), the
// clock-synchronised flag and the clock offset (-120). The last 1 on the 6 line announces that a 7
// line with quantity, amount and key follows. The quote inside the key must come through as an
// ordinary character.
const char* const ExampleFile = "1 12 1 1 1 0 1 25 1 -120\n"
                                "2 someuser\n"
                                "5 123456789\tVintage clock\n"
                                "6 3 1700000000 1\n"
                                "7 1\t$25.00\tKEY-abc\"123\n";

enum class LineEnd { Lf, CrLf };

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// LineEnd. The word then stands in the test output where a bare number would say little.
void PrintTo(LineEnd end, std::ostream* out) {
    *out << (end == LineEnd::CrLf ? "CrLf" : "Lf");
}

class SettingsLineEnds : public ::testing::TestWithParam<LineEnd> {};

// The same expectations run for both line ends. A carriage return that the reader failed to strip
// would turn up at the end of the user id, the title or the key, all of which are compared in
// full.
TEST_P(SettingsLineEnds, ReadsTheExampleFile) {
    const std::string text = GetParam() == LineEnd::CrLf ? WithCrLf(ExampleFile) : ExampleFile;
    bool complete = false;
    const StoredSettings s = Read(text, &complete);
    EXPECT_TRUE(complete);
    EXPECT_EQ(s.VisibleRows, 12);
    // DesktopNotifications is expected to be on although the text has no line for it: it keeps its
    // start value, because only the off state is stored.
    EXPECT_EQ(s.Settings, (ProgramSettings{.NotifyAlmostOver = true,
                                           .TrackOwnListings = true,
                                           .TrackBidItems = true,
                                           .DeleteWhenOver = false,
                                           .CheckOnStartup = true,
                                           .SnipeOffset = 25,
                                           .DesktopNotifications = true}));
    EXPECT_TRUE(s.ClockSynced);
    EXPECT_EQ(s.ClockOffset, -120);
    EXPECT_STREQ(s.UserId, "someuser");
    EXPECT_FALSE(s.HasLegacyPassword);
    ASSERT_EQ(s.AuctionCount, 1);
    // The text has no field for this. It comes out true because an auction was read together with
    // its complete snipe; SnipeWithoutItsKeyLineIsNotRestored shows the opposite.
    EXPECT_TRUE(s.SnipePending);
    const AuctionRecord& r = s.Auctions[0];
    EXPECT_STREQ(r.ItemNumber, "123456789");
    EXPECT_STREQ(r.Title, "Vintage clock");
    EXPECT_EQ(r.UserStatus, UserRole::Outbid);
    EXPECT_EQ(r.EndTime, 1700000000);
    EXPECT_EQ(r.SnipeScheduled, 1);
    EXPECT_STREQ(r.SnipeQuantity, "1");
    EXPECT_STREQ(r.SnipeMaxBid, "$25.00");
    EXPECT_STREQ(r.BidKey, "KEY-abc\"123");
    // The file carries neither the reserve state nor the ends text, so a restored auction begins
    // with '0' and an empty string here.
    EXPECT_EQ(r.ReserveState, '0');
    EXPECT_STREQ(r.EndsText, "");
}

INSTANTIATE_TEST_SUITE_P(LfAndCrLf, SettingsLineEnds,
                         ::testing::Values(LineEnd::Lf, LineEnd::CrLf));

// Everything on the 1 line after a clock flag of 0 is passed over, the stray words too, and
// reading goes on with the next line, as the auction count of 1 shows.
TEST(SettingsFile, UnsynchronisedClockKeepsItsOffset) {
    const StoredSettings s = Read("1 12 0 1 1 0 1 25 0 -50 trailing words\n5 1\tA\n6 0 9 0\n");
    EXPECT_EQ(s.Settings, ProgramSettings{}); // the start values, written out
    EXPECT_FALSE(s.ClockSynced);
    EXPECT_EQ(s.ClockOffset, 0); // not read while the clock is unsynchronised
    EXPECT_EQ(s.AuctionCount, 1);
}

// One input text and what must be left after reading it. The two members with default values are
// compared only when they are not empty, so cases that do not care about marks can leave them out.
struct DamagedCase {
    const char* name;
    const char* text;
    // The expected result of ReadSettingsText: false where reading stopped early, even if
    // something was kept.
    bool complete;
    int auctions;
    int visibleRows;
    // Per auction kept: '1' where its end has been told; and when each key was obtained.
    std::string endTold = {};
    std::vector<std::time_t> keyObtained = {};
};

// Numbered cases, no name generator: ctest then names each by this printout, where a
// generated name would come with the printout attached as a "# GetParam()" comment.
void PrintTo(const DamagedCase& c, std::ostream* out) {
    *out << c.name;
}

class DamagedSettingsFile : public ::testing::TestWithParam<DamagedCase> {};

// Reading stops at the first line it cannot accept, and what came before stays. In UnknownKindEnds
// the 9 line is the end: the 7 rows and auction 1 are kept, auction 2 behind it is never reached,
// and the result is false.
TEST_P(DamagedSettingsFile, KeepsWhatWasReadBefore) {
    const DamagedCase& c = GetParam();
    bool complete = true;
    const StoredSettings s = Read(c.text, &complete);
    EXPECT_EQ(complete, c.complete);
    EXPECT_EQ(s.AuctionCount, c.auctions);
    EXPECT_EQ(s.VisibleRows, c.visibleRows);
    if (!c.endTold.empty()) {
        std::string told;
        // One character per auction kept, so the position of a mark is checked too. "001" in the
        // duplicate case means C, the third record kept, although its 5 line is the fourth in the
        // text.
        for (int i = 0; i < s.AuctionCount; ++i) {
            told += s.EndTold[i] ? '1' : '0';
        }
        EXPECT_EQ(told, c.endTold);
    }
    if (!c.keyObtained.empty()) {
        // KeyObtained runs parallel to Auctions, so just the first AuctionCount entries are
        // compared. In the duplicate case the 77 of the dropped record must show neither at A,
        // which keeps 11, nor at B, which stays 0.
        EXPECT_EQ(std::vector<std::time_t>(s.KeyObtained, s.KeyObtained + s.AuctionCount),
                  c.keyObtained);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedSettingsFile,
    ::testing::Values(
        DamagedCase{"Empty", "", true, 0, 0},
        DamagedCase{"BooleanTwo", "1 7 2 1 1 0 1 25 0 0\n5 1\tA\n6 0 9 0\n", false, 0, 7},
        DamagedCase{"UnknownKindEnds",
                    "1 7 0 1 1 0 1 25 0 0\n5 1\tA\n6 0 9 0\n9 x\n5 2\tB\n6 0 9 0\n", false, 1, 7},
        DamagedCase{"KindFourSkipped",
                    "4 anything at all\n1 7 0 1 1 0 1 25 0 0\n4\n5 1\tA\n6 0 9 0\n", true, 1, 7},
        DamagedCase{"TextWhereKindExpected", "1 7 0 1 1 0 1 25 0 0\nhello\n", false, 0, 7},
        DamagedCase{"SixAtTopLevelEnds", "6 0 9 0\n1 7 0 1 1 0 1 25 0 0\n", false, 0, 0},
        // A record cut short, or without its kind-6 line, cannot be a record.
        DamagedCase{"CutInsideRecordDropsIt", "5 1\tA\n6 3 ", false, 0, 0},
        DamagedCase{"MissingSixLineEnds", "5 1\tA\n5 2\tB\n6 0 9 0\n", false, 0, 0},
        DamagedCase{"HugeNumberIsUnreadable", "1 99999999999999999999 0 1 1 0 1 25 0 0\n", false, 0,
                    0},
        DamagedCase{"DuplicateAndEmptyItemsDropped",
                    "5 1\tA\n6 0 9 0\n5 1\tB\n6 0 9 0\n5 \t\n6 0 9 0\n5 2\tC\n6 0 9 0\n", true, 2,
                    0},
        // An auction's kind-4 lines go with it: dropped with a dropped record, never
        // given to the auction before it.
        DamagedCase{"KindFourOfADroppedDuplicateIsDropped",
                    "5 1\tA\n6 0 9 1\n7 1\t$1\tK\n4 keytime 11\n"
                    "5 2\tB\n6 0 9 1\n7 1\t$2\tK\n"
                    "5 1\tA again\n6 0 9 1\n7 1\t$3\tK\n4 keytime 77\n4 endtold\n"
                    "5 3\tC\n6 0 9 0\n4 endtold\n",
                    true,
                    3,
                    0,
                    "001",
                    {11, 0, 0}},
        DamagedCase{"KindFourOfARecordWithoutNumberIsDropped",
                    "5 1\tA\n6 0 9 1\n7 1\t$1\tK\n5 \t\n6 0 9 1\n7 1\t$1\tK\n"
                    "4 keytime 77\n4 endtold\n",
                    true,
                    1,
                    0,
                    "0",
                    {0}}));

TEST(SettingsFile, RecordFieldsFollowTheTabRules) {
    const std::string longKey(150, 'k');
    const std::string text = "5 123456789\t\n6 0 5 0\n"
                             "5 \t\t222\tTitle\twith tab\n6 1 6 0\n"
                             "5 333\tX\n6 2 7 1\n7 \t$5.00\tKEY\n"
                             "5 444\tY\n6 2 8 1\n7 2\t\t$6.00\t" +
                             longKey + "\n";
    const StoredSettings s = Read(text);
    ASSERT_EQ(s.AuctionCount, 4);
    EXPECT_STREQ(s.Auctions[0].Title, "");
    EXPECT_STREQ(s.Auctions[1].ItemNumber, "222");
    EXPECT_STREQ(s.Auctions[1].Title, "Title\twith tab");
    // An empty quantity makes the amount and the key move up by one: the key left empty,
    // the snipe is cut short and the auction stays without it.
    EXPECT_EQ(s.Auctions[2].SnipeScheduled, 0);
    EXPECT_STREQ(s.Auctions[2].BidKey, "");
    EXPECT_EQ(s.Auctions[3].SnipeScheduled, 1);
    EXPECT_STREQ(s.Auctions[3].SnipeQuantity, "2");
    EXPECT_STREQ(s.Auctions[3].SnipeMaxBid, "$6.00");
    EXPECT_EQ(std::string(s.Auctions[3].BidKey), longKey.substr(0, 99));
}

// Overlong texts are shortened and the record is kept: the user id from 100 to 65 characters, the
// item number from 40 to 29, the title from 300 to 128. The eleven digits cut from the number must
// not spill into the title. There is no 1 line here, and the reader does not need one.
TEST(SettingsFile, TextsAreCutToTheirFields) {
    const std::string longId(100, 'u');
    const std::string longTitle(300, 't');
    const StoredSettings s =
        Read("2 " + longId + "\n5 " + std::string(40, '9') + "\t" + longTitle + "\n6 0 1 0\n");
    EXPECT_EQ(std::string(s.UserId), longId.substr(0, 65));
    ASSERT_EQ(s.AuctionCount, 1);
    EXPECT_EQ(std::strlen(s.Auctions[0].ItemNumber), 29u);
    EXPECT_EQ(std::string(s.Auctions[0].Title), longTitle.substr(0, 128));
}

// The 6 line promises a snipe, but the text ends before its 7 line. The auction survives with the
// flag turned off, since without an amount and key there is nothing to send, and SnipePending has
// to agree with that.
TEST(SettingsFile, SnipeWithoutItsKeyLineIsNotRestored) {
    bool complete = true;
    const StoredSettings s = Read("5 1\tA\n6 0 100 1\n", &complete);
    EXPECT_FALSE(complete);
    ASSERT_EQ(s.AuctionCount, 1);
    EXPECT_EQ(s.Auctions[0].SnipeScheduled, 0);
    EXPECT_FALSE(s.SnipePending);
}

// The list is full at 100 auctions. One more ends the reading with false, but the hundred already
// read stay.
TEST(SettingsFile, StopsAtTheHundredAndFirstAuction) {
    std::ostringstream text;
    for (int i = 0; i < 101; ++i) {
        // Every number is different, because a repeated one would be dropped as a duplicate and
        // the limit would not be reached. Record i gets 100000000 + i, so index 99 must hold
        // 100000099.
        text << "5 " << 100000000 + i << "\tItem\n6 0 " << i << " 0\n";
    }
    bool complete = true;
    const StoredSettings s = Read(text.str(), &complete);
    EXPECT_FALSE(complete);
    ASSERT_EQ(s.AuctionCount, 100);
    EXPECT_STREQ(s.Auctions[99].ItemNumber, "100000099");
}

// The reader takes 3 off each byte, so 'v' becomes 's' and 'h' becomes 'e'. The carriage return
// must be removed before that, or it would end up in the password as another shifted character.
TEST(SettingsFile, LegacyPasswordIsShiftedBack) {
    // "secret" with every byte raised by 3.
    const StoredSettings s = Read("1 4 0 1 1 0 1 25 0 0\r\n3 vhfuhw\r\n2 someuser\r\n");
    EXPECT_TRUE(s.HasLegacyPassword);
    EXPECT_STREQ(s.LegacyPassword, "secret");
    EXPECT_STREQ(s.UserId, "someuser");

    // Forty characters and no line end: 'd' less 3 is 'a', and 29 of them are kept. A last line
    // without a newline is still read.
    const StoredSettings cut = Read("3 " + std::string(40, 'd'));
    EXPECT_EQ(std::string(cut.LegacyPassword), std::string(29, 'a'));
    // The password is never written back to the file.
    EXPECT_EQ(WriteSettingsText(s).find("\n3 "), std::string::npos);
}

// Compared byte for byte. Each line ends in CRLF, and the order is 1, 2, then for each auction 5,
// 6 and, only where a snipe is scheduled, 7.
TEST(SettingsFile, WritesTheExactFormat) {
    StoredSettings s = StartValues();
    s.VisibleRows = 12;
    s.Settings.NotifyAlmostOver = true;
    s.ClockSynced = true;
    s.ClockOffset = -120;
    CopyField(s.UserId, "someuser");
    // The newline in the title is written as a space. Left as it is, it would split the 5 line,
    // and "clock" would stand where the 6 line is due and end the reading.
    s.Auctions[0] = Record("123456789", "Vintage\nclock", UserRole::Outbid, 1700000000);
    s.Auctions[0].SnipeScheduled = 1;
    CopyField(s.Auctions[0].SnipeQuantity, "1");
    CopyField(s.Auctions[0].SnipeMaxBid, "$25.00");
    CopyField(s.Auctions[0].BidKey, "KEY");
    s.Auctions[1] = Record("987654321", "Lamp", UserRole::NotInvolved, -1);
    // This record has a key but SnipeScheduled is not set. Its 6 line ends in 0, which tells the
    // reader that no 7 line follows, so none may be written.
    CopyField(s.Auctions[1].BidKey, "stale key not written");
    s.AuctionCount = 2;
    EXPECT_EQ(WriteSettingsText(s), "1 12 1 1 1 0 1 25 1 -120\r\n"
                                    "2 someuser\r\n"
                                    "5 123456789\tVintage clock\r\n"
                                    "6 3 1700000000 1\r\n"
                                    "7 1\t$25.00\tKEY\r\n"
                                    "5 987654321\tLamp\r\n"
                                    "6 0 -1 0\r\n");
}

// A status code the program does not know is kept as it came and written back, and means
// none of the roles; one that cannot be written as a word goes back as not involved.
TEST(SettingsFile, UnknownStatusCodeIsKept) {
    const StoredSettings s = Read("1 0 0 1 1 0 1 25 0 0\n5 1\tA\n6 x 9 0\n5 2\tB\n6 7 9 0\n");
    ASSERT_EQ(s.AuctionCount, 2);
    EXPECT_EQ(UserRoleCode(s.Auctions[0].UserStatus), 'x');
    EXPECT_EQ(UserRoleCode(s.Auctions[1].UserStatus), '7');
    for (const UserRole role :
         {UserRole::NotInvolved, UserRole::Seller, UserRole::HighBidder, UserRole::Outbid}) {
        EXPECT_NE(s.Auctions[0].UserStatus, role);
    }

    StoredSettings out = StartValues();
    out.Auctions[0] = s.Auctions[0];
    out.Auctions[1] = Record("2", "B", UserRoleFromCode('\x01'), 9);
    out.AuctionCount = 2;
    EXPECT_EQ(WriteSettingsText(out), "1 0 0 1 1 0 1 25 0 0\r\n5 1\tA\r\n6 x 9 0\r\n"
                                      "5 2\tB\r\n6 0 9 0\r\n");
}

// The text has no 2 line at all, so the id is already lost on writing, not on reading. What
// remains is the 1 line that the start values give.
TEST(SettingsFile, OneCharacterUserIdIsNotKept) {
    StoredSettings s = StartValues();
    CopyField(s.UserId, "x");
    const std::string text = WriteSettingsText(s);
    EXPECT_EQ(text, "1 0 0 1 1 0 1 25 0 0\r\n");
    EXPECT_STREQ(Read(text).UserId, "");
}

// The switch travels on a kind-4 line, between the 1 and the 2 line, so the fields of the 1 line
// stay as they are. No such line means on.
TEST(SettingsFile, NotificationsSwitchHasALineOfItsOwnOnlyWhenOff) {
    StoredSettings s = StartValues();
    EXPECT_TRUE(s.Settings.DesktopNotifications);
    s.Settings.DesktopNotifications = false;
    CopyField(s.UserId, "someuser");
    s.Auctions[0] = Record("123456789", "Lamp", UserRole::NotInvolved, 1700000000);
    s.AuctionCount = 1;
    const std::string text = WriteSettingsText(s);
    EXPECT_EQ(text, "1 0 0 1 1 0 1 25 0 0\r\n4 notifications 0\r\n2 someuser\r\n"
                    "5 123456789\tLamp\r\n6 0 1700000000 0\r\n");
    bool complete = false;
    const StoredSettings back = Read(text, &complete);
    EXPECT_TRUE(complete);
    EXPECT_FALSE(back.Settings.DesktopNotifications);
    EXPECT_STREQ(back.UserId, "someuser");
    EXPECT_EQ(back.AuctionCount, 1); // the line does not end the reading

    // A file from before the switch leaves it on; other kind-4 lines are skipped as ever.
    for (const char* other : {"1 0 0 1 1 0 1 25 0 0\r\n", "1 0 0 1 1 0 1 25 0 0\r\n4 x\r\n",
                              "1 0 0 1 1 0 1 25 0 0\r\n4 notifications maybe\r\n"}) {
        // A missing line, an unknown word and a value that is not a number all leave the start
        // value in place; a failed parse must not switch the notifications off.
        EXPECT_TRUE(Read(other).Settings.DesktopNotifications) << other;
    }
}

// KeyObtained and EndTold share their index with Auctions, while in the file they belong to an
// auction only by position: keytime follows the 7 line, endtold the auction's last line. Reading
// back must put each at the index it came from.
TEST(SettingsFile, NotificationMarksFollowTheirAuction) {
    StoredSettings s = StartValues();
    s.Auctions[0] = Record("123456789", "Lamp", UserRole::NotInvolved, 1700000000);
    s.Auctions[0].SnipeScheduled = 1;
    CopyField(s.Auctions[0].SnipeQuantity, "1");
    CopyField(s.Auctions[0].SnipeMaxBid, "$5.00");
    CopyField(s.Auctions[0].BidKey, "KEY");
    s.KeyObtained[0] = 1699990000;
    s.Auctions[1] = Record("987654321", "Clock", UserRole::NotInvolved, 1700000000);
    s.KeyObtained[1] = 1699990000; // no snipe: nothing to date
    s.EndTold[1] = true;
    s.AuctionCount = 2;
    const std::string text = WriteSettingsText(s);
    EXPECT_EQ(text, "1 0 0 1 1 0 1 25 0 0\r\n5 123456789\tLamp\r\n6 0 1700000000 1\r\n"
                    "7 1\t$5.00\tKEY\r\n4 keytime 1699990000\r\n5 987654321\tClock\r\n"
                    "6 0 1700000000 0\r\n4 endtold\r\n");
    bool complete = false;
    const StoredSettings back = Read(text, &complete);
    EXPECT_TRUE(complete);
    ASSERT_EQ(back.AuctionCount, 2);
    EXPECT_EQ(back.KeyObtained[0], 1699990000);
    EXPECT_EQ(back.KeyObtained[1], 0);
    EXPECT_FALSE(back.EndTold[0]);
    EXPECT_TRUE(back.EndTold[1]);

    // Only right after a snipe, and only a plain number.
    for (const char* stray :
         {"1 0 0 1 1 0 1 25 0 0\n4 keytime 5\n5 1\tA\n6 0 1 0\n4 keytime 5\n",
          "1 0 0 1 1 0 1 25 0 0\n5 1\tA\n6 0 1 1\n7 1\t$1\tK\n4 keytime -5\n",
          "1 0 0 1 1 0 1 25 0 0\n5 1\tA\n6 0 1 1\n7 1\t$1\tK\n4 keytime 5x\n"}) {
        // The three texts give a keytime with no snipe before it (once ahead of the auction, once
        // after a 6 line that ends in 0), a negative number, and a number with a letter attached.
        // Each is skipped, the time stays 0 and the auction is kept.
        const StoredSettings read = Read(stray);
        ASSERT_EQ(read.AuctionCount, 1) << stray;
        EXPECT_EQ(read.KeyObtained[0], 0) << stray;
    }
}

namespace {

// The flag and the three texts belong together, since the 7 line is made of them. An empty
// quantity would make the other two move up when the line is read back.
AuctionRecord Sniped(const char* item, std::time_t end, const char* key) {
    AuctionRecord r = Record(item, "Camera", UserRole::NotInvolved, end);
    r.SnipeScheduled = 1;
    CopyField(r.SnipeQuantity, "1");
    CopyField(r.SnipeMaxBid, "$40.00");
    CopyField(r.BidKey, key);
    return r;
}

} // namespace

// A group line follows its snipe's 7; a member whose snipe is gone keeps its state after
// the 6; the tally has a line of its own. Older readers skip all three.
TEST(SettingsFile, SnipeGroupsKeepMembersStatesAndTally) {
    StoredSettings s = StartValues();
    s.Auctions[0] =
        Record("100000001", "Camera", UserRole::HighBidder, 1700000000); // won, snipe sent
    s.Auctions[1] =
        Record("100000002", "Camera", UserRole::NotInvolved, 1700000030); // cancelled by the win
    s.Auctions[2] = Sniped("100000003", 1700000060, "K3");
    s.KeyObtained[2] = 1699990000;
    s.Auctions[3] = Sniped("100000004", 1700000090, "K4"); // in no group
    s.AuctionCount = 4;
    ASSERT_TRUE(s.Groups.Join("100000003", 2, 1700000060));
    s.Groups.SetWanted(2, 2);
    s.Groups.RestoreWins(2, 1);
    ASSERT_TRUE(s.Groups.Restore(
        {"100000001", 2, 1700000000, GroupSnipe::Sent, GroupEnd::Won, true, true}, 2));
    ASSERT_TRUE(s.Groups.Restore(
        {"100000002", 2, 1700000030, GroupSnipe::Cancelled, GroupEnd::Open, false, false}, 2));
    const std::string text = WriteSettingsText(s);
    EXPECT_EQ(text,
              "1 0 0 1 1 0 1 25 0 0\r\n4 groupwins 2 1\r\n"
              "5 100000001\tCamera\r\n6 2 1700000000 0\r\n4 group 2 2 sent won leading known\r\n"
              "5 100000002\tCamera\r\n6 0 1700000030 0\r\n4 group 2 2 cancelled open\r\n"
              "5 100000003\tCamera\r\n6 0 1700000060 1\r\n7 1\t$40.00\tK3\r\n4 group 2 2\r\n"
              "4 keytime 1699990000\r\n"
              "5 100000004\tCamera\r\n6 0 1700000090 1\r\n7 1\t$40.00\tK4\r\n");

    bool complete = false;
    const StoredSettings back = Read(text, &complete);
    EXPECT_TRUE(complete);
    ASSERT_EQ(back.AuctionCount, 4);
    EXPECT_EQ(back.KeyObtained[2], 1699990000);
    EXPECT_EQ(back.Groups.Wins(2), 1);
    EXPECT_EQ(back.Groups.Wanted(2), 2);
    EXPECT_EQ(back.Groups.GroupOf("100000004"), 0);
    const GroupMember* won = back.Groups.Member("100000001");
    ASSERT_NE(won, nullptr);
    EXPECT_EQ(won->Snipe, GroupSnipe::Sent);
    EXPECT_EQ(won->End, GroupEnd::Won);
    EXPECT_TRUE(won->Leading && won->ReplyKnown);
    EXPECT_EQ(back.Groups.Member("100000002")->Snipe, GroupSnipe::Cancelled);
    const GroupMember* prepared = back.Groups.Member("100000003");
    ASSERT_NE(prepared, nullptr);
    EXPECT_EQ(prepared->Snipe, GroupSnipe::Prepared);
    EXPECT_EQ(prepared->EndTime, 1700000060);
    EXPECT_EQ(WriteSettingsText(back), text);
}

// A hand-written file: the plain line on a prepared snipe, with the wanted count; lines
// that do not fit are skipped, and the file without groups stays as it always was.
TEST(SettingsFile, GroupLinesThatDoNotFitAreSkipped) {
    const std::string head = "1 0 0 1 1 0 1 25 0 0\r\n";
    const std::string snipe = "5 1\tA\r\n6 0 100 1\r\n7 1\t$1\tK\r\n";
    // The counterpart to the texts below: the same snipe with a group line that fits is taken, so
    // those lines are skipped for what is wrong with each of them.
    const StoredSettings plain = Read(head + snipe + "4 group 3 2\r\n");
    EXPECT_EQ(plain.Groups.GroupOf("1"), 3);
    EXPECT_EQ(plain.Groups.Wanted(3), 2);
    for (const std::string& odd :
         {head + "5 1\tA\r\n6 0 100 0\r\n4 group 3 1\r\n", // no snipe to group
          head + snipe + "4 group 0 1\r\n", head + snipe + "4 group 3 0\r\n",
          head + snipe + "4 group 10 1\r\n", head + snipe + "4 group 3\r\n",
          head + snipe + "4 group 3 1 sent\r\n", head + snipe + "4 group 3 1 flying open\r\n",
          head + "4 group 3 1\r\n" + snipe, head + "4 groupwins 3 1\r\n" + snipe}) {
        bool complete = false;
        const StoredSettings read = Read(odd, &complete);
        // A skipped group line is no damage: reading goes on to the end and reports true.
        EXPECT_TRUE(complete) << odd;
        EXPECT_EQ(read.AuctionCount, 1) << odd;
        EXPECT_EQ(read.Groups.GroupOf("1"), 0) << odd;
        EXPECT_EQ(read.Groups.Wins(3), 0) << odd;
        std::string withoutGroups;
        std::istringstream lines(odd);
        for (std::string line; std::getline(lines, line);) {
            // The prefix matches "4 group" and "4 groupwins" alike. Since getline cuts at the
            // newline only, the carriage return stays on the line, and adding "\n" restores the
            // original CRLF.
            if (line.rfind("4 group", 0) != 0) {
                withoutGroups += line + "\n";
            }
        }
        EXPECT_EQ(WriteSettingsText(read), withoutGroups) << odd;
    }
}

// A full list goes out and comes back unchanged. The texts stay within the lengths the reader
// keeps, the key being exactly 99 characters, so nothing may be cut.
TEST(SettingsFile, WatchListSurvivesARestart) {
    StoredSettings s = StartValues();
    for (int i = 0; i < MaxWatchedAuctions; ++i) {
        s.Auctions[i] = Record(std::to_string(200000000 + i).c_str(), "Title\twith tab",
                               UserRole::HighBidder, 1800000000LL + i);
    }
    // A single snipe in the middle adds one 7 line to the steady run of 5 and 6 lines. The records
    // after index 57 show that the reader finds its place again.
    s.Auctions[57].SnipeScheduled = 1;
    CopyField(s.Auctions[57].SnipeQuantity, "3");
    CopyField(s.Auctions[57].SnipeMaxBid, "$1,250.00");
    CopyField(s.Auctions[57].BidKey, std::string(99, 'K'));
    s.AuctionCount = MaxWatchedAuctions;

    bool complete = false;
    const StoredSettings back = Read(WriteSettingsText(s), &complete);
    EXPECT_TRUE(complete);
    ASSERT_EQ(back.AuctionCount, MaxWatchedAuctions);
    EXPECT_TRUE(back.SnipePending);
    for (int i = 0; i < MaxWatchedAuctions; ++i) {
        EXPECT_EQ(back.Auctions[i], s.Auctions[i]) << "record " << i;
    }
}

// Two different sets of defaults: the start values have 0 rows and NotifyAlmostOver off, while a
// missing file gives 4 rows and turns it on. An empty but existing text leaves the start values,
// as the Empty case shows.
TEST(SettingsFile, StartAndMissingFileValues) {
    const StoredSettings start = StartValues();
    EXPECT_EQ(start.VisibleRows, 0);
    EXPECT_FALSE(start.Settings.NotifyAlmostOver);
    EXPECT_EQ(start.Settings.SnipeOffset, 25);
    EXPECT_EQ(start.AuctionCount, 0);

    StoredSettings loaded = start;
    EXPECT_EQ(LoadSettingsFile("/nonexistent-dir/ls.cfg", loaded), SettingsFileState::Missing);
    EXPECT_EQ(loaded.VisibleRows, 4);
    ProgramSettings missing;
    missing.NotifyAlmostOver = true;
    EXPECT_EQ(loaded.Settings, missing);
    EXPECT_STREQ(loaded.UserId, "");
    EXPECT_EQ(loaded.AuctionCount, 0);
}

// Each test gets a directory of its own under the temporary directory. The process id in its name
// keeps test processes that run side by side from using the same file.
class SettingsFileOnDisk : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = std::filesystem::temp_directory_path() /
                ("lotsentry-settings-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_dir);
        m_path = (m_dir / "ls.cfg").string();
    }
    void TearDown() override {
        // A replaced write call would outlast its test and make later writes fail. TearDown also
        // runs after a failed ASSERT, so it is taken back in that case too.
        SetWriteCallForTests(nullptr);
        std::filesystem::remove_all(m_dir);
    }
    std::string Contents() const { return FileText(m_path); }

    std::filesystem::path m_dir;
    std::string m_path;
};

TEST_F(SettingsFileOnDisk, ReplacesTheFileAndReadsItBack) {
    // Puts a file in place first, so that the second write has to replace one and not merely
    // create it.
    ASSERT_TRUE(WriteFileAtomically(m_path, "old\r\n"));
    ASSERT_TRUE(WriteFileAtomically(m_path, ExampleFile));
    EXPECT_EQ(Contents(), ExampleFile);
    EXPECT_FALSE(std::filesystem::exists(m_path + ".tmp"));
    struct stat info {};
    ASSERT_EQ(::stat(m_path.c_str(), &info), 0);
    // The mask leaves the permission bits: the file may be read and written by its owner and by
    // nobody else.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    StoredSettings s;
    EXPECT_EQ(LoadSettingsFile(m_path, s), SettingsFileState::Read);
    EXPECT_EQ(s.ClockOffset, -120);
    EXPECT_EQ(s.AuctionCount, 1);
}

TEST_F(SettingsFileOnDisk, FailedWriteLeavesTheOldFileWhole) {
    const std::string old = WithCrLf(ExampleFile);
    ASSERT_TRUE(WriteFileAtomically(m_path, old));
    // The disk fills up after a few bytes of the new file.
    SetWriteCallForTests([](int fd, const void* data, std::size_t size) -> long {
        static thread_local bool wrote = false;
        if (!wrote) {
            wrote = true;
            return static_cast<long>(::write(fd, data, size < 8 ? size : 8));
        }
        errno = ENOSPC;
        return -1;
    });
    // 5000 bytes do not fit into the one short write allowed, so the failing second call is
    // certain to be reached. The old content must survive because the new bytes do not go into the
    // target itself.
    EXPECT_FALSE(WriteFileAtomically(m_path, std::string(5000, 'x')));
    EXPECT_EQ(Contents(), old);
    EXPECT_FALSE(std::filesystem::exists(m_path + ".tmp"));

    EXPECT_FALSE(WriteFileAtomically((m_dir / "missing" / "ls.cfg").string(), "text"));
}

} // namespace

namespace {

struct DamageCase {
    const char* name;
    std::string text;
    int auctions;
    // Each damaged line as "LINE:ITEM", in the order of the file.
    std::vector<std::string> damaged;
};

void PrintTo(const DamageCase& c, std::ostream* out) {
    *out << c.name;
}

class SettingsDamageReport : public ::testing::TestWithParam<DamageCase> {};

const std::string Head = "1 0 0 1 1 0 1 25 0 0\r\n";
const std::string Sniped1 = "5 100000001\tA\r\n6 0 100 1\r\n7 1\t$1\tK\r\n";

} // namespace

// What a damaged file loses is named by line and item; what it keeps writes out as a file
// that reads back without damage and writes out again the same.
TEST_P(SettingsDamageReport, NamesTheLinesAndTheFileSettles) {
    const DamageCase& c = GetParam();
    const StoredSettings s = Read(c.text);
    EXPECT_EQ(s.AuctionCount, c.auctions);
    std::vector<std::string> damaged;
    for (const SettingsDamage& d : s.Damaged) {
        damaged.push_back(std::to_string(d.Line) + ":" + d.ItemNumber);
    }
    EXPECT_EQ(damaged, c.damaged);

    const std::string written = WriteSettingsText(s);
    const StoredSettings again = Read(written);
    EXPECT_TRUE(again.Damaged.empty()) << written;
    EXPECT_EQ(WriteSettingsText(again), written);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsDamageReport,
    ::testing::Values(
        DamageCase{"NulStartsTheQuantity",
                   Head + "5 100000001\tA\r\n6 0 100 1\r\n7 " + std::string(1, '\0') +
                       "x\t$25.00\tKEYA\r\n",
                   1,
                   {"2:100000001"}},
        DamageCase{"ItemsDifferingByALoneCr",
                   Head + "5 100000001\rX\tA\r\n6 0 1 0\r\n5 100000001 X\tB\r\n6 0 2 0\r\n",
                   1,
                   {"4:100000001 X"}},
        DamageCase{"CutInsideTheItemNumber", Head + "5 1234567", 0, {"2:1234567"}},
        DamageCase{
            "CutAfterTheSnipeMark", Head + "5 100000001\tA\r\n6 0 100 1\r\n", 1, {"2:100000001"}},
        DamageCase{
            "EmptyKey", Head + "5 100000001\tA\r\n6 0 100 1\r\n7 1\t$1\t\r\n", 1, {"2:100000001"}},
        DamageCase{"UnknownKindNamesTheItemsAfterIt",
                   Head + "5 100000001\tA\r\n6 0 1 0\r\n9 x\r\n5 100000002\tB\r\n6 0 2 0\r\n",
                   1,
                   {"4:", "4:100000002"}},
        DamageCase{"GroupLineBeforeAnyAuction", Head + "4 group 1 1\r\n" + Sniped1, 1, {"2:"}},
        DamageCase{"GroupOutOfRange", Head + Sniped1 + "4 group 0 1\r\n", 1, {"5:100000001"}},
        DamageCase{"TallyOutOfRange",
                   Head + "4 groupwins 1 x\r\n" + Sniped1 + "4 group 1 2\r\n",
                   1,
                   {"2:"}},
        DamageCase{
            "TallyForAGroupWithoutMembers", Head + "4 groupwins 4 1\r\n" + Sniped1, 1, {"2:"}},
        DamageCase{"RepeatedGroupLine",
                   Head + "4 groupwins 1 1\r\n" + Sniped1 + "4 group 1 2\r\n4 group 1 2\r\n",
                   1,
                   {"7:100000001"}}));

// A member's group line twice after the tally: the tally stays, as it does for a second,
// lower tally line; members that disagree on the wanted count get the lowest.
TEST(SettingsFile, RepeatedGroupLinesNeverLowerTheTally) {
    const StoredSettings s = Read(Head + "4 groupwins 1 1\r\n" + Sniped1 +
                                  "4 group 1 2\r\n4 group 1 2\r\n4 groupwins 1 0\r\n" +
                                  "5 100000002\tB\r\n6 0 200 1\r\n7 1\t$1\tK\r\n4 group 1 3\r\n");
    EXPECT_EQ(s.Groups.Wins(1), 1);
    EXPECT_EQ(s.Groups.Wanted(1), 2);
    EXPECT_EQ(s.Groups.GroupOf("100000002"), 1);
    EXPECT_NE(WriteSettingsText(s).find("4 groupwins 1 1\r\n"), std::string::npos);
}

TEST(SettingsFile, DamageIsToldInOneText) {
    EXPECT_EQ(SettingsDamageText({}), "");
    EXPECT_EQ(
        SettingsDamageText(
            {{4, "100000001", "x"}, {4, "", "y"}, {9, "100000002", "z"}, {12, "100000001", "w"}}),
        "ls.cfg had damaged lines: 4, 9, 12.\n"
        "The items they touched: 100000001, 100000002.\n"
        "What could not be read was left out, and ls.cfg is written without it at exit.");
    std::vector<SettingsDamage> many;
    for (int line = 1; line <= 12; ++line) {
        many.push_back({line, "", "x"});
    }
    EXPECT_NE(SettingsDamageText(many).find("9, 10 and 2 more."), std::string::npos);
}
