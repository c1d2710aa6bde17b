#pragma once

#include "AsyncFetch.h"
#include "AuctionRecord.h"

#include <functional>
#include <memory>
#include <string>

// After an AcceptBid whose reply was lost, cut short or unrecognised, the site may still
// have taken the bid: the item page, read without waiting, decides. The snipes use it;
// Bid Now (BidNow) judges its own item page with Judge.
class BidOutcomeCheck final {
public:
    enum class Verdict {
        HighBidder,    // the page names the user as high bidder: the bid was taken
        NotHighBidder, // the page was read and names someone else (or no one)
        Unreadable,    // no usable item page
    };
    using Done = std::function<void(Verdict verdict, const AuctionRecord& page)>;

    BidOutcomeCheck(std::string itemNumber, std::string userId, Done done);
    void Start();

    // The verdict of a fetched item page, read into page (over what it holds already).
    static Verdict Judge(const TGetHtml& fetch, const std::string& userId, AuctionRecord& page);

private:
    std::string m_itemNumber;
    std::string m_userId;
    Done m_done;
    std::unique_ptr<AsyncFetch> m_fetch;
};
