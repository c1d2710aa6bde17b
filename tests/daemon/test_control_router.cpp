#include "ControlRouter.h"
#include "FakeControlBackend.h"
#include "ScopedFakeTime.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <optional>

namespace {

// The first test spells this value out again in its cases, so the two must be changed together.
constexpr char Token[] = "0123456789abcdef0123456789abcdef";

class ControlRouterTest : public ::testing::Test {
protected:
    ControlRouterTest() {
        ControlAuction auction;
        auction.item = "100";
        auction.title = "Brass lamp";
        auction.snipe = ControlSnipe{"$12.50", 1, 5, std::nullopt, "armed"};
        backend.auctions.push_back(auction);
        // The one-time code test expects this address as the start of its sign-in link.
        router.SetBaseUrl("http://127.0.0.1:8080/");
    }

    // The Host header agrees with the local address and port, so the host check passes unless a
    // test overwrites one of them. No token is set, so a call under /api needs WithToken or a
    // session cookie, apart from signing in.
    static HttpRequest Tcp(std::string method, std::string path, std::string body = {}) {
        HttpRequest request;
        request.method = std::move(method);
        request.path = std::move(path);
        request.body = std::move(body);
        request.localAddress = "127.0.0.1";
        request.localPort = 8080;
        request.header["host"] = "127.0.0.1:8080";
        return request;
    }
    // Works on its own copy, so the request passed in stays without a token.
    static HttpRequest WithToken(HttpRequest request) {
        request.header["authorization"] = std::string("Bearer ") + Token;
        return request;
    }

    // The answer, when it was given at once.
    std::optional<HttpResponse> Send(const HttpRequest& request) {
        // The callback writes to this local by reference, so it must not be invoked after Send has
        // returned. A test that answers later calls Handle itself, with a variable that lives long
        // enough.
        std::optional<HttpResponse> answer;
        router.Handle(request, [&answer](HttpResponse response) { answer = std::move(response); });
        return answer;
    }
    // Names are compared exactly, capitals included, and the first match wins. A missing header
    // gives the empty string.
    static std::string HeaderOf(const HttpResponse& response, const std::string& name) {
        for (const auto& [key, value] : response.headers) {
            if (key == name) {
                return value;
            }
        }
        return {};
    }
    static nlohmann::json Body(const HttpResponse& response) {
        return nlohmann::json::parse(response.body);
    }

    // Signs in with the token: the cookie and the CSRF value.
    std::pair<std::string, std::string> SignIn() {
        const auto answer =
            Send(Tcp("POST", "/api/session", nlohmann::json{{"token", Token}}.dump()));
        EXPECT_EQ(answer->status, 200);
        const std::string cookie = HeaderOf(*answer, "Set-Cookie");
        // The id stands between the first '=' and the first ';'. For "lotsentry_session=abc;
        // HttpOnly" these are at 17 and 21, so three characters are taken from 18: "abc".
        const std::string id =
            cookie.substr(cookie.find('=') + 1, cookie.find(';') - cookie.find('=') - 1);
        return {id, Body(*answer)["csrf"].get<std::string>()};
    }

    // The router is built from the backend and the guard, so both must be declared before it:
    // members are constructed in this order and destroyed in reverse.
    FakeControlBackend backend;
    AccessGuard guard{Token};
    ControlRouter router{backend, guard};
};

TEST_F(ControlRouterTest, TcpCallsNeedTheTokenAndAHostOfThisListener) {
    struct Case {
        const char* what;
        const char* host;
        const char* authorization;
        int status;
    };
    // Two checks are told apart by status: a Host that is not this listener gives 403 even with
    // the right token, and a missing or wrong token gives 401. The last case fails both and
    // expects 403, so the host is judged first. The wrong token differs from the right one only in
    // its last character.
    const Case cases[] = {
        {"the token", "127.0.0.1:8080", "Bearer 0123456789abcdef0123456789abcdef", 200},
        {"localhost", "localhost:8080", "Bearer 0123456789abcdef0123456789abcdef", 200},
        {"IPv6 loopback", "[::1]:8080", "Bearer 0123456789abcdef0123456789abcdef", 200},
        {"the scheme in capitals", "127.0.0.1:8080", "BEARER 0123456789abcdef0123456789abcdef",
         200},
        {"no token", "127.0.0.1:8080", nullptr, 401},
        {"a wrong token", "127.0.0.1:8080", "Bearer 0123456789abcdef0123456789abcdee", 401},
        {"a prefix of the token", "127.0.0.1:8080", "Bearer 0123456789abcdef", 401},
        {"an empty token", "127.0.0.1:8080", "Bearer ", 401},
        {"a foreign host", "evil.example:8080", "Bearer 0123456789abcdef0123456789abcdef", 403},
        {"a name ending like localhost", "notlocalhost:8080",
         "Bearer 0123456789abcdef0123456789abcdef", 403},
        {"another port", "127.0.0.1:9090", "Bearer 0123456789abcdef0123456789abcdef", 403},
        {"no port", "127.0.0.1", "Bearer 0123456789abcdef0123456789abcdef", 403},
        {"no host", "", "Bearer 0123456789abcdef0123456789abcdef", 403},
        {"a foreign host without a token", "evil.example:8080", nullptr, 403},
    };
    for (const Case& c : cases) {
        // A new request for each case, so no header of the case before is left in it.
        HttpRequest request = Tcp("GET", "/api/status");
        request.header["host"] = c.host;
        // A null pointer leaves the header out altogether, which is a different case from "Bearer
        // " with nothing behind it.
        if (c.authorization != nullptr) {
            request.header["authorization"] = c.authorization;
        }
        const auto answer = Send(request);
        ASSERT_TRUE(answer) << c.what;
        EXPECT_EQ(answer->status, c.status) << c.what;
    }
}

TEST_F(ControlRouterTest, TheUnixSocketNeedsNoToken) {
    // Built without Tcp, so it has neither a token nor a Host header; over TCP either lack would
    // be refused.
    HttpRequest request;
    request.method = "GET";
    request.path = "/api/auctions";
    request.overUnixSocket = true;
    const auto answer = Send(request);
    ASSERT_EQ(answer->status, 200);
    EXPECT_EQ(Body(*answer)["auctions"][0]["item"], "100");
    EXPECT_EQ(Body(*answer)["auctions"][0]["snipe"]["amount"], "$12.50");
}

TEST_F(ControlRouterTest, TheListenAddressAndTheConnectionsAddressAreHostsOfThisListener) {
    guard.SetListenAddress("192.168.1.20");
    HttpRequest request = WithToken(Tcp("GET", "/api/status"));
    request.header["host"] = "192.168.1.20:8080";
    EXPECT_EQ(Send(request)->status, 200);
    // This address was never given to SetListenAddress: its Host is accepted because it is the
    // address the connection came in on.
    request.localAddress = "10.0.0.5";
    request.header["host"] = "10.0.0.5:8080";
    EXPECT_EQ(Send(request)->status, 200);
}

TEST_F(ControlRouterTest, TheCookieSessionNeedsItsCsrfValueForChanges) {
    const auto [cookie, csrf] = SignIn();
    HttpRequest read = Tcp("GET", "/api/auctions");
    read.cookie[AccessGuard::CookieName] = cookie;
    EXPECT_EQ(Send(read)->status, 200);

    HttpRequest change = Tcp("DELETE", "/api/auctions/100");
    change.cookie[AccessGuard::CookieName] = cookie;
    // The session is known, so the refusal is 403 for the missing CSRF value and not 401 for a
    // missing sign-in.
    EXPECT_EQ(Send(change)->status, 403);
    change.header[AccessGuard::CsrfHeader] = "not-the-value";
    EXPECT_EQ(Send(change)->status, 403);
    EXPECT_TRUE(backend.Find("100") != nullptr) << "a refused call changed nothing";
    change.header[AccessGuard::CsrfHeader] = csrf;
    // The same request as the two refused ones but for the header value, so that value alone
    // decided.
    EXPECT_EQ(Send(change)->status, 204);
    EXPECT_EQ(backend.Find("100"), nullptr);

    // Differs from the accepted read only in its cookie. An unknown session counts as not signed
    // in, hence 401.
    HttpRequest wrongCookie = read;
    wrongCookie.cookie[AccessGuard::CookieName] = "forged";
    EXPECT_EQ(Send(wrongCookie)->status, 401);
}

TEST_F(ControlRouterTest, SigningInSetsAStrictHttpOnlyCookieAndSigningOutEndsTheSession) {
    const auto answer = Send(Tcp("POST", "/api/session", R"({"token":"wrong"})"));
    EXPECT_EQ(answer->status, 401);
    // A failed sign-in must not hand out a cookie, not even one for a useless session.
    EXPECT_EQ(HeaderOf(*answer, "Set-Cookie"), "");

    const auto signedIn =
        Send(Tcp("POST", "/api/session", nlohmann::json{{"token", Token}}.dump()));
    const std::string cookie = HeaderOf(*signedIn, "Set-Cookie");
    EXPECT_NE(cookie.find("lotsentry_session="), std::string::npos);
    EXPECT_NE(cookie.find("HttpOnly"), std::string::npos);
    EXPECT_NE(cookie.find("SameSite=Strict"), std::string::npos);
    EXPECT_EQ(signedIn->body.find(Token), std::string::npos) << "the token is not echoed";

    // A second session, independent of the one above, since its id and CSRF value are both needed
    // to sign out.
    const auto [id, csrf] = SignIn();
    HttpRequest signOut = Tcp("DELETE", "/api/session");
    signOut.cookie[AccessGuard::CookieName] = id;
    signOut.header[AccessGuard::CsrfHeader] = csrf;
    const auto out = Send(signOut);
    EXPECT_EQ(out->status, 204);
    // Max-Age=0 makes the browser drop the cookie at once.
    EXPECT_NE(HeaderOf(*out, "Set-Cookie").find("Max-Age=0"), std::string::npos);
    // Sends the old id again, as a client that ignored Max-Age would: the session must have ended
    // on the server as well.
    HttpRequest read = Tcp("GET", "/api/status");
    read.cookie[AccessGuard::CookieName] = id;
    EXPECT_EQ(Send(read)->status, 401);
}

TEST_F(ControlRouterTest, AOneTimeCodeSignsInOnceWithinAMinute) {
    // The clock stands still at this second until SetFakeTime moves it, so expiry is tested
    // without waiting.
    ScopedFakeTime now(1767000000);
    HttpRequest ask;
    ask.method = "POST";
    ask.path = "/api/session/code";
    ask.overUnixSocket = true;
    const nlohmann::json given = Body(*Send(ask));
    const std::string code = given["code"];
    // The code follows a '#', and browsers do not send that part of an address to the server, so
    // it stays out of request lines.
    EXPECT_EQ(given["url"], "http://127.0.0.1:8080/#code=" + code);

    const HttpRequest withCode = Tcp("POST", "/api/session", nlohmann::json{{"code", code}}.dump());
    EXPECT_EQ(Send(withCode)->status, 200);
    // The clock has not moved since the first use, so this refusal comes from the use and not from
    // age.
    EXPECT_EQ(Send(withCode)->status, 401) << "used once";

    // A fresh code that is never used. At 61 seconds it is one second past the minute, so only its
    // age can refuse it.
    const std::string late = Body(*Send(ask))["code"];
    SetFakeTime(1767000000 + 61);
    EXPECT_EQ(Send(Tcp("POST", "/api/session", nlohmann::json{{"code", late}}.dump()))->status,
              401);

    // A page signed in by cookie may not make codes for more sessions.
    const auto [id, csrf] = SignIn();
    HttpRequest fromPage = Tcp("POST", "/api/session/code");
    fromPage.cookie[AccessGuard::CookieName] = id;
    fromPage.header[AccessGuard::CsrfHeader] = csrf;
    EXPECT_EQ(Send(fromPage)->status, 403);
    // Also over TCP, but with the token itself: what counts is how the caller is signed in, not
    // the connection.
    EXPECT_EQ(Send(WithToken(Tcp("POST", "/api/session/code")))->status, 200);
}

TEST_F(ControlRouterTest, BadBodiesAreRefusedWithWordsAndChangeNothing) {
    struct Case {
        const char* method;
        const char* path;
        const char* body;
        const char* words;
    };
    // Each body breaks one rule, and words is a piece of the error text that names it. A quantity
    // of "2" is refused although it reads as a number, because it is JSON text. An empty body
    // counts as not JSON.
    const Case cases[] = {
        {"POST", "/api/auctions", "{not json", "not JSON"},
        {"POST", "/api/auctions", "[1,2]", "JSON object"},
        {"POST", "/api/auctions", R"({"items":[1]})", "text only"},
        {"POST", "/api/auctions", R"({})", "\"text\" or \"items\""},
        {"PUT", "/api/auctions/100/snipe", R"({"quantity":1})", "amount"},
        {"PUT", "/api/auctions/100/snipe", R"({"amount":"5","quantity":0})", "quantity"},
        {"PUT", "/api/auctions/100/snipe", R"({"amount":"5","quantity":"2"})", "quantity"},
        {"PUT", "/api/auctions/100/snipe", R"({"amount":"5","lead_s":-1})", "lead"},
        {"PUT", "/api/auctions/100/snipe", R"({"amount":"5","group":3})", "G/N"},
        {"POST", "/api/auctions/100/bid", "", "not JSON"},
    };
    for (const Case& c : cases) {
        const auto answer = Send(WithToken(Tcp(c.method, c.path, c.body)));
        ASSERT_TRUE(answer) << c.path << " " << c.body;
        EXPECT_EQ(answer->status, 400) << c.path << " " << c.body;
        EXPECT_NE(Body(*answer)["error"].get<std::string>().find(c.words), std::string::npos)
            << answer->body;
    }
    // Looked at after all cases, so one refused call that still reached the backend fails the
    // test. Snipe orders are checked apart because the fake does not list them in calls.
    EXPECT_TRUE(backend.calls.empty());
    EXPECT_TRUE(backend.snipeOrders.empty());
}

TEST_F(ControlRouterTest, EachCallReachesItsBackendCall) {
    // The items reach the backend as one text with a line for each, "300\n400\n".
    EXPECT_EQ(Send(WithToken(Tcp("POST", "/api/auctions", R"({"items":["300","400"]})")))->status,
              200);
    EXPECT_EQ(Send(WithToken(Tcp("POST", "/api/auctions/100/update")))->status, 202);
    // The backend is asked and answers false, which becomes 404; "update 555" is therefore in the
    // expected calls below.
    EXPECT_EQ(Send(WithToken(Tcp("POST", "/api/auctions/555/update")))->status, 404);
    EXPECT_EQ(Send(WithToken(Tcp("POST", "/api/update")))->status, 202);
    EXPECT_EQ(Send(WithToken(Tcp("POST", "/api/sync")))->status, 202);
    // The amount may be a JSON number and the quantity may be left out: 7.5 arrives as the text
    // "7.5" with quantity 1, recorded as "bid 100 7.5 1".
    const auto bid = Send(WithToken(Tcp("POST", "/api/auctions/100/bid", R"({"amount":7.5})")));
    EXPECT_EQ(Body(*bid)["outcome"], "high-bidder");
    EXPECT_EQ(Send(WithToken(Tcp("DELETE", "/api/auctions/555")))->status, 404);
    // Compares the whole list, so a call too many, a missing one or a changed order fails as well.
    EXPECT_EQ(backend.calls,
              (std::vector<std::string>{"add 300\n400\n", "update 100", "update 555", "update all",
                                        "sync", "bid 100 7.5 1", "remove 555"}));

    const auto cancelled = Send(WithToken(Tcp("DELETE", "/api/auctions/100/snipe")));
    EXPECT_EQ(cancelled->status, 200);
    EXPECT_TRUE(Body(*cancelled)["snipe"].is_null());

    const auto log = Send(WithToken(Tcp("GET", "/api/logs/ended")));
    EXPECT_EQ(Body(*log)["file"], "ended1_27.txt");
    HttpRequest badMonth = WithToken(Tcp("GET", "/api/logs/snipe"));
    badMonth.query["month"] = "January";
    EXPECT_EQ(Send(badMonth)->status, 400);

    // An unknown path is 404, while a known path with a method it does not take is 405.
    EXPECT_EQ(Send(WithToken(Tcp("GET", "/api/nothing")))->status, 404);
    EXPECT_EQ(Send(WithToken(Tcp("PATCH", "/api/status")))->status, 405);
    EXPECT_EQ(Send(WithToken(Tcp("GET", "/api/auctions/12ab")))->status, 404);
}

TEST_F(ControlRouterTest, ASnipeIsAnsweredWhenTheSiteHasAnsweredWithItsWords) {
    const auto now =
        Send(WithToken(Tcp("PUT", "/api/auctions/100/snipe",
                           R"({"amount":"20.00","quantity":2,"lead_s":7,"group":"1/2"})")));
    // The fake kept the callback, so Send came back without an answer.
    EXPECT_FALSE(now) << "no answer before the site's";
    ASSERT_EQ(backend.snipeOrders.size(), 1U);
    // A reference into the vector: the next order may move its elements, so the fields are read
    // before the second request.
    const ControlSnipeOrder& order = backend.snipeOrders[0];
    EXPECT_EQ(order.amount, "20.00");
    EXPECT_EQ(order.quantity, 2);
    EXPECT_EQ(order.leadS, 7);
    EXPECT_EQ(order.group, "1/2");

    std::optional<HttpResponse> later;
    // This order replaces the callback held from the first one, which pointed into the finished
    // Send. Only the new one, writing to later, is invoked below.
    router.Handle(WithToken(Tcp("PUT", "/api/auctions/100/snipe", R"({"amount":"1.00"})")),
                  [&later](HttpResponse response) { later = std::move(response); });
    // The test speaks for the site here. Status 422 and its words must reach the client unchanged.
    backend.pendingSnipe(
        ControlReply<ControlAuction>::Refused(422, "Your bid must be at least $12.50."));
    ASSERT_TRUE(later);
    EXPECT_EQ(later->status, 422);
    EXPECT_EQ(Body(*later)["error"], "Your bid must be at least $12.50.");
    EXPECT_EQ(HeaderOf(*later, "X-Frame-Options"), "DENY") << "a later answer is guarded too";
}

TEST_F(ControlRouterTest, ThePageIsServedWithoutATokenAndWithItsSecurityHeaders) {
    // The page has to load without a token, since signing in happens from it.
    const auto page = Send(Tcp("GET", "/"));
    ASSERT_EQ(page->status, 200);
    EXPECT_EQ(page->contentType, "text/html; charset=utf-8");
    EXPECT_NE(page->body.find("<html"), std::string::npos);
    // rfind with position 0 matches only at the very start, so 0 means the policy begins with
    // these words.
    EXPECT_EQ(HeaderOf(*page, "Content-Security-Policy").rfind("default-src 'self'", 0), 0U);
    EXPECT_EQ(HeaderOf(*page, "X-Frame-Options"), "DENY");
    EXPECT_EQ(HeaderOf(*page, "Referrer-Policy"), "no-referrer");
    EXPECT_EQ(HeaderOf(*page, "X-Content-Type-Options"), "nosniff");
    EXPECT_EQ(Send(Tcp("GET", "/app.js"))->contentType, "text/javascript; charset=utf-8");
    EXPECT_EQ(Send(Tcp("GET", "/style.css"))->status, 200);
    EXPECT_EQ(Send(Tcp("GET", "/secret.txt"))->status, 404);

    // The page needs no token, but the host check still applies to it.
    HttpRequest foreign = Tcp("GET", "/");
    foreign.header["host"] = "evil.example:8080";
    EXPECT_EQ(Send(foreign)->status, 403);
}

} // namespace
