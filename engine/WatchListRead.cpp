// The watch list: reading an auction's item page into its record.
#include "BusyScope.h"
#include "EventWait.h"
#include "ItemPage.h"
#include "PageFetch.h"
#include "ReplyChecks.h"
#include "SiteRequests.h"
#include "SnipeEngine.h"
#include "TimeFormats.h"
#include "WatchSession.h"

#include <cstring>
#include <optional>
#include <vector>

PageRead WatchSession::FetchAuction(AuctionRecord& record) {
    const PageRead result = ReadItemPage(record);
    NoteItemPageResult(record.ItemNumber, result); // desktop notification: failed reads
    return result;
}

PageRead WatchSession::ReadItemPage(AuctionRecord& record) {
    CancelRequested = false;
    WaitOptions options;
    options.tickMs = 50;
    options.activity = [this](bool on) { ShowActivity(on); };
    options.abortFlag = &CancelRequested;
    std::optional<FetchedPage> fetch =
        FetchPage(ViewItemPath(record.ItemNumber), PrimaryServer, options);
    const FetchResult status = fetch->Status();
    const int bytes = fetch->Bytes();
    if (status == FetchAborted) {
        return PageRead::Stopped;
    }
    if (status == FetchTimedOut) {
        return PageRead::TimedOut;
    }
    if (status != FetchDone || bytes < 1000) {
        return PageRead::NoConnection;
    }
    if (bytes < 5000) {
        // Only the site's own short page says "no such item"; a 503 or any other
        // status is a failed read that keeps the auction and its snipe.
        const bool noSuchItem =
            ReplyStatus(fetch->Reply()) == 200 && !CutShort(fetch->Reply(), bytes);
        return noSuchItem ? PageRead::NoSuchItem : PageRead::NoConnection;
    }
    std::vector<char> text(ReplySize);
    StripTags(fetch->Reply(), text.data(), text.size());
    fetch.reset();
    if (!ParseItemPage(text.data(), record)) {
        return PageRead::Unreadable;
    }
    ApplyUserStatus(record);
    m_snipes->NoteRead(record.ItemNumber);
    return PageRead::Read;
}

void WatchSession::ApplyUserStatus(AuctionRecord& record) const {
    if (record.UserStatus == UserRole::HighBidder && std::strcmp(record.Seller, UserId) != 0) {
        record.UserStatus = UserRole::Outbid;
    }
    if (std::strcmp(record.Seller, UserId) == 0) {
        record.UserStatus = UserRole::Seller;
    } else if (std::strcmp(record.HighBidder, UserId) == 0) {
        record.UserStatus = UserRole::HighBidder;
    } else {
        for (int i = 0; i < BidItemCount && i < BidItemLimit; ++i) {
            if (std::strcmp(record.ItemNumber, BidItems[i]) == 0) {
                record.UserStatus = UserRole::Outbid;
                break;
            }
        }
    }
}

int WatchSession::StoreFetchedRecord(const AuctionRecord& before, const AuctionRecord& fetched,
                                     bool tellEnd) {
    const int index = FindAuction(fetched.ItemNumber);
    if (index < 0) {
        return -1; // removed while its page was awaited
    }
    AuctionRecord& current = Auctions[index];
    AuctionRecord merged = fetched;
    // A snipe stored, fired or cancelled during the wait is newer than the copy.
    CopyField(merged.SnipeMaxBid, current.SnipeMaxBid);
    CopyField(merged.SnipeQuantity, current.SnipeQuantity);
    CopyField(merged.BidKey, current.BidKey);
    merged.SnipeScheduled = current.SnipeScheduled;
    merged.SnipeLead = current.SnipeLead;
    merged.Outcome = current.Outcome; // a page tells no reason: its reader sets one
    if (current.UserStatus != before.UserStatus) {
        merged.UserStatus = current.UserStatus; // a bid noted during the wait
    }
    // The end time follows the page once it is readable, so that a list-page guess or an
    // end time saved under another time zone does not stay.
    const std::time_t end = ParseEndTime(merged.EndsText);
    merged.EndTime = end != -1 ? end : current.EndTime;
    current = merged;
    if (tellEnd) {
        NoteAuctionRead(current); // desktop notification: won or lost
    }
    ArmSnipeTimers(); // the end time may have moved
    return index;
}

void WatchSession::UpdateAuctionCommand(const std::string& itemNumber) {
    // The auction named now, by its number, also when the update has to wait.
    if (WaitForBusy(Command::UpdateAuction, itemNumber)) {
        return;
    }
    UpdateAuctionAt(FindAuction(itemNumber.c_str()));
}

void WatchSession::UpdateAuctionAt(int index) {
    BusyScope busy(Busy, &m_busyReleased);
    if (!busy.Taken() || index < 0 || index >= AuctionCount) {
        return;
    }
    SetStatus(Status::UpdatingAuction, 0, false);
    const AuctionRecord before = Auctions[index];
    AuctionRecord copy = before;
    const PageRead result = FetchAuction(copy);
    SetStatus(Status::Clear, 0, false);
    switch (result) {
    case PageRead::Read: {
        const int now = StoreFetchedRecord(before, copy);
        if (now >= 0) {
            RefreshRow(now);
        }
        break;
    }
    case PageRead::NoSuchItem: {
        Tell(QStringLiteral("Invalid Auction Number"));
        const int now = FindAuction(before.ItemNumber);
        if (now >= 0) {
            RemoveAuction(now);
        }
        RefreshList();
        break;
    }
    case PageRead::TimedOut:
        Tell(QStringLiteral("Request Timeout"));
        break;
    case PageRead::Stopped:
        QuitAfterStop();
        break;
    default:
        Tell(QStringLiteral("Can't connect to server"));
        break;
    }
}
