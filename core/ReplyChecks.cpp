#include "ReplyChecks.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

// A reply whose body is shorter than the Content-Length its headers announce was cut off
// on the way; its size alone must not make it the site's "no such item" page, which would
// take the auction and its snipe off the list. Without that header nothing can be told.
bool CutShort(const char* reply, int bytesReceived) {
    const char* headersEnd = std::strstr(reply, "\r\n\r\n");
    std::size_t separator = 4;
    const char* bareEnd = std::strstr(reply, "\n\n");
    if (bareEnd != nullptr && (headersEnd == nullptr || bareEnd < headersEnd)) {
        headersEnd = bareEnd;
        separator = 2;
    }
    if (headersEnd == nullptr) {
        return false;
    }
    static constexpr char kLength[] = "content-length:";
    for (const char* line = reply; line < headersEnd;) {
        std::size_t i = 0;
        while (kLength[i] != '\0' && line + i < headersEnd &&
               std::tolower(static_cast<unsigned char>(line[i])) == kLength[i]) {
            ++i;
        }
        if (kLength[i] == '\0') {
            const long declared = std::strtol(line + i, nullptr, 10);
            const long body = static_cast<long>(bytesReceived) -
                              static_cast<long>(headersEnd - reply + static_cast<long>(separator));
            return declared > 0 && body < declared;
        }
        const char* next = std::strchr(line, '\n');
        if (next == nullptr) {
            break;
        }
        line = next + 1;
    }
    return false;
}

// The status code of the reply's status line ("HTTP/1.0 200 OK"), or 0 without one.
int ReplyStatus(const char* reply) {
    if (std::strncmp(reply, "HTTP/", 5) != 0) {
        return 0;
    }
    const char* space = std::strchr(reply, ' ');
    const char* lineEnd = std::strchr(reply, '\n');
    if (space == nullptr || (lineEnd != nullptr && space > lineEnd)) {
        return 0;
    }
    int code = 0;
    for (const char* c = space + 1; c < space + 4; ++c) {
        if (*c < '0' || *c > '9') {
            return 0;
        }
        code = code * 10 + (*c - '0');
    }
    return code;
}

// An item number: 8 or 9 characters, all decimal digits.
bool ItemPageShowsEnd(const AuctionRecord& page) {
    std::string timeLeft(page.TimeLeftText);
    for (char& c : timeLeft) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return timeLeft.find("ended") != std::string::npos;
}

bool ValidItemNumber(const std::string& number) {
    if (number.size() < 8 || number.size() > 9) {
        return false;
    }
    return std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
}
