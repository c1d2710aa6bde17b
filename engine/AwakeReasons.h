#pragma once

#include "AuctionRecord.h"

#include <QString>
#include <ctime>
#include <optional>

// Why the computer must stay awake, in the words the locks carry: the snipe due soonest
// within window seconds on the site clock, or nullopt when none is.
std::optional<QString> DueSnipeReason(const AuctionRecord* auctions, int count,
                                      std::time_t clockOffset, std::time_t window);
QString SnipeReason(const QString& itemNumber);
