#include "TViewEnded.h"

QPointer<TViewEnded> ActiveAuctionViewer;

TViewEnded::TViewEnded(QWidget* mainWindow)
    : LogViewer(mainWindow, {"log", QStringLiteral("This month's completed auctions"),
                             QStringLiteral("Last month's completed auctions")}) {}

TViewEnded* TViewEnded::OpenOrRaise(QWidget* mainWindow) {
    return OpenOrRaiseIn(ActiveAuctionViewer, mainWindow);
}
