/*
 * Answers admin calls by turning a request into JSON parameters, running one operation on the
 * market, the fault modes or the journal, and wrapping the result in an AdminReply. Handle checks
 * the token first, then reads the parameters, then compares the path with each call in turn; the
 * first match returns, and a path that matches none gets 404. Failures carry an "error" text with
 * a 4xx status. An operation that changes something checks its parameters before it touches the
 * shared objects.
 */
#include "AdminApi.h"

#include "PacificTime.h"
#include "Sha256.h"
#include "SiteJson.h"

using nlohmann::json;

namespace {

// Texts reach the replies as they came (a title, an item number in a request): bytes that
// are not UTF-8 are written as U+FFFD instead of failing the whole reply.
AdminReply Json(int status, const json& value) {
    // An indent of -1 keeps the reply on one line, and the false leaves non-ASCII text unescaped.
    return {status, value.dump(-1, ' ', false, json::error_handler_t::replace) + "\n"};
}
AdminReply Error(int status, const std::string& message) {
    return Json(status, {{"error", message}});
}

// Parameters: the JSON body when there is one, else the query's values as texts.
bool ReadParams(const HttpRequest& request, const Target& target, json& params,
                std::string& error) {
    // A body replaces the query completely: parameters in the two are not merged.
    if (!request.body.empty()) {
        // With exceptions switched off, malformed text yields a discarded value instead of a
        // throw.
        params = json::parse(request.body, nullptr, false);
        // Valid JSON such as an array or a bare number is refused too, because the calls look
        // their parameters up by name.
        if (params.is_discarded() || !params.is_object()) {
            error = "the body must be a JSON object";
            return false;
        }
        return true;
    }
    params = json::object();
    for (const auto& [name, value] : target.params) {
        // The token is a credential that Authorised has already read, so it does not become a
        // parameter.
        if (name != "token") {
            // Query values stay texts: count=5 arrives as "5", where a body may carry the number
            // 5.
            params[name] = value;
        }
    }
    return true;
}

json ClockJson(Market& market) {
    SiteClock& clock = market.Clock();
    // Read once, so that the site time, its seconds and both formatted dates describe the same
    // instant. The wall time and offset are read after it and may belong to a slightly later one.
    const std::int64_t now = clock.NowMs();
    return {{"site_ms", now},
            {"site_time", now / 1000},
            {"wall_ms", clock.WallMs()},
            {"offset_ms", clock.OffsetMs()},
            {"rate", clock.Rate()},
            {"pacific", FormatSiteDate(now / 1000)},
            {"official", FormatOfficialTime(now / 1000)}};
}

// The amount goes out as formatted text, not as raw cents. The outcome is "pending" for as long as
// the bid has none.
json ScheduledBidToJson(const ScheduledBid& bid) {
    return {{"id", bid.id},
            {"bidder", bid.bidder},
            {"item", bid.item},
            {"amount", FormatPlain(bid.amount)},
            {"quantity", bid.quantity},
            {"at_ms", bid.atMs},
            {"outcome", bid.outcome ? BidOutcomeName(*bid.outcome) : std::string("pending")}};
}

} // namespace

// The market, faults and journal are kept as references and must outlive this object.
AdminApi::AdminApi(Market& market, FaultModes& faults, const RequestJournal& journal,
                   std::string token)
    : m_market(market), m_faults(faults), m_journal(journal), m_token(std::move(token)) {}

// The token is looked for in the x-admin-token header, then in a Bearer authorization, then in the
// query. The first non-empty one decides: a wrong header is not rescued by a right token in the
// query.
bool AdminApi::Authorised(const HttpRequest& request, const Target& target) const {
    std::string given = request.Header("x-admin-token");
    const std::string authorization = request.Header("authorization");
    // Searching backwards from position 0 can only match at the start, so this is a prefix test;
    // it is case-sensitive.
    if (given.empty() && authorization.rfind("Bearer ", 0) == 0) {
        given = authorization.substr(7);
    }
    if (given.empty()) {
        given = target.Get("token");
    }
    // An empty configured token refuses every call. Without this test a request that gives no
    // token would equal it.
    return !m_token.empty() && ConstantTimeEquals(given, m_token);
}

AdminReply AdminApi::Handle(const HttpRequest& request, const Target& target) {
    // Checked before the body is parsed, so a caller without the token gets 401 whatever the path
    // or body holds.
    if (!Authorised(request, target)) {
        return Error(401, "admin token missing or wrong");
    }
    json p;
    std::string error;
    if (!ReadParams(request, target, p, error)) {
        return Error(400, error);
    }
    const std::string& path = target.path;

    if (path == "/admin/clock") {
        return Json(200, ClockJson(m_market));
    }
    if (path == "/admin/clock/move") {
        // "seconds", or "ms" for a skew of a fraction of a second.
        constexpr std::int64_t limitMs = 100LL * 365 * 86400 * 1000;
        std::optional<std::int64_t> ms;
        // When both are given, ms wins and seconds is not looked at.
        if (p.contains("ms")) {
            ms = IntegerFromJson(p["ms"]);
        } else if (p.contains("seconds")) {
            const auto seconds = IntegerFromJson(p["seconds"]);
            // Bounded before the multiplication, which could otherwise overflow. 90 seconds become
            // 90000 ms; a value out of range leaves ms empty and ends in the 400 below.
            if (seconds && *seconds >= -limitMs / 1000 && *seconds <= limitMs / 1000) {
                ms = *seconds * 1000;
            }
        }
        // Repeats the bound for a value given directly in ms. Negative moves within the limit are
        // accepted.
        if (!ms || *ms < -limitMs || *ms > limitMs) {
            return Error(400, "seconds (or ms) must be a whole number");
        }
        m_market.MoveClockMs(*ms);
        return Json(200, ClockJson(m_market));
    }
    if (path == "/admin/users/create") {
        const NewUser user = UserFromJson(p, error);
        // The market is asked only when the parameters were readable; both kinds of error leave
        // through the same 400.
        if (error.empty()) {
            error = m_market.CreateUser(user);
        }
        if (!error.empty()) {
            return Error(400, error);
        }
        return Json(200, {{"id", user.id}, {"email", user.email}, {"rating", user.rating}});
    }
    if (path == "/admin/users") {
        json users = json::array();
        for (const std::string& id : m_market.UserIds()) {
            users.push_back(id);
        }
        return Json(200, {{"users", users}});
    }
    if (path == "/admin/items/create") {
        ItemFacts item = ItemFromJson(p, m_market.Clock().NowSeconds(), error);
        if (error.empty()) {
            error = m_market.CreateItem(item);
        }
        if (!error.empty()) {
            return Error(400, error);
        }
        // Reads the item back, so the reply shows the market's view and not the request. The
        // dereference relies on a created item being found under item.item.
        return Json(200, ItemToJson(*m_market.ViewItem(item.item)));
    }
    if (path == "/admin/items") {
        json items = json::array();
        for (const ItemView& view : m_market.AllItems()) {
            items.push_back(ItemToJson(view));
        }
        return Json(200, {{"items", items}});
    }
    if (path == "/admin/item") {
        const auto view = m_market.ViewItem(TextFromJson(p, "item"));
        if (!view) {
            return Error(404, "no such item");
        }
        return Json(200, ItemToJson(*view));
    }
    if (path == "/admin/bids/place") {
        const std::string bidder = TextFromJson(p, "bidder");
        const std::string item = TextFromJson(p, "item");
        // A missing amount stays empty and is refused, while a missing quantity means 1. A
        // quantity that is present but unreadable is refused, not replaced by 1.
        const auto amount = p.contains("amount") ? AmountFromJson(p["amount"]) : std::nullopt;
        const auto quantity = p.contains("quantity") ? IntegerFromJson(p["quantity"])
                                                     : std::optional<std::int64_t>(1);
        // The upper bound also keeps the later cast to int from losing anything.
        if (!amount || !quantity || *quantity < 1 || *quantity > 100000) {
            return Error(400, "amount and quantity must be given as numbers");
        }
        const BidResult result =
            m_market.PlaceBidAs(bidder, item, *amount, static_cast<int>(*quantity));
        // Tested before the outcome is reported, because the reply below dereferences the view.
        if (!result.view) {
            return Error(404, "no such item");
        }
        if (result.outcome == BidOutcome::BadLogin) {
            return Error(404, "no such user");
        }
        // A bid the rules turn down still answers 200, with accepted false and the outcome's name.
        // Outbid counts as accepted: the bid was taken, although another one leads.
        return Json(200, {{"outcome", BidOutcomeName(result.outcome)},
                          {"accepted", result.outcome == BidOutcome::HighBidder ||
                                           result.outcome == BidOutcome::Outbid},
                          {"item", ItemToJson(*result.view)}});
    }
    if (path == "/admin/bids/schedule") {
        constexpr std::int64_t limitMs = 100LL * 365 * 86400 * 1000;
        // Another bidder's bid at a moment of the site clock: "at_ms", or "before_end_ms"
        // before the item's end (negative: after it).
        ScheduledBid bid;
        bid.bidder = TextFromJson(p, "bidder");
        bid.item = TextFromJson(p, "item");
        const auto amount = p.contains("amount") ? AmountFromJson(p["amount"]) : std::nullopt;
        const auto quantity = p.contains("quantity") ? IntegerFromJson(p["quantity"])
                                                     : std::optional<std::int64_t>(1);
        if (!amount || !quantity || *quantity < 1 || *quantity > 100000) {
            return Error(400, "amount and quantity must be given as numbers");
        }
        std::optional<std::int64_t> at;
        // An absolute at_ms wins over before_end_ms and needs no look at the item here.
        if (p.contains("at_ms")) {
            at = IntegerFromJson(p["at_ms"]);
        } else if (p.contains("before_end_ms")) {
            const auto before = IntegerFromJson(p["before_end_ms"]);
            const auto view = m_market.ViewItem(bid.item);
            if (!view) {
                return Error(404, "no such item");
            }
            // Both sides bounded before the arithmetic, so that no value can overflow it.
            if (before && *before >= -limitMs && *before <= limitMs && view->facts.endTime >= 0 &&
                view->facts.endTime <= limitMs / 1000) {
                // With an end at 1000 seconds, before_end_ms 2500 gives 997500, and -500 gives
                // 1000500, half a second after the end.
                at = view->facts.endTime * 1000 - *before;
            }
        }
        // Also catches a moment before the clock's zero: an end at 1 second with before_end_ms
        // 5000 gives -4000.
        if (!at || *at < 0 || *at > limitMs) {
            return Error(400, "give the moment as at_ms or before_end_ms, in milliseconds");
        }
        bid.amount = *amount;
        bid.quantity = static_cast<int>(*quantity);
        bid.atMs = *at;
        error = m_market.ScheduleBid(bid);
        if (!error.empty()) {
            // Whatever reason ScheduleBid gives, the status is 404.
            return Error(404, error);
        }
        return Json(200, ScheduledBidToJson(bid));
    }
    if (path == "/admin/bids/scheduled") {
        json bids = json::array();
        for (const ScheduledBid& bid : m_market.ScheduledBids()) {
            bids.push_back(ScheduledBidToJson(bid));
        }
        return Json(200, {{"scheduled", bids}});
    }
    if (path == "/admin/bids") {
        const std::string item = TextFromJson(p, "item");
        json bids = json::array();
        for (const BidRecord& bid : m_market.AllBids()) {
            // An empty item filters nothing; any other must match exactly.
            if (item.empty() || bid.item == item) {
                bids.push_back(BidToJson(bid));
            }
        }
        return Json(200, {{"bids", bids}});
    }
    if (path == "/admin/requests") {
        const std::string kind = TextFromJson(p, "kind");
        const std::string item = TextFromJson(p, "item");
        json requests = json::array();
        for (const RequestEntry& entry : m_journal.Entries()) {
            // The two filters combine: an entry must pass both, and an empty one lets everything
            // through.
            if ((kind.empty() || entry.kind == kind) && (item.empty() || entry.item == item)) {
                requests.push_back({{"kind", entry.kind},
                                    {"item", entry.item},
                                    {"site_ms", entry.siteMs},
                                    {"wall_ms", entry.wallMs}});
            }
        }
        // The counts ignore the filters, so they can be higher than the number of requests listed.
        json counts = json::object();
        for (const auto& [countedKind, count] : m_journal.Counts()) {
            counts[countedKind] = count;
        }
        return Json(200, {{"requests", requests}, {"counts", counts}});
    }
    if (path == "/admin/faults/add") {
        Fault fault;
        const auto mode = ParseFaultMode(TextFromJson(p, "mode"));
        if (!mode) {
            return Error(400, "mode must be one of refuse, silent, close, midreply, truncate, "
                              "flood, garble, trickle, overloaded, drop, hold");
        }
        fault.mode = *mode;
        fault.kind = p.contains("kind") ? TextFromJson(p, "kind") : "any";
        // An absent parameter takes the fallback, but one that is present and unreadable gives
        // nullopt and so a 400, instead of quietly using the default.
        const auto number = [&](const char* name, std::int64_t fallback) {
            return p.contains(name) ? IntegerFromJson(p[name])
                                    : std::optional<std::int64_t>(fallback);
        };
        const auto count = number("count", 1), bytes = number("bytes", 0),
                   hold = number("hold_ms", 30000), delay = number("delay_ms", 10);
        if (!count || !bytes || !hold || !delay) {
            return Error(400, "count, bytes, hold_ms and delay_ms must be whole numbers");
        }
        // Add checks this range too, but only after the cast to int, where 4294967297 could
        // already have wrapped to 1.
        if (*count < 1 || *count > 100000) {
            return Error(400, "count must be 1 to 100000");
        }
        fault.count = static_cast<int>(*count);
        fault.bytes = *bytes;
        fault.holdMs = *hold;
        fault.delayMs = *delay;
        // Add works on its own copy and checks the remaining ranges. The sizes it fills in do not
        // come back here; they show in /admin/faults, where a flood added without bytes is listed
        // with 60000.
        if (!m_faults.Add(fault, error)) {
            return Error(400, error);
        }
        return Json(200, {{"added", FaultModeName(fault.mode)}, {"kind", fault.kind}});
    }
    if (path == "/admin/faults") {
        json faults = json::array();
        for (const Fault& f : m_faults.Pending()) {
            faults.push_back({{"kind", f.kind},
                              {"mode", FaultModeName(f.mode)},
                              {"count", f.count},
                              {"bytes", f.bytes},
                              {"hold_ms", f.holdMs},
                              {"delay_ms", f.delayMs}});
        }
        return Json(200, {{"faults", faults}});
    }
    if (path == "/admin/faults/held") {
        return Json(200, {{"held", m_faults.Held()}});
    }
    if (path == "/admin/faults/release") {
        // The number is how many were being held when the release was given.
        return Json(200, {{"released", m_faults.Release()}});
    }
    if (path == "/admin/faults/clear") {
        // Drops the waiting faults only. Requests already held stay held until a release, their
        // time limit or a stop.
        m_faults.Clear();
        return Json(200, {{"cleared", true}});
    }
    return Error(404, "no such admin call");
}
