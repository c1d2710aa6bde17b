#pragma once

#include <QFont>

// The font as the window's measures assume it: its pixel size taken as the height of
// the whole character cell (ascent and descent), as those measures were laid out for,
// not as the em size Qt reads it as. Shrinks the em size until the cell fits; a font
// that already fits comes back unchanged.
QFont CellHeightFont(const QFont& font);
