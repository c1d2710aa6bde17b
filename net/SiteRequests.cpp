/*
 * Builds the request paths and the browser link from literal query text and caller values. Paths
 * with inserted values are given as a list of parts, literal first, and Query encodes the second,
 * fourth and so on before appending them to the common prefix. The AcceptBid path and its length
 * come from the same part list, so the two agree. Nothing here sends a request or checks that a
 * value is present or well formed.
 */
#include "SiteRequests.h"

#include <array>
#include <initializer_list>
#include <span>
#include <string.h>

namespace {

constexpr std::string_view Cgi = "/aw-cgi/eBayISAPI.dll?";

// The ranges are spelled out, so the result does not depend on the locale as isalnum would.
bool IsUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.' || c == '~';
}

std::size_t EncodedLength(std::string_view value) {
    std::size_t length = 0;
    for (char c : value) {
        // Must match PercentEncode: "a b" counts 1 + 3 + 1 = 5, the length of "a%20b".
        length += IsUnreserved(static_cast<unsigned char>(c)) ? 1 : 3;
    }
    return length;
}

// Literal query text and values in turn: {"a=", v, "&b=", w}.
using QueryParts = std::span<const std::string_view>;

// Appends the literal text and the encoded values.
std::string Query(QueryParts parts) {
    std::string path(Cgi);
    // Position alone decides what is encoded: a literal put in a value's place would have its '&'
    // and '=' turned into %26 and %3D.
    bool literal = true;
    for (std::string_view part : parts) {
        path += literal ? std::string(part) : PercentEncode(part);
        literal = !literal;
    }
    return path;
}

std::string Query(std::initializer_list<std::string_view> parts) {
    return Query(QueryParts(parts.begin(), parts.size()));
}

std::size_t QueryLength(QueryParts parts) {
    std::size_t length = Cgi.size();
    bool literal = true;
    for (std::string_view part : parts) {
        length += literal ? part.size() : EncodedLength(part);
        literal = !literal;
    }
    return length;
}

// The views refer to the caller's strings and hold no copy, so those strings must outlive the
// returned array.
std::array<std::string_view, 12> AcceptBidParts(std::string_view item, std::string_view key,
                                                std::string_view user, std::string_view password,
                                                std::string_view amount,
                                                std::string_view quantity) {
    return {"AcceptBid&item=", item,     "&key=",    key,    "&userid=", user,
            "&pass=",          password, "&maxbid=", amount, "&quant=",  quantity};
}

} // namespace

std::string PercentEncode(std::string_view value) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(value.size());
    for (char ch : value) {
        // A plain char may be negative; as unsigned, the byte 0xE9 gives the indexes 14 and 9,
        // hence "%E9".
        auto c = static_cast<unsigned char>(ch);
        if (IsUnreserved(c)) {
            encoded += ch;
        } else {
            encoded += '%';
            encoded += Hex[c >> 4];
            encoded += Hex[c & 0x0F];
        }
    }
    return encoded;
}

std::string ViewItemPath(std::string_view item) {
    return Query({"ViewItem&item=", item});
}

std::string MakeBidPath(std::string_view item, std::string_view amount, std::string_view quantity) {
    return Query({"MakeBid&item=", item, "&maxbid=", amount, "&quant=", quantity});
}

std::string AcceptBidPath(std::string_view item, std::string_view key, std::string_view user,
                          std::string_view password, std::string_view amount,
                          std::string_view quantity) {
    return Query(AcceptBidParts(item, key, user, password, amount, quantity));
}

std::size_t AcceptBidPathLength(std::string_view item, std::string_view key, std::string_view user,
                                std::string_view password, std::string_view amount,
                                std::string_view quantity) {
    return QueryLength(AcceptBidParts(item, key, user, password, amount, quantity));
}

std::string TimeShowPath() {
    return std::string(Cgi) + "TimeShow";
}

std::string ViewListedItemsPath(std::string_view user) {
    // A list may end on a literal; the loop needs no value after it.
    return Query({"ViewListedItems&userid=", user, "&completed=0&sort=3&since=-1"});
}

std::string ViewBidItemsPath(std::string_view user) {
    return Query({"ViewBidItems&userid=", user, "&completed=0&all=1&rows=0"});
}

std::string ReturnUserEmailPath(std::string_view member, std::string_view user,
                                std::string_view password) {
    return Query({"ReturnUserEmail&requested=", member, "&userid=", user, "&pass=", password});
}

std::string ItemPageUrl(std::string_view host, std::string_view item) {
    return "http://" + std::string(host) + ViewItemPath(item);
}

void WipeSecret(std::string& secret) {
    // Wiped before clear(), which sets the size to 0 and would leave nothing to cover.
    // explicit_bzero is not optimised away, as a plain memset could be.
    explicit_bzero(secret.data(), secret.size());
    secret.clear();
}
