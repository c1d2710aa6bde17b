#pragma once

#include "SnipeOutcome.h"
#include "UserRole.h"

#include <cstddef>
#include <ctime>
#include <iosfwd>
#include <string_view>

// Everything known about one watched auction. A plain value of fixed-size, always
// terminated text fields: records are copied whole, and a refresh works on a copy.
struct AuctionRecord {
    char ItemNumber[30];
    char Title[129];
    char CurrentBid[15];
    char FirstBid[15];
    char Quantity[15];
    char BidCount[15];
    char TimeLeftText[51];
    char Location[101];
    char StartedText[51];
    char EndsText[51];
    char Seller[76];
    char HighBidder[76];
    char LowestBid[15];
    char SellerRating[8];
    char HighBidderRating[8];
    char SnipeMaxBid[15];
    char SnipeQuantity[15];
    char BidKey[100];
    std::time_t EndTime; // local clock scale; -1 when EndsText is unreadable
    UserRole UserStatus;
    char ReserveState;   // '0' initial, 'x' none mentioned, 'n' not met, 'y' met
    char SnipeScheduled; // 0 or 1
    // The prepared snipe's own lead, in seconds before the end; 0: the program-wide
    // SnipeOffset.
    int SnipeLead;
    // Why it ended as it did, once that is known.
    SnipeOutcome Outcome;
};

void InitAuctionRecord(AuctionRecord& record);

// Copies at most size - 1 bytes of text and always terminates.
void CopyText(char* dest, std::size_t size, std::string_view text);

template <std::size_t N> void CopyField(char (&dest)[N], std::string_view text) {
    CopyText(dest, N, text);
}

bool operator==(const AuctionRecord& a, const AuctionRecord& b);
bool operator==(const SnipeOutcome& a, const SnipeOutcome& b);
std::ostream& operator<<(std::ostream& out, const AuctionRecord& record);
