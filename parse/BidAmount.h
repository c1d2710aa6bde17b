#pragma once

#include <string>
#include <string_view>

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
};

struct AmountCheck {
    AmountForm form = AmountForm::Empty;
    std::string amount; // with Ok: the amount to send, thousands commas removed
    char offending = '\0';
};

// An amount as the site takes it: digits with at most one decimal point and at most two
// decimals. Commas may only separate thousands before the point and are removed; blanks
// around the amount and one leading '$' are dropped. A comma in any other place is
// refused rather than dropped: "12,50" may well mean 12.50, never 1250.
AmountCheck CheckBidAmount(std::string_view typed);
