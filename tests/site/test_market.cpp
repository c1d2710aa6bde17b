// Bid keys, logins and the state kept in SQLite.
#include "FileText.h"
#include "Market.h"
#include "Seed.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// In seconds, as item times are; the wall clock below counts milliseconds, hence the factor of
// 1000.
constexpr std::int64_t Start = 1'750'000'000;

const char* Catalogue = R"({
  "users": [{"id": "seller", "password": "sell-pw", "rating": 10},
            {"id": "alice", "password": "alice-pw", "email": "alice@example.com", "rating": 3},
            {"id": "bob", "password": "bob-pw"},
            {"id": "latin", "password": "p\u00e4&1"}, {"id": "cyrillic", "password": "\u043f\u20ac"}],
  "items": [{"item": "100000001", "title": "Clock", "seller": "seller", "first_bid": "10.00",
             "ends_in": 600},
            {"item": "100000002", "title": "Lamp", "seller": "seller", "first_bid": "5.00",
             "ends_in": 600},
            {"item": "100000003", "title": "Spoons", "seller": "seller", "first_bid": "5.00",
             "quantity": 5, "ends_in": 600}]
})";

// The order of the members matters: the clock reads wall, and the market is built from the store
// and the clock, so each must be declared after what it uses. Every test gets its own fixture and
// with it an empty in-memory database. Time stands still until a test changes wall.
struct MarketFixture : ::testing::Test {
    std::atomic<std::int64_t> wall{Start * 1000};
    Store store{":memory:"};
    SiteClock clock{1.0, [this] { return wall.load(); }};
    Market market{store, clock};
    void SetUp() override { LoadSeed(market, nlohmann::json::parse(Catalogue)); }

    // For bids that should pass the review. The check is not fatal, so a refused bid marks the
    // test as failed and the key is returned all the same.
    std::string Key(const std::string& item, const std::string& amount,
                    const std::string& q = "1") {
        const MakeBidResult r = market.MakeBid(item, amount, q);
        EXPECT_FALSE(r.problem.has_value());
        return r.key;
    }
};

} // namespace

TEST_F(MarketFixture, BidKeysAreSingleUseAndBoundToItemAmountAndQuantity) {
    // This key is kept unspent through the loop below and used near the end, where it must still
    // work.
    const std::string key = Key("100000001", "12.00");
    EXPECT_EQ(key.size(), 32u);
    EXPECT_NE(key, Key("100000001", "12.00")); // random, not derived from the bid
    // Each row but the first two sends a fresh key issued for one of the Dutch auction's
    // five spoons at 12.00: every one of them would be a bid the site takes.
    const struct {
        const char* name;
        std::string item, key, amount, quantity;
    } wrong[] = {
        {"forged", "100000001", "0123456789abcdef0123456789abcdef", "12.00", "1"},
        {"empty", "100000001", "", "12.00", "1"},
        {"other item", "100000002", key, "12.00", "1"},
        {"other amount", "100000003", key, "13.00", "1"},
        {"other quantity", "100000003", key, "12.00", "2"},
    };
    // In the table, key only marks the rows that need a fresh one. That fresh key is for item
    // 100000003, 12.00 and quantity 1, and each such row then differs from it in exactly one of
    // the three, so BadKey can have no other cause.
    for (const auto& w : wrong) {
        // Each attempt uses the key up, so every case gets a fresh one where it needs it.
        const std::string k = w.key == key ? Key("100000003", "12.00") : w.key;
        EXPECT_EQ(market.AcceptBid(w.item, k, "alice", "alice-pw", w.amount, w.quantity).outcome,
                  BidOutcome::BadKey)
            << w.name;
    }
    EXPECT_TRUE(market.AllBids().empty());
    const std::string spoons = Key("100000003", "12.00", "2");
    EXPECT_EQ(market.AcceptBid("100000003", spoons, "alice", "alice-pw", "12.00", "2").outcome,
              BidOutcome::HighBidder); // the same bid with its own key is taken
    // The key was issued for "12.00" and is accepted with "$12.00", so it is bound to the amount
    // and not to its spelling.
    EXPECT_EQ(market.AcceptBid("100000001", key, "alice", "alice-pw", "$12.00", "1").outcome,
              BidOutcome::HighBidder);
    // Alice already leads with 12.00, so repeating it would raise nothing either. BadKey shows
    // that the key is judged before the amount.
    EXPECT_EQ(market.AcceptBid("100000001", key, "alice", "alice-pw", "12.00", "1").outcome,
              BidOutcome::BadKey); // used
    EXPECT_EQ(market.AllBids().size(), 2u);
}

// The steps share one market and build on each other: bids accepted early set the minimum for
// later ones, and the clock moves only at the end because nothing can be bid on afterwards.
TEST_F(MarketFixture, LoginSellerEndAndPriceChecksAtAcceptBid) {
    const std::string k1 = Key("100000001", "20.00");
    // A wrong password and an unknown user give the same outcome, so the reply does not tell which
    // user names exist.
    EXPECT_EQ(market.AcceptBid("100000001", k1, "alice", "wrong", "20.00", "1").outcome,
              BidOutcome::BadLogin);
    EXPECT_EQ(market.AcceptBid("100000001", k1, "nobody", "alice-pw", "20.00", "1").outcome,
              BidOutcome::BadLogin);
    // A failed login leaves the key usable.
    EXPECT_EQ(market.AcceptBid("100000001", k1, "alice", "alice-pw", "20.00", "1").outcome,
              BidOutcome::HighBidder);

    EXPECT_EQ(
        market.AcceptBid("100000001", Key("100000001", "30.00"), "seller", "sell-pw", "30.00", "1")
            .outcome,
        BidOutcome::SellerBid);

    // Reviewed while 10.50 was enough; by AcceptBid bob's bid made it too low.
    const std::string late = Key("100000002", "5.25");
    // PlaceBidAs needs neither key nor password and takes cents. The lamp opens at 5.00, so 5.25
    // passed the review; with bob's bid in place the next one must be at least 5.50.
    EXPECT_EQ(market.PlaceBidAs("bob", "100000002", 600, 1).outcome, BidOutcome::HighBidder);
    EXPECT_EQ(market.AcceptBid("100000002", late, "alice", "alice-pw", "5.25", "1").outcome,
              BidOutcome::BadAmount);
    const BidResult outbid =
        market.AcceptBid("100000002", Key("100000002", "5.50"), "alice", "alice-pw", "5.50", "1");
    // 5.50 is enough to be recorded but stays under bob's maximum of 6.00. His proxy answers with
    // 5.50 + 0.50, which puts the price at 600 with bob still leading.
    EXPECT_EQ(outbid.outcome, BidOutcome::Outbid);
    EXPECT_EQ(outbid.view->state.price, 600);

    // The program's forms of a non-ASCII password: Latin-1 where the text fits, else UTF-8.
    const struct {
        const char* user;
        const char* password;
        bool loggedIn;
    } logins[] = {
        {"latin", "p\xe4&1", true},     // Latin-1
        {"latin", "p\xc3\xa4&1", true}, // the same text in UTF-8
        {"latin", "p\xe5&1", false},     {"cyrillic", "\xd0\xbf\xe2\x82\xac", true},
        {"cyrillic", "\xbf\xac", false},
    };
    int dollars = 100;
    for (const auto& l : logins) {
        // The amounts run 200.00, 300.00 and so on, each above every earlier maximum, so a bid is
        // never too low and only the login decides the result.
        const std::string amount = std::to_string(dollars += 100) + ".00"; // always enough
        const BidOutcome outcome =
            market.AcceptBid("100000002", Key("100000002", amount), l.user, l.password, amount, "1")
                .outcome;
        EXPECT_EQ(outcome != BidOutcome::BadLogin, l.loggedIn) << l.user << " " << l.password;
    }

    // The key has to be fetched before the clock moves, since MakeBid issues none once the auction
    // has ended.
    const std::string afterEnd = Key("100000001", "40.00");
    // 600'000 ms are the 600 seconds of ends_in, so the clock stands exactly on the end moment,
    // which already counts as ended.
    wall += 600'000;
    EXPECT_EQ(market.AcceptBid("100000001", afterEnd, "bob", "bob-pw", "40.00", "1").outcome,
              BidOutcome::Ended);
    EXPECT_EQ(market.MakeBid("100000001", "40.00", "1").problem, BidOutcome::Ended);
    // The key belongs to another item, yet the outcome is UnknownItem: the item is looked up
    // before the key is checked.
    EXPECT_EQ(market.AcceptBid("999999999", afterEnd, "bob", "bob-pw", "40.00", "1").outcome,
              BidOutcome::UnknownItem);
}

// The clock has one item and opens at 10.00, so 9.99 is a cent short and 10.00 just enough. Text
// that is no number is reported as the same problem as a value out of range.
TEST_F(MarketFixture, MakeBidReviewsAmountAndQuantity) {
    EXPECT_EQ(market.MakeBid("100000001", "9.99", "1").problem, BidOutcome::BadAmount);
    EXPECT_EQ(market.MakeBid("100000001", "ten", "1").problem, BidOutcome::BadAmount);
    EXPECT_EQ(market.MakeBid("100000001", "10.00", "2").problem, BidOutcome::BadQuantity);
    EXPECT_EQ(market.MakeBid("100000001", "10.00", "x").problem, BidOutcome::BadQuantity);
    EXPECT_EQ(market.MakeBid("12", "10.00", "1").problem, BidOutcome::UnknownItem);
    EXPECT_FALSE(market.MakeBid("100000001", "10.00", "1").problem.has_value());
}

TEST_F(MarketFixture, RefusesItemsAndUsersThatWouldBreakPages) {
    // Everything but the title and the item number is filled in. Each bad case spoils one thing in
    // a copy that would otherwise be accepted, as the good item further down shows.
    ItemFacts item;
    item.seller = "seller";
    item.firstBid = 100;
    item.startTime = Start;
    item.endTime = Start + 60;
    const struct {
        const char* name;
        void (*change)(ItemFacts&);
    } bad[] = {
        {"markup in the title", [](ItemFacts& i) { i.title = "a <b> c"; }},
        {"empty title", [](ItemFacts& i) { i.title = " \n "; }},
        {"unknown seller", [](ItemFacts& i) { i.seller = "ghost"; }},
        {"reserve below first bid", [](ItemFacts& i) { i.reserve = 50; }},
        {"Dutch with reserve", [](ItemFacts& i) { i.quantity = 3, i.reserve = 500; }},
        {"ends before it starts", [](ItemFacts& i) { i.endTime = i.startTime; }},
        {"seven-digit number", [](ItemFacts& i) { i.item = "1234567"; }},
        {"duplicate number", [](ItemFacts& i) { i.item = "100000001"; }},
    };
    for (const auto& b : bad) {
        ItemFacts copy = item;
        copy.title = "Fine title";
        b.change(copy);
        // CreateItem returns an empty string on success and a message otherwise.
        EXPECT_FALSE(market.CreateItem(copy).empty()) << b.name;
    }
    ItemFacts good = item;
    good.title = "Two\nlines\tand  tabs";
    EXPECT_EQ(market.CreateItem(good), "");
    // CreateItem writes back into its argument: the number it chose and the title with each run of
    // white space turned into one space. The refused items used up no number.
    EXPECT_EQ(good.item, "100000004"); // the next free number
    EXPECT_EQ(good.title, "Two lines and tabs");

    EXPECT_NE(market.CreateUser({"a b", "pw", "a@example.com", 0}), "");
    EXPECT_NE(market.CreateUser({"carol", "pw", "carol@example.com\nBcc: x", 0}), "");
    EXPECT_NE(market.CreateUser({"alice", "pw", "a@example.com", 0}), "");
    // The same id was refused just above for its email address. That it works now shows that the
    // refusal left no user behind, since a second alice is turned down.
    EXPECT_EQ(market.CreateUser({"carol", "pw", "carol@example.com", 0}), "");
}

TEST(MarketStore, StateAndClockSurviveARestartWithoutClearTextSecrets) {
    const auto path = std::filesystem::temp_directory_path() /
                      ("site-test-" + std::to_string(::getpid()) + ".db");
    std::filesystem::remove(path);
    std::atomic<std::int64_t> wall{Start * 1000};
    std::string key;
    {
        // The inner scopes stand for two runs of the site: the first store is closed before the
        // second opens the same file. Only the wall clock, which does not move, and the key live
        // on outside.
        Store store(path.string());
        SiteClock clock(1.0, [&] { return wall.load(); });
        Market market(store, clock);
        LoadSeed(market, nlohmann::json::parse(Catalogue));
        market.MoveClock(120);
        key = market.MakeBid("100000001", "15.00", "1").key;
        ASSERT_EQ(market.PlaceBidAs("bob", "100000001", 1100, 1).outcome, BidOutcome::HighBidder);
    }
    {
        Store store(path.string());
        SiteClock clock(1.0, [&] { return wall.load(); });
        Market market(store, clock);
        // The second run loads no seed, so users, items and bids can come only from the file. The
        // wall clock still shows Start, so the 120 seconds are the saved shift.
        EXPECT_EQ(clock.NowSeconds(), Start + 120);
        const auto view = market.ViewItem("100000001");
        ASSERT_TRUE(view);
        EXPECT_EQ(view->state.highBidder, "bob");
        // The key issued in the first run still works, and 15.00 beats bob's maximum of 11.00.
        EXPECT_EQ(market.AcceptBid("100000001", key, "alice", "alice-pw", "15.00", "1").outcome,
                  BidOutcome::HighBidder);
        const auto user = store.FindUser("alice");
        ASSERT_TRUE(user);
        EXPECT_EQ(user->passwordHash.find("alice-pw"), std::string::npos);
        EXPECT_EQ(user->passwordHash.size(), 64u);
    }
    // Neither the password nor the key is anywhere in the file.
    std::string bytes;
    // SQLite's write-ahead log can hold changes that are not yet in the main file, so both are
    // searched. This happens after the stores are closed.
    for (const char* suffix : {"", "-wal"}) {
        bytes += FileText(path.string() + suffix);
    }
    EXPECT_EQ(bytes.find("alice-pw"), std::string::npos);
    EXPECT_EQ(bytes.find(key), std::string::npos);
    std::filesystem::remove(path);
    // SQLite may already have deleted its side files on closing; remove does not treat a missing
    // file as an error.
    std::filesystem::remove(path.string() + "-wal");
    std::filesystem::remove(path.string() + "-shm");
}
