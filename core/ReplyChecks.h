#pragma once

#include <string>

// Plain checks of what the site sent or the user typed, before the watch list trusts it.

// A reply whose body is shorter than the Content-Length its headers announce was cut off
// on the way. Without that header nothing can be told (false).
bool CutShort(const char* reply, int bytesReceived);

// The status code of the reply's status line ("HTTP/1.0 200 OK"), or 0 without one.
int ReplyStatus(const char* reply);

// An item number: 8 or 9 characters, all decimal digits.
bool ValidItemNumber(const std::string& number);
