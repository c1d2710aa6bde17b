// The quit confirmation, the About box and the Stop button.
#include "AuctionStats.h"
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
        BusyScope busy(m_session->Busy, m_session->BusyReleased());
        quit = AskYesNo(this, QStringLiteral("Quit lotsentry?"));
        m_askingQuit = false;
    }
    if (!quit) {
        m_session->CancelRequested = false;
        return;
    }
    if (m_session->Busy || ActiveNestedWaits() > 0) {
        // Something waits for the site below this question: every wait stops at its next
        // tick, and the window closes as soon as they have unwound.
        m_session->CancelRequested = true;
        m_session->DropWaitingCommands();
        EndForTermination(this);
        return;
    }
    m_session->NoteQuitConfirmed();
    hide(); // at once, whatever the clean-up takes
    // Inside the window system's close request the accepted event closes the window.
    if (!m_inCloseEvent) {
        close();
    }
}

void AuctionStats::ShowAboutBox() {
    if (TODButton* button = Button(Command::About)) {
        button->RestoreUp();
    }
    ShowMessage(this, QStringLiteral("Lotsentry\nversion 1.0.1 beta"),
                QStringLiteral("About lotsentry"), true);
}
