#include "SiteRequests.h"

#include <initializer_list>

namespace {

constexpr std::string_view Cgi = "/aw-cgi/eBayISAPI.dll?";

bool IsUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.' || c == '~';
}

// Appends literal query text and encoded values in turn: Query({"a=", v, "&b=", w}).
std::string Query(std::initializer_list<std::string_view> parts) {
    std::string path(Cgi);
    bool literal = true;
    for (std::string_view part : parts) {
        path += literal ? std::string(part) : PercentEncode(part);
        literal = !literal;
    }
    return path;
}

} // namespace

std::string PercentEncode(std::string_view value) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(value.size());
    for (char ch : value) {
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
    return Query({"AcceptBid&item=", item, "&key=", key, "&userid=", user, "&pass=", password,
                  "&maxbid=", amount, "&quant=", quantity});
}

std::string TimeShowPath() {
    return std::string(Cgi) + "TimeShow";
}

std::string ViewListedItemsPath(std::string_view user) {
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
