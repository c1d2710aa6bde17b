// The bid dialog: opening it (Command::OpenBidDialog) and handing what it gives back to
// the session (a prepared snipe, a bid placed, Bid Now's news for the desktop). The
// session finds the auction again by its item number: the list may have been re-sorted
// or shortened since the dialog opened.
#include "AuctionStats.h"
#include "TMakeBid.h"

#include <cstring>

void AuctionStats::OpenBidDialog() {
    const int index = SelectedAuction();
    if (index < 0) {
        return;
    }
    WatchSession& session = *m_session;
    AuctionRecord* Auctions = session.Auctions;
    // An auction still to be read is read first; when that has to wait for Busy, the
    // dialog opens at once all the same and its bid buttons wait for the page.
    if (std::strlen(Auctions[index].EndsText) < 2 &&
        session.WaitForBusy(Command::OpenBidDialog, Auctions[index].ItemNumber)) {
        const bool opensNow = !ActiveBidDialog;
        TMakeBid* dialog = TMakeBid::OpenOrRaise(
            this, Auctions[index], session.UserId, session.Password, session.ClockOffset,
            CopyWindowColors(Colors), session.Settings.SnipeOffset);
        if (opensNow) {
            dialog->AwaitAuctionRead();
        }
        return;
    }
    OpenBidDialogOn(Auctions[index].ItemNumber);
}

void AuctionStats::OpenBidDialogOn(const std::string& itemNumber) {
    // The dialog opened on this auction before its page could be read.
    const auto awaiting = [&itemNumber]() -> TMakeBid* {
        return ActiveBidDialog && ActiveBidDialog->AwaitingRead() &&
                       itemNumber == ActiveBidDialog->Auction().ItemNumber
                   ? ActiveBidDialog.data()
                   : nullptr;
    };
    WatchSession& session = *m_session;
    AuctionRecord* Auctions = session.Auctions;
    int index = session.FindAuction(itemNumber.c_str());
    if (index >= 0 && std::strlen(Auctions[index].EndsText) < 2) {
        session.UpdateAuctionAt(index);
        index = session.FindAuction(itemNumber.c_str());
    }
    if (index < 0 || std::strlen(Auctions[index].EndsText) < 2) {
        if (TMakeBid* dialog = awaiting()) {
            dialog->AuctionRead(nullptr); // the update has said why
        }
        return;
    }
    if (TMakeBid* dialog = awaiting()) {
        if (dialog->AuctionRead(&Auctions[index])) {
            return;
        }
        dialog->CloseDialog(); // made for the other kind of auction: opened anew
    }
    TMakeBid* dialog = TMakeBid::OpenOrRaise(
        this, Auctions[index], session.UserId, session.Password, session.ClockOffset,
        CopyWindowColors(Colors), session.Settings.SnipeOffset);
    // Queued, as the dialog closes first; unique, as an open dialog is only raised.
    const auto how = static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::UniqueConnection);
    connect(dialog, &TMakeBid::SnipePrepared, &session, &WatchSession::StoreSnipe, how);
    connect(dialog, &TMakeBid::BidPlaced, &session, &WatchSession::NoteBidPlaced, how);
    connect(dialog, &TMakeBid::BidOutcomeKnown, &session, &WatchSession::NotifyBidOutcome, how);
    connect(dialog, &TMakeBid::BidReplyLost, &session, &WatchSession::NotifyBidReplyLost, how);
}
