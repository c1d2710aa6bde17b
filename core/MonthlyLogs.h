#pragma once

// The two monthly logs: the completed-auction log ("log7_99.txt") and the snipe log
// ("snipe7_99.txt"). Plain text without header, appended to and never rewritten; lines
// end with "\n" as Linux text files do (the viewers also accept "\r\n" from old files).

#include "AuctionRecord.h"
#include "BidReplies.h"

#include <string>
#include <string_view>

constexpr int EndedLogBatchSize = 50; // copies the main window keeps while the log refuses them

// "<directory>/<name>M_YY.txt" for this month (current) or last month, on the local
// calendar of CurrentTime(). An empty directory means the working directory.
std::string MonthlyLogPath(const std::string& directory, const char* name, bool current);

// The five lines of one completed auction: number and the first 66 characters of the
// title, end text, high bid (or "not read" when no page ever gave one), high bidder,
// 79 hyphens.
std::string FormatEndedEntry(const AuctionRecord& record);

// "\nSnipe was a success, ..." ... "\nSnipe failed: unknown reason." for the
// The snipe log's line for an AcceptBid outcome.
const char* SnipeOutcomeText(AcceptOutcome outcome);

// One snipe log entry: number, blank and title; end text; outcome; 110 hyphens. Take the
// record's copy before the request leaves: the list may change while the reply is awaited.
std::string FormatSnipeEntry(const AuctionRecord& record, AcceptOutcome outcome);
// The same entry with an outcome line of the program's own ("\nSnipe cancelled: ...").
std::string FormatSnipeEntry(const AuctionRecord& record, std::string_view outcomeText);

// Appends text to the file at path, creating it when missing, in one write. False when
// the file cannot be opened or written; nothing is reported elsewhere.
bool AppendToLogFile(const std::string& path, std::string_view text);

// WriteEndedLog: the entries of records[0..count), oldest first, appended to this month's
// "log" file in directory. Nothing happens for count 0. The caller resets its count.
bool WriteEndedEntries(const std::string& directory, const AuctionRecord* records, int count);
