/*
 * Finds auction item numbers in free text such as a paste or a dropped link list.
 * FindItemReferences cuts the text into pieces, takes a piece of digits as it stands and gives the
 * others to ItemNumberOfUrl, which accepts only links to the given site hosts. Gathered then files
 * each piece as an item or as junk, dropping repeats and limiting both lists, and ItemsLeftOutText
 * words the count of items beyond the limit.
 */
#include "ItemReferences.h"

#include "ReplyChecks.h"

#include <algorithm>
#include <cctype>
#include <unordered_set>

namespace {

// Longer than any item number: such a run of digits is not one.
constexpr std::size_t kLongestNumber = 20;
// A junk piece is shown to the user, so it is kept short.
constexpr std::size_t kLongestJunk = 40;

// Empty text must be refused explicitly, since all_of is true for an empty range. The unsigned
// char parameter matters too: isdigit is undefined for negative char values.
bool AllDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(),
                                        [](unsigned char c) { return std::isdigit(c) != 0; });
}

std::string Lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// 'host' or 'host:port' with the scheme's port made explicit, lower case.
std::string WithPort(std::string_view authority, std::string_view defaultPort) {
    // With default port "80", "Example.com" becomes "example.com:80", while "example.com:8080"
    // keeps its own port. Hosts can then be compared as plain strings.
    std::string host = Lower(authority);
    if (host.find(':') == std::string::npos) {
        host += ':';
        host += defaultPort;
    }
    return host;
}

// Only the text is lowered, so the prefix must be passed in lower case or it never matches.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && Lower(text.substr(0, prefix.size())) == prefix;
}

// Trims what browsers and mail put around a link in running text.
std::string_view TrimPunctuation(std::string_view token) {
    const std::string_view around = "<>()[]{}\"'.,;:!";
    // Strips any number of marks from both ends and none from the middle: "(12345)." loses "(",
    // then "." and ")", leaving "12345".
    while (!token.empty() && around.find(token.front()) != std::string_view::npos) {
        token.remove_prefix(1);
    }
    while (!token.empty() && around.find(token.back()) != std::string_view::npos) {
        token.remove_suffix(1);
    }
    return token;
}

// Each piece once, in its order; past MostItemsAtOnce only counted.
class Gathered {
public:
    explicit Gathered(ItemReferences& found) : m_found(found) {}

    void Add(std::string number) {
        // Numbers beyond the limit are remembered as well, so itemsLeftOut counts distinct
        // numbers, not repeats.
        if (!m_seenItems.insert(number).second) {
            return;
        }
        if (m_found.items.size() < MostItemsAtOnce) {
            m_found.items.push_back(std::move(number));
        } else {
            ++m_found.itemsLeftOut;
        }
    }

    void AddJunk(std::string_view piece) {
        // Repeats are judged on the whole piece, not on the shortened one, so two long pieces with
        // the same first 40 characters are both listed. The set keeps views, so the text must
        // outlive this object.
        if (!m_seenJunk.insert(piece).second) {
            return;
        }
        if (m_found.junk.size() >= MostItemsAtOnce) {
            ++m_found.junkLeftOut;
            return;
        }
        std::string shown(piece.substr(0, kLongestJunk));
        if (piece.size() > kLongestJunk) {
            shown += "...";
        }
        m_found.junk.push_back(std::move(shown));
    }

private:
    ItemReferences& m_found;
    std::unordered_set<std::string> m_seenItems;
    std::unordered_set<std::string_view> m_seenJunk; // views into the text read
};

} // namespace

std::string ItemNumberOfUrl(std::string_view url, const std::vector<std::string>& siteHosts) {
    std::string_view defaultPort;
    if (StartsWithNoCase(url, "http://")) {
        url.remove_prefix(7);
        defaultPort = "80";
    } else if (StartsWithNoCase(url, "https://")) {
        url.remove_prefix(8);
        defaultPort = "443";
    } else {
        return {};
    }
    const std::size_t hostEnd = url.find_first_of("/?#");
    std::string_view authority = url.substr(0, hostEnd);
    if (authority.find('@') != std::string_view::npos) {
        return {}; // a user name in a link to the site is a disguise
    }
    const std::string host = WithPort(authority, defaultPort);
    const bool ours = std::any_of(siteHosts.begin(), siteHosts.end(), [&](const std::string& site) {
        // A site entry without a port counts as port 80. An https link without a port becomes port
        // 443 and so matches only an entry that names ":443".
        return !site.empty() && WithPort(site, "80") == host;
    });
    if (!ours || hostEnd == std::string_view::npos) {
        return {};
    }
    std::string_view rest = url.substr(hostEnd);
    // The fragment goes first, so that a '?' behind the '#' is not taken for the start of the
    // query.
    rest = rest.substr(0, rest.find('#'));
    const std::size_t queryStart = rest.find('?');
    if (queryStart == std::string_view::npos) {
        return {};
    }
    std::string_view query = rest.substr(queryStart + 1);
    // The site's own form: 'ViewItem&item=N', its parameters in any order.
    bool viewItem = false;
    std::string number;
    while (!query.empty()) {
        const std::size_t end = query.find('&');
        const std::string_view part = query.substr(0, end);
        if (Lower(part) == "viewitem") {
            viewItem = true;
        } else if (StartsWithNoCase(part, "item=")) {
            // A later value replaces an earlier one: "ViewItem&item=5&item=7" gives "7". The
            // digits are checked only after the loop.
            number = std::string(part.substr(5));
        }
        if (end == std::string_view::npos) {
            break;
        }
        query.remove_prefix(end + 1);
    }
    if (!viewItem || !AllDigits(number) || number.size() > kLongestNumber) {
        return {};
    }
    return number;
}

ItemReferences FindItemReferences(std::string_view text,
                                  const std::vector<std::string>& siteHosts) {
    ItemReferences found;
    Gathered gathered(found);
    std::size_t pos = 0;
    bool lineStart = true;
    while (pos < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[pos]);
        if (std::isspace(c) != 0 || c == ',' || c == ';' || c == '\0') {
            // Stays true over blanks and separators at the start of a line, so an indented '#'
            // still opens a comment. Once a piece has been read, only a line break sets it again.
            lineStart = lineStart || c == '\n' || c == '\r';
            ++pos;
            continue;
        }
        if (lineStart && c == '#') {
            // A text/uri-list comment line.
            const std::size_t end = text.find('\n', pos);
            // Stops on the line break itself, which the separator branch then skips; lineStart is
            // still true, so several comment lines can follow each other.
            pos = end == std::string_view::npos ? text.size() : end;
            continue;
        }
        lineStart = false;
        std::size_t end = pos;
        while (end < text.size()) {
            const unsigned char e = static_cast<unsigned char>(text[end]);
            if (std::isspace(e) != 0 || e == ',' || e == ';' || e == '\0') {
                break;
            }
            ++end;
        }
        const std::string_view token = TrimPunctuation(text.substr(pos, end - pos));
        // Moves on before the empty check, so a piece made only of punctuation is passed over and
        // cannot stall the loop.
        pos = end;
        if (token.empty()) {
            continue;
        }
        std::string number =
            AllDigits(token) ? std::string(token) : ItemNumberOfUrl(token, siteHosts);
        // Only what can be an item number goes to the site; '42' from a title is junk.
        if (ValidItemNumber(number)) {
            gathered.Add(std::move(number));
        } else {
            // Junk gets the piece as it stood in the text, not the number read from it, so the
            // user can recognise a refused link.
            gathered.AddJunk(token);
        }
    }
    return found;
}

std::string ItemsLeftOutText(std::size_t itemsLeftOut) {
    // Nothing left out gives an empty text, so the result can be tested for whether there is
    // anything to say.
    if (itemsLeftOut == 0) {
        return "";
    }
    return "At most " + std::to_string(MostItemsAtOnce) +
           " auction numbers are taken at once. Not added: " + std::to_string(itemsLeftOut) +
           (itemsLeftOut == 1 ? " more number" : " more numbers");
}
