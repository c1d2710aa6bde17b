/*
 * Opens the snipe log viewer through one shared pointer, so a repeated request raises the
 * registered window instead of adding a second.
 */
#include "TFileView.h"

#include <QCloseEvent>

QPointer<TFileView> ActiveSnipeViewer;

TFileView::TFileView(QWidget* mainWindow)
    : LogViewer(mainWindow, {"snipe", QStringLiteral("This month's completed snipes"),
                             QStringLiteral("Last month's completed snipes")}) {}

TFileView* TFileView::OpenOrRaise(QWidget* mainWindow) {
    if (TFileView* open = ActiveSnipeViewer.data()) {
        open->BringToFront();
        return open;
    }
    auto* viewer = new TFileView(mainWindow);
    ActiveSnipeViewer = viewer;
    viewer->show();
    return viewer;
}

void TFileView::closeEvent(QCloseEvent* event) {
    // QPointer empties itself only when the object is destroyed; without this reset, OpenOrRaise
    // could return a closed viewer that still exists.
    if (ActiveSnipeViewer == this) {
        ActiveSnipeViewer = nullptr;
    }
    LogViewer::closeEvent(event);
}
