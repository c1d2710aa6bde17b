#pragma once

#include <string>
#include <string_view>

// Status line and headers, then the body. The program counts all of these bytes, and
// its tag stripper drops everything before the first '>', so no header holds one.
std::string BuildReply(int status, std::string_view contentType, std::string_view body,
                       bool http11);

const char* StatusReason(int status);
