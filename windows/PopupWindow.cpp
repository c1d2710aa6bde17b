#include "PopupWindow.h"

#include "WindowFront.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

// A dialog window of the main window: transient for it, so the window system keeps it
// above the main window and out of the task bar, and it goes when the main window goes.
PopupWindow::PopupWindow(QWidget* mainWindow, const QSize& size, const QString& title)
    : QWidget(mainWindow, Qt::Dialog | Qt::FramelessWindowHint), m_mainWindow(mainWindow) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(title);
    setFixedSize(size);
    if (mainWindow != nullptr) {
        setWindowIcon(mainWindow->windowIcon());
        // Where the window system lets a program place its windows (X11); Wayland's
        // compositor places them itself.
        move(mainWindow->pos() + QPoint(50, 50));
    }
}

void PopupWindow::keyPressEvent(QKeyEvent* event) {
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_Escape && modifiers == Qt::NoModifier) {
        event->accept();
        close();
        return;
    }
    // Outside a dialog a push button takes only Space; Enter presses the focused one too.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && modifiers == Qt::NoModifier && !event->isAutoRepeat()) {
        if (auto* button = qobject_cast<QAbstractButton*>(focusWidget())) {
            event->accept();
            button->click();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

void PopupWindow::BringToFront() {
    BringWindowToFront(this);
}

void PopupWindow::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // The window system moves the window where it can; elsewhere we follow the mouse.
    if (windowHandle() != nullptr && windowHandle()->startSystemMove()) {
        return;
    }
    m_dragging = true;
    m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void PopupWindow::mouseMoveEvent(QMouseEvent* event) {
    if (m_dragging) {
        move(event->globalPosition().toPoint() - m_dragOffset);
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void PopupWindow::mouseReleaseEvent(QMouseEvent* event) {
    m_dragging = false;
    QWidget::mouseReleaseEvent(event);
}

void PopupWindow::FillEdge(QPainter& painter, int left, int top, int right, int bottom,
                           const QColor& color) {
    painter.fillRect(QRect(left, top, right - left, bottom - top), color);
}

void PopupWindow::FillRaisedBorder(QPainter& painter, int width, int height, const QColor& light,
                                   const QColor& shadow, const QColor& dark) {
    FillEdge(painter, 1, 1, width - 1, 2, light);
    FillEdge(painter, 1, 1, 2, height - 1, light);
    FillEdge(painter, width - 2, 2, width - 1, height - 1, shadow);
    FillEdge(painter, 1, height - 2, width - 1, height - 1, shadow);
    FillEdge(painter, width - 1, 1, width, height, dark);
    FillEdge(painter, 0, height - 1, width, height, dark);
}
