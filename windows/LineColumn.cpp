/*
 * Draws the label's lines itself, placing each by its number and the pitch instead of QLabel's
 * layout.
 */
#include "LineColumn.h"

#include <QFontMetrics>
#include <QPainter>

LineColumn::LineColumn(QWidget* parent, int pitch, Qt::Alignment alignment)
    : QLabel(parent), m_pitch(pitch), m_alignment(alignment) {
    setTextFormat(Qt::PlainText);
}

void LineColumn::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    const QFontMetrics metrics(font());
    const QStringList lines = text().split(QLatin1Char('\n'));
    for (int n = 0; n < lines.size(); ++n) {
        const QRect line(0, n * m_pitch, width(), metrics.height());
        painter.drawText(line, static_cast<int>(m_alignment | Qt::AlignTop), lines[n]);
    }
}
