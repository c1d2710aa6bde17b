/*
 * Reuses one ended-auctions viewer through a global pointer, set on opening and cleared on
 * closing.
 */
#include "TViewEnded.h"

#include <QCloseEvent>

QPointer<TViewEnded> ActiveAuctionViewer;

TViewEnded::TViewEnded(QWidget* mainWindow)
    : LogViewer(mainWindow, {"log", QStringLiteral("This month's completed auctions"),
                             QStringLiteral("Last month's completed auctions")}) {}

TViewEnded* TViewEnded::OpenOrRaise(QWidget* mainWindow) {
    if (TViewEnded* open = ActiveAuctionViewer.data()) {
        open->BringToFront();
        return open;
    }
    auto* viewer = new TViewEnded(mainWindow);
    ActiveAuctionViewer = viewer;
    viewer->show();
    return viewer;
}

void TViewEnded::closeEvent(QCloseEvent* event) {
    // QPointer resets itself only on destruction, so without this a closed but undeleted viewer
    // would be raised again; the comparison keeps another instance from clearing the tracked one.
    if (ActiveAuctionViewer == this) {
        ActiveAuctionViewer = nullptr;
    }
    LogViewer::closeEvent(event);
}
