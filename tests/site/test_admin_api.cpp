// The admin interface: token, JSON bodies and query parameters, clock and bid record.
#include "SiteTestKit.h"

#include <gtest/gtest.h>

using nlohmann::json;

namespace {

// An empty token leaves the header out altogether, which is a different case from sending a wrong
// one. The length is counted from the body, so an empty body announces 0.
std::string Http11(const std::string& path, const std::string& body, const std::string& token) {
    return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n" +
           (token.empty() ? "" : "X-Admin-Token: " + token + "\r\n") +
           "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// In "HTTP/1.1 200 OK" the code sits at offset 9, after the eight characters of the version and a
// space. A reply too short to hold it gives 0, which matches no expected status, so an empty
// answer fails the check instead of throwing.
int StatusOf(const std::string& reply) {
    return reply.size() > 12 ? std::stoi(reply.substr(9, 3)) : 0;
}

} // namespace

// The last two paths carry the token one character short and one character long, so a comparison
// by prefix in either direction would fail here.
TEST(AdminApi, RefusesEveryCallWithoutTheToken) {
    SiteFixture site;
    for (const char* path :
         {"/admin/clock", "/admin/clock/move?seconds=5", "/admin/bids", "/admin/requests",
          "/admin/clock?token=test-admin-toke", "/admin/clock?token=test-admin-tokenX"})
        EXPECT_EQ(StatusOf(RawGet(site.Port(), path).data), 401) << path;
    EXPECT_EQ(StatusOf(RawSend(site.Port(), Http11("/admin/clock", "", "wrong")).data), 401);
    // The refused move by five seconds must also have had no effect, not just a 401 answer.
    EXPECT_EQ(site.GetMarket().Clock().OffsetMs(), 0);
    // The same token is accepted as a bearer header, without X-Admin-Token or a query parameter.
    EXPECT_EQ(StatusOf(RawSend(site.Port(), "GET /admin/clock HTTP/1.1\r\nHost: x\r\n"
                                            "Authorization: Bearer test-admin-token\r\n\r\n")
                           .data),
              200);
}

TEST(AdminApi, CreatesUsersAndItemsAndBidsAsAnyone) {
    SiteFixture site;
    const std::string token = SiteFixture::Token;
    // The password holds an ampersand and a space, which a JSON body carries as they are but a
    // query string would need escaped.
    RawExchange r = RawSend(
        site.Port(),
        Http11("/admin/users/create",
               R"({"id":"ann","password":"p&ss word","email":"ann@example.com","rating":8})",
               token));
    EXPECT_EQ(StatusOf(r.data), 200) << r.data;
    // ReadAll ends when the server closes, so an HTTP/1.1 connection kept open would run into the
    // receive time-out.
    EXPECT_NE(r.data.find("Connection: close"), std::string::npos);
    site.Admin("/admin/users/create?id=ben&password=x");
    r = RawSend(site.Port(),
                Http11("/admin/items/create",
                       R"({"title":"Desk lamp","seller":"ann","first_bid":4.5,"reserve":"9.00",
                           "ends_in":600,"description":"Brass."})",
                       token));
    // The first bid went in as a JSON number and the reserve as text; both forms are taken, and
    // 4.5 reads back as "4.50".
    const json item = json::parse(BodyOf(r.data));
    EXPECT_EQ(item.value("item", ""), "100000001");
    EXPECT_EQ(item.value("first_bid", ""), "4.50");
    // ends_in counts from the site clock, which stands still here because the test does not
    // advance it.
    EXPECT_EQ(item.value("end_time", 0), site.Now() + 600);

    json bid = site.Admin("/admin/bids/place?bidder=ben&item=100000001&amount=10.00");
    EXPECT_EQ(bid.value("outcome", ""), "high bidder");
    EXPECT_EQ(bid["item"].value("price", ""), "9.00"); // lifted to the reserve
    EXPECT_EQ(bid["item"].value("reserve_met", false), true);
    EXPECT_EQ(
        site.Admin("/admin/bids/place?bidder=ann&item=100000001&amount=20").value("outcome", ""),
        "seller bid");
    // An unknown bidder is an error with a status of its own, unlike the seller's bid above, which
    // is a normal reply with an outcome.
    EXPECT_EQ(StatusOf(RawGet(site.Port(), "/admin/bids/place?token=test-admin-token&bidder=zed&"
                                           "item=100000001&amount=20")
                           .data),
              404);
    // In turn: an amount that is no number, an item without an end, a user id with a space in it,
    // and an unknown call.
    for (const char* bad : {"/admin/items/create?title=x&seller=ann&first_bid=abc&ends_in=5",
                            "/admin/items/create?title=x&seller=ann&first_bid=1",
                            "/admin/users/create?id=bad%20id&password=x", "/admin/nothing"})
        EXPECT_TRUE(site.Admin(bad).contains("error")) << bad;
    // The JSON breaks off before its closing bracket.
    EXPECT_EQ(StatusOf(RawSend(site.Port(), Http11("/admin/users/create", "[1,2", token)).data),
              400);
}

TEST(AdminApi, MovesTheClockAndRecordsWhenEachBidArrived) {
    SiteFixture site;
    site.Seed(R"({"users": [{"id": "s", "password": "p"}, {"id": "b", "password": "p"}],
                  "items": [{"item": "100000001", "title": "Clock", "seller": "s",
                             "first_bid": "1.00", "ends_in": 600}]})");
    json clock = site.Admin("/admin/clock");
    EXPECT_EQ(clock.value("site_ms", 0LL), SiteFixture::StartWallMs);
    // 1,750,000,000 seconds is 15:06:40 UTC on that day, seven hours ahead of PDT.
    EXPECT_EQ(clock.value("pacific", ""), "06/15/25 08:06:40 PDT");

    site.AdvanceWall(1234);
    site.Admin("/admin/bids/place?bidder=b&item=100000001&amount=1.00");
    // Moves add up rather than set the offset: -90 seconds here, then +180 below, leaves +90.
    clock = site.Admin("/admin/clock/move?seconds=-90");
    EXPECT_EQ(clock.value("offset_ms", 0LL), -90000);
    clock = site.Admin("/admin/clock/move?seconds=180"); // net +90
    EXPECT_EQ(clock.value("offset_ms", 0LL), 90000);
    EXPECT_EQ(clock.value("site_ms", 0LL), SiteFixture::StartWallMs + 1234 + 90000);
    // A skew of a fraction of a second, and back.
    clock = site.Admin("/admin/clock/move?ms=-2600");
    // 90000 - 2600 = 87400, so milliseconds add to the same offset as whole seconds.
    EXPECT_EQ(clock.value("offset_ms", 0LL), 87400);
    EXPECT_EQ(site.Admin("/admin/clock/move?ms=2600").value("offset_ms", 0LL), 90000);
    site.AdvanceWall(7);
    site.Admin("/admin/bids/place?bidder=b&item=100000001&amount=5.00");

    const json bids = site.Admin("/admin/bids?item=100000001")["bids"];
    ASSERT_EQ(bids.size(), 2u);
    EXPECT_EQ(bids[0].value("wall_ms", 0LL), SiteFixture::StartWallMs + 1234);
    // The first bid came in while the offset was 0, and the later moves must not shift its
    // recorded site time. The second, at 1234 + 7 = 1241 ms, carries the 90000 ms in force when it
    // was placed.
    EXPECT_EQ(bids[0].value("site_ms", 0LL), SiteFixture::StartWallMs + 1234);
    EXPECT_EQ(bids[1].value("wall_ms", 0LL), SiteFixture::StartWallMs + 1241);
    EXPECT_EQ(bids[1].value("site_ms", 0LL), SiteFixture::StartWallMs + 1241 + 90000);
    EXPECT_EQ(bids[1].value("max_bid", ""), "5.00");

    // Moving past the end closes the auction on the site clock.
    site.Admin("/admin/clock/move?seconds=1000");
    // The site clock is now 90 + 1000 seconds and a little past the start, well beyond the 600
    // seconds the auction runs.
    EXPECT_EQ(site.Admin("/admin/bids/place?bidder=b&item=100000001&amount=9").value("outcome", ""),
              "ended");
}

// Another bidder's outbid at a chosen moment: placed as if it arrived then, before any
// later request sees the market; too late after the end, it is refused as ended.
TEST(AdminApi, SchedulesAnotherBiddersBidAtASiteMoment) {
    SiteFixture site;
    site.Seed(R"({"users": [{"id": "s", "password": "p"}, {"id": "u", "password": "p"},
                            {"id": "o", "password": "p"}],
                  "items": [{"item": "100000001", "title": "Camera", "seller": "s",
                             "first_bid": "1.00", "ends_in": 60},
                            {"item": "100000002", "title": "Lens", "seller": "s",
                             "first_bid": "1.00", "ends_in": 60}]})");
    // The end falls on a whole second, so the start is cut to seconds before 60 is added:
    // 1,750,000,060,000 ms.
    const std::int64_t end = (SiteFixture::StartWallMs / 1000 + 60) * 1000;
    json first = site.Admin("/admin/bids/schedule?bidder=o&item=100000001&amount=30.00&"
                            "before_end_ms=5000");
    EXPECT_EQ(first.value("at_ms", 0LL), end - 5000);
    EXPECT_EQ(first.value("outcome", ""), "pending");
    // A negative distance lies after the end, so this bid falls due 1 ms too late.
    site.Admin("/admin/bids/schedule?bidder=o&item=100000002&amount=9.00&before_end_ms=-1");
    site.Admin("/admin/bids/place?bidder=u&item=100000001&amount=20.00");
    EXPECT_EQ(site.Admin("/admin/item?item=100000001").value("high_bidder", ""), "u");

    // Stops at 54999 ms, one short of the scheduled moment at 55000, so u must still lead. The 2
    // ms step below goes to 55001, and the next request finds the bid in place.
    site.AdvanceWall(60000 - 5000 - 1);
    EXPECT_EQ(site.Admin("/admin/item?item=100000001").value("high_bidder", ""), "u");
    site.AdvanceWall(2);
    const json item = site.Admin("/admin/item?item=100000001");
    EXPECT_EQ(item.value("high_bidder", ""), "o");
    // One step of 0.50 above u's maximum of 20.00, not o's own maximum of 30.00.
    EXPECT_EQ(item.value("price", ""), "20.50");
    const json bids = site.Admin("/admin/bids?item=100000001")["bids"];
    ASSERT_EQ(bids.size(), 2u);
    // The clock already reads 55001 ms, but the record must show the 55000 the bid was scheduled
    // for, not the moment a request brought it in.
    EXPECT_EQ(bids[1].value("site_ms", 0LL), end - 5000) << "recorded at its own moment";

    // Now at 65001 ms, past both the end at 60000 and the late bid at 60001.
    site.AdvanceWall(10000);
    const json scheduled = site.Admin("/admin/bids/scheduled")["scheduled"];
    ASSERT_EQ(scheduled.size(), 2u);
    EXPECT_EQ(scheduled[0].value("outcome", ""), "high bidder");
    EXPECT_EQ(scheduled[1].value("outcome", ""), "ended");
    // A bid refused as ended leaves no trace in the item's bid record.
    EXPECT_TRUE(site.Admin("/admin/bids?item=100000002")["bids"].empty());

    // In turn: an unknown bidder, an unknown item, no moment given, and an amount that is no
    // number.
    for (const char* bad : {"/admin/bids/schedule?bidder=zed&item=100000001&amount=1&at_ms=1",
                            "/admin/bids/schedule?bidder=o&item=100000009&amount=1&at_ms=1",
                            "/admin/bids/schedule?bidder=o&item=100000001&amount=1",
                            "/admin/bids/schedule?bidder=o&item=100000001&amount=x&at_ms=1"})
        EXPECT_TRUE(site.Admin(bad).contains("error")) << bad;
}

TEST(AdminApi, JournalsEachSiteRequestWithItsMomentAndNoSecret) {
    SiteFixture site;
    site.Seed(R"({"users": [{"id": "s", "password": "p"}],
                  "items": [{"item": "100000001", "title": "Clock", "seller": "s",
                             "first_bid": "1.00", "ends_in": 600}]})");
    // Sets the two clocks 30 seconds apart, so a journal entry that mixed up wall and site time
    // would show.
    site.Admin("/admin/clock/move?seconds=30");
    RawGet(site.Port(), "/aw-cgi/eBayISAPI.dll?ViewItem&item=100000001");
    site.AdvanceWall(250);
    RawGet(site.Port(), "/aw-cgi/eBayISAPI.dll?AcceptBid&item=100000001&key=k&userid=s&pass=p"
                        "&maxbid=2&quant=1");
    RawGet(site.Port(), "/aw-cgi/eBayISAPI.dll?TimeShow");
    RawGet(site.Port(), "/"); // not a site request

    const json all = site.Admin("/admin/requests")["requests"];
    // Neither the admin call that moved the clock nor the request for "/" is journalled, which
    // leaves three.
    ASSERT_EQ(all.size(), 3u) << all.dump();
    EXPECT_EQ(all[0].value("kind", ""), "ViewItem");
    EXPECT_EQ(all[0].value("item", ""), "100000001");
    EXPECT_EQ(all[0].value("wall_ms", 0LL), SiteFixture::StartWallMs);
    EXPECT_EQ(all[0].value("site_ms", 0LL), SiteFixture::StartWallMs + 30000);
    EXPECT_EQ(all[1].value("kind", ""), "AcceptBid");
    EXPECT_EQ(all[1].value("wall_ms", 0LL), SiteFixture::StartWallMs + 250);
    // TimeShow names no item. The default "x" tells a missing field from one that is there but
    // empty.
    EXPECT_EQ(all[2].value("item", "x"), "");
    // Looks for the password as a whole quoted JSON value, since a bare letter p would also match
    // field names.
    EXPECT_EQ(all.dump().find("\"p\""), std::string::npos) << "no password, no key";

    const json views = site.Admin("/admin/requests?kind=ViewItem&item=100000001")["requests"];
    ASSERT_EQ(views.size(), 1u);
    EXPECT_TRUE(site.Admin("/admin/requests?item=100000002")["requests"].empty());
}

TEST(SiteServer, AnswersBrowsersAndDropsBadRequests) {
    SiteFixture site;
    site.Seed(R"({"users": [{"id": "s", "password": "p"}],
                  "items": [{"item": "100000001", "title": "Clock", "seller": "s",
                             "first_bid": "1.00", "ends_in": 600}]})");
    RawExchange r =
        RawSend(site.Port(), "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: x\r\n\r\n");
    // rfind from position 0 can match only at the very start, so this tests the prefix.
    EXPECT_EQ(r.data.rfind("HTTP/1.1 200 OK\r\n", 0), 0u);
    EXPECT_NE(r.data.find("Connection: close\r\n"), std::string::npos);
    EXPECT_NE(r.data.find("/aw-cgi/eBayISAPI.dll?ViewItem&item=100000001"), std::string::npos);
    // 16 is the length of "Content-Length: ", and stoul stops at the line end after the digits.
    const std::size_t length = std::stoul(r.data.substr(r.data.find("Content-Length: ") + 16));
    EXPECT_EQ(BodyOf(r.data).size(), length);

    // An unknown method in a well-formed request gets 405, while a line that is no request at all
    // gets 400.
    EXPECT_EQ(StatusOf(RawSend(site.Port(), "BREW / HTTP/1.1\r\n\r\n").data), 405);
    EXPECT_EQ(StatusOf(RawSend(site.Port(), "nonsense\n\n").data), 400);
    EXPECT_EQ(StatusOf(RawGet(site.Port(), "/nowhere").data), 404);
    // A client that never finishes its request gets a time-out answer (the fixture's
    // limit is two seconds), not a thread held for ever.
    r = RawSend(site.Port(), "GET / HTTP/1.0\n", 10000);
    // The request lacks its closing blank line. The client waits ten seconds, longer than the
    // site's two, so it sees the site's answer before its own time-out.
    EXPECT_EQ(StatusOf(r.data), 408);
}
