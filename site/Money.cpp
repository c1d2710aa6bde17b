/*
 * Converts typed money and quantity text to integers and cents back to text, without floating
 * point, so that no cent is lost to rounding. Both parsers trim blanks, then go digit by digit and
 * give nullopt at the first character that does not fit. The formatters split an amount with / and
 * %, which both keep a minus sign, so they expect amounts of zero or more.
 */
#include "Money.h"

#include <cstdio>

namespace {

std::string_view Trim(std::string_view text) {
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    while (!text.empty() && text.back() == ' ') {
        text.remove_suffix(1);
    }
    return text;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

std::optional<Cents> ParseAmount(std::string_view text) {
    text = Trim(text);
    if (!text.empty() && text.front() == '$') {
        text.remove_prefix(1);
    }
    Cents whole = 0;
    int digits = 0;
    std::size_t i = 0;
    for (; i < text.size() && text[i] != '.'; ++i) {
        const char c = text[i];
        // The size of a group is not checked: '1,250' gives 1250 and '1,2' gives 12, while ',5',
        // '5,' and '1,,2' fail.
        if (c == ',') {
            // Grouping commas only between digits.
            if (digits == 0 || i + 1 >= text.size() || !IsDigit(text[i + 1])) {
                return std::nullopt;
            }
            continue;
        }
        if (!IsDigit(c)) {
            return std::nullopt;
        }
        whole = whole * 10 + (c - '0');
        // Nine digits, leading zeros included, keep whole * 100 far inside 64 bits. The exact
        // ceiling is tested once the cents are added.
        if (++digits > 9) {
            return std::nullopt;
        }
    }
    Cents fraction = 0;
    // After a point, one or two digits must follow, but none need come before it: '.5' is 50
    // cents, '12.' fails.
    if (i < text.size()) {
        const std::string_view decimals = text.substr(i + 1);
        if (decimals.empty() || decimals.size() > 2) {
            return std::nullopt;
        }
        for (char c : decimals) {
            if (!IsDigit(c)) {
                return std::nullopt;
            }
        }
        // A lone decimal counts as tenths: '12.5' gives 1200 + 50 = 1250.
        fraction = (decimals[0] - '0') * 10 + (decimals.size() == 2 ? decimals[1] - '0' : 0);
    } else if (digits == 0) {
        return std::nullopt;
    }
    const Cents total = whole * 100 + fraction;
    if (total > MaxAmount) {
        return std::nullopt;
    }
    return total;
}

std::string FormatPlain(Cents amount) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%lld.%02lld", static_cast<long long>(amount / 100),
                  static_cast<long long>(amount % 100));
    return buffer;
}

std::string FormatDollars(Cents amount) {
    const std::string whole = std::to_string(amount / 100);
    std::string grouped;
    for (std::size_t i = 0; i < whole.size(); ++i) {
        // A comma goes in where a multiple of three digits is still to come: in '1250' before
        // index 1, since 4 - 1 = 3.
        if (i > 0 && (whole.size() - i) % 3 == 0) {
            grouped += ',';
        }
        grouped += whole[i];
    }
    char cents[8];
    std::snprintf(cents, sizeof cents, ".%02lld", static_cast<long long>(amount % 100));
    std::string text = "$"; // appended: GCC 12 warns falsely on "$" + text (PR 105329)
    text += grouped;
    text += cents;
    return text;
}

Cents BidIncrement(Cents price) {
    struct Band {
        Cents below;
        Cents increment;
    };
    static constexpr Band bands[] = {{100, 5},       {500, 25},      {2500, 50},
                                     {10000, 100},   {25000, 250},   {50000, 500},
                                     {100000, 1000}, {250000, 2500}, {500000, 5000}};
    // Bounds ascend and are exclusive, so the first match decides: 99 gives 5, 100 gives 25. From
    // 500000 up no band matches.
    for (const Band& band : bands) {
        if (price < band.below) {
            return band.increment;
        }
    }
    return 10000;
}

std::optional<int> ParseQuantity(std::string_view text) {
    text = Trim(text);
    // Six digits reach 999999 at most, so the int below cannot overflow.
    if (text.empty() || text.size() > 6) {
        return std::nullopt;
    }
    int value = 0;
    for (char c : text) {
        if (!IsDigit(c)) {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    if (value < 1) {
        return std::nullopt;
    }
    return value;
}
