// The read right after an auction's end: for the auctions the user sniped or bid on in
// this session the item page, read a moment after the end, tells the outcome at once
// instead of at the minute update, which a due snipe puts off.
#include "EndWatch.h"
#include "SnipeEngine.h"
#include "SnipeOutcomes.h"
#include "WatchSession.h"

#include <optional>

EndWatch* WatchSession::EndWatcher() {
    if (m_endWatch == nullptr) {
        m_endWatch = new EndWatch(
            [this](const std::string& item) -> std::optional<std::int64_t> {
                const int index = FindAuction(item.c_str());
                if (index < 0 || Auctions[index].EndTime <= 0) {
                    return std::nullopt;
                }
                return MsLeft(Auctions[index]);
            },
            this);
        connect(m_endWatch, &EndWatch::Read, this,
                [this](const QString& item, const EndReading& reading) {
                    EndPageRead(item.toStdString(), reading);
                });
    }
    return m_endWatch;
}

void WatchSession::FollowEnd(const char* itemNumber) {
    if (FindAuction(itemNumber) >= 0) {
        EndWatcher()->Follow(itemNumber);
    }
}

void WatchSession::EndPageRead(const std::string& itemNumber, const EndReading& reading) {
    const int index = FindAuction(itemNumber.c_str());
    if (index >= 0 && (!reading.read || !reading.showsEnd)) {
        // No page after the end showed it: a bid that led is unknown until one does.
        const ::SnipeOutcome unread = EndNotReadOutcome(Auctions[index].Outcome);
        if (!(unread == Auctions[index].Outcome)) {
            Auctions[index].Outcome = unread;
            RedrawRowInPlace(index);
        }
    }
    if (index < 0 || !reading.read) {
        return; // the minute update reads it in its turn
    }
    const AuctionRecord before = Auctions[index];
    // As an update reads the page over the watched record: what the page does not
    // carry stays.
    AuctionRecord page = reading.page;
    page.UserStatus = before.UserStatus;
    page.EndTime = before.EndTime;
    if (page.Title[0] == '\0') {
        CopyField(page.Title, before.Title);
    }
    if (page.SellerRating[0] == '\0') {
        CopyField(page.SellerRating, before.SellerRating);
    }
    if (page.HighBidderRating[0] == '\0') {
        CopyField(page.HighBidderRating, before.HighBidderRating);
    }
    ApplyUserStatus(page);
    NoteItemPageResult(itemNumber.c_str(), PageRead::Read);
    m_snipes->NoteRead(itemNumber.c_str());
    // Won or lost only from a page that shows the end.
    const int now = StoreFetchedRecord(before, page, false);
    if (now < 0) {
        return;
    }
    if (reading.showsEnd) {
        NoteAuctionRead(Auctions[now], true); // desktop notification: won or lost
    }
    RedrawRowInPlace(now); // nobody asked for it: the selection stays
}
