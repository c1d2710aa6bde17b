#include "Clock.h"

#include <atomic>

namespace {

std::atomic<bool> fakeSet{false};
std::atomic<std::time_t> fakeNow{0};

} // namespace

std::time_t CurrentTime() {
    if (fakeSet.load(std::memory_order_acquire)) {
        return fakeNow.load(std::memory_order_relaxed);
    }
    return std::time(nullptr);
}

void SetFakeTime(std::time_t now) {
    fakeNow.store(now, std::memory_order_relaxed);
    fakeSet.store(true, std::memory_order_release);
}

void ClearFakeTime() {
    fakeSet.store(false, std::memory_order_release);
}
