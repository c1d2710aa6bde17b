#pragma once

#include "Clock.h"
#include "ScopedTimeZone.h"
#include "WithCrLf.h"

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

inline std::string ReadFixture(const std::string& name) {
    std::ifstream in(std::string(PARSE_FIXTURE_DIR) + "/" + name, std::ios::binary);
    EXPECT_TRUE(in.good()) << "missing fixture " << name;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class ScopedFakeTime final {
public:
    explicit ScopedFakeTime(std::time_t now) { SetFakeTime(now); }
    ~ScopedFakeTime() { ClearFakeTime(); }
    ScopedFakeTime(const ScopedFakeTime&) = delete;
    ScopedFakeTime& operator=(const ScopedFakeTime&) = delete;
};

// Local wall-clock reading -> seconds, the way the readers convert site times.
inline std::time_t LocalTime(int year, int month, int day, int hour, int minute, int second) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}
