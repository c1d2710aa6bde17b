/*
 * Splits the row text into its fields and turns each mark into a sentence, joined with line
 * breaks. The icon branch adds a line in each of its cases, so the result is never empty, even for
 * a row text too short to carry codes.
 */
#include "RowMarks.h"

#include "RowText.h"

#include <QStringList>

QString RowMarksText(const QString& rowText) {
    const RowText row = RowText::Split(rowText);
    QStringList lines;
    if (row.Snipe) {
        // The arrow takes the dot's place; what the dot would say still holds.
        lines << QStringLiteral("Red arrow: a snipe is set.");
        if (row.Involvement == UserRole::Seller) {
            lines << QStringLiteral("This is your own listing.");
        } else if (HasBid(row.Involvement)) {
            lines << QStringLiteral("You have bid on it.");
        }
    } else if (row.Involvement == UserRole::Seller) {
        lines << QStringLiteral("Red dot: your own listing.");
    } else if (HasBid(row.Involvement)) {
        lines << QStringLiteral("Blue dot: you have bid on it.");
    } else {
        lines << QStringLiteral("Black dot: you only watch it.");
    }
    if (row.Group > 0) {
        // One arg() call fills both places, so group 3 gives "3 by the mark: snipe group 3."
        lines << QStringLiteral("%1 by the mark: snipe group %1.").arg(row.Group);
    }
    if (row.Involvement == UserRole::HighBidder) {
        lines << QStringLiteral("Blue price: you are the high bidder.");
    }
    if (row.LastHour) {
        // The flag covers both cases; only this exact text in the time column tells an ended
        // auction from one still running.
        lines << (row.TimeLeft == QLatin1String("Auction Ended")
                      ? QStringLiteral("Red text: the auction has ended.")
                      : QStringLiteral("Red text: less than an hour left."));
    }
    return lines.join(QLatin1Char('\n'));
}
