// Moving, sizing and rolling the window up and down; the hand-made drag is WindowDrag.
#include "AuctionStats.h"
#include "ODListBox.h"

#include <QMouseEvent>
#include <QMoveEvent>
#include <QResizeEvent>
#include <algorithm>

namespace {
constexpr int kCollapsedHeight = 42;
// The banner, tool-bar and status box above the list and the border below it.
constexpr int kFixedHeight = 56;
constexpr int kRowHeight = 13;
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
    if (!m_drag.Press(*this, *event)) {
        QWidget::mousePressEvent(event);
    }
}

void AuctionStats::mouseMoveEvent(QMouseEvent* event) {
    if (!m_drag.Move(*this, *event)) {
        QWidget::mouseMoveEvent(event);
    }
}

void AuctionStats::mouseReleaseEvent(QMouseEvent* event) {
    m_drag.Release();
    QWidget::mouseReleaseEvent(event);
}

void AuctionStats::mouseDoubleClickEvent(QMouseEvent* event) {
    // No maximise and no restore by double-click.
    event->accept();
}

void AuctionStats::MinimiseWindow() {
    showMinimized();
}

int AuctionStats::CurrentVisibleRows() const {
    if (Collapsed) {
        return 0;
    }
    const int rows = (height() - kFixedHeight) / kRowHeight;
    return rows > 0 ? rows : 0;
}
