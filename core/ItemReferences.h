#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// What one drop, paste, start with --add or call on the bus may hand over: the list holds
// 100 auctions, and every number costs a read of its item page.
constexpr std::size_t MostItemsAtOnce = 200;

// What a drop or a paste brought: the item numbers in it, in their order and each once,
// and the pieces that were neither a number nor an item page of the site. Each list keeps
// at most MostItemsAtOnce; what came beyond that is only counted.
struct ItemReferences {
    std::vector<std::string> items;
    std::vector<std::string> junk;
    std::size_t itemsLeftOut = 0; // further item numbers, each counted once
    std::size_t junkLeftOut = 0;
};

// The words for itemsLeftOut, the same wherever the items came from; empty for none.
std::string ItemsLeftOutText(std::size_t itemsLeftOut);

// Reads text (a text/uri-list or plain text): bare numbers, and the item pages
// ('...ViewItem&item=N') of the site at one of siteHosts ('a.b.c.d' for port 80, or
// 'a.b.c.d:port'). Links elsewhere, and numbers that cannot be item numbers (8 or 9
// digits), are junk; whether an item exists is the site's to say. Linear in the size of
// text.
ItemReferences FindItemReferences(std::string_view text, const std::vector<std::string>& siteHosts);

// The number of one item page URL of the site, or empty when url is none.
std::string ItemNumberOfUrl(std::string_view url, const std::vector<std::string>& siteHosts);
