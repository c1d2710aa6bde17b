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
