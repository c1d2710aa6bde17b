#pragma once

#include <QString>

// What assistive tools read for one auction row: its number, price, time left and title,
// then the marks the row shows only by colour or icon (the user's part, a snipe, the last
// hour).
QString SpokenRowText(const QString& rowText);
