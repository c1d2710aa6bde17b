#pragma once

#include "AuctionRecord.h"

#include <cstddef>
#include <string_view>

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

// What the high-bidder cell of a hidden row reads; such rows are skipped.
constexpr std::string_view HiddenRowMark = "Hidden";

// Fills up to MaxListRecords records from ReduceListPage output; returns the count.
// Only ItemNumber, EndsText, CurrentBid, Title and HighBidder are written.
int ParseItemList(AuctionRecord* records, const char* text);

// Whether ReduceListPage output is the site's refusal of the user ID: no auction row,
// and a row of the site's own that says "invalid". Titles and bidder names stand in
// auction rows, so they never make a page a refusal.
bool ListPageRejected(const char* text);

// text is StripTags output. 1 found, 2 password invalid, 3 no address. The address is
// written only with 1.
int ParseEmailReply(const char* text, char* address /* EmailAddressSize bytes */);
