#include "ItemReferences.h"

#include <gtest/gtest.h>

namespace {

using Strings = std::vector<std::string>;
const Strings kSite{"127.0.0.1:8080", "127.0.0.1:8081"};

TEST(ItemReferences, ReadsLinksNumbersDuplicatesAndJunkInOrder) {
    struct Case {
        const char* text;
        Strings items;
        Strings junk;
    } cases[] = {
        // A text/uri-list from a browser, CRLF lines, with a comment.
        {"# dragged\r\nhttp://127.0.0.1:8080/aw-cgi/eBayISAPI.dll?ViewItem&item=123456789\r\n"
         "http://127.0.0.1:8081/aw-cgi/eBayISAPI.dll?ViewItem&item=23456789\r\n",
         {"123456789", "23456789"},
         {}},
        // Bare numbers, separated any way, and one twice.
        {"12345678, 23456789;34567890\n12345678", {"12345678", "23456789", "34567890"}, {}},
        // Running text around a link: the words are junk, the link's punctuation is not.
        {"see (http://127.0.0.1:8080/aw-cgi/eBayISAPI.dll?ViewItem&item=123456789).",
         {"123456789"},
         {"see"}},
        // Another site, another port, a wrong scheme, a user name: all junk.
        {"http://10.0.0.1:8080/aw-cgi/eBayISAPI.dll?ViewItem&item=123456789 "
         "http://127.0.0.1:9999/aw-cgi/eBayISAPI.dll?ViewItem&item=123456789 "
         "ftp://127.0.0.1:8080/aw-cgi/eBayISAPI.dll?ViewItem&item=123456789 "
         "http://127.0.0.1:8080@10.0.0.1/aw-cgi/eBayISAPI.dll?ViewItem&item=123456789",
         {},
         {"http://10.0.0.1:8080/aw-cgi/eBayISAPI.dll...",
          "http://127.0.0.1:9999/aw-cgi/eBayISAPI...", "ftp://127.0.0.1:8080/aw-cgi/eBayISAPI.d...",
          "http://127.0.0.1:8080@10.0.0.1/aw-cgi/e..."}},
        // Numbers that cannot be item numbers, and item pages without one.
        {"42 1234567 1234567890 1234567x9 "
         "http://127.0.0.1:8080/aw-cgi/eBayISAPI.dll?ViewItem&item=12 "
         "http://127.0.0.1:8080/aw-cgi/eBayISAPI.dll?MakeBid&item=123456789",
         {},
         {"42", "1234567", "1234567890", "1234567x9",
          "http://127.0.0.1:8080/aw-cgi/eBayISAPI.dll...",
          "http://127.0.0.1:8080/aw-cgi/eBayISAPI.dll..."}},
        // Upper-case scheme and host part, the parameters in another order, a fragment.
        {"HTTP://127.0.0.1:8080/aw-cgi/eBayISAPI.dll?item=87654321&ViewItem#bids",
         {"87654321"},
         {}},
        {"", {}, {}},
    };
    for (const Case& c : cases) {
        const ItemReferences found = FindItemReferences(c.text, kSite);
        EXPECT_EQ(found.items, c.items) << c.text;
        EXPECT_EQ(found.junk.size(), c.junk.size()) << c.text;
        for (std::size_t i = 0; i < std::min(found.junk.size(), c.junk.size()); ++i) {
            EXPECT_EQ(found.junk[i].substr(0, 20), c.junk[i].substr(0, 20)) << c.text;
        }
    }
}

TEST(ItemReferences, PortEightyIsTheHostWithoutAPort) {
    const Strings site{"127.0.0.1"};
    EXPECT_EQ(ItemNumberOfUrl("http://127.0.0.1/aw-cgi/eBayISAPI.dll?ViewItem&item=12345678", site),
              "12345678");
    EXPECT_EQ(
        ItemNumberOfUrl("http://127.0.0.1:80/aw-cgi/eBayISAPI.dll?ViewItem&item=12345678", site),
        "12345678");
    EXPECT_EQ(
        ItemNumberOfUrl("https://127.0.0.1/aw-cgi/eBayISAPI.dll?ViewItem&item=12345678", site), "");
    EXPECT_EQ(ItemNumberOfUrl("http://127.0.0.1", site), "");
}

TEST(ItemReferences, AJunkPieceIsCutForTheMessage) {
    const ItemReferences found = FindItemReferences(std::string(500, 'x'), kSite);
    ASSERT_EQ(found.junk.size(), 1u);
    EXPECT_LE(found.junk[0].size(), 43u);
}

// One hand-over keeps MostItemsAtOnce numbers, and counts the further ones each once
// however often they repeat; junk alike.
TEST(ItemReferences, OneHandOverKeepsAtMostTheCapAndCountsTheRest) {
    std::string text;
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 250; ++i) {
            text += std::to_string(10000000 + i) + " junk" + std::to_string(i) + "\n";
        }
    }
    const ItemReferences found = FindItemReferences(text, kSite);
    ASSERT_EQ(found.items.size(), MostItemsAtOnce);
    EXPECT_EQ(found.items.front(), "10000000");
    EXPECT_EQ(found.items.back(), "10000199");
    EXPECT_EQ(found.itemsLeftOut, 50u);
    EXPECT_EQ(found.junk.size(), MostItemsAtOnce);
    EXPECT_EQ(found.junkLeftOut, 50u);
    EXPECT_EQ(ItemsLeftOutText(found.itemsLeftOut),
              "At most 200 auction numbers are taken at once. Not added: 50 more numbers");
    EXPECT_EQ(ItemsLeftOutText(0), "");
}

} // namespace
