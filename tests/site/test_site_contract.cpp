// The program's own readers read what the site serves and find the facts it holds.
#include "AuctionRecord.h"
#include "BidReplies.h"
#include "Clock.h"
#include "ItemPage.h"
#include "ListReplies.h"
#include "PacificTime.h"
#include "SiteTestKit.h"
#include "TimeFormats.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// Bid amounts are maximums, and the tests rest on the prices they lead to. On 100000002 alice's
// 20.00 beats bob's 12.00, so the price is 12.00 plus the 0.50 increment, $12.50. On 100000003 a
// 30.00 bid stays under the 50.00 reserve and the price stays at the first bid of $5.00; on
// 100000004 a 75.00 bid lifts it to the reserve, $50.00. On 100000006 the two bids ask for 12 of
// 10 lamps, so the lowest successful bid is 2.50.
const char* Catalogue = R"({
  "users": [{"id": "seller", "password": "sell-pw", "rating": 153},
            {"id": "alice", "password": "alice-pw", "email": "alice@example.com", "rating": 27},
            {"id": "bob", "password": "bob-pw", "email": "bob@example.net", "rating": -2},
            {"id": "carol", "password": "carol-pw", "rating": 0}],
  "items": [
    {"item": "100000001", "title": "No bids yet", "seller": "seller", "location": "Portland, Oregon",
     "first_bid": "5.00", "ends_in": 3600},
    {"item": "100000002", "title": "Two bids - a dash", "seller": "seller", "first_bid": "5.00",
     "ends_in": 7200},
    {"item": "100000003", "title": "Reserve not met", "seller": "seller", "first_bid": "5.00",
     "reserve": "50.00", "ends_in": 7200},
    {"item": "100000004", "title": "Reserve met", "seller": "seller", "first_bid": "5.00",
     "reserve": "50.00", "ends_in": 7200},
    {"item": "100000005", "title": "Reserve, no bids", "seller": "seller", "first_bid": "5.00",
     "reserve": "50.00", "ends_in": 7200},
    {"item": "100000006", "title": "Ten lamps", "seller": "seller", "first_bid": "2.00",
     "quantity": 10, "ends_in": 7200},
    {"item": "100000007", "title": "Ended auction", "seller": "seller", "first_bid": "1.00",
     "starts_in": -7200, "ends_in": -60},
    {"item": "10000008", "title": "Eight digits, sold by alice", "seller": "alice",
     "first_bid": "3.00", "ends_in": 90000}],
  "bids": [
    {"item": "100000002", "bidder": "alice", "amount": "20.00"},
    {"item": "100000002", "bidder": "bob", "amount": "12.00"},
    {"item": "100000003", "bidder": "bob", "amount": "30.00"},
    {"item": "100000004", "bidder": "alice", "amount": "75.00"},
    {"item": "100000006", "bidder": "alice", "amount": "3.00", "quantity": 6},
    {"item": "100000006", "bidder": "bob", "amount": "2.50", "quantity": 6}]
})";

struct ContractFixture : ::testing::Test {
    SiteFixture site;
    void SetUp() override {
        // Seed the ended auction while it was running, then let the clock reach now.
        site.Seed(Catalogue);
        // Pins the readers' clock to the site's wall clock, in whole seconds, so that the offset
        // TimeShow gives comes from the site's own shift and not from time passing in the test.
        SetFakeTime(static_cast<std::time_t>(site.WallMs() / 1000));
    }
    void TearDown() override { ClearFakeTime(); }

    // The query goes into the URL as written, so callers escape it themselves, and the reply keeps
    // its status line and headers, which the size checks count.
    std::string Get(const std::string& query) {
        return RawGet(site.Port(), "/aw-cgi/eBayISAPI.dll?" + query).data;
    }

    // What the item refresh does: strip the raw reply, read the page.
    bool ReadItem(const std::string& item, AuctionRecord& record, std::string* raw = nullptr) {
        const std::string reply = Get("ViewItem&item=" + item);
        if (raw)
            *raw = reply;
        std::vector<char> text(50000);
        StripTags(reply.c_str(), text.data(), text.size());
        // The record is reset first because tests read several pages into the same one; a field
        // missing from the new page could otherwise keep the last page's text.
        InitAuctionRecord(record);
        return ParseItemPage(text.data(), record);
    }
};

} // namespace

TEST_F(ContractFixture, ItemPagesCarryEveryFactTheSiteHolds) {
    const struct {
        const char* item;
        const char* title;
        const char* currentBid;
        const char* highBidder;
        const char* highRating;
        const char* bidCount;
        // x means no reserve price, n a reserve not yet met, y one that is met.
        char reserve;
        const char* quantity;
        const char* lowest;
    } cases[] = {
        {"100000001", "No bids yet", "no bids", "--", "", "0", 'x', "1", ""},
        {"100000002", "Two bids - a dash", "$12.50", "alice", "(27)", "2", 'x', "1", ""},
        {"100000003", "Reserve not met", "$5.00", "bob", "(-2)", "1", 'n', "1", ""},
        {"100000004", "Reserve met", "$50.00", "alice", "(27)", "1", 'y', "1", ""},
        {"100000005", "Reserve, no bids", "no bids", "--", "", "0", 'n', "1", ""},
        {"100000006", "Ten lamps", "Dutch", "Dutch Auction", "", "2", 'x', "10", "$2.50"},
        {"100000007", "Ended auction", "no bids", "--", "", "0", 'x', "1", ""},
        {"10000008", "Eight digits, sold by alice", "no bids", "--", "", "0", 'x', "1", ""},
    };
    for (const auto& c : cases) {
        AuctionRecord r;
        std::string raw;
        ASSERT_TRUE(ReadItem(c.item, r, &raw)) << c.item;
        EXPECT_GE(raw.size(), 5000u) << c.item; // status line and headers count
        // The market's own facts supply the expected first bid, seller and times, since the start
        // and end depend on when the catalogue was seeded.
        const auto view = site.GetMarket().ViewItem(c.item);
        ASSERT_TRUE(view);
        EXPECT_STREQ(r.Title, c.title) << c.item;
        EXPECT_STREQ(r.CurrentBid, c.currentBid) << c.item;
        EXPECT_STREQ(r.HighBidder, c.highBidder) << c.item;
        EXPECT_STREQ(r.HighBidderRating, c.highRating) << c.item;
        EXPECT_STREQ(r.BidCount, c.bidCount) << c.item;
        EXPECT_EQ(r.ReserveState, c.reserve) << c.item;
        EXPECT_STREQ(r.Quantity, c.quantity) << c.item;
        EXPECT_STREQ(r.LowestBid, c.lowest) << c.item;
        EXPECT_STREQ(r.FirstBid, FormatDollars(view->facts.firstBid).c_str()) << c.item;
        EXPECT_STREQ(r.Seller, view->facts.seller.c_str()) << c.item;
        EXPECT_STREQ(r.SellerRating, view->facts.seller == "alice" ? "(27)" : "(153)") << c.item;
        EXPECT_STRNE(r.TimeLeftText, "") << c.item;
        // Read as local time in Pacific time, the end text gives the site's end exactly.
        EXPECT_EQ(ParseEndTime(r.EndsText), view->facts.endTime) << r.EndsText;
        EXPECT_EQ(ParseEndTime(r.StartedText), view->facts.startTime) << r.StartedText;
    }
    AuctionRecord r;
    ASSERT_TRUE(ReadItem("100000001", r));
    EXPECT_STREQ(r.Location, "Portland, Oregon");
    ASSERT_TRUE(ReadItem("100000007", r));
    EXPECT_STREQ(r.TimeLeftText, "Auction has ended.");
}

TEST_F(ContractFixture, ByteCountsTellPagesFromErrorsTheWayTheProgramCountsThem) {
    // Unknown, short, empty and NUL-bearing item numbers all get a reply between 1,000 and 4,999
    // bytes, the range read as an error page. The %00 case shows that a zero byte in the number
    // does not cut the reply short.
    for (const char* item : {"999999999", "12345678", "1", "", "abc%00def"}) {
        const RawExchange reply =
            RawGet(site.Port(), "/aw-cgi/eBayISAPI.dll?ViewItem&item=" + std::string(item));
        EXPECT_GE(reply.data.size(), 1000u) << item;
        EXPECT_LT(reply.data.size(), 5000u) << item;
    }
    // A long title and description still give one page of the usual shape.
    ASSERT_EQ(site.Admin("/admin/items/create?seller=alice&first_bid=1&ends_in=99&title=" +
                         std::string(128, 'T') + "&description=" + std::string(3000, 'd'))
                  .value("item", ""),
              "100000008"); // after the highest number, whatever its length
    AuctionRecord r;
    ASSERT_TRUE(ReadItem("100000008", r));
    EXPECT_EQ(std::string(r.Title), std::string(128, 'T'));
    // Every page a reader checks against the 1,000-byte minimum clears it.
    for (const char* query :
         {"TimeShow", "ViewListedItems&userid=carol", "ViewBidItems&userid=x",
          "ReturnUserEmail&requested=bob&userid=alice&pass=no", "MakeBid&item=1&maxbid=1&quant=1"})
        EXPECT_GE(Get(query).size(), 1000u) << query;
}

TEST_F(ContractFixture, MakeBidAndAcceptBidOutcomesAsTheBidReadersSeeThem) {
    char line[KeyLineSize];
    // Asks for a review of the bid and returns the reader's verdict: 1 accepted with a key, 2
    // amount too low, 3 wrong quantity, 4 neither verdict nor key. The key is stored only on 1, so
    // after another code the caller still holds its old one.
    const auto makeBid = [&](const std::string& item, const std::string& amount,
                             const std::string& quantity, std::string* key) {
        const int code = ParseMakeBidReply(
            Get("MakeBid&item=" + item + "&maxbid=" + amount + "&quant=" + quantity).c_str(), line);
        if (key && code == 1) {
            char k[100];
            EXPECT_TRUE(ExtractBidKey(line, k, sizeof k));
            *key = k;
        }
        return code;
    };
    // Sends the reviewed bid with its key and login. Among the codes expected below, 1 is high
    // bidder, 2 outbid, 3 amount too low by now, 4 bad quantity, 5 auction ended, 6 login refused,
    // and 7 is what a used key gets.
    const auto acceptBid = [&](const std::string& item, const std::string& key,
                               const std::string& user, const std::string& pass,
                               const std::string& amount, const std::string& quantity) {
        return static_cast<int>(
            ParseAcceptBidReply(Get("AcceptBid&item=" + item + "&key=" + key + "&userid=" + user +
                                    "&pass=" + pass + "&maxbid=" + amount + "&quant=" + quantity)
                                    .c_str()));
    };
    std::string key;
    EXPECT_EQ(makeBid("100000002", "12.50", "1", nullptr), 2); // below 13.00
    EXPECT_EQ(makeBid("100000002", "13.00", "2", nullptr), 3);
    EXPECT_EQ(makeBid("100000007", "13.00", "1", nullptr), 4); // ended: no key, no verdict
    EXPECT_EQ(makeBid("999999999", "13.00", "1", nullptr), 4);

    // The program proposes NextMinimumBid of the page's price; the site takes it.
    AuctionRecord r;
    ASSERT_TRUE(ReadItem("100000002", r));
    char proposal[15];
    // The page shows $12.50, so the proposal is 13.00. It is a valid bid but alice's maximum is
    // 20.00, hence outbid and not high bidder.
    NextMinimumBid(r.CurrentBid, proposal, sizeof proposal);
    ASSERT_EQ(makeBid("100000002", proposal, "1", &key), 1);
    EXPECT_EQ(acceptBid("100000002", key, "carol", "carol-pw", proposal, "1"), 2); // alice leads

    ASSERT_EQ(makeBid("100000002", "40.00", "1", &key), 1);
    // A wrong password must leave the key usable: the same key wins in the next call and is spent
    // by that success.
    EXPECT_EQ(acceptBid("100000002", key, "carol", "wrong", "40.00", "1"), 6);
    EXPECT_EQ(acceptBid("100000002", key, "carol", "carol-pw", "40.00", "1"), 1);
    EXPECT_EQ(acceptBid("100000002", key, "carol", "carol-pw", "40.00", "1"), 7); // key used

    // Reviewed at 41.00, but bob's higher bid comes first.
    ASSERT_EQ(makeBid("100000002", "41.00", "1", &key), 1);
    // Goes straight to the market without a key; 9000 is in cents, so bob's 90.00 passes carol's
    // 40.00 maximum and lifts the price until 41.00 is no longer enough.
    ASSERT_EQ(site.GetMarket().PlaceBidAs("bob", "100000002", 9000, 1).outcome,
              BidOutcome::HighBidder);
    EXPECT_EQ(acceptBid("100000002", key, "alice", "alice-pw", "41.00", "1"), 3);
    // The key survived the refusal above, and the quantity of 0 is reported although the amount is
    // still too low.
    EXPECT_EQ(acceptBid("100000002", key, "alice", "alice-pw", "41.00", "0"), 4);

    // Dutch: six of ten lamps for alice at 3.00, six for bob at 2.50; carol's four at
    // 3.00 push bob out and the lowest successful bid up.
    ASSERT_EQ(makeBid("100000006", "3.00", "4", &key), 1);
    EXPECT_EQ(acceptBid("100000006", key, "carol", "carol-pw", "3.00", "4"), 1);
    ASSERT_TRUE(ReadItem("100000006", r));
    EXPECT_STREQ(r.LowestBid, "$3.00");
    EXPECT_EQ(makeBid("100000006", "3.00", "1", nullptr), 2); // now 3.25 at least

    // Snipe prepared in time, sent after the end.
    ASSERT_EQ(makeBid("100000001", "6.00", "1", &key), 1);
    site.AdvanceWall(3600 * 1000);
    EXPECT_EQ(acceptBid("100000001", key, "alice", "alice-pw", "6.00", "1"), 5);
    EXPECT_EQ(acceptBid("100000001", key, "seller", "sell-pw", "6.00", "1"), 7);
}

TEST_F(ContractFixture, TimeShowGivesTheSiteClockOffset) {
    // Zero, a small step forward and 200 days back, which can land on the other side of a daylight
    // saving change. The expected offset is read from the market's clock, so it does not matter
    // whether moves add up.
    for (std::int64_t move : {0, 90, -86400 * 200}) {
        site.GetMarket().MoveClock(move);
        std::time_t offset = 12345;
        ASSERT_TRUE(ParseTimeShowReply(Get("TimeShow").c_str(), offset)) << move;
        EXPECT_EQ(offset, site.GetMarket().Clock().OffsetMs() / 1000) << move;
    }
}

TEST_F(ContractFixture, ListPagesGiveOneRecordPerRunningAuction) {
    // Reduces the raw page to text, parses it into blank records and cuts the vector to the number
    // found. ParseItemList gets a plain pointer, so the vector is first given MaxListRecords
    // entries to write into. The reduced text is returned for ListPageRejected.
    const auto readList = [&](const std::string& query, std::vector<AuctionRecord>& records) {
        std::vector<char> text(ListBufferSize);
        ReduceListPage(Get(query).c_str(), text.data());
        records.assign(MaxListRecords, AuctionRecord{});
        for (auto& record : records)
            InitAuctionRecord(record);
        const int count = ParseItemList(records.data(), text.data());
        records.resize(count);
        return std::string(text.data());
    };
    std::vector<AuctionRecord> rows;
    std::string text = readList("ViewListedItems&userid=seller&completed=0&sort=3&since=-1", rows);
    EXPECT_FALSE(ListPageRejected(text.c_str()));
    ASSERT_EQ(rows.size(), 6u); // the ended auction and alice's are not listed
    const struct {
        const char* item;
        const char* currentBid;
        // The list says No Bids and Dutch bids where the item page gives -- and Dutch Auction.
        const char* highBidder;
    } expected[] = {
        {"100000001", "No Bids", "No Bids"}, {"100000002", "$12.50", "alice"},
        {"100000003", "$5.00", "bob"},       {"100000004", "$50.00", "alice"},
        {"100000005", "No Bids", "No Bids"}, {"100000006", "Dutch", "Dutch bids"},
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto view = site.GetMarket().ViewItem(expected[i].item);
        EXPECT_STREQ(rows[i].ItemNumber, expected[i].item);
        EXPECT_STREQ(rows[i].CurrentBid, expected[i].currentBid) << i;
        EXPECT_STREQ(rows[i].HighBidder, expected[i].highBidder) << i;
        EXPECT_STREQ(rows[i].Title, view->facts.title.c_str()) << i;
        EXPECT_EQ(ParseEndTime(rows[i].EndsText), view->facts.endTime) << i;
    }
    readList("ViewBidItems&userid=alice&completed=0&all=1&rows=0", rows);
    // bob alone bid on 100000003, so alice's list skips it.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_STREQ(rows[0].ItemNumber, "100000002");
    EXPECT_STREQ(rows[1].ItemNumber, "100000004");
    EXPECT_STREQ(rows[2].ItemNumber, "100000006");

    // A known user without bids gives an empty list, which must not be taken for a rejected
    // request.
    EXPECT_FALSE(ListPageRejected(
        readList("ViewBidItems&userid=carol&completed=0&all=1&rows=0", rows).c_str()));
    EXPECT_TRUE(rows.empty());
    for (const char* user : {"nobody", "", "a%20b", "invalid"})
        EXPECT_TRUE(
            ListPageRejected(readList(std::string("ViewListedItems&userid=") + user, rows).c_str()))
            << user;
}

TEST_F(ContractFixture, EmailRepliesGiveTheAddressOrTheReason) {
    const auto email = [&](const std::string& query, std::string& address) {
        const std::string reply = Get("ReturnUserEmail&" + query);
        std::vector<char> text(50000);
        StripTags(reply.c_str(), text.data(), text.size());
        char out[EmailAddressSize] = "";
        const int code = ParseEmailReply(text.data(), out);
        address = out;
        return code;
    };
    std::string address;
    EXPECT_EQ(email("requested=bob&userid=alice&pass=alice-pw", address), 1);
    EXPECT_EQ(address, "bob@example.net");
    EXPECT_EQ(email("requested=bob&userid=alice&pass=nope", address), 2);
    // An unknown requester gets the same code as a wrong password; 3 is for a good login that asks
    // for an unknown user.
    EXPECT_EQ(email("requested=bob&userid=ghost&pass=alice-pw", address), 2);
    EXPECT_EQ(email("requested=ghost&userid=alice&pass=alice-pw", address), 3);
}
