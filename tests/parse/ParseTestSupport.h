#pragma once

#include "Clock.h"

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

// The same reply as the site sends it on the wire, with CRLF line ends.
inline std::string WithCrLf(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') {
            out += '\r';
        }
        out += c;
    }
    return out;
}

// Sets TZ for one test and puts the previous zone back afterwards.
class ScopedTimeZone final {
public:
    explicit ScopedTimeZone(const char* zone) {
        if (const char* old = std::getenv("TZ")) {
            m_old = old;
            m_had = true;
        }
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ScopedTimeZone() {
        if (m_had) {
            setenv("TZ", m_old.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    std::string m_old;
    bool m_had = false;
};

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
