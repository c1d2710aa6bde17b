/*
 * Converts between the site's date texts, seconds, and the texts shown to the user.
 * ParseTimeShowReply yields the offset, site time minus computer time, and SecondsLeft,
 * FormatTimeLeft and FormatClock add it to the current time to get the site's. Both parsers cut
 * their text with TimeTokens and end in LocalWallClockTime, so the offset and the end times share
 * one scale and can be subtracted. Sums saturate instead of overflowing.
 */
#include "TimeFormats.h"

#include "Clock.h"
#include "LineReader.h"
#include "TimeTokens.h"

#include <cstdio>
#include <cstring>
#include <limits>
#include <string_view>

namespace {

int CurrentLocalYear() {
    const std::time_t now = CurrentTime();
    std::tm tm{};
    if (localtime_r(&now, &tm) == nullptr) {
        return 2000;
    }
    return tm.tm_year + 1900;
}

// Two-digit years fall in [this year - 50, this year + 49]; longer ones are taken as
// written.
int FullYear(int year) {
    if (year >= 100) {
        return year;
    }
    const int now = CurrentLocalYear();
    // The current century is tried first, then moved by 100 if it lands outside the window. In
    // 2030 the window is 1980 to 2079: 85 gives 2085, which becomes 1985, while 79 stays 2079.
    int full = now - now % 100 + year;
    if (full < now - 50) {
        full += 100;
    } else if (full > now + 49) {
        full -= 100;
    }
    return full;
}

// Saturating: an end time read from a damaged file must not overflow the arithmetic.
std::time_t Subtract(std::time_t a, std::time_t b) {
    std::time_t result;
    if (__builtin_sub_overflow(a, b, &result)) {
        // Subtracting a positive b can only overflow downwards, and a negative one only upwards,
        // so the sign of b picks the limit.
        return b > 0 ? std::numeric_limits<std::time_t>::min()
                     : std::numeric_limits<std::time_t>::max();
    }
    return result;
}

std::time_t Add(std::time_t a, std::time_t b) {
    std::time_t result;
    if (__builtin_add_overflow(a, b, &result)) {
        return b > 0 ? std::numeric_limits<std::time_t>::max()
                     : std::numeric_limits<std::time_t>::min();
    }
    return result;
}

// The value of a token's last two characters, which must be digits; -1 otherwise.
int LastTwoDigits(std::string_view token) {
    if (token.size() < 2) {
        return -1;
    }
    const char tens = token[token.size() - 2];
    const char ones = token[token.size() - 1];
    if (tens < '0' || tens > '9' || ones < '0' || ones > '9') {
        return -1;
    }
    // Only the end of the token counts, so "x07" gives 7 as "07" does.
    return (tens - '0') * 10 + (ones - '0');
}

int MonthFromName(std::string_view name) {
    static constexpr std::string_view names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov"};
    for (int i = 0; i < 11; ++i) {
        if (name == names[i]) {
            return i + 1;
        }
    }
    return 12;
}

} // namespace

std::time_t LocalWallClockTime(int year, int month, int day, int hour, int minute, int second) {
    std::tm tm{};
    // std::tm counts years from 1900 and months from 0. mktime carries fields beyond their range
    // into the next unit, so a second of 60 becomes the start of the next minute.
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

std::time_t ParseEndTime(const char* text) {
    // Looks at no more than 49 characters, so a long text is cut there; anything of 12 or fewer is
    // too short for a date with a time.
    const std::size_t length = strnlen(text, 49);
    if (length <= 12) {
        return -1;
    }
    TimeTokens tokens(std::string_view(text, length));
    std::string_view month, day, year, hour, minute, second;
    // Each call takes up where the last one stopped, so the order is that of the text. "03/07/99
    // 18:05:09 PDT" gives 03, 07, 99, 18, 05 and 09; the zone is left unread, since the offset
    // accounts for it.
    if (!tokens.Next('/', month) || !tokens.Next('/', day) || !tokens.Next(' ', year) ||
        !tokens.Next(':', hour) || !tokens.Next(':', minute) || !tokens.Next(' ', second)) {
        return -1;
    }
    return LocalWallClockTime(FullYear(LeadingNumber(year)), LeadingNumber(month),
                              LeadingNumber(day), LeadingNumber(hour), LeadingNumber(minute),
                              LeadingNumber(second));
}

std::time_t SecondsLeft(std::time_t end, std::time_t offset) {
    return Subtract(end, Add(CurrentTime(), offset));
}

std::time_t FormatTimeLeft(std::time_t end, std::time_t offset, char* out, std::size_t outSize) {
    const std::time_t s = SecondsLeft(end, offset);
    const auto v = static_cast<long long>(s);
    // Both units are cut, not rounded: 90061 seconds show as "1 day, 1 hrs". Exactly 0 still shows
    // "0 seconds"; the auction counts as ended from -1 on.
    if (s >= 172800) {
        std::snprintf(out, outSize, "%lld days, %lld hrs", v / 86400, v % 86400 / 3600);
    } else if (s >= 86400) {
        std::snprintf(out, outSize, "%lld day, %lld hrs", v / 86400, v % 86400 / 3600);
    } else if (s >= 3600) {
        std::snprintf(out, outSize, "%lld hrs, %lld mins", v / 3600, v % 3600 / 60);
    } else if (s >= 60) {
        std::snprintf(out, outSize, "%lld mins, %lld secs", v / 60, v % 60);
    } else if (s >= 0) {
        std::snprintf(out, outSize, "%lld seconds", v);
    } else {
        std::snprintf(out, outSize, "Auction Ended");
    }
    return s;
}

void FormatClock(std::time_t offset, char* out, std::size_t outSize) {
    const std::time_t site = Add(CurrentTime(), offset);
    std::tm tm{};
    if (localtime_r(&site, &tm) == nullptr) {
        return;
    }
    std::snprintf(out, outSize, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
}

bool ParseTimeShowReply(const char* text, std::time_t& offset) {
    // Taken before the parsing, so that the time spent there does not enter the offset.
    const std::time_t now = CurrentTime();
    LineReader reader(text);
    std::string_view line;
    bool found = false;
    while (reader.Next(line)) {
        if (line.find("Pacific Time") != std::string_view::npos) {
            found = true;
            break;
        }
    }
    if (!found) {
        return false;
    }
    TimeTokens tokens(line);
    std::string_view skipped, month, day, hour, minute, second, year;
    // Drops the text up to the third '>', then the first word after it; the month name comes next.
    for (int i = 0; i < 3; ++i) {
        if (!tokens.Next('>', skipped)) {
            return false;
        }
    }
    if (!tokens.Next(' ', skipped) || !tokens.Next(' ', month) || !tokens.Next(' ', day) ||
        !tokens.Next(':', hour) || !tokens.Next(':', minute) || !tokens.Next(' ', second) ||
        !tokens.Next('<', year)) {
        return false;
    }
    // A garbled line must not become the offset every snipe is timed by.
    const int h = LastTwoDigits(hour);
    const int m = LastTwoDigits(minute);
    const int s = LastTwoDigits(second);
    const int d = LeadingNumber(day);
    const int y = LeadingNumber(year);
    // A second of 60 is let through for a leap second. The year is used as written, without
    // FullYear, so a two-digit one is refused.
    if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 60 || d < 1 || d > 31 || y < 1900) {
        return false;
    }
    const std::time_t site = LocalWallClockTime(y, MonthFromName(month), d, h, m, s);
    if (site == -1) {
        return false;
    }
    // With 12:00:03 on the page and 15:00:00 on the computer the offset is -10797: three hours of
    // zone and three seconds of clock error in one number.
    offset = Subtract(site, now);
    return true;
}

void MakeLogFileName(const char* directory, const char* name, char* out, std::size_t outSize,
                     bool current) {
    if (outSize == 0) {
        return;
    }
    const std::time_t now = CurrentTime();
    std::tm tm{};
    if (localtime_r(&now, &tm) == nullptr) {
        out[0] = '\0';
        return;
    }
    int month = tm.tm_mon + 1;
    int year = tm.tm_year + 1900;
    if (!current) {
        // Last month in January is December of the year before: from January 2000 the name ends in
        // "12_99.txt".
        if (--month == 0) {
            month = 12;
            --year;
        }
    }
    std::snprintf(out, outSize, "%s%s%d_%02d.txt", directory, name, month, year % 100);
}
