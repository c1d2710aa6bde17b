// Hostile input the site must survive: bytes that are not UTF-8 in anything an admin reply
// shows, numbers at the edge of int64, and a reply that cannot be built.
#include "AdminApi.h"
#include "HttpServer.h"
#include "Market.h"
#include "SiteClock.h"
#include "SiteTestKit.h"
#include "Store.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <mutex>
#include <stdexcept>
#include <unistd.h>

using nlohmann::json;

namespace {

constexpr const char* Replacement = "\xEF\xBF\xBD"; // U+FFFD

int StatusOf(const std::string& reply) {
    return reply.size() > 12 ? std::stoi(reply.substr(9, 3)) : 0;
}

std::string Post(const std::string& path, const std::string& body) {
    return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Admin-Token: " + SiteFixture::Token +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

} // namespace

TEST(SiteBadInput, TextsThatAreNotUtf8ReachTheRepliesReplaced) {
    SiteFixture site;
    site.Seed(R"({"users": [{"id": "s", "password": "p"}]})");
    // No token needed to put the bytes into the journal.
    RawGet(site.Port(), "/aw-cgi/eBayISAPI.dll?ViewItem&item=%FF");
    RawExchange r = RawGet(site.Port(), std::string("/admin/requests?token=") + SiteFixture::Token);
    ASSERT_EQ(StatusOf(r.data), 200) << r.data;
    const json requests = json::parse(BodyOf(r.data))["requests"];
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].value("item", ""), Replacement);

    const json item = site.Admin("/admin/items/create?title=%FFok%C3&seller=s&first_bid=1&"
                                 "ends_in=60");
    EXPECT_EQ(item.value("title", ""), std::string(Replacement) + "ok" + Replacement) << item;
    const json items = site.Admin("/admin/items")["items"];
    ASSERT_EQ(items.size(), 1u);
    // The page itself keeps the bytes as they came.
    r = RawGet(site.Port(), "/aw-cgi/eBayISAPI.dll?ViewItem&item=" + item.value("item", ""));
    EXPECT_NE(r.data.find("\xFFok\xC3"), std::string::npos);
}

TEST(SiteBadInput, AStoredItemWithSuchATitleIsListedAfterARestart) {
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("lotsentry-bad-title-" + std::to_string(::getpid()) + ".db"))
                                 .string();
    std::filesystem::remove(path);
    SiteClock clock(1.0, [] { return std::int64_t{1'750'000'000'000}; });
    {
        Store store(path);
        Market market(store, clock);
        ASSERT_EQ(market.CreateUser({"s", "p", "s@example.com", 0}), "");
        ItemFacts facts;
        facts.title = "Lamp \xFE\xFF";
        facts.seller = "s";
        facts.firstBid = 100;
        facts.startTime = clock.NowSeconds();
        facts.endTime = facts.startTime + 60;
        ASSERT_EQ(market.CreateItem(facts), "");
    }
    Store store(path);
    Market market(store, clock);
    FaultModes faults;
    RequestJournal journal;
    AdminApi admin(market, faults, journal, "t");
    HttpRequest request;
    request.method = "GET";
    request.target = "/admin/items?token=t";
    const AdminReply reply = admin.Handle(request, ParseTarget(request.target));
    EXPECT_EQ(reply.status, 200);
    const json items = json::parse(reply.json)["items"];
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].value("title", ""), std::string("Lamp ") + Replacement + Replacement);
    std::filesystem::remove(path);
}

// JSON numbers reach the full int64 range; none may overflow the time arithmetic.
TEST(SiteBadInput, MomentsAndTimesAtTheEdgeOfInt64AreRefused) {
    SiteFixture site;
    site.Seed(R"({"users": [{"id": "s", "password": "p"}, {"id": "o", "password": "p"}],
                  "items": [{"item": "100000001", "title": "Camera", "seller": "s",
                             "first_bid": "1.00", "ends_in": 60}]})");
    for (const char* before : {"-9223372036854775808", "9223372036854775807"}) {
        const std::string body = std::string(R"({"bidder":"o","item":"100000001","amount":"5",)") +
                                 R"("before_end_ms":)" + before + "}";
        EXPECT_EQ(StatusOf(RawSend(site.Port(), Post("/admin/bids/schedule", body)).data), 400)
            << before;
    }
    for (const char* field : {"ends_in", "end_time", "starts_in", "start_time"}) {
        const std::string body = std::string(R"({"title":"x","seller":"s","first_bid":1,)") +
                                 R"("ends_in":60,")" + field + R"(":9223372036854775807})";
        EXPECT_EQ(StatusOf(RawSend(site.Port(), Post("/admin/items/create", body)).data), 400)
            << field;
    }
    EXPECT_TRUE(site.Admin("/admin/bids/scheduled")["scheduled"].empty());
    EXPECT_EQ(site.Admin("/admin/items")["items"].size(), 1u);
}

namespace {

// Throws for /throw, answers everything else.
class ThrowingHandler final : public RequestHandler {
public:
    HttpReply Handle(const HttpRequest& request) override {
        if (request.target == "/throw") {
            throw std::runtime_error("cannot build");
        }
        HttpReply reply;
        reply.bytes = "HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok";
        return reply;
    }
    HttpReply Unreadable(int status) override {
        HttpReply reply;
        reply.status = status;
        reply.bytes = "HTTP/1.0 " + std::to_string(status) + " X\r\nContent-Length: 0\r\n\r\n";
        return reply;
    }
};

} // namespace

TEST(SiteBadInput, AReplyThatCannotBeBuiltFailsItsRequestAlone) {
    ThrowingHandler handler;
    std::mutex mutex; // the workers log
    std::vector<std::string> lines;
    ServerOptions options;
    options.log = [&](const std::string& line) {
        std::lock_guard lock(mutex);
        lines.push_back(line);
    };
    HttpServer server(options, handler);
    server.Start();
    EXPECT_EQ(StatusOf(RawGet(server.Port(), "/throw").data), 500);
    EXPECT_EQ(StatusOf(RawGet(server.Port(), "/").data), 200);
    server.Stop();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE((lines[0] + lines[1]).find("(reply failed) HTTP/1.0\" 500"), std::string::npos)
        << lines[0];
}
