/*
 * Supplies the wording of the bid dialog: the auction's lines and prefilled amount, the progress
 * texts, and the messages for failed or finished bids. The functions keep no state; each builds
 * its text from its arguments alone. Codes and enum values come in from the bid and reply code,
 * and values without a wording of their own fall back to a general text or to none.
 */
#include "BidDialogTexts.h"

#include "BidReplies.h"
#include "TGetHtml.h"
#include "TimeFormats.h"

#include <cstring>

namespace BidDialogTexts {
namespace {
QString Latin1(const char* text) {
    return QString::fromLatin1(text);
}

// The texts begin with their currency sign, which the amount box leaves out.
QString WithoutSign(const char* text) {
    // The empty check comes first because text + 1 would otherwise point past the terminator.
    // "$9.99" gives "9.99".
    return text[0] == '\0' ? QString() : Latin1(text + 1);
}
} // namespace

// Matches the word anywhere in the current bid text, with this exact capital; the auction type is
// read from that text, not from a separate flag.
bool IsDutch(const AuctionRecord& auction) {
    return std::strstr(auction.CurrentBid, "Dutch") != nullptr;
}

// Picks the amount by what the record holds. A Dutch auction takes its lowest bid, or the first
// bid while that is empty. Otherwise a current bid that starts with "$" is raised to the next
// minimum, and anything else means falling back to the first bid.
QString PrefilledAmount(const AuctionRecord& auction) {
    if (IsDutch(auction)) {
        if (auction.LowestBid[0] != '\0') {
            return WithoutSign(auction.LowestBid);
        }
        return WithoutSign(auction.FirstBid);
    }
    if (auction.CurrentBid[0] == '$') {
        char next[32] = {};
        NextMinimumBid(auction.CurrentBid, next, sizeof next);
        // Used as NextMinimumBid wrote it, with no first character cut off, unlike the other
        // branches.
        return Latin1(next);
    }
    return WithoutSign(auction.FirstBid);
}

QString ItemLine(const AuctionRecord& auction) {
    return QStringLiteral("Item Number ") + Latin1(auction.ItemNumber);
}

QString CurrentBidLine(const AuctionRecord& auction) {
    QString line = QStringLiteral("       Current High Bid : ") + Latin1(auction.CurrentBid);
    switch (auction.ReserveState) {
    case 'y':
        line += QStringLiteral("  (reserve met)");
        break;
    case 'n':
        line += QStringLiteral("  (reserve not met)");
        break;
    case 'x':
        line += QStringLiteral("  (no reserve)");
        break;
    // Any other state, an unset one included, leaves the line without a reserve note.
    default:
        break;
    }
    return line;
}

// The blank line between the two labels is part of the text, so one string labels both inputs.
QString Prompt(bool dutch) {
    return dutch ? QStringLiteral("Your MAXIMUM bid\n\nNumber of items to bid on")
                 : QStringLiteral("Your MAXIMUM bid");
}

QString TimeLeft(const AuctionRecord& auction, std::time_t clockOffset) {
    // Zero-filled, so the text is a valid empty string even before the formatter writes to it.
    char text[64] = {};
    FormatTimeLeft(auction.EndTime, clockOffset, text, sizeof text);
    return Latin1(text);
}

QString SubmittingText() {
    return QString(35, QLatin1Char(' ')) + QStringLiteral("Submitting Bid . . .");
}

QString ConfirmingText() {
    return QString(35, QLatin1Char(' ')) + QStringLiteral("Confirming Bid . . .");
}

QString GettingKeyText() {
    return QString(21, QLatin1Char(' ')) + QStringLiteral("Getting Key . . .");
}

QString ReadingAuctionText() {
    return QString(21, QLatin1Char(' ')) + QStringLiteral("Reading auction . . .");
}

QString ConnectFailedText() {
    return QStringLiteral("Bid failed - unable to connect to server");
}

QString BidErrorTitle() {
    return QStringLiteral("lotsentry - bid error");
}

// Shares its codes with SnipeProblemText, but the wording for 3 and for unknown codes differs, so
// a new code needs a case in both.
QString BidNowProblemText(int makeBidCode) {
    switch (makeBidCode) {
    case 2:
        return QStringLiteral("Problem with bid amount: bid too low");
    case 3:
        return QStringLiteral("Problem with bid quantity");
    default:
        return QStringLiteral("Bid submission failed: unknown reason");
    }
}

QString SnipeProblemText(int makeBidCode) {
    switch (makeBidCode) {
    case 2:
        return QStringLiteral("Problem with bid amount: bid too low");
    case 3:
        return QStringLiteral("Problem with quantity amount");
    default:
        return QStringLiteral("Bid failed: unknown reason");
    }
}

QString CheckingOutcomeText() {
    return QString(35, QLatin1Char(' ')) + QStringLiteral("Checking the outcome . . .");
}

QString UnconfirmedBidText() {
    return QStringLiteral("The site's reply was lost or unreadable, and the item page does not "
                          "show you as the high bidder. Check the auction on the site.");
}

QString AcceptOutcomeText(AcceptOutcome outcome) {
    switch (outcome) {
    case AcceptOutcome::HighBidder:
        return QStringLiteral("Bid transaction complete: you are the high bidder!");
    case AcceptOutcome::Outbid:
        return QStringLiteral("Bid transaction complete: someone has outbid you.");
    case AcceptOutcome::AmountProblem:
        return QStringLiteral("Bid failed: bid under the current asking price");
    case AcceptOutcome::QuantityProblem:
        return QStringLiteral("Bid failed: problem with bid quantity");
    case AcceptOutcome::Ended:
        return QStringLiteral("Bid failed: the auction is over");
    case AcceptOutcome::BadLogin:
        return QStringLiteral("Bid failed: invalid password or username");
    case AcceptOutcome::Unknown:
        // Leaves the switch for the general text below, which also catches a value outside the
        // enum. Without a default label, a compiler that warns about switches can point out an
        // outcome added later but not handled here.
        break;
    }
    return QStringLiteral("Bid failed: an unknown error occured");
}

QString AmountProblemText(const AmountCheck& check) {
    switch (check.form) {
    case AmountForm::Ok:
        break;
    case AmountForm::Empty:
        return QStringLiteral("Enter your maximum bid, for example 12.50.");
    case AmountForm::NoDigits:
        return QStringLiteral("The amount has no digits: enter your maximum bid, for example "
                              "12.50.");
    case AmountForm::BadCharacter:
        // The offending character is a single char with no terminator after it, so its length of 1
        // is passed explicitly. For an "x" the message ends in: not "x".
        return QStringLiteral("The amount may hold only digits, thousands commas and one decimal "
                              "point, not \"%1\".")
            .arg(QString::fromLatin1(&check.offending, 1));
    case AmountForm::TwoPoints:
        return QStringLiteral("The amount has more than one decimal point.");
    case AmountForm::PointWithoutCents:
        return QStringLiteral("The amount ends in a decimal point: give the cents after it, or "
                              "leave the point out.");
    case AmountForm::TooManyDecimals:
        return QStringLiteral("The amount has more than two decimals: bids are in whole cents.");
    case AmountForm::MisplacedComma:
        return QStringLiteral("A comma in the amount may only separate thousands, as in "
                              "1,250.50.");
    case AmountForm::TooLong:
        return QStringLiteral("The amount is too long: at most %1 characters without commas.")
            .arg(MaxAmountChars);
    }
    // Reached for an amount in order: the empty string means there is no problem to show.
    return QString();
}

QString RequestTooLongText(bool snipe) {
    const QString what = snipe ? QStringLiteral("The snipe was not scheduled")
                               : QStringLiteral("The bid was not sent");
    // The arg call binds to the literal before the addition, so only the literal's %1 is filled
    // in. The limit shown is one below RequestPathSize, which leaves room for the terminating
    // null.
    return what + QStringLiteral(": its bid request would be longer than the %1 characters that "
                                 "can be sent. Each special character of the user ID and the "
                                 "password counts three times; a shorter user ID or password "
                                 "would fit.")
                      .arg(RequestPathSize - 1);
}

} // namespace BidDialogTexts
