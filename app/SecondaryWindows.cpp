// The commands that open the secondary windows: one of each kind at a time, a second
// command brings the open one to the front. The windows work on copies and keep the
// colours of the scheme that was current when they opened.
#include "AuctionStats.h"
#include "TConfig.h"
#include "TDetails.h"
#include "TFileView.h"
#include "TODButton.h"
#include "TViewEnded.h"

namespace {

// The list (or the button that was pressed) hands the keyboard focus to About.
void FocusAboutButton(const AuctionStats& window) {
    if (TODButton* about = window.Button(Command::About)) {
        about->setFocus(Qt::OtherFocusReason);
    }
}

} // namespace

void AuctionStats::ShowDetails() {
    if (Collapsed) {
        return;
    }
    const int index = SelectedAuction();
    if (index < 0) {
        return;
    }
    FocusAboutButton(*this);
    const AuctionRecord copy = m_session->Auctions[index];
    TDetails* details =
        TDetails::OpenOrRaise(this, CopyWindowColors(Colors), copy, m_session->ClockOffset,
                              m_session->GroupLineOf(copy.ItemNumber));
    // Queued, as the window closes first; unique, as an open window is only raised.
    connect(details, &TDetails::EmailRequested, this, &AuctionStats::EmailMember,
            static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::UniqueConnection));
    details->BringToFront();
}

void AuctionStats::OpenSettings() {
    FocusAboutButton(*this);
    WatchSession& session = *m_session;
    if (session.PasswordReadPending()) {
        session.NotePasswordOffered(session.Password);
    }
    // A new window takes the keyboard too, so the user can type at once.
    TConfig* settings = TConfig::OpenOrRaise(this, CopyWindowColors(Colors), session.Settings,
                                             session.UserId, session.Password);
    connect(settings, &TConfig::AccountEntered, &session, &WatchSession::ApplyAccount,
            static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::UniqueConnection));
    settings->BringToFront();
}

void AuctionStats::OpenAuctionViewer() {
    if (Collapsed) {
        return;
    }
    FocusAboutButton(*this);
    TViewEnded::OpenOrRaise(this)->BringToFront();
}

void AuctionStats::OpenSnipeViewer() {
    if (Collapsed) {
        return;
    }
    FocusAboutButton(*this);
    TFileView::OpenOrRaise(this)->BringToFront();
}
