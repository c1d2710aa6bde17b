#pragma once

#include "BidReplies.h"
#include "TGetHtml.h"

// What an AcceptBid exchange tells about the bid.
enum class AcceptBidReading {
    Settled, // the reply names the outcome (any but Unknown)
    Lost,    // refused, reset, closed before the status line, or timed out: may be sent again
    Unknown, // the site answered, but cut short or unrecognised: the item page decides
};

struct AcceptBidResult {
    AcceptBidReading reading;
    AcceptOutcome outcome; // Unknown unless settled
};

AcceptBidResult ReadAcceptBidResult(FetchResult fetchStatus, const char* reply);
