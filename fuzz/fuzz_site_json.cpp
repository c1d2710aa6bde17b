// The site's JSON readers (seed catalogue, admin parameters, amounts, integers, items,
// users) and the admin replies on arbitrary bytes: a bad document is refused with an
// error or a std::runtime_error, never a crash, an escaped exception of another kind, or a
// value outside its range; every admin reply is a JSON document (valid UTF-8), whatever
// bytes the request, the journal or the stored items hold.
//
// Input: one byte choosing the admin call and how the rest is given (a JSON body, or a
// query string), the journal's entries up to the first line feed ("kind item" pairs,
// separated by tabs), then the body or query.
#include "AdminApi.h"
#include "FaultModes.h"
#include "Market.h"
#include "Money.h"
#include "Query.h"
#include "RequestJournal.h"
#include "Seed.h"
#include "SiteClock.h"
#include "SiteJson.h"
#include "Store.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>

namespace {

using nlohmann::json;

constexpr const char* Token = "fuzz-token";
constexpr const char* AdminPaths[] = {
    "/admin/clock/move",    "/admin/users/create",   "/admin/items/create", "/admin/item",
    "/admin/bids/place",    "/admin/bids",           "/admin/faults/add",   "/admin/requests",
    "/admin/bids/schedule", "/admin/bids/scheduled", "/admin/items",        "/admin/users",
    "/admin/faults",        "/admin/clock",          "/admin/nothing"};

void CheckReply(AdminApi& admin, const std::string& target, const std::string& body) {
    HttpRequest request;
    request.method = body.empty() ? "GET" : "POST";
    request.version = "HTTP/1.1";
    request.target = target;
    request.body = body;
    const AdminReply reply = admin.Handle(request, ParseTarget(request.target));
    if (reply.status < 200 || reply.status > 599 ||
        json::parse(reply.json, nullptr, false).is_discarded())
        std::abort();
}

// "kind item" entries separated by tabs, as the router notes them.
void FillJournal(RequestJournal& journal, std::string_view text) {
    while (!text.empty()) {
        const std::size_t tab = text.find('\t');
        const std::string_view entry = text.substr(0, tab);
        const std::size_t blank = entry.find(' ');
        journal.Note({std::string(entry.substr(0, blank)),
                      blank == std::string_view::npos ? "" : std::string(entry.substr(blank + 1)),
                      0, 0});
        text = tab == std::string_view::npos ? std::string_view() : text.substr(tab + 1);
    }
}

void CheckValue(const json& value) {
    if (const auto cents = AmountFromJson(value); cents && (*cents < 0 || *cents > MaxAmount))
        std::abort();
    (void)IntegerFromJson(value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::size_t newline = rest.find('\n');
    const std::string_view journalText =
        newline == std::string_view::npos ? std::string_view() : rest.substr(0, newline);
    const std::string body(newline == std::string_view::npos ? rest : rest.substr(newline + 1));
    const json document = json::parse(body, nullptr, false);
    if (!document.is_discarded()) {
        CheckValue(document);
        if (document.is_structured())
            for (const json& member : document)
                CheckValue(member);
    }

    Store store(":memory:");
    SiteClock clock(1.0, [] { return std::int64_t{1'750'000'000'000}; });
    Market market(store, clock);
    // A seller, so that items made from the input can be stored; straight into the store, as
    // hashing a password each run would slow the search down.
    (void)store.AddUser({"fuzzseller", "00", "00", 1, "s@example.com", 0});
    if (document.is_object()) {
        std::string error;
        (void)ItemFromJson(document, clock.NowSeconds(), error);
        (void)UserFromJson(document, error);
    }
    try {
        LoadSeed(market, document.is_discarded() ? json::object() : document);
    } catch (const std::runtime_error&) {
        // a refused catalogue
    }

    // The same bytes as the body of an admin call, or as its query (percent-decoded, so any
    // byte reaches the texts).
    FaultModes faults;
    RequestJournal journal;
    journal.Note({"ViewItem", "100000001", 0, 0});
    FillJournal(journal, journalText);
    AdminApi admin(market, faults, journal, Token);
    const std::string path = AdminPaths[(data[0] & 0x7f) % std::size(AdminPaths)];
    const std::string tokenQuery = std::string("token=") + Token;
    if (data[0] & 0x80)
        CheckReply(admin, path + "?" + tokenQuery + "&" + body, "");
    else
        CheckReply(admin, path + "?" + tokenQuery, body);
    // Whatever the call stored is listed again.
    for (const char* listing : {"/admin/items", "/admin/requests", "/admin/bids/scheduled"})
        CheckReply(admin, std::string(listing) + "?" + tokenQuery, "");
    return 0;
}
