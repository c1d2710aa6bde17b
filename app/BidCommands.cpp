// The bid dialog's side of the main window: opening it (608) and what it hands back
// (901 a prepared snipe, 902 a bid placed). The dialog's auction is found again by its
// item number: the list may have been re-sorted or shortened since it opened.
#include "AuctionStats.h"
#include "BidDialogTexts.h"
#include "Dialogs.h"
#include "HandOver.h"
#include "SiteRequests.h"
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
                                                 ClockOffset, index, CopyWindowColors(Colors));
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
    TMakeBid::OpenOrRaise(this, Auctions[index], UserId, Password, ClockOffset, index,
                          CopyWindowColors(Colors));
}

void AuctionStats::StoreSnipe() {
    const int index = BidItemNumber[0] != '\0' ? FindAuction(BidItemNumber) : -1;
    if (index < 0) {
        // The dialog has closed as on success: the user must hear that nothing is set.
        ShowMessage(this, QStringLiteral("The auction is no longer watched: the snipe was not "
                                         "scheduled."));
        return;
    }
    AuctionRecord& auction = Auctions[index];
    // Measured again with what the snipe will send: the account may have changed while
    // the dialog was open.
    if (AcceptBidPathLength(auction.ItemNumber, PendingSnipeKey, UserId, Password,
                            PendingSnipeAmount, PendingSnipeQuantity) >= RequestPathSize) {
        ShowMessage(this, BidDialogTexts::RequestTooLongText(true));
        return;
    }
    auction.SnipeScheduled = 1;
    CopyField(auction.SnipeMaxBid, PendingSnipeAmount);
    CopyField(auction.SnipeQuantity, PendingSnipeQuantity);
    CopyField(auction.BidKey, PendingSnipeKey);
    SnipePending = true;
    NoteSnipeStored(auction.ItemNumber); // desktop notification: the key's age
    RefreshRow(index);
    ArmSnipeTimers();
    GuardSleep();
}

void AuctionStats::NoteBidPlaced() {
    const int index = BidItemNumber[0] != '\0' ? FindAuction(BidItemNumber) : -1;
    if (index < 0) {
        return;
    }
    AuctionRecord& auction = Auctions[index];
    if (!AddBidItem(auction.ItemNumber)) {
        return;
    }
    auction.UserStatus = std::strcmp(auction.HighBidder, UserId) == 0 ? '2' : '3';
    RefreshRow(index);
}
