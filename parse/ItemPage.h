#pragma once

#include "AuctionRecord.h"

#include <cstddef>
#include <string_view>

// Drops markup, carriage returns, tabs, control and 8-bit bytes; keeps text and line
// feeds. Everything before the first '>' is dropped (status line and headers). The
// destination always ends with a terminator, at capacity - 1 at the latest.
void StripTags(const char* source, char* destination, std::size_t capacity);

// Ends text at its first character that is not in set.
void KeepLeadingChars(char* text, const char* set);

// The leading run of text made of characters of set (KeepLeadingChars without a copy).
std::string_view LeadingRun(std::string_view text, const char* set);

constexpr const char* AmountChars = "0123456789.$,";
constexpr const char* CountChars = "0123456789";

enum class LabelAction {
    ReserveOnly,   // "Starts at"
    CurrentAmount, // "Currently"
    Amount,        // amount filter into the field
    Count,         // count filter into the field
    FirstWord,     // characters before the first blank
    Text,          // the value line, cut to the field
    Lowest,        // amount into LowestBid, each occurrence
    DutchHighBids, // "High bids"
};

struct ItemLabel {
    std::string_view label;  // the whole line, exactly
    std::size_t fieldOffset; // the field written and, where guarded, the guard
    std::size_t fieldSize;
    bool guarded; // only the first occurrence counts: ignored once the field is filled
    LabelAction action;
};

extern const ItemLabel ItemLabels[13];

// The record field that a label writes (and is guarded by).
char* LabelField(const ItemLabel& label, AuctionRecord& record);

// Reads the output of StripTags into record. False when no seller or high bidder.
bool ParseItemPage(const char* text, AuctionRecord& record);
