/*
 * Pins the exact text of the request paths sent to the site. The encoding of single values is
 * checked first, then the paths built from such values, then the separate length calculation
 * against a path really built, and last the full address for a browser.
 */
#include "SiteRequests.h"

#include <gtest/gtest.h>
#include <string>

namespace {

TEST(SiteRequests, PercentEncodesAllButUnreservedBytes) {
    struct Case {
        std::string in, out;
    };
    // Encoding goes byte by byte, so the two bytes of an accented letter give two escapes. The
    // explicit length of 4 keeps the NUL in the input, which must come out as %00.
    for (const Case& c : {
             Case{"", ""},
             Case{"AZaz09-_.~", "AZaz09-_.~"},
             Case{"a b&c=d", "a%20b%26c%3Dd"},
             Case{"%+/?#", "%25%2B%2F%3F%23"},
             Case{"\xC3\xA9\xFF", "%C3%A9%FF"},
             Case{std::string("x\0y\n", 4), "x%00y%0A"},
         }) {
        EXPECT_EQ(PercentEncode(c.in), c.out) << c.in;
    }
}

TEST(SiteRequests, EveryRequestPath) {
    const std::string cgi = "/aw-cgi/eBayISAPI.dll?";
    struct Case {
        std::string built, expected;
    };
    // Values holding & or = show that user text cannot add parameters: me&all=0 becomes
    // me%26all%3D0, and the path's own all=1 stays the only one.
    for (const Case& c : {
             Case{ViewItemPath("123456789"), cgi + "ViewItem&item=123456789"},
             Case{MakeBidPath("12345678", "12.50", "1"),
                  cgi + "MakeBid&item=12345678&maxbid=12.50&quant=1"},
             Case{AcceptBidPath("12345678", "k3y", "me@x", "p&ss word", "1,000.00", "2"),
                  cgi + "AcceptBid&item=12345678&key=k3y&userid=me%40x&pass=p%26ss%20word"
                        "&maxbid=1%2C000.00&quant=2"},
             Case{TimeShowPath(), cgi + "TimeShow"},
             Case{ViewListedItemsPath("a b"),
                  cgi + "ViewListedItems&userid=a%20b&completed=0&sort=3&since=-1"},
             Case{ViewBidItemsPath("me&all=0"),
                  cgi + "ViewBidItems&userid=me%26all%3D0&completed=0&all=1&rows=0"},
             Case{ReturnUserEmailPath("sell=er", "me", "pw#1"),
                  cgi + "ReturnUserEmail&requested=sell%3Der&userid=me&pass=pw%231"},
         }) {
        EXPECT_EQ(c.built, c.expected);
    }
}

TEST(SiteRequests, AcceptBidLengthIsThatOfTheRequestBuilt) {
    // Each & grows to the three characters %26, so these 29 need 87 in the path.
    const std::string special(29, '&');
    struct Case {
        std::string key, user, password;
    };
    for (const Case& c : {
             Case{"", "", ""},
             Case{"k3y", "me@x", "p&ss word"},
             Case{std::string(99, 'k'), std::string(65, '~'), special},
             Case{"\xFF\x01", "\xC3\xA9", std::string("a\0b", 3)},
         }) {
        // The length is computed without building the path, so a change to the path's fixed text
        // or encoding must be made in both functions.
        EXPECT_EQ(AcceptBidPathLength("123456789", c.key, c.user, c.password, "1,250.50", "1"),
                  AcceptBidPath("123456789", c.key, c.user, c.password, "1,250.50", "1").size())
            << c.user;
    }
}

TEST(SiteRequests, ItemPageUrlForTheBrowser) {
    EXPECT_EQ(ItemPageUrl("127.0.0.1:8080", "12345678"),
              "http://127.0.0.1:8080/aw-cgi/eBayISAPI.dll?ViewItem&item=12345678");
}

} // namespace
