/*
 * Turns a parsed HTTP request into the bytes of its answer. Handle tries the admin prefix first,
 * then checks the method, takes a planned fault, notes the request in the journal and builds the
 * page. SitePage picks a page by the command; for most commands a helper reads the query
 * parameters, makes one market call and renders the result as HTML. The market, the fault modes
 * and the journal are shared with the admin interface.
 */
#include "Router.h"

#include "Pages.h"
#include "ReplyBuilder.h"

namespace {

constexpr const char* CgiPath = "/aw-cgi/eBayISAPI.dll";
constexpr const char* Html = "text/html";

// An unknown item is an ordinary short page: the program tells it by its size.
std::string ViewItemReply(Market& market, const Target& t) {
    const std::string item = t.Get("item");
    if (const auto view = market.ViewItem(item)) {
        return ItemPage(*view);
    }
    return NoSuchItemPage(item);
}

std::string MakeBidReply(Market& market, const Target& t) {
    const std::string item = t.Get("item");
    // Amount and quantity go to the market as the text that arrived; a missing quantity counts as
    // 1.
    const MakeBidResult result = market.MakeBid(item, t.Get("maxbid"), t.Get("quant", "1"));
    if (result.problem) {
        // A problem can come without a view, so the page takes a pointer, null in that case, and
        // the requested item beside it.
        return MakeBidProblemPage(*result.problem, result.view ? &*result.view : nullptr, item);
    }
    // The view is dereferenced unchecked here, which relies on MakeBid filling it whenever it
    // reports no problem.
    return MakeBidReviewPage(*result.view, result.amount, result.quantity, result.key);
}

std::string AcceptBidReply(Market& market, const Target& t) {
    const std::string item = t.Get("item");
    const BidResult result = market.AcceptBid(item, t.Get("key"), t.Get("userid"), t.Get("pass"),
                                              t.Get("maxbid"), t.Get("quant", "1"));
    return AcceptBidPage(result.outcome, result.view ? &*result.view : nullptr, item);
}

std::string ListReply(Market& market, const Target& t, bool listed) {
    const std::string user = t.Get("userid");
    const auto views = listed ? market.ListedItems(user) : market.BidItems(user);
    // No list at all means an invalid user; an empty list is still a list and gets the normal
    // page.
    if (!views) {
        return ListInvalidUserPage(user);
    }
    return ListPage(listed ? "Items listed" : "Items bid on", user, *views);
}

std::string EmailReply(Market& market, const Target& t) {
    const std::string member = t.Get("requested");
    std::string address;
    switch (market.Email(member, t.Get("userid"), t.Get("pass"), address)) {
    case EmailOutcome::Found:
        return EmailFoundPage(member, address);
    case EmailOutcome::BadLogin:
        return EmailBadLoginPage();
    case EmailOutcome::UnknownMember:
        break;
    }
    return EmailUnknownMemberPage(member);
}

} // namespace

// An empty result means that Handle neither takes a fault for the request nor journals it. A new
// site command therefore has to be added both to this table and to SitePage.
std::string RequestKind(const Target& target) {
    if (target.path != CgiPath) {
        return "";
    }
    static const char* const kinds[] = {"ViewItem",       "MakeBid",         "AcceptBid",
                                        "TimeShow",       "ViewListedItems", "ViewBidItems",
                                        "ReturnUserEmail"};
    for (const char* kind : kinds) {
        if (target.command == kind) {
            return kind;
        }
    }
    return "";
}

// The journal is declared before the admin interface in the class, so it already exists when it is
// passed on here.
Router::Router(Market& market, FaultModes& faults, std::string adminToken)
    : m_market(market), m_faults(faults),
      m_admin(market, faults, m_journal, std::move(adminToken)) {}

std::string Router::SitePage(const Target& target, int& status) {
    const std::string& command = target.command;
    if (command == "ViewItem") {
        return ViewItemReply(m_market, target);
    }
    if (command == "MakeBid") {
        return MakeBidReply(m_market, target);
    }
    if (command == "AcceptBid") {
        return AcceptBidReply(m_market, target);
    }
    if (command == "TimeShow") {
        return TimeShowPage(m_market.Clock().NowSeconds());
    }
    if (command == "ViewListedItems") {
        return ListReply(m_market, target, true);
    }
    if (command == "ViewBidItems") {
        return ListReply(m_market, target, false);
    }
    if (command == "ReturnUserEmail") {
        return EmailReply(m_market, target);
    }
    // The status is written only here; for a known command it keeps the value the caller passed
    // in.
    status = 404;
    return NotFoundPage();
}

HttpReply Router::Handle(const HttpRequest& request) {
    HttpReply reply;
    const Target target = ParseTarget(request.target);
    reply.logTarget = MaskSecrets(request.target);
    const bool http11 = request.Http11();
    // Admin requests leave before the fault and journal steps, so a planned fault does not hit
    // them here and they do not mix with the site requests in the journal.
    if (target.path.rfind("/admin/", 0) == 0) {
        const AdminReply admin = m_admin.Handle(request, target);
        reply.status = admin.status;
        reply.bytes = BuildReply(admin.status, "application/json", admin.json, http11);
        return reply;
    }
    if (request.method != "GET" && request.method != "HEAD" && request.method != "POST") {
        reply.status = 405;
        reply.bytes = BuildReply(405, Html, NotFoundPage(), http11);
        return reply;
    }
    // Taken before the request is handled: a dropped request must leave no trace.
    const std::string kind = RequestKind(target);
    if (!kind.empty()) {
        reply.fault = m_faults.Take(kind);
    }
    if (reply.fault && reply.fault->mode == FaultMode::Drop) {
        reply.status = 0;
        return reply;
    }
    // Nothing waits here: the page is still built below, and the reply carries a function that
    // waits when it is called. The duration is copied into it, but the router is captured by
    // pointer and must outlive the call.
    if (reply.fault && reply.fault->mode == FaultMode::Hold) {
        reply.hold = [this, ms = reply.fault->holdMs](const std::atomic<bool>& stop) {
            m_faults.HoldUntilReleased(ms, stop);
        };
    }
    if (!kind.empty()) {
        // The moment it arrived, before any page is built.
        const SiteClock& clock = m_market.Clock();
        m_journal.Note({kind, target.Get("item"), clock.NowMs(), clock.WallMs()});
    }
    std::string body;
    if (target.path == "/" || target.path == "/index.html") {
        body = LandingPage(m_market.AllItems(), m_market.Clock().NowSeconds());
    } else if (target.path == CgiPath) {
        body = SitePage(target, reply.status);
    } else {
        reply.status = 404;
        body = NotFoundPage();
    }
    reply.bytes = BuildReply(reply.status, Html, body, http11);
    // HEAD runs the same path as GET and then loses its body. The first blank line ends the
    // headers and the 4 keeps it, so Content-Length still gives the size of the full page.
    if (request.method == "HEAD") {
        reply.bytes.resize(reply.bytes.find("\r\n\r\n") + 4);
    }
    return reply;
}

HttpReply Router::Unreadable(int status) {
    HttpReply reply;
    reply.status = status;
    reply.logTarget = "";
    const std::string body = std::string("<html><body><h2>") + std::to_string(status) + " " +
                             StatusReason(status) + "</h2></body></html>\n";
    reply.bytes = BuildReply(status, Html, body, false);
    return reply;
}
