/*
 * Holds a process-wide termination flag and a count of nested waits, both atomic. ScopedNestedWait
 * raises the count when built and lowers it when destroyed, so an early return or exception keeps
 * it balanced.
 */
#include "Termination.h"

#include <atomic>

namespace {

std::atomic<bool> terminationRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");
std::atomic<int> nestedWaits{0};

} // namespace

void RequestProgramTermination() noexcept {
    terminationRequested.store(true);
}

bool ProgramTerminationRequested() noexcept {
    return terminationRequested.load();
}

void ResetProgramTermination() noexcept {
    terminationRequested.store(false);
}

int ActiveNestedWaits() noexcept {
    return nestedWaits.load();
}

ScopedNestedWait::ScopedNestedWait() noexcept {
    nestedWaits.fetch_add(1);
}

ScopedNestedWait::~ScopedNestedWait() {
    nestedWaits.fetch_sub(1);
}
