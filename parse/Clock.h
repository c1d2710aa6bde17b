#pragma once

#include <cstdint>
#include <ctime>

// The computer's clock, replaceable so that tests can fix "now".
std::time_t CurrentTime();
// The same clock in milliseconds since 1970, for what needs a fraction of a second.
std::int64_t CurrentTimeMs();

// Tests: make CurrentTime() return the given value until ClearFakeTime().
void SetFakeTime(std::time_t now);
void SetFakeTimeMs(std::int64_t nowMs);
void ClearFakeTime();
