/*
 * Takes each request of the control interface from the guard's check to its answer. Handle wraps
 * the responder so that the headers are added on every way out, then Route picks the call by path
 * and method. Most calls return their response directly. Adding, bidding and setting a snipe
 * finish in a backend callback instead: they set answered, return an empty response that Handle
 * drops, and reply through later. Bodies and item numbers are checked here before the backend is
 * asked.
 */
#include "ControlRouter.h"

#include "ControlJson.h"
#include "WebFiles.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace {

void AddSecurityHeaders(HttpResponse& response, bool api) {
    response.headers.emplace_back("Content-Security-Policy",
                                  "default-src 'self'; frame-ancestors 'none'");
    response.headers.emplace_back("X-Frame-Options", "DENY");
    response.headers.emplace_back("Referrer-Policy", "no-referrer");
    response.headers.emplace_back("X-Content-Type-Options", "nosniff");
    // API answers change from moment to moment and may hold account data, so caches must not keep
    // them; the page's own files carry no such rule.
    if (api) {
        response.headers.emplace_back("Cache-Control", "no-store");
    }
}

HttpResponse Answer(int status, const nlohmann::json& value) {
    return HttpResponse::Json(status, JsonText(value));
}

// The type of the reply's value picks the ToJson overload. A refusal keeps the status and words
// the backend gave it.
template <typename T> HttpResponse Answer(const ControlReply<T>& reply) {
    if (!reply.value) {
        return HttpResponse::Error(reply.refusal.status, reply.refusal.message);
    }
    return Answer(200, ToJson(*reply.value));
}

bool IsItemNumber(const std::string& text) {
    // The length test comes with the digit test because an empty text would pass all_of.
    return !text.empty() && text.size() <= 19 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The body as a JSON object, or the 400 that says why it is not one.
std::optional<nlohmann::json> BodyObject(const HttpRequest& request, HttpResponse& refusal) {
    try {
        // An empty body is a parse error too, so it gets the 400 below.
        nlohmann::json body = nlohmann::json::parse(request.body);
        if (body.is_object()) {
            return body;
        }
        refusal = HttpResponse::Error(400, "The body must be a JSON object.");
    } catch (const nlohmann::json::parse_error& error) {
        refusal = HttpResponse::Error(400, std::string("The body is not JSON: ") + error.what());
    }
    return std::nullopt;
}

// An amount as text ("12.50") or a number; empty when missing or neither.
std::string AmountField(const nlohmann::json& body) {
    const auto found = body.find("amount");
    if (found == body.end()) {
        return {};
    }
    if (found->is_string()) {
        return found->get<std::string>();
    }
    // A number is passed on as JSON writes it: 12.50 arrives as "12.5". A boolean, null or list
    // gives the empty text, which the caller answers with 400.
    return found->is_number() ? found->dump() : std::string();
}

// A whole number field within [low, high]: fallback when missing, nullopt when wrong.
std::optional<int> IntField(const nlohmann::json& body, const char* key, int fallback, int low,
                            int high) {
    const auto found = body.find(key);
    if (found == body.end() || found->is_null()) {
        return fallback;
    }
    // The range is tested on the wide type, before the narrowing: 4294967297 is refused as too
    // large, where a cast to int first could have made it 1. 1.0 is refused as well, since JSON
    // reads it as a floating-point number.
    if (!found->is_number_integer() || found->get<long long>() < low ||
        found->get<long long>() > high) {
        return std::nullopt;
    }
    return found->get<int>();
}

HttpResponse NotFound() {
    return HttpResponse::Error(404, "No such call.");
}
HttpResponse WrongMethod() {
    return HttpResponse::Error(405, "This call takes another method.");
}

} // namespace

ControlRouter::ControlRouter(ControlBackend& backend, AccessGuard& guard)
    : m_backend(backend), m_guard(guard) {}

void ControlRouter::Handle(const HttpRequest& request, HttpRespond respond) {
    const bool api = request.path.rfind("/api/", 0) == 0;
    // Answers that come later get the same headers.
    HttpRespond later = [respond, api](HttpResponse response) {
        AddSecurityHeaders(response, api);
        respond(std::move(response));
    };
    // The guard comes before any routing, so a refused request never reaches the backend or the
    // page's files.
    if (std::optional<HttpResponse> refusal = m_guard.Check(request)) {
        later(std::move(*refusal));
        return;
    }
    bool answered = false;
    HttpResponse response = Route(request, later, answered);
    // When answered is set, the reply belongs to the backend's callback; sending the response here
    // as well would answer the request twice.
    if (!answered) {
        later(std::move(response));
    }
}

HttpResponse ControlRouter::Route(const HttpRequest& request, const HttpRespond& later,
                                  bool& answered) {
    const std::string& path = request.path;
    const std::string& method = request.method;
    // Whatever lies outside /api/ is a page file and is only read. HEAD is accepted here but not
    // by the API calls, which compare with GET alone.
    if (path.rfind("/api/", 0) != 0) {
        if (method != "GET" && method != "HEAD") {
            return WrongMethod();
        }
        std::optional<HttpResponse> file = WebFile(path);
        return file ? std::move(*file) : HttpResponse::Error(404, "No such page.");
    }
    if (path == "/api/session") {
        if (method == "POST") {
            return m_guard.SignIn(request);
        }
        return method == "DELETE" ? m_guard.SignOut(request) : WrongMethod();
    }
    if (path == "/api/session/code") {
        // The base URL is empty until SetBaseUrl is called.
        return method == "POST" ? m_guard.MakeCode(request, m_baseUrl) : WrongMethod();
    }
    if (path == "/api/status") {
        return method == "GET" ? Answer(200, ToJson(m_backend.Status())) : WrongMethod();
    }
    if (path == "/api/update" || path == "/api/sync") {
        if (method != "POST") {
            return WrongMethod();
        }
        path == "/api/update" ? m_backend.UpdateAll() : m_backend.Sync();
        // 202 says only that the work was asked for; how it went is not part of this answer.
        return HttpResponse::Empty(202);
    }
    if (path == "/api/logs/snipe" || path == "/api/logs/ended") {
        if (method != "GET") {
            return WrongMethod();
        }
        const auto month = request.query.find("month");
        const std::optional<ControlLog> log =
            m_backend.Log(path == "/api/logs/snipe" ? ControlLogKind::Snipe : ControlLogKind::Ended,
                          month == request.query.end() ? std::string() : month->second);
        return log ? Answer(200, ToJson(*log))
                   : HttpResponse::Error(400, "The month must be given as YYYY-MM.");
    }
    const std::string prefix = "/api/auctions";
    if (path == prefix) {
        return Auctions(request, later, answered);
    }
    if (path.rfind(prefix + "/", 0) == 0) {
        // "/api/auctions/123/snipe" splits into item "123" and action "snipe"; without a second
        // slash the action is empty and the call is about the item itself. Further slashes stay in
        // the action, so "snipe/x" matches no call.
        const std::string rest = path.substr(prefix.size() + 1);
        const std::size_t slash = rest.find('/');
        const std::string item = rest.substr(0, slash);
        const std::string action = slash == std::string::npos ? "" : rest.substr(slash + 1);
        if (!IsItemNumber(item)) {
            return HttpResponse::Error(404, "Not an item number: " + item);
        }
        return Auction(request, item, action, later, answered);
    }
    return NotFound();
}

HttpResponse ControlRouter::Auctions(const HttpRequest& request, const HttpRespond& later,
                                     bool& answered) {
    if (request.method == "GET") {
        return Answer(200, ToJson(m_backend.Auctions()));
    }
    if (request.method != "POST") {
        return WrongMethod();
    }
    HttpResponse refusal;
    const std::optional<nlohmann::json> body = BodyObject(request, refusal);
    if (!body) {
        return refusal;
    }
    std::string text;
    // "text" wins when both are given; a "text" that is not a string is passed over in favour of
    // "items".
    if (const auto found = body->find("text"); found != body->end() && found->is_string()) {
        text = found->get<std::string>();
    } else if (const auto items = body->find("items"); items != body->end() && items->is_array()) {
        for (const nlohmann::json& item : *items) {
            if (!item.is_string()) {
                return HttpResponse::Error(400, "\"items\" must hold text only.");
            }
            // The newline keeps neighbours apart: "12" and "34" must not run together as "1234".
            text += item.get<std::string>() + "\n";
        }
    } else {
        return HttpResponse::Error(400, "Give \"text\" or \"items\" to add.");
    }
    answered = true;
    // The callback copies later, never answered, which is a local of Handle and may be gone by
    // then.
    m_backend.Add(text, [later](ControlReply<ControlAddResult> reply) { later(Answer(reply)); });
    return {};
}

HttpResponse ControlRouter::Auction(const HttpRequest& request, const std::string& item,
                                    const std::string& action, const HttpRespond& later,
                                    bool& answered) {
    const std::string& method = request.method;
    if (action.empty()) {
        if (method != "DELETE") {
            return WrongMethod();
        }
        return m_backend.Remove(item) ? HttpResponse::Empty(204)
                                      : HttpResponse::Error(404, "Not watched: " + item);
    }
    if (action == "update") {
        if (method != "POST") {
            return WrongMethod();
        }
        return m_backend.Update(item) ? HttpResponse::Empty(202)
                                      : HttpResponse::Error(404, "Not watched: " + item);
    }
    // Cancelling is taken out before the body is read, since a DELETE needs none.
    if (action == "snipe" && method == "DELETE") {
        return Answer(m_backend.CancelSnipe(item));
    }
    // Only setting a snipe and bidding are left below. An unknown action is a 404 whatever its
    // method; a known one with the wrong method is a 405.
    if (action != "snipe" && action != "bid") {
        return NotFound();
    }
    if (method != (action == "snipe" ? "PUT" : "POST")) {
        return WrongMethod();
    }
    HttpResponse refusal;
    const std::optional<nlohmann::json> body = BodyObject(request, refusal);
    if (!body) {
        return refusal;
    }
    const std::string amount = AmountField(*body);
    // A missing quantity is 1, while one outside 1 to 999 is nullopt and refused below.
    const std::optional<int> quantity = IntField(*body, "quantity", 1, 1, 999);
    if (amount.empty()) {
        return HttpResponse::Error(400, "Give the amount, such as \"12.50\".");
    }
    if (!quantity) {
        return HttpResponse::Error(400, "The quantity must be a whole number from 1.");
    }
    if (action == "bid") {
        answered = true;
        m_backend.BidNow(item, amount, *quantity,
                         [later](ControlReply<ControlBidResult> reply) { later(Answer(reply)); });
        return {};
    }
    ControlSnipeOrder order{item, amount, *quantity, std::nullopt, std::nullopt};
    // Missing or null leaves leadS unset, so the backend can tell no wish from a given lead. After
    // this test the fallback of 0 is not used, and nullopt from IntField can only mean a wrong
    // value.
    if (const auto lead = body->find("lead_s"); lead != body->end() && !lead->is_null()) {
        order.leadS = IntField(*body, "lead_s", 0, 1, 3600);
        if (!order.leadS) {
            return HttpResponse::Error(400, "The lead must be whole seconds, 1 to 3600.");
        }
    }
    // Only the type is checked here; the text itself goes to the backend as given.
    if (const auto group = body->find("group"); group != body->end() && !group->is_null()) {
        if (!group->is_string()) {
            return HttpResponse::Error(400, "The group is written as G/N, such as \"1/2\".");
        }
        order.group = group->get<std::string>();
    }
    answered = true;
    m_backend.SetSnipe(order,
                       [later](ControlReply<ControlAuction> reply) { later(Answer(reply)); });
    return {};
}
