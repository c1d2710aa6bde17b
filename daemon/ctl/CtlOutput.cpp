/*
 * Turns the daemon's JSON answers into text for a terminal. Each printer takes a parsed body,
 * picks its fields by key and returns a finished string ending in a line break; nothing here
 * writes to a stream of the caller's or keeps state between calls. Fields are read through Text
 * and Number, which give an empty string or a default for a missing or null field, so an
 * incomplete answer still yields output. Text also passes what it reads through TerminalSafe; code
 * that takes a JSON string without Text has to call TerminalSafe itself.
 */
#include "CtlOutput.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

namespace {

using nlohmann::json;

// A string comes back without its JSON quotes and any other type as its JSON text, so a price sent
// as the number 12.5 prints as 12.5. On a value that is not an object, find gives end(), so the
// result is empty there too.
std::string Text(const json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end() || found->is_null()) {
        return {};
    }
    return TerminalSafe(found->is_string() ? found->get<std::string>() : found->dump());
}

long long Number(const json& object, const char* key, long long otherwise = 0) {
    const auto found = object.find(key);
    return found != object.end() && found->is_number() ? found->get<long long>() : otherwise;
}

// Columns are measured in characters, not bytes: UTF-8 continuation bytes take no room.
std::size_t Columns(std::string_view text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// Text that is too wide loses its tail and ends in dots, which count towards columns. "Antique
// brass lamp" has 18 characters; cut to 11, keep is 8, which leaves "Antique" and a space, the
// space is dropped and the result is "Antique...", one short of the limit. With 1 to 3 columns
// only dots are left.
std::string CutToColumns(const std::string& text, std::size_t columns) {
    if (Columns(text) <= columns) {
        return text;
    }
    const std::size_t keep = columns > 3 ? columns - 3 : 0;
    std::size_t seen = 0;
    std::size_t end = 0;
    for (; end < text.size(); ++end) {
        // Only a byte that starts a character is counted. The loop stops at the first byte after
        // the kept characters, so the last one keeps its continuation bytes and no UTF-8 sequence
        // is split.
        if ((static_cast<unsigned char>(text[end]) & 0xC0) != 0x80 && seen++ == keep) {
            break;
        }
    }
    std::string kept = text.substr(0, end);
    while (!kept.empty() && kept.back() == ' ') {
        kept.pop_back();
    }
    return kept + std::string(std::min<std::size_t>(columns, 3), '.');
}

std::string Padded(const std::string& text, std::size_t columns) {
    // The min keeps the unsigned subtraction from wrapping when text is wider than columns; such
    // text is returned without padding.
    return text + std::string(columns - std::min(columns, Columns(text)), ' ');
}

// An outcome takes precedence over the snipe it came from, and "-" stands for neither. Amount
// 12.50, quantity 2, group 1/3 and state armed give "12.50 x2 g1/3 armed"; a quantity of 1 and an
// empty group are left out.
std::string SnipeCell(const json& auction) {
    if (const auto outcome = auction.find("outcome");
        outcome != auction.end() && outcome->is_object()) {
        return Text(*outcome, "result");
    }
    const auto snipe = auction.find("snipe");
    if (snipe == auction.end() || !snipe->is_object()) {
        return "-";
    }
    std::string cell = Text(*snipe, "amount");
    if (const long long quantity = Number(*snipe, "quantity", 1); quantity > 1) {
        cell += " x" + std::to_string(quantity);
    }
    if (const std::string group = Text(*snipe, "group"); !group.empty()) {
        cell += " g" + group;
    }
    return cell + " " + Text(*snipe, "state");
}

// The ended flag overrides time_left_s. Without the flag, a missing time also reads as "ended",
// because Number then gives 0.
std::string EndsIn(const json& auction) {
    const auto ended = auction.find("ended");
    if (ended != auction.end() && ended->is_boolean() && ended->get<bool>()) {
        return "ended";
    }
    return TimeLeftText(Number(auction, "time_left_s"));
}

} // namespace

// Shows the two largest units and drops the rest without rounding. The operators / and % run from
// left to right: 8040 s gives 8040 / 3600 = 2 h, then 8040 % 3600 = 840 and 840 / 60 = 14 m. The
// tests must go from the largest unit down, since a day also passes the hour test.
std::string TimeLeftText(long long seconds) {
    if (seconds <= 0) {
        return "ended";
    }
    constexpr long long Minute = 60;
    constexpr long long Hour = 60 * Minute;
    constexpr long long Day = 24 * Hour;
    const auto two = [](long long big, const char* bigUnit, long long small,
                        const char* smallUnit) {
        return std::to_string(big) + bigUnit + " " + std::to_string(small) + smallUnit;
    };
    if (seconds >= Day) {
        return two(seconds / Day, "d", seconds % Day / Hour, "h");
    }
    if (seconds >= Hour) {
        return two(seconds / Hour, "h", seconds % Hour / Minute, "m");
    }
    if (seconds >= Minute) {
        return two(seconds / Minute, "m", seconds % Minute, "s");
    }
    return std::to_string(seconds) + "s";
}

std::string TerminalSafe(std::string_view text, bool keepLines) {
    std::string safe;
    safe.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // C1 controls are U+0080 to U+009F, in UTF-8 0xC2 followed by 0x80 to 0x9F.
        if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F &&
            static_cast<unsigned char>(text[i + 1]) >= 0x80) {
            // The two bytes become one '?', so the second is skipped. Other sequences pass
            // unchanged, such as é (0xC3 0xA9).
            safe += '?';
            ++i;
        } else if ((c < 0x20 && !(keepLines && c == '\n')) || c == 0x7F) {
            // A tab becomes a space and not '?', because its width depends on the cursor's
            // position and would upset the columns.
            safe += c == '\t' ? ' ' : '?';
        } else {
            safe += static_cast<char>(c);
        }
    }
    return safe;
}

std::string AuctionTable(const json& list, std::size_t width) {
    const auto auctions = list.find("auctions");
    if (auctions == list.end() || !auctions->is_array() || auctions->empty()) {
        return "No auctions are watched.\n";
    }
    const std::vector<std::string> heads = {"ITEM", "ENDS IN", "PRICE", "BIDS",
                                            "YOU",  "SNIPE",   "TITLE"};
    std::vector<std::vector<std::string>> rows;
    for (const json& auction : *auctions) {
        rows.push_back({Text(auction, "item"), EndsIn(auction), Text(auction, "price"),
                        std::to_string(Number(auction, "bids")), Text(auction, "user_part"),
                        SnipeCell(auction), Text(auction, "title")});
    }
    const std::size_t titleColumn = heads.size() - 1;
    // Each column is as wide as its widest cell or its heading. The title's width is measured as
    // well, but the layout uses only the columns before it.
    std::vector<std::size_t> columns(heads.size());
    for (std::size_t c = 0; c < heads.size(); ++c) {
        columns[c] = Columns(heads[c]);
        for (const auto& row : rows) {
            columns[c] = std::max(columns[c], Columns(row[c]));
        }
    }
    std::size_t beforeTitle = 0;
    for (std::size_t c = 0; c < titleColumn; ++c) {
        beforeTitle += columns[c] + 2;
    }
    // The title takes what is left of the line, but never less than a word's room.
    constexpr std::size_t LeastTitle = 10;
    // At width 80 with 52 columns before the title, 28 are left for it. With 75 before it only 5
    // would be left, so it gets 10 and the line runs past the edge. The comparison guards the
    // unsigned subtraction, and npos means the title is not cut.
    const std::size_t titleRoom =
        width == 0 ? std::string::npos
                   : std::max(LeastTitle, width > beforeTitle ? width - beforeTitle : 0);
    std::ostringstream out;
    const auto line = [&](const std::vector<std::string>& cells) {
        std::string text;
        for (std::size_t c = 0; c < titleColumn; ++c) {
            text += Padded(cells[c], columns[c]) + "  ";
        }
        text += titleRoom == std::string::npos ? cells[titleColumn]
                                               : CutToColumns(cells[titleColumn], titleRoom);
        // An empty title would otherwise leave the padding of the columns before it at the end of
        // the line.
        while (!text.empty() && text.back() == ' ') {
            text.pop_back();
        }
        out << text << '\n';
    };
    line(heads);
    for (const auto& row : rows) {
        line(row);
    }
    return out.str();
}

std::string SnipeText(const json& auction) {
    const std::string item = Text(auction, "item");
    const auto snipe = auction.find("snipe");
    if (snipe == auction.end() || !snipe->is_object()) {
        return "No snipe on " + item + ".\n";
    }
    std::string text = "Snipe " + Text(*snipe, "state") + " on " + item + ": " +
                       Text(*snipe, "amount") + ", quantity " +
                       std::to_string(Number(*snipe, "quantity", 1));
    if (const std::string group = Text(*snipe, "group"); !group.empty()) {
        text += ", group " + group;
    }
    // The lead time is named only when it is above zero; a missing lead_s reads as 0 and is left
    // out.
    if (const long long lead = Number(*snipe, "lead_s"); lead > 0) {
        text += ", " + std::to_string(lead) + " s before the end";
    }
    return text + "; ends in " + EndsIn(auction) + ".\n";
}

std::string StatusText(const json& status) {
    std::ostringstream out;
    out << "lotsentryd " << Text(status, "version") << ": " << Text(status, "state") << '\n';
    if (const auto clock = status.find("clock"); clock != status.end() && clock->is_object()) {
        const auto synced = clock->find("synced");
        // The type is tested before get<bool>, which throws on other types; anything but a plain
        // true counts as not synced.
        const bool isSynced = synced != clock->end() && synced->is_boolean() && synced->get<bool>();
        const long long offset = Number(*clock, "offset_ms");
        // A negative offset prints its own minus sign, so only zero and above need the "+".
        out << "clock:       " << (isSynced ? "synced" : "not synced") << ", offset "
            << (offset >= 0 ? "+" : "") << offset << " ms\n";
    }
    out << "armed:       " << Number(status, "armed") << " snipe"
        << (Number(status, "armed") == 1 ? "" : "s") << '\n';
    if (const auto next = status.find("next_snipe"); next != status.end() && next->is_object()) {
        out << "next snipe:  " << Text(*next, "item") << " in "
            << TimeLeftText(Number(*next, "in_s")) << '\n';
    }
    if (const std::string said = Text(status, "status_text"); !said.empty()) {
        out << "status:      " << said << '\n';
    }
    return out.str();
}

std::string AddText(const json& added) {
    std::ostringstream out;
    if (const std::string message = Text(added, "message"); !message.empty()) {
        out << message << '\n';
    }
    if (const auto items = added.find("added"); items != added.end() && items->is_array()) {
        for (const json& item : *items) {
            // The items of this array have no key to look up with Text, so the same string-or-dump
            // choice and the TerminalSafe call are made here.
            out << "added    "
                << TerminalSafe(item.is_string() ? item.get<std::string>() : item.dump()) << '\n';
        }
    }
    if (const auto refused = added.find("refused"); refused != added.end() && refused->is_array()) {
        for (const json& one : *refused) {
            out << "refused  " << Text(one, "item") << ": " << Text(one, "why") << '\n';
        }
    }
    return out.str();
}

std::string LogText(const json& log, std::string_view name) {
    std::ostringstream out;
    out << (name == "ended" ? "Ended auctions" : "Snipes") << ", " << Text(log, "month");
    if (const std::string file = Text(log, "file"); !file.empty()) {
        out << " (" << file << ")";
    }
    out << '\n';
    const auto entries = log.find("entries");
    if (entries == log.end() || !entries->is_array() || entries->empty()) {
        out << "No entries.\n";
        return out.str();
    }
    for (const json& entry : *entries) {
        // An entry may span several lines, so its line breaks are kept while its other control
        // characters are still replaced.
        std::string text =
            TerminalSafe(entry.is_string() ? entry.get<std::string>() : entry.dump(), true);
        // Trailing line breaks are removed so that exactly one blank line stands before each
        // entry, however the entry ended.
        while (!text.empty() && text.back() == '\n') {
            text.pop_back();
        }
        out << '\n' << text << '\n';
    }
    return out.str();
}
