#pragma once

#include "AuctionRecord.h"

#include <ctime>
#include <set>
#include <string>

// The most auctions the watch list holds.
constexpr int MaxWatchedAuctions = 100;
// Ended auctions whose log entries wait for a file that refused them.
constexpr int EndedEntryLimit = 50;
// Items the user has bid on, by item number.
constexpr int BidItemLimit = 101;

// The watched auctions in list order, the items bid on and the ended-auction entries
// waiting for the log, with the bookkeeping that needs nothing but them: finding, sorting,
// removing, and the checks of what is due. The records keep their described names.
class WatchList final {
public:
    WatchList();

    AuctionRecord Auctions[MaxWatchedAuctions];
    int AuctionCount = 0;
    AuctionRecord EndedAuctions[EndedEntryLimit];
    int EndedCount = 0;
    char BidItems[BidItemLimit][30] = {};
    int BidItemCount = 0;

    bool Full() const { return AuctionCount >= MaxWatchedAuctions; }
    // The watched auction with this item number, or -1.
    int Find(const char* itemNumber) const;
    // Whether number occurs inside a watched item number.
    bool FindContaining(const char* number) const;
    // Stable: auctions with equal end times keep their order.
    void SortByEndTime();
    // Takes Auctions[index] out and closes the gap (the caller logs an ended one first).
    // False for an index outside the list.
    bool RemoveAt(int index);
    // Appends to BidItems; false when it is full.
    bool AddBidItem(const char* itemNumber);
    bool HasPreparedSnipes() const;
    // A scheduled snipe within a minute of its end, and not long past it.
    bool SnipeDueSoon(std::time_t clockOffset) const;
    // Whether a watched auction ends within half an hour.
    bool AnyEndsSoon(std::time_t clockOffset) const;
    // The first watched auction (in list order) not in visited, or -1.
    int NextUnread(const std::set<std::string>& visited) const;
};
