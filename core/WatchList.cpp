/*
 * Keeps the watched auctions packed at the front of a fixed array, where a slot's position is its
 * place in the list. Lookups scan from the front and return an index or -1, and such an index
 * holds only until the next sort or removal. The count is a public field, so the lookups and due
 * checks stop at the array's size as well as at the count. What is due is judged from each
 * record's end time and the clock offset the caller passes in.
 */
#include "WatchList.h"

#include "TimeFormats.h"

#include <algorithm>
#include <cstring>

namespace {

// A snipe this close to its end keeps the minute update away from the site.
constexpr std::time_t SnipeDueSeconds = 60;
// A snipe whose auction ended longer ago than this can no longer fire: it stops
// postponing the update, or an unsynchronised clock would hold the list still for ever.
constexpr std::time_t SnipeEndedGraceSeconds = -60;
constexpr std::time_t EndingSoonSeconds = 1800;

// Both ends are excluded: 1799 seconds left counts, 1800 does not, and neither does an auction at
// 0 or already past its end.
bool EndsSoon(std::time_t secondsLeft) {
    return secondsLeft > 0 && secondsLeft < EndingSoonSeconds;
}

} // namespace

WatchList::WatchList() {
    for (AuctionRecord& record : Auctions) {
        InitAuctionRecord(record);
    }
    for (AuctionRecord& record : EndedAuctions) {
        InitAuctionRecord(record);
    }
}

int WatchList::Find(const char* itemNumber) const {
    // An empty number would otherwise match a record whose own item number is empty.
    if (itemNumber == nullptr || itemNumber[0] == '\0') {
        return -1;
    }
    for (int i = 0; i < AuctionCount && i < MaxWatchedAuctions; ++i) {
        if (std::strcmp(Auctions[i].ItemNumber, itemNumber) == 0) {
            return i;
        }
    }
    return -1;
}

bool WatchList::FindContaining(const char* number) const {
    for (int i = 0; i < AuctionCount && i < MaxWatchedAuctions; ++i) {
        // An empty number occurs in every string, so it gives true as soon as the list holds an
        // auction; null is not allowed.
        if (std::strstr(Auctions[i].ItemNumber, number) != nullptr) {
            return true;
        }
    }
    return false;
}

void WatchList::SortByEndTime() {
    std::stable_sort(
        Auctions, Auctions + std::clamp(AuctionCount, 0, MaxWatchedAuctions),
        [](const AuctionRecord& a, const AuctionRecord& b) { return a.EndTime < b.EndTime; });
}

bool WatchList::RemoveAt(int index) {
    if (index < 0 || index >= AuctionCount || index >= MaxWatchedAuctions) {
        return false;
    }
    // With four auctions and index 1, slots 2 and 3 move down to 1 and 2, and slot 3 is then
    // reset.
    for (int i = index; i + 1 < AuctionCount; ++i) {
        Auctions[i] = Auctions[i + 1];
    }
    --AuctionCount;
    InitAuctionRecord(Auctions[AuctionCount]);
    return true;
}

bool WatchList::AddBidItem(const char* itemNumber) {
    if (BidItemCount < 0 || BidItemCount >= BidItemLimit) {
        return false;
    }
    CopyField(BidItems[BidItemCount], itemNumber);
    ++BidItemCount;
    return true;
}

bool WatchList::HasPreparedSnipes() const {
    for (int i = 0; i < AuctionCount && i < MaxWatchedAuctions; ++i) {
        // Any non-zero value counts here, whereas SnipeDueSoon accepts only 1.
        if (Auctions[i].SnipeScheduled != 0) {
            return true;
        }
    }
    return false;
}

bool WatchList::SnipeDueSoon(std::time_t clockOffset) const {
    for (int i = 0; i < AuctionCount && i < MaxWatchedAuctions; ++i) {
        if (Auctions[i].SnipeScheduled != 1) {
            continue;
        }
        const std::time_t left = SecondsLeft(Auctions[i].EndTime, clockOffset);
        // Both limits are exclusive: 59 down to -59 seconds counts as due, 60 and -60 do not.
        if (left < SnipeDueSeconds && left > SnipeEndedGraceSeconds) {
            return true;
        }
    }
    return false;
}

bool WatchList::AnyEndsSoon(std::time_t clockOffset) const {
    for (int i = 0; i < AuctionCount && i < MaxWatchedAuctions; ++i) {
        if (EndsSoon(SecondsLeft(Auctions[i].EndTime, clockOffset))) {
            return true;
        }
    }
    return false;
}

int WatchList::NextUnread(const std::set<std::string>& visited) const {
    for (int i = 0; i < AuctionCount && i < MaxWatchedAuctions; ++i) {
        // Visits are remembered by item number, so a sort or removal between calls does not upset
        // them.
        if (visited.count(Auctions[i].ItemNumber) == 0) {
            return i;
        }
    }
    return -1;
}
