#pragma once

#include <cstdint>
#include <ctime>

// The computer's clock, replaceable so that tests can fix "now".
std::time_t CurrentTime();
// The same clock in milliseconds since 1970, for what needs a fraction of a second.
std::int64_t CurrentTimeMs();

// Milliseconds on CLOCK_MONOTONIC: never set, never faked, for measuring intervals and
// aiming timers while the wall clock may jump.
std::int64_t MonotonicMs();

// Tests: make CurrentTime() return the given value until ClearFakeTime().
void SetFakeTime(std::time_t now);
void SetFakeTimeMs(std::int64_t nowMs);
void ClearFakeTime();
