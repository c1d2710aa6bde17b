#pragma once

#include <ctime>

// The computer's clock, replaceable so that tests can fix "now".
std::time_t CurrentTime();

// Tests: make CurrentTime() return the given value until ClearFakeTime().
void SetFakeTime(std::time_t now);
void ClearFakeTime();
