// What the bid dialog hands back: a prepared snipe to store, a bid placed. The auction is
// found again by its item number: the list may have been re-sorted or shortened since
// the dialog opened.
#include "WatchSession.h"
#include "BidDialogTexts.h"
#include "SiteRequests.h"
#include "SnipeEngine.h"
#include "TGetHtml.h"

#include <cstring>

void WatchSession::StoreSnipe(const PreparedSnipe& snipe) {
    const int index = !snipe.itemNumber.empty() ? FindAuction(snipe.itemNumber.c_str()) : -1;
    if (index < 0) {
        // The dialog has closed as on success: the user must hear that nothing is set.
        Tell(QStringLiteral("The auction is no longer watched: the snipe was not "
                                         "scheduled."));
        return;
    }
    AuctionRecord& auction = Auctions[index];
    // Measured again with what the snipe will send: the account may have changed while
    // the dialog was open.
    if (AcceptBidPathLength(auction.ItemNumber, snipe.key, UserId, Password, snipe.amount,
                            snipe.quantity) >= RequestPathSize) {
        Tell(BidDialogTexts::RequestTooLongText(true));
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

void WatchSession::NoteBidPlaced(const std::string& itemNumber) {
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
