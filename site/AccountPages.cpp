/*
 * Builds the HTML for the official time, the auction lists and the e-mail address requests, one
 * function per answer. Each page opens with PageStart, appends its own markup to one string and
 * goes through Finish, which pads and closes it. Nothing is looked up here: callers pass in the
 * time, the item views and the texts, so the page depends on the arguments alone.
 */
#include "PacificTime.h"
#include "PageLayout.h"
#include "Pages.h"

namespace {

// The padding has to go in before PageEnd, so that it lies inside the page and not after its
// closing markup.
std::string Finish(std::string out) {
    PadWithHelp(out, 1400);
    out += PageEnd();
    return out;
}

// A Dutch auction never sets highBidder, so its cell goes by bidCount; testing the name would show
// "No Bids" even with ten bids placed.
std::string HighBidderCell(const ItemView& v) {
    if (v.facts.Dutch()) {
        return v.state.bidCount == 0 ? "No Bids" : "Dutch bids";
    }
    return v.state.highBidder.empty() ? "No Bids" : v.state.highBidder;
}

} // namespace

std::string TimeShowPage(std::int64_t now) {
    std::string out = PageStart("lotsentry-site official time");
    out += "<h2>The official time</h2>\n";
    // The reader skips three '>'-ended pieces, then the weekday: keep this shape.
    out += "<font size=3><b>Official time:</b> " + FormatOfficialTime(now) + " Pacific Time<br>\n";
    out += "<p>Every auction on this site opens and closes by this clock. Times on item pages "
           "are Pacific time as well, shown as PST or PDT.</p>\n";
    return Finish(std::move(out));
}

std::string ListPage(const std::string& heading, const std::string& user,
                     const std::vector<ItemView>& views) {
    std::string out = PageStart("lotsentry-site - " + heading);
    out += "<h2>" + heading + " for " + user + "</h2>\n";
    out += "<p>" + std::to_string(views.size()) + " current auctions.</p>\n";
    out += "<table border=1 cellpadding=2 cellspacing=0>\n";
    out += "<tr><td><b>Item</b></td><td><b>Start</b></td><td><b>End</b></td>"
           "<td><b>Price</b></td><td><b>Title</b></td><td><b>High Bidder</b></td></tr>\n";
    // An empty list leaves just the header row, under a count of 0.
    for (const ItemView& v : views) {
        out += "<tr><td>" + ItemLink(v.facts.item) + "</td><td>" +
               FormatShortDate(v.facts.startTime) + "</td><td>" + FormatSiteDate(v.facts.endTime) +
               "</td><td>" + FormatDollars(v.state.price) + "</td><td>" + v.facts.title +
               "</td><td>" + HighBidderCell(v) + "</td></tr>\n";
    }
    out += "</table>\n";
    return Finish(std::move(out));
}

std::string ListInvalidUserPage(const std::string& user) {
    std::string out = PageStart("lotsentry-site - unknown user");
    // The text is cut to 64 bytes before it is escaped; cutting afterwards could split an HTML
    // entity in the middle.
    out += "<table border=0>\n<tr><td>The User ID you entered (" + HtmlEscape(user.substr(0, 64)) +
           ") is invalid. Please check it and try again.</td></tr>\n</table>\n";
    return Finish(std::move(out));
}

std::string EmailFoundPage(const std::string& member, const std::string& address) {
    std::string out = PageStart("lotsentry-site - member e-mail address");
    out += "<h2>Member e-mail address</h2>\n";
    out += "<p>" + member + " can be reached via e-mail: <a href=\"mailto:" + address + "\">" +
           address + "</a>\n";
    out += "<p>Please use this address only for questions about a transaction.</p>\n";
    return Finish(std::move(out));
}

std::string EmailBadLoginPage() {
    std::string out = PageStart("lotsentry-site - member e-mail address");
    // One text covers a wrong User ID and a wrong password, so the page does not tell which of
    // them failed.
    out += "<h2>Request refused</h2>\n<p>Your User ID or password invalid. Check both and try "
           "again.</p>\n";
    return Finish(std::move(out));
}

std::string EmailUnknownMemberPage(const std::string& member) {
    std::string out = PageStart("lotsentry-site - member e-mail address");
    out += "<h2>Member not found</h2>\n<p>No member is registered as " +
           HtmlEscape(member.substr(0, 64)) + ".</p>\n";
    return Finish(std::move(out));
}
