#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Amounts are whole cents everywhere inside the site.
using Cents = std::int64_t;

constexpr Cents MaxAmount = 1'000'000'000; // $10,000,000.00

// '12', '12.5', '12.50', '$1,250.00' (blanks around allowed) -> cents; nothing else.
std::optional<Cents> ParseAmount(std::string_view text);

// 125000 -> '$1,250.00'
std::string FormatDollars(Cents amount);

// 125000 -> '1250.00', the form a bid form sends back.
std::string FormatPlain(Cents amount);

// The site's bid increment for a current price.
Cents BidIncrement(Cents price);

// A positive whole number of at most 6 digits.
std::optional<int> ParseQuantity(std::string_view text);
