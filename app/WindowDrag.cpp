// Moving and sizing the frameless window by hand where the window system does not.
#include "WindowDrag.h"

#include <QMouseEvent>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace {
constexpr int kGripSize = 10;
} // namespace

WindowDrag::WindowDrag(int minimumHeight) : m_minimumHeight(minimumHeight) {}

bool WindowDrag::Press(QWidget& window, QMouseEvent& event) {
    if (event.button() != Qt::LeftButton) {
        return false;
    }
    event.accept();
    const QPoint at = event.position().toPoint();
    const int height = window.height();
    // In a window 500 wide and 300 high the grip covers y 291 to 299 and x from 491 on, so a press
    // at y 290 still moves the window.
    const bool corner =
        at.y() > height - kGripSize && at.y() < height && at.x() > window.width() - kGripSize;
    QWindow* handle = window.windowHandle();
    // The bottom-right corner changes only the height; every other point moves the window.
    if (corner) {
        // When the window system takes the drag, m_kind is not set: it stays None after a Release,
        // and Move then returns false.
        if (handle != nullptr && handle->startSystemResize(Qt::BottomEdge)) {
            return true;
        }
        m_kind = Kind::Resize;
    } else {
        if (handle != nullptr && handle->startSystemMove()) {
            return true;
        }
        m_kind = Kind::Move;
    }
    // Global coordinates are needed because the window itself moves under the pointer, and local
    // ones would shift with it.
    m_pointerStart = event.globalPosition().toPoint();
    m_windowStart = window.pos();
    m_heightStart = height;
    return true;
}

bool WindowDrag::Move(QWidget& window, const QMouseEvent& event) const {
    const QPoint delta = event.globalPosition().toPoint() - m_pointerStart;
    switch (m_kind) {
    case Kind::Move:
        window.move(m_windowStart + delta);
        return true;
    case Kind::Resize:
        // The height comes from the one at the press, not from the last event: 300 at the press
        // and 150 pixels up gives 150, which a minimum of 200 raises to 200.
        window.resize(window.width(), std::max(m_minimumHeight, m_heightStart + delta.y()));
        return true;
    case Kind::None:
        break;
    }
    return false;
}

void WindowDrag::Release() {
    m_kind = Kind::None;
}
