#pragma once

// The program-wide termination request (a logout, a shutdown, kill): set once, from a
// signal handler if need be, and honoured by every wait, which stops its fetch and
// returns instead of waiting for the site.
void RequestProgramTermination() noexcept; // async-signal-safe
bool ProgramTerminationRequested() noexcept;
// Tests: a new program run.
void ResetProgramTermination() noexcept;

// How many waits are running nested inside the event loop (fetch waits, modal boxes,
// popup menus); the program closes once they have unwound.
int ActiveNestedWaits() noexcept;

// Counts one nested wait for its lifetime.
class ScopedNestedWait final {
public:
    ScopedNestedWait() noexcept;
    ~ScopedNestedWait();
    ScopedNestedWait(const ScopedNestedWait&) = delete;
    ScopedNestedWait& operator=(const ScopedNestedWait&) = delete;
};
