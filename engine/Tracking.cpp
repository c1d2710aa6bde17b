// Following the user's own account: the items bid on and the user's listings join the
// watch list with the few facts their list pages give; the next update pass reads the
// rest from each item page.
#include "BusyScope.h"
#include "EventWait.h"
#include "ListReplies.h"
#include "PageFetch.h"
#include "SiteRequests.h"
#include "TimeFormats.h"
#include "WatchSession.h"

#include <QCoreApplication>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// The rows of one list page, or the result code that stopped the fetch.
struct ListPage {
    int result = 1;
    std::vector<AuctionRecord> rows;
};

ListPage FetchListPage(WatchSession& session, bool listings) {
    ListPage page;
    const std::size_t length = std::strlen(session.UserId);
    if (length < 2) {
        page.result = -1;
        return page;
    }
    if (length > 64) {
        page.result = -2;
        return page;
    }
    const std::string path =
        listings ? ViewListedItemsPath(session.UserId) : ViewBidItemsPath(session.UserId);
    session.SetStatus(listings ? Status::Listings : Status::BidList, 0, true);

    WaitOptions options;
    options.tickMs = 100;
    options.activity = [&session](bool on) { session.ShowActivity(on); };
    FetchResult status = FetchFailed;
    int received = 0;
    auto reduced = std::make_unique<char[]>(ListBufferSize);
    {
        const FetchedPage fetched = FetchPage(path, SecondaryServer, options);
        status = fetched.Status();
        received = fetched.Bytes();
        if (status == FetchDone && received >= 1000) {
            ReduceListPage(fetched.Reply(), reduced.get());
        }
    } // the 50,000-byte reply goes before the rows are read
    session.SetStatus(Status::Clear, 0, false);

    if (received < 1000 || status != FetchDone) {
        page.result = -1;
        return page;
    }
    if (ListPageRejected(reduced.get())) {
        page.result = -2;
        return page;
    }
    page.rows.resize(MaxListRecords);
    for (AuctionRecord& row : page.rows) {
        InitAuctionRecord(row);
    }
    page.rows.resize(static_cast<std::size_t>(ParseItemList(page.rows.data(), reduced.get())));
    return page;
}

// Rows already watched only refresh their price; the others join at the end until the
// list is full. The caller re-sorts.
void MergeRows(WatchSession& session, const std::vector<AuctionRecord>& rows, UserRole userStatus) {
    for (const AuctionRecord& row : rows) {
        if (session.AuctionCount >= MaxWatchedAuctions) {
            return;
        }
        bool watched = false;
        for (int i = 0; i < session.AuctionCount; ++i) {
            AuctionRecord& auction = session.Auctions[i];
            if (std::strcmp(auction.ItemNumber, row.ItemNumber) == 0) {
                CopyField(auction.CurrentBid, row.CurrentBid);
                watched = true;
            }
        }
        if (watched) {
            continue;
        }
        AuctionRecord& added = session.Auctions[session.AuctionCount];
        InitAuctionRecord(added);
        CopyField(added.ItemNumber, row.ItemNumber);
        CopyField(added.Title, row.Title);
        CopyField(added.CurrentBid, row.CurrentBid);
        CopyField(added.EndsText, row.EndsText);
        added.EndTime = ParseEndTime(added.EndsText);
        added.UserStatus = userStatus;
        ++session.AuctionCount;
    }
}

} // namespace

int WatchSession::TrackBids() {
    CancelRequested = false;
    const ListPage page = FetchListPage(*this, false);
    if (page.result != 1) {
        return page.result;
    }
    // Kept whatever the setting says: the item refresh marks these auctions as bid on.
    BidItemCount = static_cast<int>(page.rows.size());
    for (int i = 0; i < BidItemCount; ++i) {
        CopyField(BidItems[i], page.rows[static_cast<std::size_t>(i)].ItemNumber);
    }
    if (!Settings.TrackBidItems) {
        return 1;
    }
    MergeRows(*this, page.rows, UserRole::Outbid);
    return 1;
}

int WatchSession::TrackListings() {
    CancelRequested = false;
    if (!Settings.TrackOwnListings) {
        return 1;
    }
    const ListPage page = FetchListPage(*this, true);
    if (page.result != 1) {
        return page.result;
    }
    MergeRows(*this, page.rows, UserRole::Seller);
    return 1;
}

void WatchSession::CheckNewAuctions() {
    if (WaitForBusy(Command::CheckNewAuctions)) {
        return;
    }
    BusyScope busy(Busy, &m_busyReleased);
    if (!busy.Taken()) {
        return;
    }
    const int result = TrackBids();
    if (result == 1) {
        TrackListings();
        RefreshList();
        if (AuctionCount > 0) {
            UpdateAllAuctions(true);
            SetStatus(Status::Clear, 0, false);
        }
    } else if (result == -2) {
        Tell(QStringLiteral("The username is invalid"));
    } else {
        Tell(QStringLiteral("Network error"));
    }
}
