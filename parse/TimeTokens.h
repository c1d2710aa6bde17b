#pragma once

#include <string_view>

// Splits a text the way the site's date lines are read: each token runs up to the
// delimiter given for it; leading delimiters are skipped and a run of them counts as
// one.
class TimeTokens final {
public:
    explicit TimeTokens(std::string_view text) : m_rest(text) {}

    // False when only delimiters (or nothing) are left.
    bool Next(char delimiter, std::string_view& token);

private:
    std::string_view m_rest;
};

// The leading decimal digits of text, after any blanks, as a number (0 when there are none),
// saturating well inside int so that any broken-down time stays representable.
int LeadingNumber(std::string_view text);
