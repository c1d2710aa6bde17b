// The bid dialog's side of the main window: opening it (608) and what it hands back
// (901 a prepared snipe, 902 a bid placed). The dialog's auction is found again by its
// item number: the list may have been re-sorted or shortened since it opened.
#include "AuctionStats.h"
#include "BidDialogTexts.h"
#include "Dialogs.h"
#include "HandOver.h"
#include "SiteRequests.h"
#include "SnipeEngine.h"
#include "TGetHtml.h"
#include "TMakeBid.h"

#include <cstring>

void AuctionStats::OpenBidDialog() {
    int index = SelectedAuction();
    if (index < 0) {
        return;
    }
    if (std::strlen(Auctions[index].EndsText) < 2) {
        char itemNumber[sizeof Auctions[index].ItemNumber] = {};
        CopyField(itemNumber, Auctions[index].ItemNumber);
        UpdateSelectedAuction();
        index = FindAuction(itemNumber);
        if (index < 0 || std::strlen(Auctions[index].EndsText) < 2) {
            return;
        }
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
    // A new snipe on a member whose snipe is gone starts outside the group; one that
    // replaces a prepared snipe stays in it.
    if (const GroupMember* member = m_groups.Member(auction.ItemNumber);
        member != nullptr && member->Snipe != GroupSnipe::Prepared) {
        LeaveSnipeGroup(auction.ItemNumber);
    }
    NoteSnipeStored(auction.ItemNumber); // desktop notification: the key's age
    PreparedSnipe snipe;
    snipe.itemNumber = auction.ItemNumber;
    snipe.amount = PendingSnipeAmount;
    snipe.quantity = PendingSnipeQuantity;
    snipe.key = PendingSnipeKey;
    m_snipes->Schedule(index, snipe);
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
    FollowEnd(auction.ItemNumber); // the outcome as soon as the auction has ended
}
