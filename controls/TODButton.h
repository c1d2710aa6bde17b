#pragma once

#include <QAbstractButton>
#include <QColor>

// The owner-drawn bitmap button of the main window's tool bar and window controls. It
// shows one of three pictures, each through its mask so the background colour shows
// around it: up at rest, hot while the cursor is over it, down while the left button is
// held on it. A completed click posts the button's id to the parent as a command.
class TODButton final : public QAbstractButton {
    Q_OBJECT
public:
    TODButton(QWidget* parent, int id, int x, int y, int width, int height, int upBitmap,
              int upMask, int downBitmap, int downMask, int hotBitmap, int hotMask,
              bool isDefault = false);

    int Id() const { return m_id; }

    void DrawUp();
    void DrawDown();
    void DrawHot();
    // Gives the button its up picture back before a modal box takes the mouse.
    void RestoreUp();

    // The colour painted around the picture.
    void SetBkgndColor(const QColor& color);
    QColor BkgndColor() const { return m_background; }
    // The colour of the keyboard focus mark, chosen to stand out from the background.
    void SetFocusColor(const QColor& color);
    QColor FocusColor() const { return m_focus; }
    // Tab, a key or the program put the focus here: the mark shows. The focus a window
    // gives its first button when it opens shows none until a key is pressed.
    bool FocusMarkShown() const { return m_focusMarkShown && hasFocus(); }

    bool Pressed() const { return m_pressed; }
    bool UpShown() const { return m_upShown; }
    bool DownShown() const { return m_downShown; }
    bool HotShown() const { return m_hotShown; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    enum class Picture { Up, Down, Hot };
    void Draw(Picture picture);
    void Press(QMouseEvent* event);
    bool Inside(const QPointF& position) const;

    const int m_id;
    const int m_upBitmap, m_upMask, m_downBitmap, m_downMask, m_hotBitmap, m_hotMask;
    const int m_width, m_height;
    bool m_pressed = false;
    bool m_hotShown = false;
    bool m_downShown = false;
    bool m_upShown = false;
    bool m_ownDraw = false; // inside one of our own Draw calls
    QColor m_background{0, 0, 0};
    QColor m_focus{255, 255, 255};
    bool m_focusMarkShown = false; // the keyboard brought the focus here
    qint64 m_systemPaletteKey = 0;
};
