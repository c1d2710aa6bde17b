// The quit confirmation, the About box and the Stop button.
#include "AuctionStats.h"
#include "BusyScope.h"
#include "Dialogs.h"
#include "TODButton.h"

void AuctionStats::ConfirmQuit() {
    if (Busy) {
        // A running item refresh sees the flag, stops its fetch and asks itself.
        CancelRequested = true;
        return;
    }
    for (int id : {Command::Quit, Command::CloseBox}) {
        if (TODButton* button = Button(id)) {
            button->RestoreUp();
        }
    }
    bool quit = false;
    {
        BusyScope busy(Busy);
        quit = AskYesNo(this, QStringLiteral("Quit lotsentry?"));
    }
    if (!quit) {
        CancelRequested = false;
        return;
    }
    m_quitConfirmed = true;
    hide(); // at once, whatever the clean-up takes
    // Inside the window system's close request the accepted event closes the window.
    if (!m_inCloseEvent) {
        close();
    }
}

bool AuctionStats::QuitAfterStop() {
    if (AskYesNo(this, QStringLiteral("Quit lotsentry?"))) {
        PostCloseMessage();
        return true;
    }
    CancelRequested = false;
    return false;
}

void AuctionStats::ShowAboutBox() {
    if (TODButton* button = Button(Command::About)) {
        button->RestoreUp();
    }
    ShowMessage(this, QStringLiteral("Lotsentry\nversion 1.0.1 beta"),
                QStringLiteral("About lotsentry"), true);
}

void AuctionStats::RequestStop() {
    StopRequested = true;
}
