#pragma once

#include "AuctionRecord.h"

#include <cstddef>

constexpr std::size_t ListBufferSize = 50000;
constexpr int MaxListRecords = 99;
constexpr std::size_t EmailAddressSize = 300;
constexpr std::size_t TabbedTextLimit = 30000;

// Keeps the lowercase "<tr>" ... "</tr>" rows, one per line.
void ExtractTableRows(const char* source, char* destination, std::size_t capacity);

// StripTags with a tab before every piece of text that follows a tag; at most
// TabbedTextLimit characters.
void StripTagsTabbed(const char* source, char* destination, std::size_t capacity);

// ExtractTableRows then StripTagsTabbed; destination holds ListBufferSize bytes.
void ReduceListPage(const char* reply, char* destination);

// Fills up to MaxListRecords records from ReduceListPage output; returns the count.
// Only ItemNumber, EndsText, CurrentBid, Title and HighBidder are written.
int ParseItemList(AuctionRecord* records, const char* text);

// text is StripTags output. 1 found, 2 password invalid, 3 no address. The address is
// written only with 1.
int ParseEmailReply(const char* text, char* address /* EmailAddressSize bytes */);
