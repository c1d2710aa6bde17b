#pragma once

#include "AuctionRecord.h"

#include <optional>
#include <string>
#include <string_view>

// A snipe's own lead: how many seconds before the end it is sent. A snipe without one
// (0) goes out at the program-wide SnipeOffset.
constexpr int MinSnipeLeadSeconds = 1;
constexpr int MaxSnipeLeadSeconds = 600;

inline bool LeadInRange(int seconds) {
    return seconds >= MinSnipeLeadSeconds && seconds <= MaxSnipeLeadSeconds;
}

// The lead the snipe of this record is sent with.
inline int LeadOf(const AuctionRecord& record, int snipeOffsetSeconds) {
    return record.SnipeLead > 0 ? record.SnipeLead : snipeOffsetSeconds;
}

// The whole number of seconds typed (blanks around it allowed), in range; nullopt for
// anything else, which LeadRefusal explains.
std::optional<int> ReadLead(std::string_view typed);
std::string LeadRefusal();
