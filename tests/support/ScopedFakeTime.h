#pragma once

#include "Clock.h"

#include <ctime>

// Fixes the program's "now" for a scope (SetFakeTime) and gives the real clock back
// afterwards, also when an assertion leaves the scope early.
class ScopedFakeTime final {
public:
    explicit ScopedFakeTime(std::time_t now) { SetFakeTime(now); }
    ~ScopedFakeTime() { ClearFakeTime(); }
    ScopedFakeTime(const ScopedFakeTime&) = delete;
    ScopedFakeTime& operator=(const ScopedFakeTime&) = delete;
};
