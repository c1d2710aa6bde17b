#include "SharedFonts.h"

#include <QFontMetrics>

namespace {
// The heights are character-cell heights (ascent + descent), as the fonts were designed
// for; a font's pixel size is its em height, which is smaller. Take the largest pixel
// size whose cell still fits, so text stays inside the boxes drawn for it.
QFont Make(const char* family, int cellHeight, bool bold, QFont::StyleHint hint) {
    // fontconfig maps Arial and Courier New to Liberation; these two have no twin here
    // and would fall back to a much wider face.
    static const bool substituted = [] {
        QFont::insertSubstitution(QStringLiteral("MS Sans Serif"),
                                  QStringLiteral("Liberation Sans"));
        QFont::insertSubstitution(QStringLiteral("Small Fonts"), QStringLiteral("Liberation Sans"));
        return true;
    }();
    (void)substituted;
    QFont font(QString::fromLatin1(family));
    font.setStyleHint(hint);
    font.setBold(bold);
    int pixels = cellHeight;
    font.setPixelSize(pixels);
    while (pixels > 6 && QFontMetrics(font).height() > cellHeight) {
        --pixels;
        font.setPixelSize(pixels);
    }
    return font;
}

QFont Sans(const char* family, int cellHeight, bool bold) {
    return Make(family, cellHeight, bold, QFont::SansSerif);
}
} // namespace

namespace SharedFonts {
const QFont& List() {
    static const QFont font = Sans("Arial", 13, false);
    return font;
}
const QFont& Banner() {
    static const QFont font = Sans("Small Fonts", 10, false);
    return font;
}
const QFont& Status() {
    static const QFont font = Sans("Arial", 13, false);
    return font;
}
const QFont& Label() {
    static const QFont font = Sans("MS Sans Serif", 12, false);
    return font;
}
const QFont& Heading() {
    static const QFont font = Sans("Arial", 15, true);
    return font;
}
const QFont& Title() {
    static const QFont font = Sans("MS Sans Serif", 18, true);
    return font;
}
const QFont& Panel() {
    static const QFont font = Make("Courier New", 15, false, QFont::Monospace);
    return font;
}
} // namespace SharedFonts
