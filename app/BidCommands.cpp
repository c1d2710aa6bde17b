// The bid dialog: opening it (Command::OpenBidDialog) and handing what it gives back to
// the session (a prepared snipe, a bid placed, Bid Now's news for the desktop). The
// session finds the auction again by its item number: the list may have been re-sorted
// or shortened since the dialog opened.
#include "AuctionStats.h"
#include "TMakeBid.h"

void AuctionStats::OpenBidDialog() {
    const int index = SelectedAuction();
    if (index < 0) {
        return;
    }
    WatchSession& session = *m_session;
    const AuctionRecord& auction = session.Auctions[index];
    // When the read the bid needs first has to wait for Busy, the dialog opens at once all
    // the same and its bid buttons wait for the page.
    if (session.ReadForBidWaits(index)) {
        const bool opensNow = !ActiveBidDialog;
        TMakeBid* dialog = TMakeBid::OpenOrRaise(this, auction, session.UserId, session.Password,
                                                 session.ClockOffset, CopyWindowColors(Colors),
                                                 session.Settings.SnipeOffset);
        if (opensNow) {
            dialog->AwaitAuctionRead();
        }
        return;
    }
    OpenBidDialogOn(auction.ItemNumber);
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
    const int index = session.ReadForBid(itemNumber);
    if (index < 0) {
        if (TMakeBid* dialog = awaiting()) {
            dialog->AuctionRead(nullptr); // the update has said why
        }
        return;
    }
    AuctionRecord& auction = session.Auctions[index];
    if (TMakeBid* dialog = awaiting()) {
        if (dialog->AuctionRead(&auction)) {
            return;
        }
        dialog->CloseDialog(); // made for the other kind of auction: opened anew
    }
    TMakeBid* dialog =
        TMakeBid::OpenOrRaise(this, auction, session.UserId, session.Password, session.ClockOffset,
                              CopyWindowColors(Colors), session.Settings.SnipeOffset);
    // Queued, as the dialog closes first; unique, as an open dialog is only raised.
    const auto how = static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::UniqueConnection);
    connect(dialog, &TMakeBid::SnipePrepared, &session, &WatchSession::StoreSnipe, how);
    connect(dialog, &TMakeBid::BidPlaced, &session, &WatchSession::NoteBidPlaced, how);
    connect(dialog, &TMakeBid::BidOutcomeKnown, &session, &WatchSession::NotifyBidOutcome, how);
    connect(dialog, &TMakeBid::BidReplyLost, &session, &WatchSession::NotifyBidReplyLost, how);
}
