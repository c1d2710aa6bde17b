/*
 * Checks that FitWidth narrows the font before it cuts the text, and that the result fits in every
 * case. The widths are taken from the font's own measured advance, so the cases adapt to whatever
 * face stands in for Arial.
 */
#include "FitText.h"

#include <QFontMetrics>
#include <gtest/gtest.h>

namespace {
TEST(FitWidth, CondensesBeforeItCutsAndNeverExceedsTheWidth) {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(11);
    const QString text = QStringLiteral("updating auction...");
    const int natural = QFontMetrics(font).horizontalAdvance(text);
    const struct {
        const char* what;
        int width;
        bool condensed;
        bool cut;
    } cases[] = {
        {"room to spare", natural + 5, false, false},
        {"a little short", natural - 4, true, false},
        {"far too short", natural / 2, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const FittedLine line = FitWidth(font, text, c.width, 80);
        EXPECT_LE(QFontMetrics(line.font).horizontalAdvance(line.text), c.width);
        const int stretch = line.font.stretch(); // 0: as the font comes
        // AnyStretch is 0, so without the first test an untouched font would count as condensed.
        EXPECT_EQ(stretch != QFont::AnyStretch && stretch < 100, c.condensed) << stretch;
        EXPECT_TRUE(stretch == QFont::AnyStretch || stretch >= 80) << stretch;
        EXPECT_EQ(line.text != text, c.cut) << line.text.toStdString();
    }
}
} // namespace
