// Each fault mode does to a raw client what it says, for exactly the requests it is for.
#include "BidReplies.h"
#include "SiteTestKit.h"

#include <gtest/gtest.h>
#include <thread>

namespace {

const char* Catalogue = R"({
  "users": [{"id": "seller", "password": "pw"}, {"id": "buyer", "password": "pw"}],
  "items": [{"item": "100000001", "title": "Clock", "seller": "seller", "first_bid": "5.00",
             "ends_in": 3600},
            {"item": "100000002", "title": "Lamp", "seller": "seller", "first_bid": "5.00",
             "ends_in": 3600}]
})";

const std::string ViewItem = "/aw-cgi/eBayISAPI.dll?ViewItem&item=100000001";
const std::string TimeShow = "/aw-cgi/eBayISAPI.dll?TimeShow";

struct FaultFixture : ::testing::Test {
    SiteFixture site;
    std::string page; // the intact reply; the wall clock stands still, so it does not change
    void SetUp() override {
        site.Seed(Catalogue);
        page = RawGet(site.Port(), ViewItem).data;
        ASSERT_GT(page.size(), 5000u);
    }
    void Add(const std::string& query) {
        ASSERT_EQ(site.Admin("/admin/faults/add?" + query).value("error", ""), "") << query;
    }
};

} // namespace

TEST_F(FaultFixture, BrokenDeliveries) {
    Add("kind=ViewItem&mode=refuse");
    RawExchange r = RawGet(site.Port(), ViewItem);
    EXPECT_TRUE(r.reset);
    EXPECT_TRUE(r.data.empty());

    Add("kind=ViewItem&mode=close");
    r = RawGet(site.Port(), ViewItem);
    EXPECT_FALSE(r.reset);
    EXPECT_FALSE(r.timedOut);
    EXPECT_TRUE(r.data.empty());

    Add("kind=ViewItem&mode=midreply");
    r = RawGet(site.Port(), ViewItem);
    EXPECT_TRUE(r.reset);
    EXPECT_EQ(r.data, page.substr(0, page.size() / 2));

    Add("kind=ViewItem&mode=truncate&bytes=700");
    r = RawGet(site.Port(), ViewItem);
    EXPECT_FALSE(r.reset);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.data, page.substr(0, 700));

    Add("kind=ViewItem&mode=garble");
    r = RawGet(site.Port(), ViewItem);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.data.size(), 6000u);
    EXPECT_NE(r.data.find('\0'), std::string::npos);
    EXPECT_NE(r.data.find_first_of(std::string("\x80\x81\x90\xa0\xc0\xff", 6)), std::string::npos);
    EXPECT_NE(r.data.substr(0, 100), page.substr(0, 100));

    // The size of the site's own short error page, told apart only by its status.
    for (const int bytes : {0, 1200, 4900}) {
        Add("kind=ViewItem&mode=overloaded" + (bytes > 0 ? "&bytes=" + std::to_string(bytes) : ""));
        r = RawGet(site.Port(), ViewItem);
        EXPECT_EQ(r.data.rfind("HTTP/1.0 503 ", 0), 0u) << bytes;
        EXPECT_GE(r.data.size(), bytes > 0 ? std::size_t(bytes) : 1000u) << bytes;
        EXPECT_LT(r.data.size(), 5000u) << bytes;
    }
}

TEST_F(FaultFixture, HeldConnections) {
    // Silent: nothing arrives and the connection stays open past the client's patience.
    Add("kind=ViewItem&mode=silent&hold_ms=20000");
    RawExchange r = RawGet(site.Port(), ViewItem, 300);
    EXPECT_TRUE(r.timedOut);
    EXPECT_TRUE(r.data.empty());

    // Silent with a short hold: the site gives up and closes without a word.
    Add("kind=ViewItem&mode=silent&hold_ms=100");
    r = RawGet(site.Port(), ViewItem, 10000);
    EXPECT_FALSE(r.timedOut);
    EXPECT_TRUE(r.data.empty());

    // Flood: 60,000 bytes and more, the page first, and no end to the connection.
    Add("kind=ViewItem&mode=flood&hold_ms=20000");
    r = RawGet(site.Port(), ViewItem, 500);
    EXPECT_TRUE(r.timedOut);
    EXPECT_GE(r.data.size(), 60000u);
    EXPECT_EQ(r.data.substr(0, page.size()), page);
}

TEST_F(FaultFixture, HoldKeepsTheWholeReplyUntilReleased) {
    const auto held = [&] { return site.Admin("/admin/faults/held").value("held", -1); };
    EXPECT_EQ(site.Admin("/admin/faults/release").value("released", -1), 0);
    Add("kind=ViewItem&mode=hold&hold_ms=20000");
    RawExchange r;
    std::thread client([&] { r = RawGet(site.Port(), ViewItem, 20000); });
    while (held() == 0) {
        std::this_thread::yield(); // the request is on its way
    }
    EXPECT_EQ(RawGet(site.Port(), ViewItem).data, page) << "only the next one is held";
    EXPECT_EQ(held(), 1);
    EXPECT_EQ(site.Admin("/admin/faults/release").value("released", -1), 1);
    client.join();
    EXPECT_EQ(r.data, page);
    EXPECT_EQ(held(), 0);

    // Without a release, hold_ms lets it go.
    Add("kind=ViewItem&mode=hold&hold_ms=100");
    EXPECT_EQ(RawGet(site.Port(), ViewItem, 10000).data, page);
}

TEST_F(FaultFixture, TrickleDeliversTheWholeReplyByteByByte) {
    const std::string intact = RawGet(site.Port(), TimeShow).data;
    Add("kind=TimeShow&mode=trickle&delay_ms=2");
    const RawExchange r = RawGet(site.Port(), TimeShow, 10000);
    EXPECT_EQ(r.data, intact);
    EXPECT_GT(r.chunks, 100); // thousands of bytes, 2 ms apart
}

TEST_F(FaultFixture, TheRequestsAnsweredAreCountedByKindFaultedOrNot) {
    const auto count = [&](const char* kind) {
        return site.Admin("/admin/requests")["counts"].value(kind, 0);
    };
    const int items = count("ViewItem");
    const int times = count("TimeShow");
    Add("kind=ViewItem&mode=close");
    RawGet(site.Port(), ViewItem);
    RawGet(site.Port(), ViewItem);
    RawGet(site.Port(), TimeShow);
    RawGet(site.Port(), "/");
    EXPECT_EQ(count("ViewItem"), items + 2);
    EXPECT_EQ(count("TimeShow"), times + 1);
    EXPECT_EQ(site.Admin("/admin/requests")["counts"].size(), 2u)
        << "the landing page and the admin calls are no site requests";
}

TEST_F(FaultFixture, FaultsHitTheirKindForTheirCountOnly) {
    Add("kind=ViewItem&mode=close&count=2");
    EXPECT_EQ(RawGet(site.Port(), TimeShow).data.find("Pacific Time") != std::string::npos, true);
    EXPECT_TRUE(RawGet(site.Port(), ViewItem).data.empty());
    // The admin interface is never faulted.
    EXPECT_EQ(site.Admin("/admin/faults")["faults"][0].value("count", 0), 1);
    EXPECT_TRUE(RawGet(site.Port(), ViewItem).data.empty());
    EXPECT_EQ(RawGet(site.Port(), ViewItem).data, page);

    // A kind's own fault comes before one for any kind.
    Add("kind=any&mode=truncate&bytes=10");
    Add("kind=ViewItem&mode=truncate&bytes=20");
    EXPECT_EQ(RawGet(site.Port(), ViewItem).data.size(), 20u);
    EXPECT_EQ(RawGet(site.Port(), TimeShow).data.size(), 10u);
    EXPECT_EQ(RawGet(site.Port(), "/").data.find("Current auctions") != std::string::npos, true);

    Add("kind=any&mode=close&count=5");
    EXPECT_EQ(site.Admin("/admin/faults/clear").value("cleared", false), true);
    EXPECT_EQ(RawGet(site.Port(), ViewItem).data, page);

    for (const char* bad : {"kind=Nope&mode=close", "kind=any&mode=explode",
                            "kind=any&mode=close&count=0", "kind=any&mode=trickle&delay_ms=-1"})
        EXPECT_NE(site.Admin(std::string("/admin/faults/add?") + bad).value("error", ""), "")
            << bad;
}

TEST_F(FaultFixture, CloseHandlesTheRequestFirstAndDropDoesNot) {
    const std::string cgi = "/aw-cgi/eBayISAPI.dll?";
    const auto key = [&](const std::string& item) {
        char line[KeyLineSize];
        char k[100] = "";
        const std::string reply =
            RawGet(site.Port(), cgi + "MakeBid&item=" + item + "&maxbid=9.00&quant=1").data;
        EXPECT_EQ(ParseMakeBidReply(reply.c_str(), line), 1);
        EXPECT_TRUE(ExtractBidKey(line, k, sizeof k));
        return std::string(k);
    };
    const auto acceptBid = [&](const std::string& item, const std::string& bidKey) {
        return RawGet(site.Port(), cgi + "AcceptBid&item=" + item + "&key=" + bidKey +
                                       "&userid=buyer&pass=pw&maxbid=9.00&quant=1");
    };
    const auto bids = [&] { return site.Admin("/admin/bids")["bids"].size(); };

    // Both look the same to the client: the connection closed without any data.
    Add("kind=AcceptBid&mode=drop");
    const std::string dropped = key("100000001");
    RawExchange r = acceptBid("100000001", dropped);
    EXPECT_FALSE(r.reset);
    EXPECT_FALSE(r.timedOut);
    EXPECT_TRUE(r.data.empty());
    EXPECT_EQ(bids(), 0u); // never handled: no bid, and the key is still unused
    EXPECT_EQ(ParseAcceptBidReply(acceptBid("100000001", dropped).data.c_str()),
              AcceptOutcome::HighBidder);
    EXPECT_EQ(bids(), 1u);

    Add("kind=AcceptBid&mode=close");
    r = acceptBid("100000002", key("100000002"));
    EXPECT_FALSE(r.reset);
    EXPECT_TRUE(r.data.empty());
    EXPECT_EQ(bids(), 2u); // handled, only the reply was lost
    // The tally counts what the site handled: not the dropped send (the page is the
    // fixture's own read).
    EXPECT_EQ(site.Admin("/admin/requests")["counts"],
              (nlohmann::json{{"ViewItem", 1}, {"MakeBid", 2}, {"AcceptBid", 2}}));
}
