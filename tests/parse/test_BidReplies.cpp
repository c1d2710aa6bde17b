/*
 * Checks the parsers of the site's bid replies and the calculation of the next bid.
 * ParseMakeBidReply finds the line that holds the bid key, ExtractBidKey takes the key out of that
 * line, and ParseAcceptBidReply sorts a reply into one of seven outcomes. Both reply parsers
 * ignore text that comes before the form. NextMinimumBid works from a price text alone.
 */
#include "BidReplies.h"
#include "ParseTestSupport.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

// The line feed matters: a key on the same line as the form tag is not seen, as the "<FORM>" + Key
// case shows.
const std::string Form = "<FORM ACTION=x><input name=q></FORM>\n";
const std::string Key = "<input type=hidden name=key value=\"K9\">";

TEST(ParseMakeBidReply, FindsTheKeyLineAfterTheFormAndTheReviewText) {
    // Code 1 needs both a key line and the review text, in either order. A problem line ends the
    // reading with 2 or 3, so a key after it is not found; everything else is 4. The key line is
    // filled in regardless of the code: a key without review text gives 4 and the line. Of two key
    // lines ahead of the review text, the later one wins.
    struct Case {
        std::string reply;
        int code;
        std::string line;
    } cases[] = {
        {ReadFixture("makebid_ok.html"), 1,
         "<input type=hidden name=key value=\"7f3a9c21d4e8b605\">"},
        {WithCrLf(ReadFixture("makebid_ok.html")), 1,
         "<input type=hidden name=key value=\"7f3a9c21d4e8b605\">\r"},
        {ReadFixture("makebid_low.html"), 2, ""},
        {Form + Key + "\nReview bid for x\n", 1, Key},
        {Form + "Review bid for x\n" + Key + "\n", 1, Key},
        {Form + Key + "\n" + Key + "2\nReview bid for x\n", 1, Key + "2"},
        {Form + "Problem with quantity\n", 3, ""},
        {Form + Key + "\nProblem with bid amount\nReview bid for x\n", 2, Key},
        {Form + "Review bid for x\nProblem with quantity\n" + Key + "\n", 3, ""},
        {"Problem with bid amount\n" + Form, 4, ""},
        {"Problem with bid amount\n" + Form + "Problem with quantity\n", 3, ""},
        {Key + "\nReview bid for x\n", 4, ""},
        {"<FORM>" + Key + "\nReview bid for x\n", 4, ""},
        {Form + Key + "\n", 4, Key},
        {Form + "Review bid for x\n", 4, ""},
        {"", 4, ""},
    };
    for (const Case& c : cases) {
        char line[KeyLineSize];
        // Filled with junk so that the empty results show the parser clearing the buffer itself.
        std::memset(line, 'q', sizeof line);
        EXPECT_EQ(ParseMakeBidReply(c.reply.c_str(), line), c.code) << c.reply;
        EXPECT_EQ(std::string(line), c.line) << c.reply;
    }
}

TEST(ParseMakeBidReply, AnOverlongKeyLineIsCutToTheBuffer) {
    const std::string reply =
        Form + "Review bid for x\n<input name=key value=\"" + std::string(3000, 'k') + "\">\n";
    char line[KeyLineSize];
    ASSERT_EQ(ParseMakeBidReply(reply.c_str(), line), 1);
    EXPECT_EQ(std::string(line).size(), 1023u);
    char key[100];
    EXPECT_FALSE(ExtractBidKey(line, key, sizeof key)); // its closing quote was cut off
    EXPECT_STREQ(key, "");
}

TEST(ExtractBidKey, TakesTheTextBetweenTheFirstTwoQuotes) {
    // The return value, not an empty key, tells of failure: two adjacent quotes succeed with an
    // empty key. A key of 150 characters is cut to 99 and still succeeds.
    struct Case {
        std::string line;
        bool ok;
        std::string key;
    } cases[] = {
        {"<input type=hidden name=key value=\"K\">", true, "K"},
        {"name=key value=\"a b\" other=\"c\"", true, "a b"},
        {"name=key value=\"\"", true, ""},
        {"name=key value=K", false, ""},
        {"name=key value=\"K", false, ""},
        {"", false, ""},
        {"name=key value=\"" + std::string(150, 'k') + "\"", true, std::string(99, 'k')},
    };
    for (const Case& c : cases) {
        char key[100] = "stale";
        EXPECT_EQ(ExtractBidKey(c.line.c_str(), key, sizeof key), c.ok) << c.line;
        EXPECT_EQ(std::string(key), c.key) << c.line;
    }
}

TEST(ParseAcceptBidReply, ClassifiesTheOutcomeAfterTheForm) {
    // The first line that matches decides, so "Cannot proceed" ahead of the high-bidder text gives
    // 5. Within one line the high-bidder text beats the outbid text. A reply that matches nothing
    // gives 7.
    struct Case {
        std::string reply;
        int outcome; // the snipe log's number
    } cases[] = {
        {ReadFixture("acceptbid_high.html"), 1},
        {ReadFixture("acceptbid_outbid.html"), 2},
        {Form + "Problem with bid amount\n", 3},
        {Form + "Problem with quantity\n", 4},
        {Form + "Cannot proceed: the auction has ended\n", 5},
        {Form + "Your user ID or password invalid\n", 6},
        {Form + "Thank you for bidding\n", 7},
        {Form + "outbid you, so you are the current high bidder no more\n", 1},
        {Form + "Cannot proceed\nare the current high bidder\n", 5},
        {"are the current high bidder\n" + Form, 7},
        {"are the current high bidder\n", 7},
        {"", 7},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(static_cast<int>(ParseAcceptBidReply(c.reply.c_str())), c.outcome) << c.reply;
    }
}

TEST(NextMinimumBid, AddsTheBandsIncrementInWholeCents) {
    // A price must begin with a dollar sign, otherwise the result is "no bids". The increment
    // follows the price: "$4.99" is 499 cents and gains 25, giving "5.24", while "$5.00" gains 50.
    // Digits past the second decimal are dropped, so "$0.999" counts as 99 cents. Long prices are
    // cut, commas included: "$1,234,567,890,123" is taken as 1,234,567,890 dollars and gains 100.
    struct Case {
        const char* price;
        const char* next;
    } cases[] = {
        {"$12.50", "13.00"},
        {"$0.99", "1.04"},
        {"$1,250.00", "1275.00"},
        {"$5000.00", "5100.00"},
        {"no bids", "no bids"},
        {"Dutch", "no bids"},
        {"", "no bids"},
        {"12.50", "no bids"},
        // band edges
        {"$0.00", "0.05"},
        {"$1.00", "1.25"},
        {"$4.99", "5.24"},
        {"$5.00", "5.50"},
        {"$24.99", "25.49"},
        {"$25.00", "26.00"},
        {"$99.99", "100.99"},
        {"$100.00", "102.50"},
        {"$249.99", "252.49"},
        {"$250.00", "255.00"},
        {"$499.99", "504.99"},
        {"$500.00", "510.00"},
        {"$999.99", "1009.99"},
        {"$1,000.00", "1025.00"},
        {"$2,499.99", "2524.99"},
        {"$2,500.00", "2550.00"},
        {"$4,999.99", "5049.99"},
        // single precision would propose a cent too little here
        {"$7.56", "8.06"},
        {"$15.53", "16.03"},
        {"$0.29", "0.34"},
        // loose forms
        {"$12.5", "13.00"},
        {"$12", "12.50"},
        {"$0.999", "1.04"},
        {"$", "0.05"},
        {"$abc", "0.05"},
        {"$3.00 (reserve met)", "3.25"},
        {"$1.2.3", "1.45"},
        {"$12345678901234567", "12345678901334.00"},
        {"$1,234,567,890,123", "1234567990.00"},
    };
    for (const Case& c : cases) {
        char out[32] = "";
        NextMinimumBid(c.price, out, sizeof out);
        EXPECT_STREQ(out, c.next) << c.price;
    }
    // Four characters and the terminator fit, so "1275.00" loses its point and cents.
    char small[5] = "";
    NextMinimumBid("$1,250.00", small, sizeof small);
    EXPECT_STREQ(small, "1275");
}

} // namespace
