#pragma once

#include <cstddef>
#include <ctime>

// Every site time is read as a local wall-clock reading of this computer; the clock
// offset absorbs the zone difference and the clock error together.

// A local wall-clock reading -> seconds, as every site time is read: mktime, with the
// zone deciding summer time.
std::time_t LocalWallClockTime(int year, int month, int day, int hour, int minute, int second);

// 'MM/DD/YY HH:MM:SS ZZZ' -> seconds, or -1. Two-digit years fall in the 100-year
// window around the current year (this year - 50 to this year + 49).
std::time_t ParseEndTime(const char* text);

// end - (now + offset)
std::time_t SecondsLeft(std::time_t end, std::time_t offset);

// Writes "2 days, 0 hrs" ... "Auction Ended" into out; returns SecondsLeft.
std::time_t FormatTimeLeft(std::time_t end, std::time_t offset, char* out, std::size_t outSize);

// Writes the site's time of day 'hh:mm:ss'; leaves out unchanged when it cannot.
void FormatClock(std::time_t offset, char* out, std::size_t outSize);

// Reads the TimeShow reply. True with the offset set when a "Pacific Time" line with a
// readable date was found; false (offset untouched) otherwise.
bool ParseTimeShowReply(const char* text, std::time_t& offset);

// directory + name + 'M_YY.txt' ('snipe7_99.txt') for this month (current) or last
// month. The directory is put in front as it is: give it with its trailing '/'.
void MakeLogFileName(const char* directory, const char* name, char* out, std::size_t outSize,
                     bool current);
