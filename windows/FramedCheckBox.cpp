#include "FramedCheckBox.h"

#include <QPainter>
#include <iterator>

namespace {
// The tick, 7 x 7, one string per row.
constexpr const char* TickRows[] = {"......#", ".....##", "#...###", "##.###.",
                                    "#####..", ".###...", "..#...."};
constexpr int TickLeft = 2;
constexpr int TickTop = 2;

QColor Between(const QColor& a, const QColor& b) {
    return QColor((a.red() + b.red()) / 2, (a.green() + b.green()) / 2, (a.blue() + b.blue()) / 2);
}
} // namespace

FramedCheckBox::FramedCheckBox(QWidget* parent) : QCheckBox(parent) {}

QColor FramedCheckBox::FrameColor() const {
    return Between(palette().color(QPalette::Base), palette().color(QPalette::Text));
}

void FramedCheckBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect box = rect();
    // Held down, the inside greys as a pressed button does.
    const QColor inside =
        isDown() ? palette().color(QPalette::Button) : palette().color(QPalette::Base);
    painter.fillRect(box, inside);
    // The keyboard focus shows on the frame: the box has no room around it.
    painter.setPen(hasFocus() ? palette().color(QPalette::Highlight) : FrameColor());
    painter.drawRect(box.adjusted(0, 0, -1, -1));
    if (checkState() == Qt::Unchecked) {
        return;
    }
    const QColor tick = palette().color(QPalette::Text);
    for (int row = 0; row < static_cast<int>(std::size(TickRows)); ++row) {
        for (int column = 0; TickRows[row][column] != '\0'; ++column) {
            if (TickRows[row][column] == '#') {
                painter.fillRect(TickLeft + column, TickTop + row, 1, 1, tick);
            }
        }
    }
}

bool FramedCheckBox::hitButton(const QPoint& pos) const {
    return rect().contains(pos);
}
