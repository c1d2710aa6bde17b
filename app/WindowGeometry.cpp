// Moving, sizing and rolling the window up and down.
#include "AuctionStats.h"
#include "ODListBox.h"

#include <QMouseEvent>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QWindow>
#include <algorithm>

namespace {
constexpr int kCollapsedHeight = 42;
constexpr int kMinimumHeight = 69;
constexpr int kGripSize = 10;
} // namespace

void AuctionStats::LayoutList(int windowHeight) {
    List->setGeometry(5, 51, 490, std::max(0, windowHeight - 56));
}

void AuctionStats::CollapseWindow() {
    if (Collapsed) {
        return;
    }
    Collapsed = true;
    ExpandedHeight = height();
    LayoutList(kCollapsedHeight);
    // The drag minimum does not apply to rolling up.
    setMinimumHeight(kCollapsedHeight);
    resize(width(), kCollapsedHeight);
}

void AuctionStats::ExpandWindow() {
    if (!Collapsed) {
        return;
    }
    Collapsed = false;
    if (ExpandedHeight <= kCollapsedHeight) {
        ExpandedHeight = 200;
    }
    LayoutList(ExpandedHeight);
    setMinimumHeight(std::min(kMinimumHeight, ExpandedHeight));
    resize(width(), ExpandedHeight);
}

void AuctionStats::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int h = event->size().height();
    LayoutList(h);
    // Dragging a rolled-up window taller counts as rolling it down.
    if (h > 44 && Collapsed) {
        Collapsed = false;
        setMinimumHeight(kMinimumHeight);
    }
    update();
}

void AuctionStats::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    LayoutList(height());
}

void AuctionStats::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    const QPoint at = event->position().toPoint();
    const bool corner =
        at.y() > height() - kGripSize && at.y() < height() && at.x() > width() - kGripSize;
    QWindow* handle = windowHandle();
    // The bottom-right corner changes only the height; every other point moves the window.
    if (corner) {
        if (handle != nullptr && handle->startSystemResize(Qt::BottomEdge)) {
            return;
        }
        m_drag = Drag::Resize;
    } else {
        if (handle != nullptr && handle->startSystemMove()) {
            return;
        }
        m_drag = Drag::Move;
    }
    m_dragStart = event->globalPosition().toPoint();
    m_dragWindowStart = pos();
    m_dragHeightStart = height();
}

void AuctionStats::mouseMoveEvent(QMouseEvent* event) {
    const QPoint delta = event->globalPosition().toPoint() - m_dragStart;
    switch (m_drag) {
    case Drag::Move:
        move(m_dragWindowStart + delta);
        break;
    case Drag::Resize:
        resize(width(), std::max(kMinimumHeight, m_dragHeightStart + delta.y()));
        break;
    case Drag::None:
        QWidget::mouseMoveEvent(event);
        break;
    }
}

void AuctionStats::mouseReleaseEvent(QMouseEvent* event) {
    m_drag = Drag::None;
    QWidget::mouseReleaseEvent(event);
}

void AuctionStats::mouseDoubleClickEvent(QMouseEvent* event) {
    // No maximise and no restore by double-click.
    event->accept();
}

void AuctionStats::MinimiseWindow() {
    showMinimized();
}
