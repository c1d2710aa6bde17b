#pragma once

#include "AuctionRecord.h"

// What the snipe engine knows of the watch list: the records, found by position or item
// number, and the two pieces of bookkeeping a snipe changes. Positions hold only until the
// list changes; the engine finds an auction again by its item number after every wait.
class SnipeRecords {
public:
    virtual ~SnipeRecords() = default;

    virtual int Count() const = 0;
    virtual AuctionRecord& At(int index) = 0;
    // The watched auction with this item number, or -1.
    virtual int Find(const char* itemNumber) const = 0;
    // A read item page (taken over before) written back into the watched auction, with
    // the user's status applied and what changed during the wait kept. Its index, or -1.
    virtual int StoreRead(const AuctionRecord& before, const AuctionRecord& page) = 0;
    // The auction joins the items bid on.
    virtual void NoteBidOn(const char* itemNumber) = 0;

protected:
    SnipeRecords() = default;
    SnipeRecords(const SnipeRecords&) = default;
    SnipeRecords& operator=(const SnipeRecords&) = default;
};
