// Small commands about the account and the window itself.
#include "AuctionStats.h"
#include "Dialogs.h"
#include "TODButton.h"

void AuctionStats::ConfirmQuit() {
    if (Busy) {
        // A running item refresh sees the flag, stops its fetch and asks itself.
        CancelRequested = true;
        return;
    }
    for (int id : {1170, 1230}) {
        if (TODButton* button = Button(id)) {
            button->RestoreUp();
        }
    }
    Busy = true;
    const bool quit = AskYesNo(this, QStringLiteral("Quit lotsentry?"));
    Busy = false;
    if (!quit) {
        CancelRequested = false;
        return;
    }
    m_quitConfirmed = true;
    // Inside the window system's close request the accepted event closes the window.
    if (!m_inCloseEvent) {
        close();
    }
}

void AuctionStats::ShowAboutBox() {
    if (TODButton* button = Button(1190)) {
        button->RestoreUp();
    }
    ShowMessage(this, QStringLiteral("Lotsentry\nversion 1.0.1 beta"),
                QStringLiteral("About lotsentry"), true);
}

void AuctionStats::RequestStop() {
    StopRequested = true;
}

void AuctionStats::MinimiseWindow() {
    showMinimized();
}
