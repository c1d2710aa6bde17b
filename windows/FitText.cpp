/*
 * Fits text by measuring it and stepping the font down until it goes in: FitCellHeight and
 * FitLines lower the pixel size, while FitWidth lowers the stretch and then elides.
 */
#include "FitText.h"

#include <QFontMetrics>
#include <algorithm>

namespace {
constexpr int SmallestPixels = 6;

bool LinesFit(const QFont& font, const QStringList& lines, const QSize& box, int pitch) {
    const QFontMetrics metrics(font);
    const auto count = static_cast<int>(std::max<qsizetype>(lines.size(), 1));
    // The last line needs its full height, the others one pitch: 3 lines at pitch 12 and height 14
    // take 38.
    if ((count - 1) * pitch + metrics.height() > box.height()) {
        return false;
    }
    return std::all_of(lines.begin(), lines.end(), [&](const QString& line) {
        return metrics.horizontalAdvance(line) <= box.width();
    });
}

template <typename Fits> QFont Shrink(const QFont& font, Fits fits) {
    QFont fitted = font;
    // At 6 pixels the font is returned even if it does not fit. One sized in points has pixelSize
    // -1 and comes back unchanged.
    for (int pixels = font.pixelSize(); pixels > SmallestPixels && !fits(fitted); --pixels) {
        fitted.setPixelSize(pixels - 1);
    }
    return fitted;
}
} // namespace

QFont FitCellHeight(const QFont& font, int height) {
    return Shrink(font, [height](const QFont& f) { return QFontMetrics(f).height() <= height; });
}

QFont FitLines(const QFont& font, const QStringList& lines, const QSize& box, int pitch) {
    return Shrink(font, [&](const QFont& f) { return LinesFit(f, lines, box, pitch); });
}

FittedLine FitWidth(const QFont& font, const QString& text, int width, int minimumStretch) {
    FittedLine fitted{font, text};
    const int start = font.stretch() == QFont::AnyStretch ? 100 : font.stretch();
    for (int stretch = start; QFontMetrics(fitted.font).horizontalAdvance(text) > width;
         --stretch) {
        // With a minimum of 80, the text is cut only if still too wide at 80.
        if (stretch <= minimumStretch) {
            fitted.text = QFontMetrics(fitted.font).elidedText(text, Qt::ElideRight, width);
            break;
        }
        fitted.font.setStretch(stretch - 1);
    }
    return fitted;
}
