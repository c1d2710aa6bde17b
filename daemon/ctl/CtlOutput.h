#pragma once

#include <cstddef>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

// What lotsentryctl prints for the daemon's answers, for a person at a terminal.

// "2h 14m", "3d 4h", "14m 5s", "45s"; "ended" at zero or less.
std::string TimeLeftText(long long seconds);
// Text from the daemon (titles, sellers, log entries) with every control character a
// '?', so that no auction title can move the cursor or change the terminal; keepLines
// lets line breaks through.
std::string TerminalSafe(std::string_view text, bool keepLines = false);

// The watched auctions as a table; the title column is cut to fit width (0: no limit).
std::string AuctionTable(const nlohmann::json& list, std::size_t width);
// One auction's snipe as it now stands, after snipe or cancel.
std::string SnipeText(const nlohmann::json& auction);
std::string StatusText(const nlohmann::json& status);
std::string AddText(const nlohmann::json& added);
std::string LogText(const nlohmann::json& log, std::string_view name);
