#pragma once

#include "AuctionRecord.h"
#include "SnipeGroups.h"

#include <string>
#include <vector>

// What the snipe log, the notifications and the messages say about snipe groups.
namespace GroupTexts {

// The details window's line, short enough for its value column: "2, wants 1, won 0" for
// a prepared member, "2, won 1/1, cancelled" once its snipe's fate is known.
std::string MemberText(const SnipeGroups& groups, const std::string& itemNumber);

// Snipe log outcome lines; each begins with the line break that ends the end-time line.
std::string CancelledLogLine(int group, int wanted, const char* wonItem);
std::string NotSentLogLine(int group, const char* earlierItem);

// The one notification of a completed group.
std::string CompleteSummary(int group, const AuctionRecord& won);
std::string CompleteBody(const std::vector<AuctionRecord>& cancelled);
// A member held back until it was too late.
std::string NotSentSummary(const AuctionRecord& auction);
std::string NotSentBody(int group, const AuctionRecord& earlier);

// The message when members end too close together for one to wait for the other.
std::string CloseEndingsMessage(int group, const std::vector<AuctionRecord>& close,
                                int snipeOffset);

} // namespace GroupTexts
