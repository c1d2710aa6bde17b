/*
 * Builds the pages of the two bid steps: a review with a confirmation form, and the result of
 * placing the bid. The caller has already checked or placed the bid; the functions here turn its
 * outcome and an optional item view into text. Problem and result pages share the item line and
 * the minimum price sentence, and both of these cope with a null view. Finish closes each page.
 */
#include "PageLayout.h"
#include "Pages.h"

namespace {

// Without a view the item number is whatever the visitor typed, so it is cut to 40 bytes and then
// escaped, in that order, to keep entities whole. With a view the stored number is used and can be
// linked.
std::string ItemLine(const ItemView* view, const std::string& item) {
    if (!view) {
        return "<p>Item " + HtmlEscape(item.substr(0, 40)) + "</p>\n";
    }
    return "<p>Item " + ItemLink(view->facts.item) + ": " + HtmlEscape(view->facts.title) +
           "</p>\n";
}

std::string Finish(std::string out) {
    PadWithHelp(out, 1400);
    out += PageEnd();
    return out;
}

// The pages of the bid steps: the title, then the search form like every site page.
std::string BidPageStart(const std::string& title) {
    std::string out = PageStart("lotsentry-site - " + title);
    out += SearchForm();
    return out;
}

// Both bid steps answer a bad quantity and an unknown item in the same words.
constexpr const char* QuantityProblem =
    "<h2>Problem with quantity</h2>\n<p>The quantity must be a whole number from 1 "
    "to the number of items offered.</p>\n";
constexpr const char* ItemNotFound =
    "<h2>Item not found</h2>\n<p>There is no auction with that number.</p>\n";

// The sentence starts with a space because it is appended straight after another one. Without a
// view it is empty and the page simply ends earlier.
std::string MinimumText(const ItemView* view) {
    if (!view) {
        return "";
    }
    return " The lowest bid accepted now is " + FormatDollars(view->state.minimumNext) + ".";
}

} // namespace

// Showing this page places no bid. The item, key, amount and quantity travel in hidden fields to
// the accept step, so the field names have to match what that step reads.
std::string MakeBidReviewPage(const ItemView& view, Cents amount, int quantity,
                              const std::string& key) {
    std::string out = BidPageStart("review bid");
    out += "<h2>Review bid for " + HtmlEscape(view.facts.title) + "</h2>\n";
    out += ItemLine(&view, view.facts.item);
    out += "<p>Your maximum bid: " + FormatDollars(amount) + " for " + std::to_string(quantity) +
           (quantity == 1 ? " item" : " items") +
           ". Current price: " + FormatDollars(view.state.price) + ".</p>\n";
    out += "<form action=\"/aw-cgi/eBayISAPI.dll\" method=get>\n"
           "<input type=hidden name=AcceptBid value=\"\">\n"
           "<input type=hidden name=item value=\"" +
           view.facts.item + "\">\n";
    out += "<input type=hidden name=key value=\"" + key + "\">\n";
    // The amount appears as FormatDollars text for the reader above, while the form sends it back
    // in the FormatPlain form.
    out += "<input type=hidden name=maxbid value=\"" + FormatPlain(amount) + "\">\n";
    out += "<input type=hidden name=quant value=\"" + std::to_string(quantity) + "\">\n";
    // The visitor enters User ID and password here, as the review itself needs neither.
    out += "<p>User ID: <input type=text name=userid size=20>\n"
           "Password: <input type=password name=pass size=20>\n"
           "<input type=submit value=\"Place bid\"></p>\n</FORM>\n"
           "<p>By placing this bid you commit to buy the item if you are the winning "
           "bidder.</p>\n";
    return Finish(std::move(out));
}

// Covers the outcomes a review can meet before anyone has logged in. The item line comes first, so
// the visitor sees which auction the problem concerns.
std::string MakeBidProblemPage(BidOutcome problem, const ItemView* view, const std::string& item) {
    std::string out = BidPageStart("bid problem");
    out += ItemLine(view, item);
    switch (problem) {
    case BidOutcome::BadAmount:
        out += "<h2>Problem with bid amount</h2>\n<p>Your bid is below the current asking "
               "price or is not a valid amount." +
               MinimumText(view) + "</p>\n";
        break;
    case BidOutcome::BadQuantity:
        out += QuantityProblem;
        break;
    case BidOutcome::Ended:
        out += "<h2>Bidding is closed</h2>\n<p>This auction has ended; no more bids can be "
               "reviewed.</p>\n";
        break;
    case BidOutcome::NotStarted:
        out += "<h2>Bidding has not started</h2>\n<p>This auction has not opened yet.</p>\n";
        break;
    // Any outcome without a case of its own is shown as an unknown item, so a new one that can
    // occur in the review step needs its own case above.
    default:
        out += ItemNotFound;
        break;
    }
    return Finish(std::move(out));
}

std::string AcceptBidPage(BidOutcome outcome, const ItemView* view, const std::string& item) {
    std::string out = BidPageStart("bid result");
    out += ItemLine(view, item);
    // Each outcome has its own case and there is no default, so a compiler that warns about
    // unhandled enum values points out a newly added one.
    switch (outcome) {
    case BidOutcome::HighBidder:
        out += "<h2>Bid confirmed</h2>\n";
        // The reserve is tested as well as reserveMet, because ComputeState leaves reserveMet
        // false for Dutch auctions. Without that test, the winner of a Dutch item with no reserve
        // would be told that one was not met.
        if (view && view->facts.reserve != 0 && !view->state.reserveMet) {
            out += "<p>You are the current high bidder, but the reserve price has not yet "
                   "been met.</p>\n";
        } else {
            out += "<p>Congratulations! You are the current high bidder.</p>\n";
        }
        break;
    // This bid was valid and counts, unlike those in the cases below; the minimum shown is the one
    // in the view passed in.
    case BidOutcome::Outbid:
        out += "<h2>Bid received</h2>\n<p>We are sorry: another bidder's maximum has outbid "
               "you." +
               MinimumText(view) + "</p>\n";
        break;
    case BidOutcome::BadAmount:
        out += "<h2>Problem with bid amount</h2>\n<p>Your bid is below the current asking "
               "price." +
               MinimumText(view) + "</p>\n";
        break;
    case BidOutcome::BadQuantity:
        out += QuantityProblem;
        break;
    case BidOutcome::Ended:
        out += "<h2>Cannot proceed</h2>\n<p>Bidding on this item has ended.</p>\n";
        break;
    case BidOutcome::BadLogin:
        out += "<h2>Bid not placed</h2>\n<p>Your User ID or password invalid. Check both and "
               "try again.</p>\n";
        break;
    case BidOutcome::SellerBid:
        out += "<h2>Bid not placed</h2>\n<p>Sellers may not bid on their own items.</p>\n";
        break;
    // The key comes from the review page's hidden field, so the way out is to run the review
    // again.
    case BidOutcome::BadKey:
        out += "<h2>Bid not placed</h2>\n<p>This bid could not be confirmed. Review the bid "
               "again to get a fresh confirmation.</p>\n";
        break;
    case BidOutcome::NotStarted:
        out += "<h2>Bid not placed</h2>\n<p>This auction has not opened yet.</p>\n";
        break;
    case BidOutcome::UnknownItem:
        out += ItemNotFound;
        break;
    }
    return Finish(std::move(out));
}
