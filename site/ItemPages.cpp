/*
 * Builds the HTML of the item, landing and error pages as strings. ItemPage starts the page, lets
 * FactsTable and BidForm append to the same string, then adds the description and fixed texts
 * before closing it. The helpers work from a finished ItemView and look nothing up, so prices,
 * ratings and the ended flag are only as fresh as that view. TimeLeftText serves both the item
 * page and the landing page table.
 */
#include "PacificTime.h"
#include "PageLayout.h"
#include "Pages.h"

namespace {

// Value lines of labels the program reads must not look like labels themselves; the
// seller's description is the one free text that stands on a line of its own.
std::string DescriptionLine(const std::string& description) {
    // These repeat the labels that FactsTable writes; a row added there under a new label needs an
    // entry here too.
    static const char* const labels[] = {"Starts at", "Currently",       "First bid", "Quantity",
                                         "# of bids", "Time left",       "Location",  "Started",
                                         "Ends",      "Seller (Rating)", "High bid",  "Lowest",
                                         "High bids"};
    std::string text =
        description.empty() ? "The seller has not added a description." : description;
    // Only a description equal to a whole label is changed: "Ends" becomes "Ends.", while "Ends
    // soon" stays. With its full stop the text matches no later label, so at most one is added.
    // The test runs before HtmlEscape, on the plain text.
    for (const char* label : labels) {
        if (text == label) {
            text += '.';
        }
    }
    return HtmlEscape(text);
}

std::string Member(const std::string& id, int rating) {
    return id + " (" + std::to_string(rating) + ")";
}

// Neither label nor value is escaped here, so the caller must pass text that is ready for HTML.
// The line break between the cells puts the value on the line below its label.
void Row(std::string& out, const char* label, const std::string& value) {
    out += "<tr><td><b>";
    out += label;
    out += "</b></td>\n<td>";
    out += value;
    out += "</td></tr>\n";
}

// A reserve of 0 means there is none, and no note appears. With a reserve but no bids the note
// says "not yet met", whatever reserveMet holds.
std::string ReserveNote(const ItemView& view) {
    if (view.facts.reserve == 0) {
        return "";
    }
    return view.state.bidCount > 0 && view.state.reserveMet ? " (reserve met)"
                                                            : " (reserve not yet met)";
}

// The number in brackets is the winner's quantity, not a rating as in Member: "ann (2), bob (1)".
std::string DutchHighBids(const ItemView& view) {
    if (view.state.winners.empty()) {
        return "--";
    }
    std::string out;
    for (const DutchWinner& w : view.state.winners) {
        if (!out.empty()) {
            out += ", ";
        }
        out += w.bidder + " (" + std::to_string(w.quantity) + ")";
    }
    return out;
}

void FactsTable(std::string& out, const ItemView& view) {
    const ItemFacts& f = view.facts;
    const AuctionState& s = view.state;
    out += "<table border=0 cellpadding=3 cellspacing=0>\n";
    // Until the first bid this row is named "Starts at" and shows firstBid; it turns to
    // state.price once bids exist.
    if (s.bidCount == 0) {
        Row(out, "Starts at", FormatDollars(f.firstBid) + ReserveNote(view));
    } else {
        Row(out, "Currently", FormatDollars(s.price) + ReserveNote(view));
    }
    Row(out, "First bid", FormatDollars(f.firstBid));
    Row(out, "Quantity", std::to_string(f.quantity));
    Row(out, "# of bids", std::to_string(s.bidCount) + " (bid history)");
    Row(out, "Time left", TimeLeftText(f.endTime - view.now));
    Row(out, "Location", f.location.empty() ? "Not stated" : f.location);
    Row(out, "Started", FormatSiteDate(f.startTime));
    Row(out, "Ends", FormatSiteDate(f.endTime));
    Row(out, "Seller (Rating)", Member(f.seller, view.sellerRating));
    // A Dutch auction can have several winners, so it lists them all and shows the price as
    // "Lowest"; other auctions name one high bidder with the rating.
    if (f.Dutch()) {
        Row(out, "High bids", DutchHighBids(view));
        Row(out, "Lowest", FormatDollars(s.price));
    } else {
        Row(out, "High bid",
            s.highBidder.empty() ? "--" : Member(s.highBidder, view.highBidderRating));
    }
    out += "</table>\n";
}

void BidForm(std::string& out, const ItemView& view) {
    if (view.ended) {
        out += "<p>Bidding has ended for this item.</p>\n";
        return;
    }
    out += "<form action=\"/aw-cgi/eBayISAPI.dll\" method=get>\n"
           "<input type=hidden name=MakeBid value=\"\">\n"
           "<input type=hidden name=item value=\"" +
           view.facts.item + "\">\n";
    out += "<p>Your maximum bid (at least " + FormatDollars(view.state.minimumNext) +
           "): <input type=text name=maxbid size=10>\n";
    // Both kinds of auction send a quant field. Outside Dutch auctions it is hidden and fixed at
    // 1, so the request has the same fields either way.
    if (view.facts.Dutch()) {
        out += "Number of items wanted: <input type=text name=quant size=4 value=1>\n";
    } else {
        out += "<input type=hidden name=quant value=1>\n";
    }
    out += "<input type=submit value=\"Review bid\"></p>\n</FORM>\n";
}

} // namespace

// From one hour up, two units are shown and the "+" stands for the dropped rest: 90061 seconds
// give "1 day, 1 hours +" and 7260 give "2 hours, 1 mins +". Below an hour nothing is dropped, so
// 75 gives "1 mins, 15 secs". Zero and negative values mean the end has passed.
std::string TimeLeftText(std::int64_t s) {
    if (s <= 0) {
        return "Auction has ended.";
    }
    const auto days = s / 86400, hours = s % 86400 / 3600, mins = s % 3600 / 60;
    if (days > 0) {
        return std::to_string(days) + (days == 1 ? " day, " : " days, ") + std::to_string(hours) +
               " hours +";
    }
    if (hours > 0) {
        return std::to_string(hours) + " hours, " + std::to_string(mins) + " mins +";
    }
    if (mins > 0) {
        return std::to_string(mins) + " mins, " + std::to_string(s % 60) + " secs";
    }
    return std::to_string(s) + " secs";
}

std::string ItemPage(const ItemView& view) {
    const ItemFacts& f = view.facts;
    std::string out = PageStart("eBay item " + f.item + " - " + f.title);
    out.reserve(8000);
    out += "<h2>" + HtmlEscape(f.title) + " (Item #" + f.item + ")</h2>\n";
    out += f.Dutch() ? "<p>Dutch auction: " + std::to_string(f.quantity) +
                           " identical items, every winner pays the lowest successful bid.</p>\n"
                     : "<p>Auction item, proxy bidding in effect.</p>\n";
    FactsTable(out, view);
    BidForm(out, view);
    out += "<h3>Description</h3>\n<p>" + DescriptionLine(f.description) + "</p>\n";
    out += "<h3>Shipping and payment</h3>\n"
           "<p>Buyer pays the actual shipping cost, calculated from the buyer's address and the "
           "chosen service. The seller ships within three business days of receiving payment "
           "and sends a tracking number by e-mail. Insurance is offered at cost.</p>\n"
           "<p>Accepted payment: money order or cashier's check, personal check (the item "
           "ships after the check clears), and major credit cards through an escrow service. "
           "Please pay within ten days of the close of the auction.</p>\n"
           "<p>Will ship to the United States and Canada. International buyers should ask the "
           "seller for a shipping quote before bidding.</p>\n";
    out += "<h3>Bidding</h3>\n"
           "<p>Enter the most you are willing to pay. The site will bid for you, raising your "
           "bid one increment at a time, only as far as necessary to maintain your position as "
           "high bidder.</p>\n"
           "<p>The seller assumes all responsibility for listing this item. Read the seller's "
           "terms above and ask questions before you bid.</p>\n";
    // This must come before PageEnd, so that what it appends stays inside the page.
    PadWithHelp(out, 5400);
    out += PageEnd();
    return out;
}

std::string NoSuchItemPage(const std::string& item) {
    std::string out = PageStart("lotsentry-site - item not found");
    // The requested number is repeated to the visitor. It is cut to 40 characters before escaping,
    // because a cut afterwards could split an entity in two. An empty number is fine, as substr
    // accepts position 0 on an empty string.
    out += "<h2>Invalid item</h2>\n"
           "<p>The item you requested (" +
           HtmlEscape(item.substr(0, 40)) +
           ") is not available. It may have been removed by the seller, the number may be "
           "mistyped, or the auction may have closed too long ago to be shown.</p>\n"
           "<p>Please check the item number and try again, or go back to the list of "
           "auctions.</p>\n";
    PadWithHelp(out, 1400);
    out += PageEnd();
    return out;
}

// Each row counts its time left from the view's own now; the now parameter only sets the site time
// in the heading.
std::string LandingPage(const std::vector<ItemView>& views, std::int64_t now) {
    std::string out = PageStart("lotsentry-site - current auctions");
    out += "<h2>Current auctions</h2>\n<p>Site time: " + FormatSiteDate(now) +
           " (<a href=\"/aw-cgi/eBayISAPI.dll?TimeShow\">official time</a>)</p>\n";
    out += "<table border=1 cellpadding=3 cellspacing=0>\n"
           "<tr bgcolor=\"#ccccff\"><th>Item</th><th>Title</th><th>Price</th><th>Bids</th>"
           "<th>Ends</th><th>Time left</th></tr>\n";
    for (const ItemView& v : views) {
        out += "<tr bgcolor=\"#ffffff\"><td>" + ItemLink(v.facts.item) + "</td><td>" +
               HtmlEscape(v.facts.title) + (v.facts.Dutch() ? " (Dutch)" : "") + "</td><td>" +
               FormatDollars(v.state.price) + "</td><td>" + std::to_string(v.state.bidCount) +
               "</td><td>" + FormatSiteDate(v.facts.endTime) + "</td><td>" +
               TimeLeftText(v.facts.endTime - v.now) + "</td></tr>\n";
    }
    out += "</table>\n";
    // An empty list still gets the table with its header row, followed by this note.
    if (views.empty()) {
        out += "<p>No auctions yet.</p>\n";
    }
    out += PageEnd();
    return out;
}

std::string NotFoundPage() {
    std::string out = PageStart("lotsentry-site - page not found");
    out += "<h2>Page not found</h2>\n<p>The page you asked for does not exist on this site. "
           "Go back to the <a href=\"/\">list of auctions</a>.</p>\n";
    PadWithHelp(out, 1100);
    out += PageEnd();
    return out;
}
