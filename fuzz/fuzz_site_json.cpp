// The site's JSON readers (seed catalogue, admin parameters, amounts, integers, items,
// users) on arbitrary bytes: a bad document is refused with an error or a
// std::runtime_error, never a crash, an escaped exception of another kind, or a value
// outside its range.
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

namespace {

using nlohmann::json;

constexpr const char* Token = "fuzz-token";
constexpr const char* AdminPaths[] = {
    "/admin/clock/move", "/admin/users/create", "/admin/items/create", "/admin/item",
    "/admin/bids/place", "/admin/bids",         "/admin/faults/add",   "/admin/requests"};

void CheckValue(const json& value) {
    if (const auto cents = AmountFromJson(value); cents && (*cents < 0 || *cents > MaxAmount))
        std::abort();
    (void)IntegerFromJson(value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::string body(reinterpret_cast<const char*>(data + 1), size - 1);
    const json document = json::parse(body, nullptr, false);
    if (document.is_discarded())
        return 0;
    CheckValue(document);
    if (document.is_structured())
        for (const json& member : document)
            CheckValue(member);

    Store store(":memory:");
    SiteClock clock(1.0, [] { return std::int64_t{1'750'000'000'000}; });
    Market market(store, clock);
    if (document.is_object()) {
        std::string error;
        (void)ItemFromJson(document, clock.NowSeconds(), error);
        (void)UserFromJson(document, error);
    }
    try {
        LoadSeed(market, document);
    } catch (const std::runtime_error&) {
        // a refused catalogue
    }

    // The same document as the body of an admin call.
    FaultModes faults;
    RequestJournal journal;
    journal.Note({"ViewItem", "100000001", 0, 0});
    AdminApi admin(market, faults, journal, Token);
    HttpRequest request;
    request.method = "POST";
    request.version = "HTTP/1.1";
    request.target = std::string(AdminPaths[data[0] % std::size(AdminPaths)]) + "?token=" + Token;
    request.body = body;
    const AdminReply reply = admin.Handle(request, ParseTarget(request.target));
    if (reply.status < 200 || reply.status > 599 ||
        json::parse(reply.json, nullptr, false).is_discarded())
        std::abort();
    return 0;
}
