#pragma once

#include "NotificationRules.h"

#include <ctime>
#include <map>
#include <set>
#include <string>

// What the desktop notifications remember in a run: the notices given, failed item-page
// reads in a row, when each stored bid key was obtained, what this run bid on or sniped,
// and when the program started and last woke (-1 before the first clock tick).
struct NotificationMemory {
    NoticeLedger notices;
    std::map<std::string, int> failedReads;
    std::map<std::string, std::time_t> keyObtained;
    std::set<std::string> programBids;
    std::time_t startedAt = -1;
    std::time_t awakeSince = -1;
    std::time_t syncedSince = -1; // the first tick with the clock synchronised
};
