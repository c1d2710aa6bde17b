/*
 * Reads the site's replies to the two steps of a bid by looking for fixed phrases line by line.
 * Both parsers first skip past the line holding "/FORM" and report their catch-all result when
 * there is none. The first step saves the line carrying the bid key, from which ExtractBidKey then
 * cuts the quoted value.
 */
#include "BidReplies.h"

#include "AuctionRecord.h"
#include "LineReader.h"

#include <string_view>

namespace {

bool Contains(std::string_view line, std::string_view what) {
    return line.find(what) != std::string_view::npos;
}

// Both replies decide only on lines after the form's end.
bool SkipToFormEnd(LineReader& reader) {
    std::string_view line;
    while (reader.Next(line)) {
        if (Contains(line, "/FORM")) {
            return true;
        }
    }
    return false;
}

} // namespace

int ParseMakeBidReply(const char* text, char* line) {
    line[0] = '\0';
    LineReader reader(text);
    if (!SkipToFormEnd(reader)) {
        return 4;
    }
    // Success needs both the key line and the review heading, in either order; one alone ends in
    // 4. A problem phrase met before the second of them decides at once, and line may then already
    // hold a key line.
    bool keySeen = false;
    bool reviewSeen = false;
    std::string_view current;
    while (reader.Next(current)) {
        if (Contains(current, "name=key")) {
            // LineReader hands out at most 1023 characters, so a line always fits KeyLineSize with
            // its terminator.
            CopyText(line, KeyLineSize, current);
            keySeen = true;
            if (reviewSeen) {
                return 1;
            }
        } else if (Contains(current, "Review bid for")) {
            reviewSeen = true;
            if (keySeen) {
                return 1;
            }
        } else if (Contains(current, "Problem with bid amount")) {
            return 2;
        } else if (Contains(current, "Problem with quantity")) {
            return 3;
        }
    }
    return 4;
}

AcceptOutcome ParseAcceptBidReply(const char* text) {
    static constexpr std::string_view outcomes[] = {
        "are the current high bidder", "outbid you",     "Problem with bid amount",
        "Problem with quantity",       "Cannot proceed", "or password invalid",
    };
    LineReader reader(text);
    if (!SkipToFormEnd(reader)) {
        return AcceptOutcome::Unknown;
    }
    std::string_view line;
    while (reader.Next(line)) {
        // The first line with a known phrase decides, and within a line the earlier table entry
        // wins. The table must keep the enum's order: "outbid you" at index 1 gives 2, Outbid.
        for (int i = 0; i < 6; ++i) {
            if (Contains(line, outcomes[i])) {
                return static_cast<AcceptOutcome>(i + 1); // in the order of the outcomes
            }
        }
    }
    return AcceptOutcome::Unknown;
}

bool ExtractBidKey(const char* keyLine, char* key, std::size_t keySize) {
    if (keySize > 0) {
        key[0] = '\0';
    }
    const std::string_view line(keyLine);
    const std::size_t first = line.find('"');
    if (first == std::string_view::npos) {
        return false;
    }
    const std::size_t second = line.find('"', first + 1);
    if (second == std::string_view::npos) {
        return false;
    }
    // The length leaves out both quotes: name=key value="ab12" gives ab12. An empty pair of quotes
    // still returns true, with an empty key.
    CopyText(key, keySize, line.substr(first + 1, second - first - 1));
    return true;
}
