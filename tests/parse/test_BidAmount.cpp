/*
 * Runs CheckBidAmount over a table of typed amounts and compares the form, the cleaned amount and
 * the offending character. A cleaned amount comes back only with Ok, an offending character only
 * with BadCharacter. Surrounding spaces, a leading dollar sign and well-placed commas are dropped,
 * so "$1,250.50" gives "1250.50".
 */
#include "BidAmount.h"

#include <gtest/gtest.h>
#include <string>

namespace {

TEST(CheckBidAmount, TakesPlainAmountsAndRefusesEveryOtherForm) {
    // The length limit does not apply to the text as typed: "1,234,567,890.12" has 16 characters
    // but 13 once cleaned, and passes, while the 15 of "123456789012.50" are TooLong. Commas must
    // split off groups of three ahead of the point, so "12,50" and "1.2,5" are both
    // MisplacedComma.
    const struct {
        const char* typed;
        AmountForm form;
        const char* amount; // what is sent, with Ok
        char offending;
    } cases[] = {
        {"12", AmountForm::Ok, "12", '\0'},
        {"12.5", AmountForm::Ok, "12.5", '\0'},
        {" 12.50 ", AmountForm::Ok, "12.50", '\0'},
        {"$1,250.50", AmountForm::Ok, "1250.50", '\0'},
        {"1,250,000", AmountForm::Ok, "1250000", '\0'},
        {".75", AmountForm::Ok, ".75", '\0'},
        {"", AmountForm::Empty, "", '\0'},
        {"   ", AmountForm::Empty, "", '\0'},
        {"$", AmountForm::NoDigits, "", '\0'},
        {".", AmountForm::NoDigits, "", '\0'},
        {"12 50", AmountForm::BadCharacter, "", ' '},
        {"-5", AmountForm::BadCharacter, "", '-'},
        {"12$", AmountForm::BadCharacter, "", '$'},
        {"1e3", AmountForm::BadCharacter, "", 'e'},
        {"1.2.3", AmountForm::TwoPoints, "", '\0'},
        {"12.", AmountForm::PointWithoutCents, "", '\0'},
        {"1,250.505", AmountForm::TooManyDecimals, "", '\0'},
        {"0.001", AmountForm::TooManyDecimals, "", '\0'},
        {"12,50", AmountForm::MisplacedComma, "", '\0'},
        {"1,25,000", AmountForm::MisplacedComma, "", '\0'},
        {"1250,000", AmountForm::MisplacedComma, "", '\0'},
        {",100", AmountForm::MisplacedComma, "", '\0'},
        {"100,", AmountForm::MisplacedComma, "", '\0'},
        {"1,,000", AmountForm::MisplacedComma, "", '\0'},
        {"1.2,5", AmountForm::MisplacedComma, "", '\0'},
        {"1,234,567,890.12", AmountForm::Ok, "1234567890.12", '\0'},
        {"12345678901.50", AmountForm::Ok, "12345678901.50", '\0'},
        {"123456789012.50", AmountForm::TooLong, "", '\0'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("typed \"") + c.typed + "\"");
        const AmountCheck check = CheckBidAmount(c.typed);
        EXPECT_EQ(check.form, c.form);
        EXPECT_EQ(check.amount, c.amount);
        EXPECT_EQ(check.offending, c.offending);
    }
}

} // namespace
