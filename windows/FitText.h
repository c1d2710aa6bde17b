#pragma once

#include <QFont>
#include <QSize>
#include <QString>
#include <QStringList>

// The largest pixel size of font, at most its own, whose character cell is no higher
// than height.
QFont FitCellHeight(const QFont& font, int height);

// The largest pixel size of font, at most its own, at which every line is no wider than
// the box and the lines, one every pitch pixels from the top, end inside it.
QFont FitLines(const QFont& font, const QStringList& lines, const QSize& box, int pitch);

// One line made to fit width: the font condensed step by step, no narrower than
// minimumStretch percent, and a line still too wide cut with an ellipsis.
struct FittedLine {
    QFont font;
    QString text;
};
FittedLine FitWidth(const QFont& font, const QString& text, int width, int minimumStretch);
