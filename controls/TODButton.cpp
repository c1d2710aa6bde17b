#include "TODButton.h"

#include "BitmapResources.h"
#include "CommandPost.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

TODButton::TODButton(QWidget* parent, int id, int x, int y, int width, int height, int upBitmap,
                     int upMask, int downBitmap, int downMask, int hotBitmap, int hotMask,
                     bool isDefault)
    : QAbstractButton(parent), m_id(id), m_upBitmap(upBitmap), m_upMask(upMask),
      m_downBitmap(downBitmap), m_downMask(downMask), m_hotBitmap(hotBitmap), m_hotMask(hotMask),
      m_width(width), m_height(height) {
    (void)isDefault; // a bitmap button is never drawn as the default button
    setGeometry(x, y, width, height);
    setFocusPolicy(Qt::TabFocus);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_systemPaletteKey = QApplication::palette().cacheKey();
    // The mouse path posts by itself; this is the keyboard's click (space on the button).
    connect(this, &QAbstractButton::clicked, this, [this] { PostCommand(parentWidget(), m_id); });
}

QSize TODButton::sizeHint() const {
    return {m_width, m_height};
}

void TODButton::SetBkgndColor(const QColor& color) {
    m_background = color;
    update();
}

void TODButton::SetFocusColor(const QColor& color) {
    m_focus = color;
    update();
}

void TODButton::DrawUp() {
    Draw(Picture::Up);
}
void TODButton::DrawDown() {
    Draw(Picture::Down);
}
void TODButton::DrawHot() {
    Draw(Picture::Hot);
}

void TODButton::RestoreUp() {
    if (!m_upShown) {
        DrawUp();
    }
}

void TODButton::Draw(Picture picture) {
    m_upShown = picture == Picture::Up;
    m_downShown = picture == Picture::Down;
    m_hotShown = picture == Picture::Hot;
    m_ownDraw = true;
    repaint();
    m_ownDraw = false;
}

void TODButton::paintEvent(QPaintEvent*) {
    // A repaint that we did not ask for is a full redraw request: it shows the up picture.
    if (!m_ownDraw) {
        m_upShown = true;
        m_downShown = false;
        m_hotShown = false;
    }
    int bitmap = m_upBitmap;
    int mask = m_upMask;
    if (m_downShown) {
        bitmap = m_downBitmap;
        mask = m_downMask;
    } else if (m_hotShown) {
        bitmap = m_hotBitmap;
        mask = m_hotMask;
    }
    QPainter painter(this);
    painter.fillRect(rect(), m_background);
    BitmapResources::DrawMasked(painter, QPoint(0, 0), m_background, QSize(m_width, m_height),
                                bitmap, mask);
    if (FocusMarkShown()) {
        // A dotted frame just inside the edge: it shows on every picture and scheme.
        QPen pen(m_focus, 1, Qt::DotLine);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(0.5, 0.5, width() - 1.0, height() - 1.0));
    }
}

bool TODButton::Inside(const QPointF& position) const {
    // Left and top edges inside, right and bottom edges outside.
    return position.x() >= 0 && position.y() >= 0 && position.x() < width() &&
           position.y() < height();
}

void TODButton::Press(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // While a button is held Qt delivers every move and the release to this widget.
    m_pressed = true;
    if (!m_downShown) {
        DrawDown();
    }
    event->accept();
}

void TODButton::mousePressEvent(QMouseEvent* event) {
    Press(event);
}

void TODButton::mouseDoubleClickEvent(QMouseEvent* event) {
    Press(event);
}

void TODButton::mouseMoveEvent(QMouseEvent* event) {
    if (Inside(event->position())) {
        if (m_pressed) {
            if (!m_downShown) {
                DrawDown();
            }
        } else if (!m_hotShown) {
            DrawHot();
        }
    } else if (!m_upShown) {
        DrawUp();
    }
    event->accept();
}

void TODButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const bool wasPressed = m_pressed;
    m_pressed = false;
    if (wasPressed && Inside(event->position())) {
        PostCommand(parentWidget(), m_id);
        if (!m_hotShown) {
            DrawHot();
        }
    } else if (!m_upShown) {
        DrawUp();
    }
    event->accept();
}

void TODButton::leaveEvent(QEvent* event) {
    if (!m_pressed && !m_upShown) {
        DrawUp();
    }
    QAbstractButton::leaveEvent(event);
}

void TODButton::focusInEvent(QFocusEvent* event) {
    const Qt::FocusReason reason = event->reason();
    m_focusMarkShown = reason != Qt::ActiveWindowFocusReason && reason != Qt::MouseFocusReason &&
                       reason != Qt::PopupFocusReason;
    QAbstractButton::focusInEvent(event);
}

void TODButton::keyPressEvent(QKeyEvent* event) {
    if (!m_focusMarkShown) {
        m_focusMarkShown = true;
        update();
    }
    // Space is the platform button's own press; Enter presses the focused button too.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && !event->isAutoRepeat()) {
        event->accept();
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void TODButton::changeEvent(QEvent* event) {
    QAbstractButton::changeEvent(event);
    const bool paletteEvent =
        event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange;
    // Only a change of the application's palette is a change of the system's colours; the
    // parent's own palette changes reach us too and mean nothing here.
    const qint64 key = QApplication::palette().cacheKey();
    if (paletteEvent && key != m_systemPaletteKey) {
        m_systemPaletteKey = key;
        // Until the parent sets our colour again.
        SetBkgndColor(QApplication::palette("QMenu").color(QPalette::Window));
    }
}
