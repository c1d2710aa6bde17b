/*
 * Cuts date texts into pieces from the front and reads numbers from them; each Next call shortens
 * m_rest, so delimiters must be asked for in text order.
 */
#include "TimeTokens.h"

bool TimeTokens::Next(char delimiter, std::string_view& token) {
    const std::size_t start = m_rest.find_first_not_of(delimiter);
    if (start == std::string_view::npos) {
        m_rest = {};
        return false;
    }
    const std::size_t end = m_rest.find(delimiter, start);
    if (end == std::string_view::npos) {
        token = m_rest.substr(start);
        m_rest = {};
    } else {
        token = m_rest.substr(start, end - start);
        m_rest = m_rest.substr(end + 1);
    }
    return true;
}

int LeadingNumber(std::string_view text) {
    constexpr int cap = 100000000;
    int value = 0;
    const std::size_t start = text.find_first_not_of(' ');
    if (start == std::string_view::npos) {
        return 0;
    }
    for (char c : text.substr(start)) {
        if (c < '0' || c > '9') {
            break;
        }
        // Tested before multiplying, so value ends at 999999999 at most, which fits an int;
        // further digits are skipped.
        if (value < cap) {
            value = value * 10 + (c - '0');
        }
    }
    return value;
}
