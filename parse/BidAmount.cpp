/*
 * Checks a typed bid amount and turns it into the plain digits to send. The text is trimmed,
 * scanned once for foreign characters, then split at the decimal point so that each half can be
 * checked on its own. The first check that fails sets the form and returns, so the order of the
 * checks decides which problem is reported. The amount is built only after the format checks have
 * passed.
 */
#include "BidAmount.h"

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string_view TrimBlanks(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Groups of three digits after the first group of one to three: "1,250,000".
bool ThousandsGrouped(std::string_view whole) {
    // Counts the digits since the last comma. "12,50" ends with a group of 2 and fails; "1250" has
    // no comma, so first stays true and any length passes, as does the empty whole part of ".50".
    std::size_t group = 0;
    bool first = true;
    for (char c : whole) {
        if (c != ',') {
            ++group;
            continue;
        }
        if (group == 0 || group > 3 || (!first && group != 3)) {
            return false;
        }
        first = false;
        group = 0;
    }
    return first || group == 3;
}

} // namespace

AmountCheck CheckBidAmount(std::string_view typed) {
    AmountCheck check;
    std::string_view text = TrimBlanks(typed);
    if (text.empty()) {
        return check;
    }
    // Blanks were trimmed before this, so a blank after the '$', as in "$ 5", is reported as a bad
    // character.
    if (text.front() == '$') {
        text.remove_prefix(1);
    }
    bool digits = false;
    int points = 0;
    for (char c : text) {
        if (IsDigit(c)) {
            digits = true;
        } else if (c == '.') {
            ++points;
        } else if (c != ',') {
            check.form = AmountForm::BadCharacter;
            check.offending = c;
            return check;
        }
    }
    if (points > 1) {
        check.form = AmountForm::TwoPoints;
        return check;
    }
    if (!digits) {
        check.form = AmountForm::NoDigits;
        return check;
    }
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view decimals =
        point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    // Decimals are searched separately because ThousandsGrouped sees only the part before the
    // point; "1.2,5" would pass it.
    if (decimals.find(',') != std::string_view::npos || !ThousandsGrouped(whole)) {
        check.form = AmountForm::MisplacedComma;
        return check;
    }
    if (point != std::string_view::npos && decimals.empty()) {
        check.form = AmountForm::PointWithoutCents;
        return check;
    }
    if (decimals.size() > 2) {
        check.form = AmountForm::TooManyDecimals;
        return check;
    }
    for (char c : whole) {
        if (c != ',') {
            check.amount += c;
        }
    }
    if (point != std::string_view::npos) {
        check.amount += '.';
        check.amount += decimals;
    }
    // Measured after the commas are gone and with the point counted. The amount is cleared so that
    // it stays empty for every form but Ok.
    if (check.amount.size() > MaxAmountChars) {
        check.amount.clear();
        check.form = AmountForm::TooLong;
        return check;
    }
    check.form = AmountForm::Ok;
    return check;
}
