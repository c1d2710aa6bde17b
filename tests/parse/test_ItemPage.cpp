/*
 * Checks the reading of an item page from the raw reply to the filled record. StripTags turns the
 * page into plain text, LineReader shows how text is split into lines, and ParseItemPage takes the
 * line after a known label as that label's value. Records start from ListEntry() rather than
 * empty, so the cases also show which fields a page leaves alone.
 */
#include "ItemPage.h"
#include "LineReader.h"
#include "ParseTestSupport.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

std::string Strip(const std::string& raw, std::size_t capacity = 50000) {
    // The buffer is eight bytes longer than the capacity passed on, so a small overrun stays in
    // owned memory and shows once it changes the checked '#'.
    std::vector<char> out(capacity + 8, '#');
    StripTags(raw.c_str(), out.data(), capacity);
    EXPECT_EQ(out[capacity + 1], '#') << "wrote past the capacity";
    return std::string(out.data());
}

TEST(StripTags, DropsMarkupHeadersAndUnprintableBytes) {
    // Text counts only after the first tag, which is how the HTTP header disappears: "a<b>c" gives
    // "c", but "<p>a<b>c" gives "ac". Line feeds survive; tabs, carriage returns, control bytes
    // and bytes above ASCII are dropped, as is a '>' outside a tag. One literal is closed ahead of
    // its 'd' because the hex escape would otherwise take that letter as a further digit.
    struct Case {
        std::string raw;
        std::string stripped;
    } cases[] = {
        {"HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n<html><title>x</title>", "x"},
        {"a<b>c", "c"},
        {"<p>a<b>c", "ac"},
        {"", ""},
        {"no tag at all", ""},
        {"<p>a\r\nb\tc\x01"
         "d\x7f\xe9\xff"
         "e",
         "a\nbcde"},
        {"<p>a>b<<i>>c", "abc"},
        {"<p>\n<td></td>\n", "\n\n"},
        {"<p>text with an open <tag never closed", "text with an open "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Strip(c.raw), c.stripped) << c.raw;
    }
}

TEST(StripTags, CutsAtCapacityAndAlwaysTerminates) {
    // One place of the capacity belongs to the terminator, so capacity 4 keeps three letters.
    EXPECT_EQ(Strip("<p>abcdef", 4), "abc");
    EXPECT_EQ(Strip("<p>abcdef", 1), "");
    EXPECT_EQ(Strip("<p>abc", 4), "abc");
    const std::string big = "<p>" + std::string(60000, 'a');
    EXPECT_EQ(Strip(big).size(), 49999u);
}

TEST(KeepLeadingChars, EndsTheTextAtTheFirstForeignCharacter) {
    struct Case {
        const char* text;
        const char* set;
        const char* kept;
    } cases[] = {
        {"12345678 is the item", CountChars, "12345678"},
        {" 123", CountChars, ""},
        {"123", CountChars, "123"},
        {"", CountChars, ""},
        {"$1,250.00 (reserve met)", AmountChars, "$1,250.00"},
        {"abc", "", ""},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        KeepLeadingChars(text.data(), c.set);
        // Compared through c_str(): the cut puts a terminator into the buffer but does not change
        // the string's size().
        EXPECT_STREQ(text.c_str(), c.kept) << c.text;
    }
}

TEST(LineReader, SplitsAtLineFeedsAndEveryMaximumLength) {
    const std::string full(MaxLineLength, 'x');
    // A line feed right after a full-length piece belongs to that piece and yields no empty line.
    // A line feed at the very end does not start another line either, so "a" gives one line with
    // or without it.
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\n", {"a"}},
        {"a\n\nb", {"a", "", "b"}},
        {"\n", {""}},
        {full + "\nb", {full, "b"}},
        {full + "y\nb", {full, "y", "b"}},
        {full + full + full, {full, full, full}},
    };
    for (const Case& c : cases) {
        LineReader reader(c.text.c_str());
        std::vector<std::string> lines;
        std::string_view line;
        while (reader.Next(line)) {
            lines.emplace_back(line);
        }
        EXPECT_EQ(lines, c.lines) << c.text.substr(0, 20);
    }
}

// A record as the item refresh hands it over: known item number, old title, ratings
// and a scheduled snipe that the page read must leave alone.
AuctionRecord ListEntry() {
    AuctionRecord record;
    InitAuctionRecord(record);
    CopyField(record.ItemNumber, "123456789");
    CopyField(record.Title, "old title");
    // The two ratings differ, so a case can show that each stays in its own field when the page
    // gives none.
    CopyField(record.SellerRating, "(1)");
    CopyField(record.HighBidderRating, "(2)");
    CopyField(record.SnipeMaxBid, "20.00");
    CopyField(record.SnipeQuantity, "1");
    CopyField(record.BidKey, "K");
    record.SnipeScheduled = 1;
    // Expected() sets neither the end time nor the user's role, so a page read that changed them
    // would fail the comparison.
    record.EndTime = 12345;
    record.UserStatus = UserRole::Outbid;
    return record;
}

// Expected values for one fixture. They are initialized by position, so a change in the order of
// these members must be repeated in the table of pages.
struct PageFacts {
    const char* fixture;
    bool ok;
    const char* title;
    const char* currentBid;
    const char* firstBid;
    const char* quantity;
    const char* bidCount;
    const char* timeLeft;
    const char* location;
    const char* started;
    const char* ends;
    const char* seller;
    const char* sellerRating;
    const char* highBidder;
    const char* highBidderRating;
    const char* lowest;
    char reserve;
};

AuctionRecord Expected(const PageFacts& f) {
    // Starts from the same record the parser is given, so whatever is not overwritten below must
    // come through unchanged.
    AuctionRecord r = ListEntry();
    CopyField(r.Title, f.title);
    CopyField(r.CurrentBid, f.currentBid);
    CopyField(r.FirstBid, f.firstBid);
    CopyField(r.Quantity, f.quantity);
    CopyField(r.BidCount, f.bidCount);
    CopyField(r.TimeLeftText, f.timeLeft);
    CopyField(r.Location, f.location);
    CopyField(r.StartedText, f.started);
    CopyField(r.EndsText, f.ends);
    CopyField(r.Seller, f.seller);
    CopyField(r.SellerRating, f.sellerRating);
    CopyField(r.HighBidder, f.highBidder);
    CopyField(r.HighBidderRating, f.highBidderRating);
    CopyField(r.LowestBid, f.lowest);
    r.ReserveState = f.reserve;
    return r;
}

TEST(ParseItemPage, ReadsTheSitesPages) {
    // A Dutch auction has "Dutch" as its bid and "Dutch Auction" as its bidder, with the price in
    // LowestBid. Where the bidder has no rating, the "(2)" of the list entry remains.
    const PageFacts pages[] = {
        {"item_normal.html", true, "Vintage brass pocket watch - runs well", "$12.50", "$5.00", "1",
         "7", "2 days, 4 hours +", "Portland, Oregon", "12/18/26 09:15:00 PST",
         "12/25/26 18:30:00 PST", "clockfan", "(153)", "tickertock", "(27)", "", 'x'},
        {"item_reserve.html", true, "Oak writing desk", "$45.00", "$1.00", "1", "12",
         "3 hours, 10 mins", "Sacramento, CA", "12/15/26 20:00:00 PST", "12/22/26 20:00:00 PST",
         "woodshop", "(8)", "desklover", "(0)", "", 'n'},
        {"item_dutch.html", true, "Ten packs of playing cards", "Dutch", "", "10", "4",
         "5 days, 2 hours +", "Reno, NV", "12/20/26 10:00:00 PST", "12/27/26 10:00:00 PST",
         "cardshark", "(412)", "Dutch Auction", "(2)", "$2.25", 'x'},
        {"item_nobids.html", true, "Blue glass marbles, lot of 40", "no bids", "$9.99", "1", "0",
         "6 days, 23 hours +", "Eugene, OR", "12/22/26 08:00:00 PST", "12/29/26 08:00:00 PST",
         "marblemania", "(31)", "--", "(2)", "", 'x'},
    };
    for (const PageFacts& page : pages) {
        const std::string raw = ReadFixture(page.fixture);
        // StripTags drops carriage returns, so both line endings must give the same record.
        for (const std::string& wire : {raw, WithCrLf(raw)}) {
            AuctionRecord record = ListEntry();
            EXPECT_EQ(ParseItemPage(Strip(wire).c_str(), record), page.ok) << page.fixture;
            EXPECT_EQ(record, Expected(page)) << page.fixture;
        }
    }
}

struct Parsed {
    bool ok;
    AuctionRecord record;
};

// Stripped page text with the usual first line, seller and high bidder unless the
// case gives its own.
Parsed ParseText(const std::string& body) {
    Parsed parsed{false, ListEntry()};
    parsed.ok = ParseItemPage(body.c_str(), parsed.record);
    return parsed;
}

// Head takes up the first line, which is read only for the title. People supplies the seller and
// high bidder without which ParseItemPage returns false.
const std::string Head = "eBay item 1 - Widget\n";
const std::string People = "Seller (Rating)\njsmith (27)\nHigh bid\nbidder (5)\n";

TEST(ParseItemPage, LabelsMatchWholeLinesAndOnlyTheFirstGuardedOneCounts) {
    // The line after a label is its value even if it is a label itself: with "Currently" twice and
    // then "$3.00", the second "Currently" is the value, holds no amount and leaves "no bids". An
    // empty value leaves CurrentBid open for a later label. Once filled it is not replaced,
    // whereas a second "Lowest" does replace the first. A leading space empties an amount, and
    // "reserve not met" outweighs "reserve met" on the same line.
    struct Case {
        std::string body;
        const char* currentBid;
        const char* lowest;
        char reserve;
    } cases[] = {
        {"Currently \n$5.00\n", "no bids", "", 'x'},
        {" Currently\n$5.00\n", "no bids", "", 'x'},
        {"currently\n$5.00\n", "no bids", "", 'x'},
        {"Currently\nCurrently\n$3.00\n", "no bids", "", 'x'},
        {"Currently\n$3.00\nCurrently\n$4.00\n", "$3.00", "", 'x'},
        {"Currently\n\nCurrently\n$4.00\n", "$4.00", "", 'x'},
        {"Lowest\n$1.00\nLowest\n$2.00 each\n", "no bids", "$2.00", 'x'},
        {"Starts at\n$9.99\n", "no bids", "", 'x'},
        {"Starts at\n$9.99 (reserve met)\n", "no bids", "", 'y'},
        {"Currently\n$12.50 (reserve not yet met)\n", "$12.50", "", 'n'},
        {"Currently\n $12.50\n", "no bids", "", 'x'},
        {"Currently\n$123456789012345678\n", "$1234567890123", "", 'x'},
        {"Currently\n$1.00 reserve not met, reserve met\n", "$1.00", "", 'n'},
    };
    for (const Case& c : cases) {
        const Parsed parsed = ParseText(Head + c.body + People);
        EXPECT_TRUE(parsed.ok) << c.body;
        EXPECT_STREQ(parsed.record.CurrentBid, c.currentBid) << c.body;
        EXPECT_STREQ(parsed.record.LowestBid, c.lowest) << c.body;
        EXPECT_EQ(parsed.record.ReserveState, c.reserve) << c.body;
    }
}

TEST(ParseItemPage, SplitsNamesFromRatingsAndFailsWithoutSellerOrBidder) {
    // A rating starts at '(' and is closed even where the page leaves it open, so "b (9" gives
    // "(9)"; it is cut to seven characters. Without a '(' the old rating stays. The label "High
    // bids" points to a list instead of one bidder and is recorded as "Dutch Auction". Fields
    // found on a failing page stay filled, so a false result does not mean an unchanged record.
    struct Case {
        std::string body;
        bool ok;
        const char* seller;
        const char* sellerRating;
        const char* highBidder;
        const char* highBidderRating;
    } cases[] = {
        {"Seller (Rating)\njsmith (27) star\nHigh bid\nbidder\n", true, "jsmith", "(27)", "bidder",
         "(2)"},
        {"Seller (Rating)\n  jsmith\nHigh bid\n--\n", true, "jsmith", "(1)", "--", "(2)"},
        {"Seller (Rating)\njsmith )\nHigh bid\nb (9\n", true, "jsmith", "(1)", "b", "(9)"},
        {"Seller (Rating)\njsmith (12345678)\nHigh bid\nb\n", true, "jsmith", "(123456", "b",
         "(2)"},
        {"High bids\nsee list\nSeller (Rating)\nseller\n", true, "seller", "(1)", "Dutch Auction",
         "(2)"},
        {"High bid\nbidder\n", false, "", "(1)", "bidder", "(2)"},
        {"Seller (Rating)\n   \nHigh bid\nbidder\n", false, "   ", "(1)", "bidder", "(2)"},
        {"Seller (Rating)\njsmith\n", false, "jsmith", "(1)", "", "(2)"},
        {"Seller (Rating)\njsmith\nHigh bid\n\n", false, "jsmith", "(1)", "", "(2)"},
        {"Seller (Rating)\njsmith\nHigh bid\n", false, "jsmith", "(1)", "", "(2)"},
        {"Seller (Rating)\n", false, "", "(1)", "", "(2)"},
    };
    for (const Case& c : cases) {
        const Parsed parsed = ParseText(Head + c.body);
        EXPECT_EQ(parsed.ok, c.ok) << c.body;
        EXPECT_STREQ(parsed.record.Seller, c.seller) << c.body;
        EXPECT_STREQ(parsed.record.SellerRating, c.sellerRating) << c.body;
        EXPECT_STREQ(parsed.record.HighBidder, c.highBidder) << c.body;
        EXPECT_STREQ(parsed.record.HighBidderRating, c.highBidderRating) << c.body;
    }
}

TEST(ParseItemPage, TakesTheTitleFromTheFirstLineOnly) {
    // The title begins two characters after the first dash, so "-Widget" without its space loses
    // the W. A line with no dash, with nothing after it or without "eBay" in front keeps the old
    // title.
    struct Case {
        std::string first;
        std::string title;
    } cases[] = {
        {"eBay item 1 - Widget - blue", "Widget - blue"},
        {"eBay item 1 -Widget", "idget"},
        {"eBay item 1 -", "old title"},
        {"eBay item 1 Widget", "old title"},
        {"Item 1 - Widget", "old title"},
        {"", "old title"},
        {"eBay item 1 - " + std::string(200, 'w'), std::string(128, 'w')},
    };
    for (const Case& c : cases) {
        const Parsed parsed = ParseText(c.first + "\n" + People);
        EXPECT_TRUE(parsed.ok) << c.first;
        EXPECT_EQ(std::string(parsed.record.Title), c.title) << c.first;
    }
    // The title line is not looked up as a label.
    const Parsed labelFirst = ParseText("Currently\n$5.00\n" + People);
    EXPECT_STREQ(labelFirst.record.CurrentBid, "no bids");
}

TEST(ParseItemPage, CutsLongValuesAndReadsOverlongLinesInPieces) {
    const std::string longText(300, 'v');
    // 300 characters fit into one line, so the cuts to 100 and 50 come from the fields and not
    // from the line reader.
    const Parsed parsed = ParseText(Head + "Location\n" + longText + "\nTime left\n" + longText +
                                    "\n# of bids\n1234567890123456789 bids\n" + People);
    EXPECT_EQ(std::string(parsed.record.Location), longText.substr(0, 100));
    EXPECT_EQ(std::string(parsed.record.TimeLeftText), longText.substr(0, 50));
    EXPECT_STREQ(parsed.record.BidCount, "12345678901234");

    // 1,023 characters end a line: what follows reads as a line of its own.
    const Parsed split =
        ParseText(Head + std::string(MaxLineLength, 'x') + "Currently\n$7.00\n" + People);
    EXPECT_STREQ(split.record.CurrentBid, "$7.00");

    // A page without a single line feed is read without a fault and understood as nothing.
    const std::string flat(50000, 'a');
    AuctionRecord record = ListEntry();
    EXPECT_FALSE(ParseItemPage(flat.c_str(), record));
    // The placeholder is filled in even though the read as a whole has failed.
    EXPECT_STREQ(record.CurrentBid, "no bids");
}

} // namespace
