// The request reader faces the network: the program's bare requests, browsers, and
// whatever else arrives.
#include "RequestReader.h"

#include <gtest/gtest.h>

namespace {

// Hands the bytes over in pieces of at most chunk and stops once the reader leaves NeedMore, so
// nothing is fed after Done or Error. A chunk of zero would never advance i.
RequestReader Feed(const std::string& bytes, std::size_t chunk) {
    RequestReader reader;
    for (std::size_t i = 0;
         i < bytes.size() && reader.CurrentState() == RequestReader::State::NeedMore; i += chunk)
        reader.Feed(bytes.data() + i, std::min(chunk, bytes.size() - i));
    return reader;
}

} // namespace

TEST(RequestReader, ReadsTheProgramsAndBrowsersRequestsInAnyChunking) {
    const struct {
        const char* name;
        std::string bytes;
        const char* target;
        const char* version;
        const char* body;
    } cases[] = {
        {"program", "GET /aw-cgi/eBayISAPI.dll?TimeShow HTTP/1.0\n\n",
         "/aw-cgi/eBayISAPI.dll?TimeShow", "HTTP/1.0", ""},
        {"browser", "GET /x HTTP/1.1\r\nHost: 127.0.0.1:8080\r\nAccept: */*\r\n\r\n", "/x",
         "HTTP/1.1", ""},
        {"mixed line ends", "GET /x HTTP/1.1\r\nHost: a\n\r\n", "/x", "HTTP/1.1", ""},
        {"leading blank lines", "\r\n\nGET /y HTTP/1.0\n\n", "/y", "HTTP/1.0", ""},
        {"bare request line", "GET /z\n\n", "/z", "", ""},
        {"body", "POST /admin/x HTTP/1.1\r\nContent-Length: 7\r\n\r\n{\"a\":1}", "/admin/x",
         "HTTP/1.1", "{\"a\":1}"},
        {"bytes after the body are ignored", "POST /p HTTP/1.0\nContent-Length: 2\n\nabcdef", "/p",
         "HTTP/1.0", "ab"},
    };
    for (const auto& c : cases) {
        // A chunk of 1 splits between \r and \n and inside names; 4096 is longer than all the
        // cases and delivers them in one piece. With 3, the last case's piece "abc" finishes its
        // two-byte body and leaves c over, which must not reach the body.
        for (std::size_t chunk : {std::size_t{1}, std::size_t{3}, std::size_t{4096}}) {
            const RequestReader reader = Feed(c.bytes, chunk);
            ASSERT_EQ(reader.CurrentState(), RequestReader::State::Done) << c.name << " " << chunk;
            EXPECT_EQ(reader.Request().target, c.target) << c.name;
            EXPECT_EQ(reader.Request().version, c.version) << c.name;
            EXPECT_EQ(reader.Request().body, c.body) << c.name;
        }
    }
    // Header finds a field by its lower-case name although the request spells it HOST, and the
    // value comes back without the spaces around it.
    const RequestReader browser =
        Feed("GET / HTTP/1.1\r\nHOST:  example  \r\nX-Admin-Token: t\r\n\r\n", 5);
    EXPECT_EQ(browser.Request().Header("host"), "example");
    EXPECT_EQ(browser.Request().Header("x-admin-token"), "t");
}

TEST(RequestReader, RefusesBadAndOversizedRequests) {
    const struct {
        const char* name;
        std::string bytes;
        // 400 answers a malformed request, 501 a transfer coding, 413 a declared body above the
        // limit and 431 a head that grows too long.
        int status;
    } cases[] = {
        {"no target", "GET\n\n", 400},
        {"relative target", "GET x HTTP/1.0\n\n", 400},
        {"lowercase method", "get / HTTP/1.0\n\n", 400},
        {"unknown version", "GET / HTTP/2.0\n\n", 400},
        {"control byte in target", std::string("GET /a\x01 HTTP/1.0\n\n"), 400},
        {"header without colon", "GET / HTTP/1.1\r\nHost\r\n\r\n", 400},
        {"bad content length", "POST / HTTP/1.1\r\nContent-Length: 1x\r\n\r\n", 400},
        {"two different lengths",
         "POST / HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\n", 400},
        {"chunked body", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", 501},
        {"body too large", "POST / HTTP/1.1\r\nContent-Length: 65537\r\n\r\n", 413},
        {"head too large", "GET /" + std::string(20000, 'a') + " HTTP/1.0\n\n", 431},
        {"endless header", "GET / HTTP/1.1\r\nX: " + std::string(20000, 'b'), 431},
    };
    for (const auto& c : cases) {
        // The 65537 case sends no body byte, so the length header alone must bring the refusal.
        // The endless header never reaches its blank line: the head limit has to be applied while
        // bytes still arrive, or the state would stay NeedMore.
        const RequestReader reader = Feed(c.bytes, 1000);
        EXPECT_EQ(reader.CurrentState(), RequestReader::State::Error) << c.name;
        EXPECT_EQ(reader.ErrorStatus(), c.status) << c.name;
    }
    // A request that never ends its head is still waiting, not done.
    EXPECT_EQ(Feed("GET / HTTP/1.0\n", 1).CurrentState(), RequestReader::State::NeedMore);
}
