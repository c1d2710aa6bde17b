#pragma once

// What an AcceptBid exchange tells about the bid.
enum class AcceptBidReading {
    Settled, // the reply names the outcome (1 to 6)
    Lost,    // refused, reset, closed before the status line, or timed out: may be sent again
    Unknown, // the site answered, but cut short or unrecognised: the item page decides
};

struct AcceptBidResult {
    AcceptBidReading reading;
    int outcome; // ParseAcceptBidReply's code; 7 unless settled
};

AcceptBidResult ReadAcceptBidResult(int fetchStatus, const char* reply);
