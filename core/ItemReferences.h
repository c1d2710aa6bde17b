#pragma once

#include <string>
#include <string_view>
#include <vector>

// What a drop or a paste brought: the item numbers in it, in their order and each once,
// and the pieces that were neither a number nor an item page of the site.
struct ItemReferences {
    std::vector<std::string> items;
    std::vector<std::string> junk;
};

// Reads text (a text/uri-list or plain text): bare numbers, and the item pages
// ('...ViewItem&item=N') of the site at one of siteHosts ('a.b.c.d' for port 80, or
// 'a.b.c.d:port'). Links elsewhere, and numbers that cannot be item numbers (8 or 9
// digits), are junk; whether an item exists is the site's to say.
ItemReferences FindItemReferences(std::string_view text, const std::vector<std::string>& siteHosts);

// The number of one item page URL of the site, or empty when url is none.
std::string ItemNumberOfUrl(std::string_view url, const std::vector<std::string>& siteHosts);
