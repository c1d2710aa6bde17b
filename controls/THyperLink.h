#pragma once

#include <QAbstractButton>
#include <QColor>

// A clickable line of text without frame, underline or hover effect. A completed click
// (left button released inside the control) posts the control's id to its parent as a
// plain command; what the click means is the parent's business.
class THyperLink final : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int TextSize = 139; // 138 characters and the terminator

    THyperLink(QWidget* parent, int id, int x, int y, int width, int height, const char* text,
               const QColor& linkBkgndColor, const QColor& linkTextColor,
               const QColor& pressedTextColor);
    Q_DISABLE_COPY_MOVE(THyperLink)

    // New text, shown at once on the menu colour until the next full redraw.
    void SetText(const char* text);

    int Id() const { return m_id; }
    const char* LinkText() const { return Text; }
    // What the last painting put behind the text and drew it in: the menu colour after
    // SetText, LinkBkgndColor after a full redraw; PressedTextColor while held.
    QColor ShownBackground() const { return m_fill; }
    QColor ShownTextColor() const { return m_textColor; }

    // The colour SetText paints on: the application palette's window colour, which
    // stands in for the system menu colour. Read each time, so it follows theme changes.
    static QColor MenuColor();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // Repaints now in the given text colour on the current fill; unlike a paint the
    // window system asks for, this is no full redraw.
    void DrawTextNow(const QColor& color);

    int m_id;
    int Width;
    int Height;
    char Text[TextSize];
    QColor LinkTextColor;
    QColor LinkBkgndColor;
    QColor PressedTextColor;

    QColor m_fill;
    QColor m_textColor;
    bool m_ownPaint = false;
};
