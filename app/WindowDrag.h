#pragma once

#include <QPoint>

class QMouseEvent;
class QWidget;

// The frameless window's own move and resize, for a window system that does not take
// them over: a left press in the bottom-right grip changes the height only, a press
// anywhere else moves the window.
class WindowDrag final {
public:
    // A resize never makes the window lower than minimumHeight.
    explicit WindowDrag(int minimumHeight);
    WindowDrag(const WindowDrag&) = delete;
    WindowDrag& operator=(const WindowDrag&) = delete;

    // A left press starts the window system's move or resize, or this one where it
    // refuses. False for any other button: the press is the window's own.
    bool Press(QWidget& window, QMouseEvent& event);
    // Follows the pointer while a drag of this one's runs; false when none does.
    bool Move(QWidget& window, const QMouseEvent& event) const;
    void Release();

private:
    enum class Kind { None, Move, Resize };

    int m_minimumHeight;
    Kind m_kind = Kind::None;
    QPoint m_pointerStart;
    QPoint m_windowStart;
    int m_heightStart = 0;
};
