#pragma once

#include "Money.h"

#include <cstdint>
#include <string>
#include <vector>

struct UserRecord {
    std::string id;
    std::string salt;         // hex
    std::string passwordHash; // hex PBKDF2-HMAC-SHA256
    int iterations = 0;
    std::string email;
    int rating = 0;
};

struct ItemFacts {
    std::string item; // 8 or 9 digits
    std::string title;
    std::string seller;
    std::string location;
    std::string description;
    Cents firstBid = 0;
    Cents reserve = 0;          // 0: no reserve
    int quantity = 1;           // more than 1: a Dutch auction
    std::int64_t startTime = 0; // site clock, seconds
    std::int64_t endTime = 0;
    bool Dutch() const { return quantity > 1; }
};

struct BidRecord {
    std::int64_t id = 0;
    std::string item;
    std::string bidder;
    Cents maxBid = 0; // the bidder's maximum (Dutch: the price per item)
    int quantity = 1;
    std::int64_t siteMs = 0; // when it arrived, on the site clock
    std::int64_t wallMs = 0; // and on the wall clock
};

struct DutchWinner {
    std::string bidder;
    int quantity = 0;
    Cents bid = 0;
};

// What the bids add up to at one moment.
struct AuctionState {
    Cents price = 0;        // current price; Dutch: the lowest successful bid
    std::string highBidder; // empty without bids; never set for Dutch auctions
    Cents highBidderMax = 0;
    int bidCount = 0;
    bool reserveMet = false;          // meaningful only with a reserve
    std::vector<DutchWinner> winners; // Dutch auctions
    Cents minimumNext = 0;            // the lowest bid the site accepts now
};

enum class BidOutcome {
    HighBidder,
    Outbid,
    BadAmount,
    BadQuantity,
    Ended,
    NotStarted,
    BadLogin,
    SellerBid,
    UnknownItem,
    BadKey,
};

const char* BidOutcomeName(BidOutcome outcome);
