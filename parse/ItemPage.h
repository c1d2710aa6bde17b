#pragma once

#include "AuctionRecord.h"

#include <cstddef>

// Drops markup, carriage returns, tabs, control and 8-bit bytes; keeps text and line
// feeds. Everything before the first '>' is dropped (status line and headers).
void StripTags(const char* source, char* destination, std::size_t capacity);

// Ends text at its first character that is not in set.
void KeepLeadingChars(char* text, const char* set);

enum class LabelAction {
    ReserveOnly,    // "Starts at"
    CurrentAmount,  // "Currently"
    Amount,         // amount filter into the field
    Count,          // count filter into the field
    FirstWord,      // characters before the first blank
    Text,           // the value line, cut to the field
    Lowest,         // amount into LowestBid, each occurrence
    DutchHighBids,  // "High bids"
};

struct ItemLabel {
    const char* label;
    char* (*field)(AuctionRecord&); // the field written and, where guarded, the guard
    std::size_t fieldSize;
    bool guarded;
    LabelAction action;
};

extern const ItemLabel ItemLabels[13];

// Reads the output of StripTags into record. False when no seller or high bidder.
bool ParseItemPage(const char* text, AuctionRecord& record);
