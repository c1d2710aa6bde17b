#include "THyperLink.h"

#include "CellHeightFont.h"
#include "CommandPost.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cstring>

namespace {
constexpr int TextTop = 1;
constexpr int LinkCellHeight = 14;

// Made for every drawing, as the control has no font of its own: Arial, normal weight,
// a cell of 14 pixels, or less where the control is lower, so that a member name's
// descenders and underscores stay inside the control below the text's top at y 1.
QFont LinkFont(int controlHeight) {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(std::max(1, std::min(LinkCellHeight, controlHeight - TextTop)));
    font.setWeight(QFont::Normal);
    font.setStyleHint(QFont::SansSerif);
    return CellHeightFont(font);
}

void CopyLinkText(char* dest, const char* text) {
    const std::size_t length = text == nullptr ? 0 : strnlen(text, THyperLink::TextSize - 1);
    if (length > 0) {
        std::memcpy(dest, text, length);
    }
    dest[length] = '\0';
}
} // namespace

THyperLink::THyperLink(QWidget* parent, int id, int x, int y, int width, int height,
                       const char* text, const QColor& linkBkgndColor, const QColor& linkTextColor,
                       const QColor& pressedTextColor)
    : QAbstractButton(parent), m_id(id), Width(width), Height(height), Text{},
      LinkTextColor(linkTextColor), LinkBkgndColor(linkBkgndColor),
      PressedTextColor(pressedTextColor), m_fill(linkBkgndColor), m_textColor(linkTextColor) {
    CopyLinkText(Text, text);
    setGeometry(x, y, width, height);
    setFocusPolicy(Qt::TabFocus);
    // The arrow cursor, whatever the parent shows.
    setCursor(Qt::ArrowCursor);
    // Space on the focused link, the one way to click it without the mouse.
    connect(this, &QAbstractButton::clicked, this, [this] { PostCommand(parentWidget(), m_id); });
}

QColor THyperLink::MenuColor() {
    return QApplication::palette().color(QPalette::Window);
}

void THyperLink::SetText(const char* text) {
    CopyLinkText(Text, text);
    // The link's text is painted, not a label: assistive tools read it from here.
    setAccessibleDescription(QString::fromLatin1(Text));
    m_fill = MenuColor();
    DrawTextNow(LinkTextColor);
}

void THyperLink::DrawTextNow(const QColor& color) {
    m_textColor = color;
    m_ownPaint = true;
    repaint();
    m_ownPaint = false;
}

void THyperLink::paintEvent(QPaintEvent*) {
    if (!m_ownPaint) {
        // Asked for by the window system: the full redraw.
        m_fill = LinkBkgndColor;
        m_textColor = LinkTextColor;
    }
    QPainter painter(this);
    painter.fillRect(QRect(0, 0, Width, Height), m_fill);
    const QFont font = LinkFont(Height);
    painter.setFont(font);
    painter.setPen(m_textColor);
    // (4, 1) is the text's top-left corner.
    painter.drawText(QPoint(4, TextTop + QFontMetrics(font).ascent()), QString::fromLatin1(Text));
}

void THyperLink::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // Qt grabs the mouse for the press; the pressed colour stays wherever it goes.
    DrawTextNow(PressedTextColor);
    event->accept();
}

void THyperLink::mouseDoubleClickEvent(QMouseEvent* event) {
    mousePressEvent(event);
}

void THyperLink::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    DrawTextNow(LinkTextColor);
    event->accept();
    // Left and top edges inside, right and bottom outside.
    const QPointF at = event->position();
    if (at.x() >= 0 && at.y() >= 0 && at.x() < width() && at.y() < height()) {
        PostCommand(parentWidget(), m_id);
    }
}
