#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The record's amount fields hold 14 characters; a longer amount would be sent cut.
constexpr std::size_t MaxAmountChars = 14;

// What is wrong with an amount typed as a bid, if anything.
enum class AmountForm {
    Ok,
    Empty,
    NoDigits,
    BadCharacter, // offending holds it
    TwoPoints,
    PointWithoutCents, // "12."
    TooManyDecimals,   // "1,250.505"
    MisplacedComma,    // "12,50", "1,25,000", "1.2,5"
    TooLong,           // more than MaxAmountChars once the commas are gone
};

struct AmountCheck {
    AmountForm form = AmountForm::Empty;
    std::string amount; // with Ok: the amount to send, thousands commas removed
    char offending = '\0';
};

// An amount as the site takes it: digits with at most one decimal point and at most two
// decimals. Commas may only separate thousands before the point and are removed; blanks
// around the amount and one leading '$' are dropped. A comma in any other place is
// refused rather than dropped: "12,50" may well mean 12.50, never 1250. An amount that
// would not fit its field is refused rather than cut to another amount.
AmountCheck CheckBidAmount(std::string_view typed);
