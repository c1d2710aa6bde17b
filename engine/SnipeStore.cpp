// What the bid dialog hands back: a prepared snipe to store, a bid placed. The auction is
// found again by its item number: the list may have been re-sorted or shortened since
// the dialog opened.
#include "BidDialogTexts.h"
#include "SiteRequests.h"
#include "SnipeEngine.h"
#include "SnipePreparation.h"
#include "TGetHtml.h"
#include "WatchSession.h"

#include <cstring>
#include <memory>
#include <variant>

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

namespace {
// An end read from the page: the bid dialog counts down to it.
bool EndKnown(const AuctionRecord& auction) {
    return std::strlen(auction.EndsText) >= 2;
}
} // namespace

bool WatchSession::ReadForBidWaits(int index) {
    return index >= 0 && index < AuctionCount && !EndKnown(Auctions[index]) &&
           WaitForBusy(Command::OpenBidDialog, Auctions[index].ItemNumber);
}

int WatchSession::ReadForBid(const std::string& itemNumber) {
    int index = FindAuction(itemNumber.c_str());
    if (index >= 0 && !EndKnown(Auctions[index])) {
        UpdateAuctionAt(index);
        index = FindAuction(itemNumber.c_str());
    }
    return index >= 0 && EndKnown(Auctions[index]) ? index : -1;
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

void WatchSession::PrepareSnipe(const std::string& itemNumber, const std::string& amount,
                                const std::string& quantity, SnipePrepared done) {
    BidValues values;
    values.itemNumber = itemNumber;
    values.amount = amount;
    values.quantity = quantity;
    values.userId = UserId;
    values.password = Password;
    // A second preparation for the same auction replaces the first, whose key is dropped.
    auto preparation = std::make_shared<SnipePreparation>(std::move(values));
    m_preparations[itemNumber] = preparation;
    const std::weak_ptr<SnipePreparation> started = preparation;
    const std::optional<SnipeRefusal> refused = preparation->Start(
        [this, itemNumber, started, done](const SnipePreparation::Result& result) {
            const auto found = m_preparations.find(itemNumber);
            if (found == m_preparations.end() || found->second != started.lock()) {
                return; // replaced meanwhile
            }
            // Kept alive until the end of this call: it is the caller.
            const std::shared_ptr<SnipePreparation> self = found->second;
            m_preparations.erase(found);
            if (const auto* refusal = std::get_if<SnipeRefusal>(&result)) {
                if (done) {
                    done(refusal->text);
                }
                return;
            }
            const PreparedSnipe& snipe = std::get<PreparedSnipe>(result);
            StoreSnipe(snipe);
            const int index = FindAuction(itemNumber.c_str());
            const bool stored = index >= 0 && Auctions[index].SnipeScheduled == 1;
            if (done) {
                done(stored
                         ? std::nullopt
                         : std::optional<QString>(QStringLiteral("The snipe was not scheduled.")));
            }
        });
    if (refused) {
        m_preparations.erase(itemNumber);
        if (done) {
            done(refused->text);
        }
    }
}
