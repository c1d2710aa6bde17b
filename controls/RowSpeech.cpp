/*
 * Turns a row's encoded text into one comma-separated phrase, leaving out blank columns so that no
 * empty item is spoken.
 */
#include "RowSpeech.h"

#include "RowText.h"

#include <QStringList>

QString SpokenRowText(const QString& rowText) {
    const RowText row = RowText::Split(rowText);
    QStringList parts;
    for (const QString* column : {&row.ItemNumber, &row.Price, &row.TimeLeft, &row.Title}) {
        const QString text = column->trimmed();
        if (!text.isEmpty()) {
            parts << text;
        }
    }
    // At most one role phrase is added, and other roles add none; a seller's row with a snipe ends
    // in "your listing, snipe set".
    if (row.Involvement == UserRole::Seller) {
        parts << QStringLiteral("your listing");
    } else if (row.Involvement == UserRole::HighBidder) {
        parts << QStringLiteral("you are the high bidder");
    } else if (row.Involvement == UserRole::Outbid) {
        parts << QStringLiteral("outbid");
    }
    if (row.Snipe) {
        parts << QStringLiteral("snipe set");
    }
    if (row.LastHour) {
        parts << QStringLiteral("last hour");
    }
    return parts.join(QStringLiteral(", "));
}
