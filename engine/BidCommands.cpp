// The bid dialog's side of the main window: opening it (608) and what it hands back
// (901 a prepared snipe, 902 a bid placed). The dialog's auction is found again by its
// item number: the list may have been re-sorted or shortened since it opened.
#include "AuctionStats.h"
#include "HandOver.h"
#include "ODListBox.h"
#include "TMakeBid.h"

#include <cstring>

void AuctionStats::OpenBidDialog() {
    int index = List->SelectedIndex();
    if (index < 0 || index >= AuctionCount) {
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
        return;
    }
    AuctionRecord& auction = Auctions[index];
    auction.SnipeScheduled = 1;
    CopyField(auction.SnipeMaxBid, PendingSnipeAmount);
    CopyField(auction.SnipeQuantity, PendingSnipeQuantity);
    CopyField(auction.BidKey, PendingSnipeKey);
    SnipePending = true;
    RefreshRow(index);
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
