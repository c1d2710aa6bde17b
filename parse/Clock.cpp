#include "Clock.h"

#include <atomic>
#include <chrono>
#include <time.h>

namespace {

std::atomic<bool> fakeSet{false};
std::atomic<std::int64_t> fakeNowMs{0};

std::int64_t FloorSeconds(std::int64_t ms) {
    // Plain division rounds toward zero; this rounds down before 1970 too, so -1 ms gives second
    // -1 and -1000 ms also gives -1.
    return ms >= 0 ? ms / 1000 : (ms - 999) / 1000;
}

} // namespace

std::time_t CurrentTime() {
    if (fakeSet.load(std::memory_order_acquire)) {
        return static_cast<std::time_t>(FloorSeconds(fakeNowMs.load(std::memory_order_relaxed)));
    }
    return std::time(nullptr);
}

std::int64_t CurrentTimeMs() {
    if (fakeSet.load(std::memory_order_acquire)) {
        return fakeNowMs.load(std::memory_order_relaxed);
    }
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::int64_t MonotonicMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void SetFakeTime(std::time_t now) {
    SetFakeTimeMs(static_cast<std::int64_t>(now) * 1000);
}

void SetFakeTimeMs(std::int64_t nowMs) {
    // The value is stored before the flag is released, so a thread that sees the flag set also
    // sees this value or a later one.
    fakeNowMs.store(nowMs, std::memory_order_relaxed);
    fakeSet.store(true, std::memory_order_release);
}

void ClearFakeTime() {
    fakeSet.store(false, std::memory_order_release);
}
