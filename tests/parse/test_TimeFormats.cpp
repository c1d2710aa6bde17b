/*
 * Checks the reading and writing of auction times: end dates, count-down, clock display, the
 * site's time page and monthly log names. Each test fixes the clock through a scoped object, and
 * the zone as well where local time matters. The offset is the site's wall clock minus the
 * computer's clock, in seconds; the time page yields it, and the count-down and clock display take
 * it in. One test runs that whole chain under four zones.
 */
#include "ParseTestSupport.h"
#include "TimeFormats.h"

#include <gtest/gtest.h>
#include <limits>
#include <string>

namespace {

// 22 December 2026, 17:00 UTC: "now" unless a test says otherwise.
constexpr std::time_t Now2026 = 1797958800;

struct Broken {
    int year, month, day, hour, minute, second;
};

// The zone in force at the call decides the result, so the caller's ScopedTimeZone must still be
// alive.
Broken LocalParts(std::time_t t) {
    std::tm tm{};
    EXPECT_NE(localtime_r(&t, &tm), nullptr);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

// In 2026 two-digit years cover 1976 to 2075, fifty back and forty-nine ahead: 75 becomes 2075 but
// 76 becomes 1976. Doubled separators count as one, and the zone name may be absent.
TEST(ParseEndTime, ReadsTwoDigitYearsInTheWindowAroundThisYear) {
    ScopedTimeZone zone("America/Los_Angeles");
    ScopedFakeTime now(Now2026);
    struct Case {
        const char* text;
        Broken when;
    } cases[] = {
        {"07/25/99 18:30:00 PDT", {1999, 7, 25, 18, 30, 0}},
        {"01/05/00 09:00:00 PST", {2000, 1, 5, 9, 0, 0}},
        {"01/05/24 09:00:00 PST", {2024, 1, 5, 9, 0, 0}},
        {"01/05/25 09:00:00 PST", {2025, 1, 5, 9, 0, 0}},
        {"01/05/75 09:00:00 PST", {2075, 1, 5, 9, 0, 0}}, // past 2038: 64-bit times
        {"01/05/76 09:00:00 PST", {1976, 1, 5, 9, 0, 0}},
        {"12/25/26 18:30:00", {2026, 12, 25, 18, 30, 0}},
        {"12//25/26  18::30:05 PST", {2026, 12, 25, 18, 30, 5}},
        {"12/25/2026 18:30:00 PST", {2026, 12, 25, 18, 30, 0}},
    };
    for (const Case& c : cases) {
        const std::time_t t = ParseEndTime(c.text);
        ASSERT_NE(t, -1) << c.text;
        const Broken got = LocalParts(t);
        EXPECT_EQ(got.year, c.when.year) << c.text;
        EXPECT_EQ(got.month, c.when.month) << c.text;
        EXPECT_EQ(got.day, c.when.day) << c.text;
        EXPECT_EQ(got.hour, c.when.hour) << c.text;
        EXPECT_EQ(got.minute, c.when.minute) << c.text;
        EXPECT_EQ(got.second, c.when.second) << c.text;
    }
}

// The hundred years start fifty before the current one. In 2090 they run from 2040 to 2139, so 25
// is 2125; in 1999 from 1949 to 2048, so 48 and 49 land on opposite ends.
TEST(ParseEndTime, TheWindowMovesWithTheClock) {
    ScopedTimeZone zone("UTC");
    {
        ScopedFakeTime now(LocalWallClockTime(2090, 6, 1, 0, 0, 0));
        EXPECT_EQ(LocalParts(ParseEndTime("01/05/25 09:00:00 PST")).year, 2125);
        EXPECT_EQ(LocalParts(ParseEndTime("01/05/40 09:00:00 PST")).year, 2040);
    }
    {
        ScopedFakeTime now(LocalWallClockTime(1999, 6, 1, 0, 0, 0));
        EXPECT_EQ(LocalParts(ParseEndTime("01/05/48 09:00:00 PST")).year, 2048);
        EXPECT_EQ(LocalParts(ParseEndTime("01/05/49 09:00:00 PST")).year, 1949);
    }
}

// A missing part gives -1, but so does a text that is too short: 1/1/99 1:1:1 has all six numbers
// and is still refused.
TEST(ParseEndTime, ShortOrIncompleteTextsGiveMinusOne) {
    ScopedTimeZone zone("America/Los_Angeles");
    ScopedFakeTime now(Now2026);
    for (const char* text : {"", "12/31/99 23:59", "1/1/99 1:1:1", "12/31/99 23:59:",
                             "no date here at all", "12/31/99/23:59:00 PST", "////////////// ::"}) {
        EXPECT_EQ(ParseEndTime(text), -1) << text;
    }
    // Only the first 49 characters are read: a seconds token beyond them is missing.
    const std::string padded = "12/31/99 " + std::string(40, ' ') + "23:59:00";
    // The date and its space take 9 characters and the padding 40, so the whole time starts just
    // past the 49 that are read.
    EXPECT_EQ(ParseEndTime(padded.c_str()), -1);
}

TEST(TimeLeft, CountsDownOnTheSitesClock) {
    ScopedFakeTime now(Now2026);
    const std::time_t offset = -3 * 3600 + 17; // the site's clock, seen from here
    struct Case {
        std::time_t seconds;
        const char* text;
    } cases[] = {
        {172800 + 3 * 3600, "2 days, 3 hrs"},
        {172800, "2 days, 0 hrs"},
        {172799, "1 day, 23 hrs"},
        {86400, "1 day, 0 hrs"},
        {86399, "23 hrs, 59 mins"},
        {3600, "1 hrs, 0 mins"},
        {3599, "59 mins, 59 secs"},
        {61, "1 mins, 1 secs"},
        {59, "59 seconds"},
        {0, "0 seconds"},
        {-1, "Auction Ended"},
        {-500000, "Auction Ended"},
        {400LL * 86400 * 365, "146000 days, 0 hrs"},
    };
    // The end is now plus offset plus the wanted seconds, so both functions must take the offset
    // off again. Cases sit on either side of a change of wording, such as 86400 and 86399; the
    // last, 12,614,400,000 seconds, does not fit in 32 bits.
    for (const Case& c : cases) {
        const std::time_t end = Now2026 + offset + c.seconds;
        char out[32] = "unchanged";
        EXPECT_EQ(FormatTimeLeft(end, offset, out, sizeof out), c.seconds) << c.text;
        EXPECT_STREQ(out, c.text);
        EXPECT_EQ(SecondsLeft(end, offset), c.seconds);
    }
    char out[32];
    FormatTimeLeft(-1, 0, out, sizeof out); // an unreadable end date
    EXPECT_STREQ(out, "Auction Ended");
    // Extreme values from a damaged file neither overflow nor count down.
    EXPECT_LT(SecondsLeft(std::numeric_limits<std::time_t>::min(), 10), 0);
    // Taking an offset of -10 from the largest value would pass the top of the type, so the result
    // must be kept in range.
    EXPECT_GT(SecondsLeft(std::numeric_limits<std::time_t>::max(), -10), 0);
}

// The offset is added to the clock before the zone applies: 01:46:40 UTC less 7200 seconds wraps
// to 23:46:40 of the day before, and Berlin's summer time turns 01:46:40 into 03:46:40.
TEST(FormatClock, ShowsTheSitesTimeOfDay) {
    ScopedFakeTime now(1000000000); // 2001-09-09 01:46:40 UTC
    char out[16] = "";
    {
        ScopedTimeZone zone("UTC");
        FormatClock(3600, out, sizeof out);
        EXPECT_STREQ(out, "02:46:40");
        FormatClock(-2 * 3600, out, sizeof out);
        EXPECT_STREQ(out, "23:46:40");
    }
    {
        ScopedTimeZone zone("Europe/Berlin");
        FormatClock(0, out, sizeof out);
        EXPECT_STREQ(out, "03:46:40");
    }
    char kept[16] = "kept";
    // This time falls in a year too large for the int in std::tm, so it cannot be broken down and
    // the buffer must keep its text.
    FormatClock(std::numeric_limits<std::time_t>::max() / 2, kept, sizeof kept);
    EXPECT_STREQ(kept, "kept");
}

TEST(ParseTimeShowReply, GivesTheOffsetToTheSitesWallClock) {
    ScopedTimeZone zone("America/Los_Angeles");
    ScopedFakeTime now(Now2026);
    std::time_t offset = 0;
    ASSERT_TRUE(ParseTimeShowReply(ReadFixture("timeshow.html").c_str(), offset));
    // In December 17:00 UTC is 09:00 in Los Angeles, so a page showing 09:15:30 gives an offset of
    // 930 seconds.
    EXPECT_EQ(offset, LocalWallClockTime(2026, 12, 22, 9, 15, 30) - Now2026);

    struct Case {
        const char* line;
        Broken when;
    } cases[] = {
        {"<font><b>Official time:</b> Tue Aug 03 12:34:56 1999 Pacific Time<br>",
         {1999, 8, 3, 12, 34, 56}},
        {"<a><b>c> Tue Nov 3 at12:x34:56 1999 Pacific Time<", {1999, 11, 3, 12, 34, 56}},
        {"<a><b>c> Tue Dez 30 01:02:03 2026 Pacific Time<", {2026, 12, 30, 1, 2, 3}},
    };
    // Adding the offset to now must return the printed date and time. Stray letters around the
    // numbers are passed over, Dez is read as month 12, and the weekday is not checked: 3 November
    // 1999 was a Wednesday.
    for (const Case& c : cases) {
        const std::string reply = std::string("HTTP/1.0 200 OK\r\n\r\n<html>\r\n") + c.line + "\n";
        ASSERT_TRUE(ParseTimeShowReply(reply.c_str(), offset)) << c.line;
        const Broken got = LocalParts(Now2026 + offset);
        EXPECT_EQ(got.year, c.when.year) << c.line;
        EXPECT_EQ(got.month, c.when.month) << c.line;
        EXPECT_EQ(got.day, c.when.day) << c.line;
        EXPECT_EQ(got.hour, c.when.hour) << c.line;
        EXPECT_EQ(got.minute, c.when.minute) << c.line;
        EXPECT_EQ(got.second, c.when.second) << c.line;
    }
}

TEST(ParseTimeShowReply, AReplyWithoutAReadableTimeLineLeavesTheOffset) {
    ScopedTimeZone zone("America/Los_Angeles");
    ScopedFakeTime now(Now2026);
    const char* replies[] = {
        "",
        "HTTP/1.0 200 OK\r\n\r\n<html><body>Official time: unavailable</body></html>\n",
        "Pacific Time\n",
        "<a><b>c> Tue Aug 03 12:34:56\n Pacific Time",
        "<a><b>c> Tue Aug 03 1:34:56 1999 Pacific Time<",
        "<a><b>c> Tue Aug 03 12:34:5 1999 Pacific Time<",
        "<a><b>c> Tue Aug 03 12:3x:56 1999 Pacific Time<",
        "<a><b>c> Tue Aug 03 24:00:00 1999 Pacific Time<",
        "<a><b>c> Tue Aug 00 12:00:00 1999 Pacific Time<",
        "<a><b>c> Tue Aug 03 12:34:56 Pacific Time<",
        // Only the first line with the marker counts.
        "<p>All times in Pacific Time</p>\n<a><b>c> Tue Aug 03 12:34:56 1999 Pacific Time<\n",
    };
    for (const char* reply : replies) {
        // Starting from a recognisable value shows that a refused reply writes nothing, so a
        // caller's earlier offset survives.
        std::time_t offset = 4242;
        EXPECT_FALSE(ParseTimeShowReply(reply, offset)) << reply;
        EXPECT_EQ(offset, 4242) << reply;
    }
}

// Whatever the computer's zone, an end time and the site's time read the same way give
// the site's own count-down.
TEST(ParseTimeShowReply, ZoneEffectsCancelInTheCountDown) {
    for (const char* zoneName : {"America/Los_Angeles", "Europe/Berlin", "UTC", "Asia/Tokyo"}) {
        ScopedTimeZone zone(zoneName);
        // The offset is measured from this same wrong clock, so the 12345 seconds drop out when
        // the two are added.
        ScopedFakeTime now(Now2026 + 12345); // the computer's clock is off as well
        std::time_t offset = 0;
        ASSERT_TRUE(ParseTimeShowReply(
            "<font><b>Official time:</b> Tue Dec 22 09:15:30 2026 Pacific Time<br>\n", offset));
        // PST is not converted: this text and the site's time are both read as local wall-clock
        // times, so the zone cancels. From 09:15:30 to 09:25:35 is 605 seconds.
        const std::time_t end = ParseEndTime("12/22/26 09:25:35 PST");
        EXPECT_EQ(SecondsLeft(end, offset), 605) << zoneName;
        char clock[16] = "";
        FormatClock(offset, clock, sizeof clock);
        EXPECT_STREQ(clock, "09:15:30") << zoneName;
    }
}

TEST(MakeLogFileName, NamesThisAndLastMonthsLog) {
    ScopedTimeZone zone("UTC");
    struct Case {
        Broken now;
        const char* directory;
        const char* name;
        bool current;
        const char* file;
    } cases[] = {
        {{1999, 7, 15, 12, 0, 0}, "", "snipe", true, "snipe7_99.txt"},
        {{1999, 12, 15, 12, 0, 0}, "", "log", true, "log12_99.txt"},
        {{2000, 1, 15, 12, 0, 0}, "", "snipe", true, "snipe1_00.txt"},
        {{2000, 1, 15, 12, 0, 0}, "", "snipe", false, "snipe12_99.txt"},
        {{2010, 3, 1, 0, 0, 0}, "", "log", true, "log3_10.txt"},
        {{2010, 3, 1, 0, 0, 0}, "", "log", false, "log2_10.txt"},
        {{2109, 1, 31, 23, 59, 59}, "logs/", "log", false, "logs/log12_08.txt"},
    };
    // With current false, January steps back to December of the year before: January 2109 gives
    // 12_08. The month has no leading zero, the year has two digits, and the directory must bring
    // its own slash.
    for (const Case& c : cases) {
        ScopedFakeTime now(LocalWallClockTime(c.now.year, c.now.month, c.now.day, c.now.hour,
                                              c.now.minute, c.now.second));
        char out[40] = "";
        MakeLogFileName(c.directory, c.name, out, sizeof out, c.current);
        EXPECT_STREQ(out, c.file);
    }
}

} // namespace
