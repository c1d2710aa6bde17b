#pragma once

#include <cstdint>

// Why an auction the user sniped or bid on ended as it did, with the facts that show it.
// A plain value kept in the auction's record: copied whole, zero is "no reason yet".
enum class OutcomeReason : char {
    None = 0,
    Leading,        // the site took the bid and the user led; the end decides. Maximum
    Won,            // Price: the price paid
    OutbidAtMoment, // another maximum was higher when the bid arrived; Price, Maximum
    OutbidLater,    // a bid after the user's took the lead; Price, Maximum
    ReserveNotMet,
    ArrivedLate,   // SentMs, AnsweredMs
    Refused,       // Refused: the site's own words
    NoConnection,  // not sent: the site could not be reached at the moment
    Missed,        // not sent: not running (Asleep false) or asleep at the moment
    GroupComplete, // not sent: its snipe group had its wins
    EarlierOpen,   // not sent: an earlier member's outcome was still unknown; Earlier
    Cancelled,     // by the user
    Unknown,       // Why
};

// What the site refused in an AcceptBid.
enum class SiteRefusal : char { Amount, Quantity, Login };

// Why the facts did not settle the outcome.
enum class UnknownWhy : char {
    ReplyLost,  // no readable AcceptBid reply, and the item page did not show the bid
    EndNotRead, // the bid was taken, but no page read after the end showed the end
    Stopped,    // lotsentry ended before the reply came
    TooLong,    // the request would not fit: nothing was sent
    NotSynced,  // the moment passed while the site clock was not synchronised
};

struct SnipeOutcome {
    OutcomeReason Reason;
    char Price[15];   // Won: paid; outbid: the price the auction ended at
    char Maximum[15]; // outbid: the user's maximum
    // ArrivedLate, on the site clock in milliseconds: the request fully sent, and the
    // reply's first byte; the bid reached the site between the two.
    std::int64_t SentMs;
    std::int64_t AnsweredMs;
    SiteRefusal Refused;
    UnknownWhy Why;
    bool Asleep;      // Missed: the computer slept through it (else: not running)
    char Earlier[30]; // EarlierOpen: the item number of the member waited for
};
