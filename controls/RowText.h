#pragma once

#include "UserRole.h"

#include <QString>

// One row of the auction list, read back from the row's text: four tab-separated
// columns (item number, price, time left, title) followed by four code characters
// (the snipe group '1' to '9', '0' for none; the involvement code, the snipe flag, the
// last-hour flag).
struct RowText {
    QString ItemNumber;
    QString Price;
    QString TimeLeft;
    QString Title;
    UserRole Involvement = UserRole::NotInvolved;
    bool Snipe = false;
    bool LastHour = false;
    int Group = 0; // 1 to 9, 0 for none

    // Splits a row text. The list reads at most 511 characters of a row and shows at most
    // 10, 24, 24 and 138 characters of the columns. A text too short to carry the four
    // codes is shown whole, as a watched row without flags.
    static RowText Split(const QString& text);
};
