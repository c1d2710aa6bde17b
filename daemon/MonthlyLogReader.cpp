/*
 * Works out which month is asked for, reads that month's text file line by line and cuts it into
 * entries at the separator rows. The month is checked before a file is opened, so a bad one ends
 * the call early. A file that cannot be opened gives no lines, and so an empty list and not an
 * error.
 */
#include "MonthlyLogReader.h"

#include "Clock.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>

namespace {

// Entries end with a line of hyphens (79 in the completed-auction log, 110 in the
// snipe log).
bool IsSeparator(const std::string& line) {
    return line.size() >= 10 && line.find_first_not_of('-') == std::string::npos;
}

bool ParseMonth(const std::string& text, int& year, int& month) {
    if (text.empty()) {
        const std::time_t now = CurrentTime();
        std::tm local{};
        localtime_r(&now, &local);
        year = local.tm_year + 1900;
        month = local.tm_mon + 1;
        return true;
    }
    if (text.size() != 7 || text[4] != '-' || !std::all_of(text.begin(), text.end(), [](char c) {
            return c == '-' || (c >= '0' && c <= '9');
        })) {
        return false;
    }
    year = std::stoi(text.substr(0, 4));
    month = std::stoi(text.substr(5, 2));
    // "2024-13" has the right shape and is turned down here.
    return month >= 1 && month <= 12 && year >= 1970;
}

} // namespace

std::optional<ControlLog> ReadMonthlyLog(const std::string& folder, ControlLogKind kind,
                                         const std::string& month) {
    int year = 0;
    int number = 0;
    if (!ParseMonth(month, year, number)) {
        return std::nullopt;
    }
    char monthText[32];
    std::snprintf(monthText, sizeof monthText, "%04d-%02d", year, number);
    char file[48];
    // The month goes in without a leading zero and the year with two digits: March 2024 gives
    // "log3_24.txt" or "snipe3_24.txt".
    std::snprintf(file, sizeof file, "%s%d_%02d.txt",
                  kind == ControlLogKind::Snipe ? "snipe" : "log", number, year % 100);
    ControlLog log{monthText, file, {}};

    std::ifstream in(folder.empty() ? std::string(file) : folder + "/" + file);
    std::string line;
    std::string entry;
    while (std::getline(in, line)) {
        // IsSeparator accepts hyphens alone, so a carriage return left on the line would hide the
        // end of an entry.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (IsSeparator(line)) {
            // Two separators in a row, or with blank lines between them, add no entry.
            if (entry.find_first_not_of('\n') != std::string::npos) {
                entry.erase(0, entry.find_first_not_of('\n'));
                entry.erase(entry.find_last_not_of('\n') + 1);
                log.entries.push_back(entry);
            }
            entry.clear();
            continue;
        }
        entry += line + "\n";
    }
    // Text after the last separator still counts as an entry.
    if (entry.find_first_not_of('\n') != std::string::npos) {
        entry.erase(0, entry.find_first_not_of('\n'));
        entry.erase(entry.find_last_not_of('\n') + 1);
        log.entries.push_back(entry);
    }
    std::reverse(log.entries.begin(), log.entries.end());
    return log;
}
