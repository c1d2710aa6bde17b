/*
 * Builds the HTML fragments from which a page is put together, each returned as a string or
 * appended to one. PageStart opens html and body and PageEnd closes them, so content, search form
 * and padding go between the two. Only HtmlEscape escapes; PageStart and ItemLink insert their
 * argument unchanged, so text with markup characters has to go through it first.
 */
#include "PageLayout.h"

// Works in one pass, so the '&' of an entity just written is not escaped again; text escaped
// before the call is, and '&lt;' becomes '&amp;lt;'. Single quotes stay as they are, so an
// attribute holding the result needs double quotes.
std::string HtmlEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '&':
            out += "&amp;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string PageStart(std::string_view title) {
    std::string out = "<html><head><title>";
    out += title;
    out += "</title></head>\n"
           "<body bgcolor=\"#ffffff\" text=\"#000000\" link=\"#0000ff\">\n"
           "<p><a href=\"/\">lotsentry-site</a> | <a href=\"/\">browse</a> | "
           "<a href=\"/\">sell</a> | <a href=\"/\">services</a> | <a href=\"/\">search</a> | "
           "<a href=\"/\">help</a> | <a href=\"/\">community</a></p>\n"
           "<hr>\n";
    return out;
}

std::string PageEnd() {
    return "<hr>\n"
           "<p><small>lotsentry-site is a sandbox auction site for practice and testing. No "
           "money changes hands and no goods are shipped.</small></p>\n"
           "</body></html>\n";
}

std::string SearchForm() {
    return "<form action=\"/\" method=get>\n"
           "<input type=text name=query size=30> <input type=submit value=\"Find it\">\n"
           "</FORM>\n";
}

// Adds whole paragraphs in rotation, so body can end up longer than minimum by part of a
// paragraph, and a body already long enough stays unchanged. Call it before PageEnd, or the text
// lands after the closing tags.
void PadWithHelp(std::string& body, std::size_t minimum) {
    // The parentheses mark which adjacent literals join into one paragraph; a comma inside them
    // would drop text.
    static const char* const paragraphs[] = {
        ("<p>Bidding is a binding contract. Place a bid only when you intend to buy the item at "
         "the price you offer. If you are the high bidder when the auction closes, you and the "
         "seller are expected to complete the transaction.</p>\n"),
        ("<p>Proxy bidding lets you enter the most you are willing to pay. The site bids on your "
         "behalf, one increment at a time, only as far as needed to keep you in the lead, and "
         "never above your maximum. Other bidders do not see your maximum.</p>\n"),
        ("<p>Check the seller's feedback before you bid. The number in parentheses after a "
         "member's User ID is that member's feedback rating: the count of positive comments "
         "minus the count of negative ones left by trading partners.</p>\n"),
        ("<p>All times on this site are Pacific time. When daylight saving time is in effect "
         "they are shown as PDT, otherwise as PST. The official time page shows the site clock "
         "that every auction follows.</p>\n"),
        ("<p>Questions about an item are best asked before you bid. Contact the seller by "
         "e-mail through the link on the item page; answers usually arrive within a day.</p>\n"),
    };
    std::size_t next = 0;
    while (body.size() < minimum) {
        body += paragraphs[next];
        // The count comes from the array itself, so paragraphs can be added or removed without a
        // change here.
        next = (next + 1) % (sizeof paragraphs / sizeof paragraphs[0]);
    }
}

// The same text serves as query value and as visible label, so it must suit both a URL and HTML.
std::string ItemLink(std::string_view item) {
    std::string out = "<a href=\"/aw-cgi/eBayISAPI.dll?ViewItem&item=";
    out += item;
    out += "\">";
    out += item;
    out += "</a>";
    return out;
}
