/*
 * Checks the replies that list auctions and the one that gives a user's e-mail address.
 * ExtractTableRows keeps the table rows of a page, one to a line, and StripTagsTabbed replaces
 * markup by tabs between pieces of text. ReduceListPage makes such tabbed text from a whole page,
 * and both ListPageRejected and ParseItemList read that text, not the page. ParseEmailReply works
 * on the untabbed output of StripTags.
 */
#include "ItemPage.h"
#include "ListReplies.h"
#include "ParseTestSupport.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

std::string Rows(const std::string& source, std::size_t capacity = ListBufferSize) {
    std::vector<char> out(capacity + 8, '#');
    ExtractTableRows(source.c_str(), out.data(), capacity);
    EXPECT_EQ(out[capacity + 1], '#');
    return out.data();
}

std::string Tabbed(const std::string& source, std::size_t capacity = ListBufferSize) {
    std::vector<char> out(capacity + 8, '#');
    StripTagsTabbed(source.c_str(), out.data(), capacity);
    EXPECT_EQ(out[capacity + 1], '#');
    return out.data();
}

TEST(ExtractTableRows, KeepsEachLowercaseRowAsOneLine) {
    // Only an exact "<tr>" opens a row; uppercase tags and tags with attributes are passed over.
    // Line feeds inside a row become spaces, because a line feed marks the end of a row in the
    // output. A row without a lowercase closing tag runs to the end of the source and gets no line
    // feed.
    struct Case {
        std::string source;
        std::string rows;
    } cases[] = {
        {"x<table><tr><td>1</td></tr>y<tr>\n<td>2\n</td></tr></table>",
         "<tr><td>1</td></tr>\n<tr> <td>2 </td></tr>\n"},
        {"<TR><td>1</td></TR>", ""},
        {"<tr bgcolor=x><td>1</td></tr>", ""},
        {"<tr><td>1</TR>rest", "<tr><td>1</TR>rest"},
        {"<tr></tr><tr>></tr>", "<tr></tr>\n<tr>></tr>\n"},
        {"<t", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Rows(c.source), c.rows) << c.source;
    }
    // Capacity 8 leaves seven characters and the terminator.
    EXPECT_EQ(Rows("<tr>abcdef</tr>", 8), "<tr>abc");
    EXPECT_EQ(Rows("<tr>abcdef</tr>", 1), "");
}

TEST(StripTagsTabbed, StartsEveryPieceOfTextAfterATagWithATab) {
    // The tab waits for the first kept character after a tag, so two tags in a row give one tab
    // and a closing tag at the very end gives none. A line feed is such a character, hence the tab
    // before it in the first case. Tabs in the source are dropped, so a tab in the result marks a
    // new piece.
    struct Case {
        std::string source;
        std::string text;
    } cases[] = {
        {"<tr><td>123456789</td><td>Jul-20-99</td></tr>\n", "\t123456789\tJul-20-99\t\n"},
        {"<td>1</td>", "\t1"},
        {"<td><a href=x>1</a></td>", "\t1"},
        {"<td>\x01x</td>", "\tx"},
        {"lead<td>a\r\tb", "\tab"},
        {"<td>", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Tabbed(c.source), c.text) << c.source;
    }
}

TEST(StripTagsTabbed, WritesAtMostThirtyThousandCharacters) {
    std::string source;
    // 20,000 pieces of a tab and a letter would make 40,000 characters, so the limit has to cut
    // them.
    for (int i = 0; i < 20000; ++i) {
        source += "<td>a";
    }
    const std::string text = Tabbed(source);
    EXPECT_EQ(text.size(), TabbedTextLimit);
    EXPECT_EQ(text.substr(0, 4), "\ta\ta");
    EXPECT_EQ(Tabbed(source, 5), "\ta\ta");
}

TEST(ParseItemList, ReadsTheRowsOfAListPage) {
    char reduced[ListBufferSize];
    ReduceListPage(ReadFixture("list_page.html").c_str(), reduced);
    AuctionRecord records[MaxListRecords];
    for (AuctionRecord& r : records) {
        InitAuctionRecord(r);
    }
    ASSERT_EQ(ParseItemList(records, reduced), 4) << reduced;
    EXPECT_FALSE(ListPageRejected(reduced));

    struct Row {
        const char* item;
        const char* ends;
        const char* bid;
        const char* title;
        const char* bidder;
    } rows[] = {
        {"123456789", "12/25/26 18:30:00 PST", "$12.50", "Vintage brass pocket watch - runs well",
         "tickertock"},
        {"22233344", "12/29/26 08:00:00 PST", "No Bids", "Blue glass marbles, lot of 40",
         "No Bids yet"},
        {"55501234", "12/27/26 10:00:00 PST", "Dutch", "Ten packs of playing cards",
         "4 Dutch bids"},
        {"987650000", "12/08/26 10:00:00 PST", "$3.00", "Hidden Figures DVD", "invalid_ian"},
    };
    for (int i = 0; i < 4; ++i) {
        // The expected record starts out reset, so fields without a column, such as EndTime and
        // Seller, must come back as the parser received them.
        AuctionRecord expected;
        InitAuctionRecord(expected);
        CopyField(expected.ItemNumber, rows[i].item);
        CopyField(expected.EndsText, rows[i].ends);
        CopyField(expected.CurrentBid, rows[i].bid);
        CopyField(expected.Title, rows[i].title);
        CopyField(expected.HighBidder, rows[i].bidder);
        EXPECT_EQ(records[i], expected);
    }
}

TEST(ParseItemList, TakesPiecesInOrderAndStopsAtAnIncompleteRow) {
    // The pieces are item number, one that is not stored, end, bid, title and bidder. Tabs in a
    // row count as one, so an empty cell moves the later pieces forward. In the fourth case that
    // leaves five pieces instead of six, and reading stops with 0 although a complete row follows.
    // The heading, the empty line and the line starting with 12 are passed over instead. A bidder
    // of "No Bids" also replaces the bid.
    struct Case {
        std::string text;
        int count;
        const char* item;
        const char* ends;
        const char* bid;
        const char* title;
        const char* bidder;
    } cases[] = {
        {"\t1234\tx\ty\tz\tw\tv", 1, "1234", "y", "z", "w", "v"},
        {"\t1234\tx\ty\t$5.00\tw\tNo Bids", 1, "1234", "y", "No Bids", "w", "No Bids"},
        {"\t1234\tx\ty\t\t\tw\tv\textra\n", 1, "1234", "y", "w", "v", "extra"},
        {"\t1234\tx\ty\t\tw\tv\n\t5678\tx\ty\tz\tw\tv\n", 0, "", "", "", "", ""},
        {"\tItem\tx\ty\tz\tw\tv\n\n\t12\tx\n\t5678\tx\ty\tz\tw\tv\n", 1, "5678", "y", "z", "w",
         "v"},
        {"", 0, "", "", "", "", ""},
    };
    for (const Case& c : cases) {
        AuctionRecord records[MaxListRecords];
        for (AuctionRecord& r : records) {
            InitAuctionRecord(r);
            // No column feeds this field, so it must survive in every case.
            CopyField(r.Seller, "untouched");
        }
        EXPECT_EQ(ParseItemList(records, c.text.c_str()), c.count) << c.text;
        EXPECT_STREQ(records[0].ItemNumber, c.item) << c.text;
        EXPECT_STREQ(records[0].EndsText, c.ends) << c.text;
        EXPECT_STREQ(records[0].CurrentBid, c.bid) << c.text;
        EXPECT_STREQ(records[0].Title, c.title) << c.text;
        EXPECT_STREQ(records[0].HighBidder, c.bidder) << c.text;
        EXPECT_STREQ(records[0].Seller, "untouched") << c.text;
    }
}

// One list page row as the site renders it: item link, start, end, price, title, bidder.
std::string PageRow(const std::string& item, const std::string& title, const std::string& bidder) {
    return "<tr><td><a href=\"/aw-cgi/eBayISAPI.dll?ViewItem&item=" + item + "\">" + item +
           "</a></td><td>12/01/26</td><td>12/08/26 10:00:00 PST</td><td>$3.00</td><td>" + title +
           "</td><td>" + bidder + "</td></tr>\n";
}

// The heading row opens with a plain "<tr>" and so reaches the reduced text, where ParseItemList
// has to pass over it.
std::string ListPageWith(const std::string& rows, const std::string& user = "sniper") {
    return "<html><body><h2>Items bid on for " + user +
           "</h2>\n<table border=1>\n<tr><td><b>Item</b></td><td><b>Start</b></td>"
           "<td><b>End</b></td><td><b>Price</b></td><td><b>Title</b></td>"
           "<td><b>High Bidder</b></td></tr>\n" +
           rows + "</table>\n</body></html>\n";
}

TEST(ParseItemList, WordsInTitlesAndNamesNeitherHideARowNorRefuseThePage) {
    // A row is dropped when its bidder is the word Hidden alone, spaces around it aside;
    // "HiddenGem" and "Not Hidden" are ordinary names. Likewise "invalid" in a title or name does
    // not reject the page, while the site's refusal sentence does. A page without rows is no
    // refusal: it simply gives no items.
    struct Case {
        const char* name;
        std::string page;
        bool rejected;
        std::vector<std::string> items;
    } cases[] = {
        {"invalid in a title",
         ListPageWith(
             PageRow("200000001", "Folding wheelchair for an invalid, barely used", "bob")),
         false,
         {"200000001"}},
        {"Hidden in a title",
         ListPageWith(PageRow("200000002", "Hidden Figures DVD", "bob")),
         false,
         {"200000002"}},
        {"the words in bidder names",
         ListPageWith(PageRow("200000003", "Lamp", "invalid_ian") +
                      PageRow("200000004", "Vase", "HiddenGem") +
                      PageRow("200000005", "Rug", "Not Hidden")),
         false,
         {"200000003", "200000004", "200000005"}},
        // The heading is dropped with everything outside the rows; the user's own ID
        // reaches the text as the high bidder of the user's bids.
        {"a user ID with invalid in it",
         ListPageWith(PageRow("200000008", "Lamp", "invalidator"), "invalidator"),
         false,
         {"200000008"}},
        {"the hidden row among others",
         ListPageWith(PageRow("200000006", "Clock", " Hidden ") +
                      PageRow("200000007", "Bell", "bob")),
         false,
         {"200000007"}},
        {"the site's refusal",
         "<html><body><table border=0>\n<tr><td>The User ID you entered (nobody) is invalid. "
         "Please check it and try again.</td></tr>\n</table>\n</body></html>\n",
         true,
         {}},
        {"a page without rows",
         "<html><body><p>Something went wrong.</p></body></html>",
         false,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<char> reduced(ListBufferSize);
        ReduceListPage(c.page.c_str(), reduced.data());
        EXPECT_EQ(ListPageRejected(reduced.data()), c.rejected) << reduced.data();
        std::vector<AuctionRecord> records(MaxListRecords);
        for (AuctionRecord& r : records) {
            InitAuctionRecord(r);
        }
        const int count = ParseItemList(records.data(), reduced.data());
        std::vector<std::string> items;
        for (int i = 0; i < count; ++i) {
            items.emplace_back(records[static_cast<std::size_t>(i)].ItemNumber);
        }
        EXPECT_EQ(items, c.items);
    }
}

TEST(ParseItemList, StopsAfterNinetyNineRowsAndCutsLongPieces) {
    std::string page;
    // A row takes about 245 characters in tabbed form, so 99 rows need about 24,300 and fit the
    // text limit. What ends the list is the record limit.
    for (int i = 0; i < 150; ++i) {
        page += "<tr><td>" + std::to_string(100000000 + i) +
                "</td><td>s</td><td>12/25/26 18:30:00 PST</td><td>$1.00</td><td>" +
                std::string(200, 't') + "</td><td>b</td></tr>\n";
    }
    char reduced[ListBufferSize];
    ReduceListPage(page.c_str(), reduced);
    // One record more than the parser may fill, so that index 99 can show it was not touched.
    std::vector<AuctionRecord> records(MaxListRecords + 1);
    for (AuctionRecord& r : records) {
        InitAuctionRecord(r);
    }
    ASSERT_EQ(ParseItemList(records.data(), reduced), MaxListRecords);
    EXPECT_STREQ(records[98].ItemNumber, "100000098");
    EXPECT_EQ(std::string(records[98].Title), std::string(128, 't'));
    EXPECT_STREQ(records[99].ItemNumber, ""); // the 100th row is left alone
}

std::string StrippedReply(const std::string& raw) {
    std::vector<char> text(ListBufferSize);
    StripTags(raw.c_str(), text.data(), text.size());
    return text.data();
}

TEST(ParseEmailReply, TakesTheAddressAfterTheLinesFirstColon) {
    // The address starts two places after the line's first colon, which is why "via e-mail:x"
    // gives an empty one and why the "Note:" case returns the phrase as well. With several
    // matching lines the last one wins, but a line with nothing after the colon is ignored; alone,
    // it gives code 3.
    struct Case {
        std::string text;
        int code;
        std::string address;
    } cases[] = {
        {StrippedReply(ReadFixture("email_found.html")), 1, "clockfan@example.com"},
        {StrippedReply(WithCrLf(ReadFixture("email_found.html"))), 1, "clockfan@example.com"},
        {StrippedReply(ReadFixture("email_invalid.html")), 2, "before"},
        {"Contact via e-mail: a@b.c\n", 1, "a@b.c"},
        {"Note: contact via e-mail: a@b.c\n", 1, "contact via e-mail: a@b.c"},
        {"via e-mail: a@b.c\nvia e-mail: d@e.f\n", 1, "d@e.f"},
        {"via e-mail: a@b.c\nvia e-mail:\n", 1, "a@b.c"},
        {"via e-mail:x\n", 1, ""},
        {"via e-mail:\n", 3, "before"},
        {"Contact by post\n", 3, "before"},
        {"", 3, "before"},
        {"via e-mail: " + std::string(400, 'a'), 1, std::string(299, 'a')},
    };
    for (const Case& c : cases) {
        // The preset text shows that codes 2 and 3 leave the buffer as it was.
        char address[EmailAddressSize] = "before";
        EXPECT_EQ(ParseEmailReply(c.text.c_str(), address), c.code) << c.text;
        EXPECT_EQ(std::string(address), c.address) << c.text;
    }
}

} // namespace
