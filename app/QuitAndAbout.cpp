// The quit confirmation, the About box and the Stop button.
#include "AuctionStats.h"
#include "BusyScope.h"
#include "Dialogs.h"
#include "TODButton.h"
#include "Termination.h"
#include "TerminationSignals.h"

void AuctionStats::ConfirmQuit() {
    if (m_askingQuit) {
        return; // the question is up already
    }
    for (int id : {Command::Quit, Command::CloseBox}) {
        if (TODButton* button = Button(id)) {
            button->RestoreUp();
        }
    }
    bool quit = false;
    {
        // Asked at once: an operation that is running waits below the question, and
        // nothing new starts while it is open.
        m_askingQuit = true;
        BusyScope busy(Busy, &m_busyReleased);
        quit = AskYesNo(this, QStringLiteral("Quit lotsentry?"));
        m_askingQuit = false;
    }
    if (!quit) {
        CancelRequested = false;
        return;
    }
    if (Busy || ActiveNestedWaits() > 0) {
        // Something waits for the site below this question: every wait stops at its next
        // tick, and the window closes as soon as they have unwound.
        CancelRequested = true;
        m_waiting.Clear();
        EndForTermination(this);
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
    if (ProgramTerminationRequested() || m_quitConfirmed) {
        return true; // already confirmed: the window is on its way out
    }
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
