/*
 * Converts Unix seconds to Pacific calendar fields by integer arithmetic alone and prints them in
 * three forms. Each formatter goes through ToPacific, which asks IsDaylight for the offset, shifts
 * the moment, and splits it into a day number and a second of the day. Day numbers count from
 * 1970-01-01 and may be negative, so divisions that can see a negative value use FloorDiv. Nothing
 * is stored between calls.
 */
#include "PacificTime.h"

#include <cstdio>

namespace {

constexpr const char* MonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr const char* DayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// Rounds toward minus infinity where C++ division rounds toward zero: one second before 1970 is
// day -1, not day 0.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) {
        --q;
    }
    return q;
}

// The remainder lies in -6..6, so adding 11 makes it positive before the second % 7. Day 0 gives
// 11 % 7 = 4, day -1 gives 10 % 7 = 3.
int WeekdayOfDays(std::int64_t days) {
    // 1970-01-01 was a Thursday.
    return static_cast<int>(((days % 7) + 11) % 7);
}

// Day number of the n-th Sunday (n >= 1) of a month, or of the last one (n = 0).
std::int64_t NthSunday(int year, int month, int n) {
    // The last day of the month is the day before the next month's first; its weekday number is
    // how far back Sunday lies.
    if (n == 0) {
        const int nextMonth = month == 12 ? 1 : month + 1;
        const int nextYear = month == 12 ? year + 1 : year;
        const std::int64_t last = DaysFromCivil(nextYear, nextMonth, 1) - 1;
        return last - WeekdayOfDays(last);
    }
    const std::int64_t first = DaysFromCivil(year, month, 1);
    // The outer % 7 keeps a month that begins on a Sunday at 0 instead of 7. April 1, 1999 was a
    // Thursday (4), so the first Sunday is 3 days on, April 4.
    const int toSunday = (7 - WeekdayOfDays(first)) % 7;
    return first + toSunday + 7 * (n - 1);
}

bool IsDaylight(std::int64_t unixSeconds) {
    // Find the Pacific standard-time year, then the two switch moments in UTC:
    // 2:00 PST at the start, 2:00 PDT (09:00 UTC) at the end.
    int year, month, day;
    CivilFromDays(FloorDiv(unixSeconds - 8 * 3600, 86400), year, month, day);
    std::int64_t startDay, endDay;
    if (year >= 2007) {
        startDay = NthSunday(year, 3, 2);
        endDay = NthSunday(year, 11, 1);
    } else {
        startDay = NthSunday(year, 4, 1);
        endDay = NthSunday(year, 10, 0);
    }
    // The start counts as daylight time and the end does not, so the two periods meet without gap
    // or overlap.
    const std::int64_t start = startDay * 86400 + 10 * 3600;
    const std::int64_t end = endDay * 86400 + 9 * 3600;
    return unixSeconds >= start && unixSeconds < end;
}

} // namespace

// Counts years from March, so that a leap day falls at the end of the year and shifts no later
// month. The 400-year era, always 146097 days long, keeps the year within it in 0..399 even for
// negative years.
std::int64_t DaysFromCivil(int year, int month, int day) {
    const std::int64_t y = month <= 2 ? year - 1 : year;
    const std::int64_t era = FloorDiv(y, 400);
    const std::int64_t yoe = y - era * 400;
    const std::int64_t mp = (month + 9) % 12;
    // With March as month 0, (153 * mp + 2) / 5 is the number of days before the month: 31 for
    // April, 61 for May.
    const std::int64_t doy = (153 * mp + 2) / 5 + day - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// Undoes DaysFromCivil step by step. Day 0 becomes 719468: era 4, day 135080 of it, year 369, day
// 306 of that year, month 10 from March, which is January 1, 1970.
void CivilFromDays(std::int64_t days, int& year, int& month, int& day) {
    days += 719468;
    const std::int64_t era = FloorDiv(days, 146097);
    const std::int64_t doe = days - era * 146097;
    // Takes out the leap days before dividing by 365; otherwise the last days of a year would slip
    // into the next one.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
}

PacificTime ToPacific(std::int64_t unixSeconds) {
    PacificTime t{};
    t.daylight = IsDaylight(unixSeconds);
    // Once shifted, the moment is split as if it were UTC. For 0 this gives -28800: day -1 and
    // second 57600, so 16:00 on December 31, 1969.
    const std::int64_t local = unixSeconds - (t.daylight ? 7 : 8) * 3600;
    const std::int64_t days = FloorDiv(local, 86400);
    const std::int64_t secondOfDay = local - days * 86400;
    CivilFromDays(days, t.year, t.month, t.day);
    t.hour = static_cast<int>(secondOfDay / 3600);
    t.minute = static_cast<int>(secondOfDay / 60 % 60);
    t.second = static_cast<int>(secondOfDay % 60);
    t.weekday = WeekdayOfDays(days);
    return t;
}

std::string FormatSiteDate(std::int64_t unixSeconds) {
    const PacificTime t = ToPacific(unixSeconds);
    char buffer[40];
    // The zone name tells apart the two passes through 1:00 to 2:00 on the autumn switch day.
    std::snprintf(buffer, sizeof buffer, "%02d/%02d/%02d %02d:%02d:%02d %s", t.month, t.day,
                  t.year % 100, t.hour, t.minute, t.second, t.daylight ? "PDT" : "PST");
    return buffer;
}

std::string FormatOfficialTime(std::int64_t unixSeconds) {
    const PacificTime t = ToPacific(unixSeconds);
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%s %s %02d %02d:%02d:%02d %04d", DayNames[t.weekday],
                  MonthNames[t.month - 1], t.day, t.hour, t.minute, t.second, t.year);
    return buffer;
}

std::string FormatShortDate(std::int64_t unixSeconds) {
    const PacificTime t = ToPacific(unixSeconds);
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%s-%02d-%02d", MonthNames[t.month - 1], t.day,
                  t.year % 100);
    return buffer;
}
