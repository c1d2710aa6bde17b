#pragma once

#include "LogViewer.h"

#include <QPointer>

// Shows the log of ended auctions (Command::ViewEndedAuctions) of this month and last month.
class TViewEnded final : public LogViewer {
    Q_OBJECT
public:
    explicit TViewEnded(QWidget* mainWindow);
    Q_DISABLE_COPY_MOVE(TViewEnded)

    // Brings the open viewer to the front, or opens one that reads both logs anew.
    // Rolled up, the main window opens nothing: that check is the caller's.
    static TViewEnded* OpenOrRaise(QWidget* mainWindow);
};

// The open viewer of this kind, or none.
extern QPointer<TViewEnded> ActiveAuctionViewer;
