#pragma once

#include <cstdint>
#include <string>

// The site shows every time in Pacific time (US rules, PST/PDT), whatever TZ the
// server runs under: the conversion is computed here, not by the C library.
struct PacificTime {
    int year, month, day; // month 1..12
    int hour, minute, second;
    int weekday; // 0 = Sunday
    bool daylight;
};

PacificTime ToPacific(std::int64_t unixSeconds);

// '08/03/99 12:34:56 PDT'
std::string FormatSiteDate(std::int64_t unixSeconds);

// 'Tue Aug 03 12:34:56 1999', the TimeShow form.
std::string FormatOfficialTime(std::int64_t unixSeconds);

// 'Aug-03-99', the short form of the list pages.
std::string FormatShortDate(std::int64_t unixSeconds);

// Days since 1970-01-01 of a civil date, and back.
std::int64_t DaysFromCivil(int year, int month, int day);
void CivilFromDays(std::int64_t days, int& year, int& month, int& day);
