#pragma once

#include <QString>

// What a row's marks mean, in words, one mark a line: its icon (black, blue or red dot,
// red arrow), the snipe group's digit, a blue price and red text. The row's tooltip
// shows it, so that nobody has to guess the colours.
QString RowMarksText(const QString& rowText);
