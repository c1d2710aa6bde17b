#pragma once

#include "SchemeColors.h"

#include <QPoint>
#include <QWidget>

// Base of the secondary windows: frameless windows that belong to the main window,
// placed 50 pixels right of and below it, dragged by any point outside their controls. The 3-D
// frame is painted by the subclass from its own rectangles.
class PopupWindow : public QWidget {
    Q_OBJECT
public:
    PopupWindow(QWidget* mainWindow, const QSize& size, const QString& title);

    QWidget* MainWindow() const { return m_mainWindow; }
    // Brings the window to the front, as a second open command does.
    void BringToFront();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // Escape closes the window as its close button does; Enter presses the focused button.
    void keyPressEvent(QKeyEvent* event) override;

    // Fills (left, top, right, bottom) with the right and bottom edges excluded.
    static void FillEdge(class QPainter& painter, int left, int top, int right, int bottom,
                         const QColor& color);
    // The raised border of a width x height window: light on the top and left, shadow
    // inside and dark outside on the right and bottom.
    static void FillRaisedBorder(class QPainter& painter, int width, int height,
                                 const QColor& light, const QColor& shadow, const QColor& dark);

private:
    QWidget* m_mainWindow;
    bool m_dragging = false;
    QPoint m_dragOffset;
};
