#include "StartRequest.h"

#include "ItemReferences.h"

#include <unordered_set>

namespace {

StartRequest Bad(std::string why) {
    StartRequest bad;
    bad.kind = StartRequest::Kind::Bad;
    bad.error = std::move(why);
    return bad;
}

// An option that stands alone.
StartRequest Alone(StartRequest::Kind kind, const std::string& option, std::size_t count) {
    if (count > 1) {
        return Bad(option + " takes no arguments");
    }
    StartRequest request;
    request.kind = kind;
    return request;
}

} // namespace

std::string StartUsageText() {
    return "Usage: lotsentry [--add ITEM...] [--paste]\n"
           "  --add ITEM...  add these auctions (item numbers or item page addresses) to the\n"
           "                 copy running in this folder, or start and add them\n"
           "  --paste        add the auctions in the clipboard the same way\n"
           "  --help         show this text\n"
           "  --version      show the version\n";
}

StartRequest ReadStartRequest(const std::vector<std::string>& arguments,
                              const std::vector<std::string>& siteHosts) {
    if (arguments.empty()) {
        return {};
    }
    const std::string& first = arguments.front();
    if (first == "--help" || first == "-h") {
        return Alone(StartRequest::Kind::Help, first, arguments.size());
    }
    if (first == "--version") {
        return Alone(StartRequest::Kind::Version, first, arguments.size());
    }
    if (first == "--paste") {
        return Alone(StartRequest::Kind::Paste, first, arguments.size());
    }
    if (first != "--add") {
        return first.rfind('-', 0) == 0 ? Bad("unknown option '" + first + "'")
                                        : Bad("'" + first + "': items are given after --add");
    }
    if (arguments.size() == 1) {
        return Bad("--add needs at least one item number or item page address");
    }
    StartRequest request;
    request.kind = StartRequest::Kind::Add;
    std::unordered_set<std::string> seen;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        ItemReferences found = FindItemReferences(arguments[i], siteHosts);
        if (found.items.size() != 1 || !found.junk.empty()) {
            return Bad("'" + arguments[i] +
                       "' is not an auction number or an item page of the site");
        }
        if (seen.insert(found.items.front()).second) {
            request.items.push_back(std::move(found.items.front()));
        }
    }
    return request;
}
