#pragma once

#include <QFont>
#include <QSize>
#include <QStringList>

// The largest pixel size of font, at most its own, whose character cell is no higher
// than height.
QFont FitCellHeight(const QFont& font, int height);

// The largest pixel size of font, at most its own, at which every line is no wider than
// the box and the lines, one every pitch pixels from the top, end inside it.
QFont FitLines(const QFont& font, const QStringList& lines, const QSize& box, int pitch);
