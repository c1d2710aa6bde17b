/*
 * Tries pixel sizes downward from the given one until the cell fits; a point-sized font (pixelSize
 * -1) returns unchanged.
 */
#include "CellHeightFont.h"

#include <QFontMetrics>

QFont CellHeightFont(const QFont& font) {
    const int cell = font.pixelSize();
    if (cell <= 0) {
        return font;
    }
    QFont fitted = font;
    for (int em = cell; em > 1; --em) {
        fitted.setPixelSize(em);
        if (QFontMetrics(fitted).height() <= cell) {
            return fitted;
        }
    }
    return fitted;
}
