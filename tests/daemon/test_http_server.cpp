/*
 * Runs HttpServer over real TCP and Unix sockets and looks at the raw answers. The fixture's
 * handler records what reaches it in seen, and either answers at once or parks the respond
 * callback in held, so that a test decides when the answer goes out. This lets the tests tell a
 * request refused by the server from one the handler got. It also shows that open answers neither
 * block other callers nor outlive Close.
 */
#include "HttpServer.h"
#include "RawHttpClient.h"
#include "WaitUntil.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A server whose handler echoes the request, or keeps the answer for the test to give.
class HttpServerTest : public ::testing::Test {
protected:
    HttpServerTest() {
        std::string error;
        // Port 0 has the system pick a free port, so parallel runs do not collide. TcpPort then
        // tells which one it was.
        EXPECT_TRUE(server.ListenTcp("127.0.0.1", 0, error)) << error;
        port = server.TcpPort();
    }

    void Handle(const HttpRequest& request, HttpRespond respond) {
        seen.push_back(request);
        // Returning without calling respond leaves the request open. The moved callback can be
        // called after this handler has ended.
        if (request.path == "/later") {
            held = std::move(respond);
            return;
        }
        respond(HttpResponse::Json(200, "{\"body\":" + std::to_string(request.body.size()) + "}"));
    }

    // seen and held stand before server because its handler uses them through this. Members are
    // destroyed in reverse order, so the server goes first and they outlast it.
    std::vector<HttpRequest> seen;
    HttpRespond held;
    HttpServer server{[this](const HttpRequest& request, HttpRespond respond) {
                          Handle(request, std::move(respond));
                      },
                      64 * 1024};
    int port = 0;
};

TEST_F(HttpServerTest, TheHandlerSeesTheRequestWhole) {
    RawAnswer answer = SendRaw(
        port, RequestText("POST", "/api/auctions?month=2027-01&x=%41", port,
                          "Cookie: lotsentry_session=abc; other=1\r\nX-Lotsentry-Csrf: c1\r\n",
                          R"({"text":"1"})"));
    EXPECT_EQ(answer.status, 200);
    // The JSON text sent is 12 bytes long, so the echoed size shows that the body arrived
    // complete.
    EXPECT_EQ(answer.body, "{\"body\":12}");
    EXPECT_EQ(answer.header["content-type"], "application/json");
    ASSERT_EQ(seen.size(), 1U);
    const HttpRequest& request = seen[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/api/auctions");
    EXPECT_EQ(request.query.at("month"), "2027-01");
    // %41 is the percent code for A, so query values are decoded before the handler sees them.
    EXPECT_EQ(request.query.at("x"), "A");
    EXPECT_EQ(request.cookie.at("lotsentry_session"), "abc");
    // The header was sent as X-Lotsentry-Csrf and is found by its lower-case name, as header names
    // ignore case.
    EXPECT_EQ(request.Header("x-lotsentry-csrf"), "c1");
    EXPECT_EQ(request.Header("host"), "127.0.0.1:" + std::to_string(port));
    EXPECT_EQ(request.localAddress, "127.0.0.1");
    EXPECT_EQ(request.localPort, port);
    EXPECT_FALSE(request.overUnixSocket);
}

TEST_F(HttpServerTest, BodiesAboveTheLimitAreRefusedWithoutReachingTheHandler) {
    const std::string tenMegabytes(10 * 1024 * 1024, 'x');
    const RawAnswer declared =
        SendRaw(port, RequestText("POST", "/api/auctions", port, {}, tenMegabytes));
    EXPECT_EQ(declared.status, 413);

    // Sent in chunks, the length is known only as it grows.
    std::string chunked = "POST /api/auctions HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                          "\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
    // Each chunk carries 0x400, or 1024, bytes. Eighty of them make 81920, above the limit of
    // 65536, which the 65th chunk is the first to cross.
    for (int i = 0; i < 80; ++i) {
        chunked += "400\r\n" + std::string(1024, 'y') + "\r\n";
    }
    chunked += "0\r\n\r\n";
    EXPECT_EQ(SendRaw(port, chunked).status, 413);

    // A body of exactly 65536 bytes is still accepted, so the limit itself is allowed.
    const RawAnswer atLimit =
        SendRaw(port, RequestText("POST", "/x", port, {}, std::string(64 * 1024, 'z')));
    EXPECT_EQ(atLimit.status, 200);
    ASSERT_EQ(seen.size(), 1U) << "only the body within the limit was handed on";
    EXPECT_EQ(seen[0].body.size(), 64U * 1024);
}

TEST_F(HttpServerTest, AnAnswerGivenLaterReachesItsCallerAndOthersAreServedMeanwhile) {
    std::atomic<int> status{0};
    std::thread waiting([&] { status = SendRaw(port, RequestText("GET", "/later", port)).status; });
    ASSERT_TRUE(WaitUntil([this] { return static_cast<bool>(held); }));
    EXPECT_EQ(SendRaw(port, RequestText("GET", "/now", port)).status, 200);
    // Still 0 means the first caller has no answer yet, although the later request was served in
    // full.
    EXPECT_EQ(status, 0);
    held(HttpResponse::Error(422, "refused"));
    EXPECT_TRUE(WaitUntil([&status] { return status != 0; }));
    waiting.join();
    EXPECT_EQ(status, 422);
}

TEST_F(HttpServerTest, ClosingWithAnAnswerOwedDropsItsConnection) {
    std::atomic<bool> returned{false};
    RawAnswer answer;
    std::thread waiting([&] {
        answer = SendRaw(port, RequestText("GET", "/later", port));
        returned = true;
    });
    ASSERT_TRUE(WaitUntil([this] { return static_cast<bool>(held); }));
    server.Close();
    EXPECT_TRUE(WaitUntil([&returned] { return returned.load(); }));
    waiting.join();
    // Status 0 shows that the caller got no HTTP answer at all, just the end of its connection.
    EXPECT_EQ(answer.status, 0);
    held(HttpResponse::Empty(200)); // too late: nothing happens
}

TEST(HttpServerUnixSocket, IsPrivateReplacesAStaleSocketAndLeavesALiveOneAlone) {
    QTemporaryDir folder;
    const std::string path = folder.filePath(QStringLiteral("d.sock")).toStdString();
    // A socket left by a killed program: nobody answers on it.
    {
        // Closing a bound Unix socket leaves its file in place, and a plain bind to that path
        // would then fail. ListenUnix has to notice that nobody answers and clear the file away.
        const int stale = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The address starts zeroed and the last byte is left out of the copy, so the path stays
        // terminated.
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        ASSERT_EQ(bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        close(stale);
    }
    std::vector<HttpRequest> seen;
    const auto handler = [&seen](const HttpRequest& request, HttpRespond respond) {
        seen.push_back(request);
        respond(HttpResponse::Empty(204));
    };
    HttpServer server(handler);
    std::string error;
    ASSERT_TRUE(server.ListenUnix(path, error)) << error;
    struct stat status {};
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600U);

    EXPECT_EQ(SendRawUnix(path, "GET /api/status HTTP/1.1\r\nHost: localhost\r\nConnection: "
                                "close\r\n\r\n")
                  .status,
              204);
    ASSERT_EQ(seen.size(), 1U);
    EXPECT_TRUE(seen[0].overUnixSocket);

    HttpServer second(handler);
    // This time the path has a live listener, so taking it over would cut off the first server's
    // clients.
    EXPECT_FALSE(second.ListenUnix(path, error));
    EXPECT_NE(error.find("another program"), std::string::npos) << error;

    server.Close();
    EXPECT_NE(stat(path.c_str(), &status), 0) << "the socket goes with the server";
}

} // namespace
