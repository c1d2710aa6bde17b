// The bid dialog's side of the main window: opening it (608) and what it hands back
// through its signals (a prepared snipe, a bid placed, Bid Now's news for the desktop). The
// dialog's auction is found again by its item number: the list may have been re-sorted or shortened
// since it opened.
#include "AuctionStats.h"
#include "BidDialogTexts.h"
#include "Dialogs.h"
#include "SiteRequests.h"
#include "SnipeEngine.h"
#include "TGetHtml.h"
#include "TMakeBid.h"

#include <cstring>

void AuctionStats::OpenBidDialog() {
    const int index = SelectedAuction();
    if (index < 0) {
        return;
    }
    // An auction still to be read is read first; when that has to wait for Busy, the
    // dialog opens at once all the same and its bid buttons wait for the page.
    if (std::strlen(Auctions[index].EndsText) < 2 &&
        WaitForBusy(Command::OpenBidDialog, Auctions[index].ItemNumber)) {
        const bool opensNow = !ActiveBidDialog;
        TMakeBid* dialog = TMakeBid::OpenOrRaise(this, Auctions[index], UserId, Password,
                                                 ClockOffset, CopyWindowColors(Colors));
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
    int index = FindAuction(itemNumber.c_str());
    if (index >= 0 && std::strlen(Auctions[index].EndsText) < 2) {
        UpdateAuctionAt(index);
        index = FindAuction(itemNumber.c_str());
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
    TMakeBid* dialog = TMakeBid::OpenOrRaise(this, Auctions[index], UserId, Password, ClockOffset,
                                             CopyWindowColors(Colors));
    // Queued, as the dialog closes first; unique, as an open dialog is only raised.
    const auto how = static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::UniqueConnection);
    connect(dialog, &TMakeBid::SnipePrepared, this, &AuctionStats::StoreSnipe, how);
    connect(dialog, &TMakeBid::BidPlaced, this, &AuctionStats::NoteBidPlaced, how);
    connect(dialog, &TMakeBid::BidOutcomeKnown, this, &AuctionStats::NotifyBidOutcome, how);
    connect(dialog, &TMakeBid::BidReplyLost, this, &AuctionStats::NotifyBidReplyLost, how);
}

void AuctionStats::StoreSnipe(const PreparedSnipe& snipe) {
    const int index = !snipe.itemNumber.empty() ? FindAuction(snipe.itemNumber.c_str()) : -1;
    if (index < 0) {
        // The dialog has closed as on success: the user must hear that nothing is set.
        ShowMessage(this, QStringLiteral("The auction is no longer watched: the snipe was not "
                                         "scheduled."));
        return;
    }
    AuctionRecord& auction = Auctions[index];
    // Measured again with what the snipe will send: the account may have changed while
    // the dialog was open.
    if (AcceptBidPathLength(auction.ItemNumber, snipe.key, UserId, Password, snipe.amount,
                            snipe.quantity) >= RequestPathSize) {
        ShowMessage(this, BidDialogTexts::RequestTooLongText(true));
        return;
    }
    // A new snipe on a member whose snipe is gone starts outside the group; one that
    // replaces a prepared snipe stays in it.
    if (const GroupMember* member = m_groups.Member(auction.ItemNumber);
        member != nullptr && member->Snipe != GroupSnipe::Prepared) {
        LeaveSnipeGroup(auction.ItemNumber);
    }
    NoteSnipeStored(auction.ItemNumber); // desktop notification: the key's age
    m_snipes->Schedule(index, snipe);
}

void AuctionStats::NoteBidPlaced(const std::string& itemNumber) {
    const int index = !itemNumber.empty() ? FindAuction(itemNumber.c_str()) : -1;
    if (index < 0) {
        return;
    }
    AuctionRecord& auction = Auctions[index];
    if (!AddBidItem(auction.ItemNumber)) {
        return;
    }
    auction.UserStatus =
        std::strcmp(auction.HighBidder, UserId) == 0 ? UserRole::HighBidder : UserRole::Outbid;
    RefreshRow(index);
    FollowEnd(auction.ItemNumber); // the outcome as soon as the auction has ended
}
