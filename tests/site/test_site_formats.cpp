// Amounts, increments, Pacific time, query strings and hashes of the site.
#include "BidReplies.h"
#include "Money.h"
#include "PacificTime.h"
#include "Query.h"
#include "ScopedTimeZone.h"
#include "Sha256.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>

TEST(SiteMoney, ParsesAmountsTheFormsSend) {
    const struct {
        const char* text;
        // Integer cents, or nullopt when the text is refused. A decimal point needs one or two
        // digits after it, a leading or trailing comma is refused, and 10000000.01 fails for being
        // one cent above ten million.
        std::optional<Cents> cents;
    } cases[] = {
        {"12", 1200},
        {"12.5", 1250},
        {"12.50", 1250},
        {"$1,250.00", 125000},
        {" 7.05 ", 705},
        {"0.01", 1},
        {"1,000,000", 100000000},
        {"", std::nullopt},
        {"$", std::nullopt},
        {"12.", std::nullopt},
        {"12.505", std::nullopt},
        {"-5", std::nullopt},
        {"1e3", std::nullopt},
        {",100", std::nullopt},
        {"10,", std::nullopt},
        {"99999999999", std::nullopt},
        {"10000000.01", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseAmount(c.text), c.cents) << c.text;
    EXPECT_EQ(FormatDollars(125000), "$1,250.00");
    EXPECT_EQ(FormatDollars(5), "$0.05");
    EXPECT_EQ(FormatDollars(100000000), "$1,000,000.00");
    EXPECT_EQ(FormatPlain(125005), "1250.05");
}

// The program proposes NextMinimumBid; the site must accept exactly that amount.
TEST(SiteMoney, IncrementsAgreeWithTheProgramsNextMinimumBid) {
    // Pairs such as 499 and 500 or 2499 and 2500 stand on both sides of a step, where a comparison
    // off by one cent would pick another increment.
    const Cents prices[] = {0,     5,      99,     100,    499,    500,    2499,
                            2500,  9999,   10000,  24999,  25000,  49999,  50000,
                            99999, 100000, 249999, 250000, 499999, 500000, 1234567};
    for (Cents price : prices) {
        char out[32];
        // The price goes through its page text, so 1234567 reaches the program as $12,345.67 and
        // the comma has to be read correctly.
        NextMinimumBid(FormatDollars(price).c_str(), out, sizeof out);
        EXPECT_EQ(std::string(out), FormatPlain(price + BidIncrement(price))) << price;
    }
}

// Checked against the C library's own Pacific zone rules.
TEST(SitePacificTime, MatchesTheZoneDatabaseAroundEverySwitch) {
    // localtime_r takes the zone from the process, so this must stay alive for the whole loop.
    const ScopedTimeZone pacific("America/Los_Angeles");
    // The 2024 instants trace both changes. 1710064799 is 01:59:59 PST and one second later it is
    // 03:00:00 PDT; 1730624399 is 01:59:59 PDT and one second later it is 01:00:00 PST. In autumn
    // an hour of clock readings repeats, and only the zone name tells the two apart.
    const std::int64_t instants[] = {0,
                                     946684799,
                                     952938000 - 1,
                                     952938000,
                                     972810000 - 1,
                                     972810000,
                                     1173603600 - 1,
                                     1173603600,
                                     1194163200 - 1,
                                     1194163200,
                                     1710064800 - 1,
                                     1710064800,
                                     1730624400 - 1,
                                     1730624400,
                                     1750000000,
                                     1767225599,
                                     4102444800};
    for (std::int64_t t : instants) {
        const std::time_t tt = static_cast<std::time_t>(t);
        std::tm tm{};
        localtime_r(&tt, &tm);
        char expected[64];
        // tm_mon counts from 0 and tm_year from 1900, so the year 2000 is held as 100 and printed
        // as 00. Instant 0 gives 12/31/69 16:00:00 PST.
        std::snprintf(expected, sizeof expected, "%02d/%02d/%02d %02d:%02d:%02d %s", tm.tm_mon + 1,
                      tm.tm_mday, tm.tm_year % 100, tm.tm_hour, tm.tm_min, tm.tm_sec,
                      tm.tm_isdst > 0 ? "PDT" : "PST");
        EXPECT_EQ(FormatSiteDate(t), expected) << t;
        std::strftime(expected, sizeof expected, "%a %b %d %H:%M:%S %Y", &tm);
        EXPECT_EQ(FormatOfficialTime(t), expected) << t;
    }
}

TEST(SiteQuery, SplitsCommandAndDecodesValues) {
    // Splitting comes before decoding: the escaped & and = in pass stay in its value and + becomes
    // a space, while the broken escapes in bad are kept as written.
    const Target t = ParseTarget("/aw-cgi/eBayISAPI.dll?AcceptBid&item=123&userid=a%20b"
                                 "&pass=p%26w%3D+x&maxbid=%241%2C250.00&bad=%zz%4");
    EXPECT_EQ(t.path, "/aw-cgi/eBayISAPI.dll");
    EXPECT_EQ(t.command, "AcceptBid");
    EXPECT_EQ(t.Get("userid"), "a b");
    EXPECT_EQ(t.Get("pass"), "p&w= x");
    EXPECT_EQ(t.Get("maxbid"), "$1,250.00");
    EXPECT_EQ(t.Get("bad"), "%zz%4");
    EXPECT_EQ(t.Get("missing", "1"), "1");
    // The command is the first parameter's name, with or without an equals sign after it.
    EXPECT_EQ(ParseTarget("/x?MakeBid=&item=5").command, "MakeBid");
    EXPECT_EQ(ParseTarget("/").command, "");
}

TEST(SiteQuery, MasksPasswordsAndTokensForTheLog) {
    EXPECT_EQ(MaskSecrets("/a?AcceptBid&item=1&userid=u&pass=s3cr%26t&maxbid=1"),
              "/a?AcceptBid&item=1&userid=u&pass=***&maxbid=1");
    EXPECT_EQ(MaskSecrets("/admin/clock?token=abc"), "/admin/clock?token=***");
    // Names are compared decoded, so p%61ss counts as pass, yet printed as they came. The whole
    // name must match, which leaves passport alone.
    EXPECT_EQ(MaskSecrets("/a?p%61ss=x&password=y"), "/a?p%61ss=***&password=***");
    EXPECT_EQ(MaskSecrets("/a?passport=x"), "/a?passport=x");
}

TEST(SiteHashes, KnownVectors) {
    EXPECT_EQ(ToHex(Sha256("abc")),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(ToHex(Sha256("")),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    // 1000 bytes fill 15 blocks of 64 and leave 40, which tests the step from block to block.
    EXPECT_EQ(ToHex(Sha256(std::string(1000, 'a'))),
              "41edece42d63e8d9bf515a9ba6932e1c20cbc9f5a5d134645adb5db1b9737ea3");
    EXPECT_EQ(ToHex(HmacSha256("key", "The quick brown fox jumps over the lazy dog")),
              "f7bc83f430538424b13298e6aa6fb143ef4d59a14946175997479dbc2d1a3cd8");
    // RFC 7914, PBKDF2-HMAC-SHA256 (first 32 bytes of the 64-byte output).
    EXPECT_EQ(ToHex(Pbkdf2Sha256("passwd", "salt", 1)),
              "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc");
    EXPECT_TRUE(ConstantTimeEquals("abc", "abc"));
    EXPECT_FALSE(ConstantTimeEquals("abc", "abd"));
    EXPECT_FALSE(ConstantTimeEquals("abc", "abcd"));
    EXPECT_FALSE(ConstantTimeEquals("", "a"));
}
