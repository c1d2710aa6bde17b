#pragma once

#include "AuctionRecord.h"

#include <string>

// Plain checks of what the site sent or the user typed, before the watch list trusts it.

// A reply whose body is shorter than the Content-Length its headers announce was cut off
// on the way. Without that header nothing can be told (false).
bool CutShort(const char* reply, int bytesReceived);

// The status code of the reply's status line ("HTTP/1.0 200 OK"), or 0 without one.
int ReplyStatus(const char* reply);

// The item page read into the record says that bidding has ended (its time-left line).
bool ItemPageShowsEnd(const AuctionRecord& page);

// An item number: 8 or 9 characters, all decimal digits.
bool ValidItemNumber(const std::string& number);
