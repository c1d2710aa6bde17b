#include "SharedFonts.h"

namespace {
QFont Make(const char* family, int pixels, bool bold) {
    QFont font(QString::fromLatin1(family));
    font.setPixelSize(pixels);
    font.setBold(bold);
    font.setStyleHint(QFont::SansSerif);
    return font;
}
} // namespace

namespace SharedFonts {
const QFont& List() {
    static const QFont font = Make("Arial", 13, false);
    return font;
}
const QFont& Banner() {
    static const QFont font = Make("Small Fonts", 10, false);
    return font;
}
const QFont& Status() {
    static const QFont font = Make("Arial", 13, false);
    return font;
}
const QFont& Label() {
    static const QFont font = Make("MS Sans Serif", 12, false);
    return font;
}
const QFont& Heading() {
    static const QFont font = Make("Arial", 15, true);
    return font;
}
const QFont& Title() {
    static const QFont font = Make("MS Sans Serif", 18, true);
    return font;
}
const QFont& Panel() {
    static QFont font = [] {
        QFont f = Make("Courier New", 15, false);
        f.setStyleHint(QFont::Monospace);
        return f;
    }();
    return font;
}
} // namespace SharedFonts
