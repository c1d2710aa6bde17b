#pragma once

#include <cstddef>

constexpr std::size_t KeyLineSize = 1024;

// 1 key line found (in line), 2 bid amount problem, 3 quantity problem, 4 anything else.
int ParseMakeBidReply(const char* text, char* line /* KeyLineSize bytes */);

// What an AcceptBid did: the numbers are those of the snipe log and the bid replies.
enum class AcceptOutcome {
    HighBidder = 1,
    Outbid = 2,
    AmountProblem = 3,
    QuantityProblem = 4,
    Ended = 5,
    BadLogin = 6,
    Unknown = 7,
};
// The site took the bid (the user leads, or was outbid at once by a higher maximum).
inline bool BidTaken(AcceptOutcome outcome) {
    return outcome == AcceptOutcome::HighBidder || outcome == AcceptOutcome::Outbid;
}

// The outcome the reply names after its form; Unknown when it names none.
AcceptOutcome ParseAcceptBidReply(const char* text);

// Takes the text between the first and second '"' of the key line. False, with key
// empty, when the line holds fewer than two double quotes.
bool ExtractBidKey(const char* keyLine, char* key, std::size_t keySize);

// '$12.50' -> '13.00'; anything not starting with '$' -> "no bids". Whole cents.
void NextMinimumBid(const char* price, char* out, std::size_t outSize /* >= 15 */);
