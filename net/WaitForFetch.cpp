#include "WaitForFetch.h"

#include "Termination.h"

#include <chrono>

namespace {

constexpr int TicksPerCycle = 10;
constexpr int LightOffTick = 5;
// The clock sync gives up from the fourth completed cycle on.
constexpr int AbandonCycles = 4;

} // namespace

bool WaitForFetch(TGetHtml& fetch, const WaitOptions& options, const std::function<void()>& pump) {
    int tick = 0;
    int cycles = 0;
    bool abandoned = false;
    bool lightOn = false;
    const ScopedNestedWait nested;
    while (fetch.IsRunning()) {
        if (ProgramTerminationRequested()) {
            fetch.TerminateRequest(); // wakes a receive that waits for data
        }
        if (options.activity && (tick == 0 || tick == LightOffTick)) {
            lightOn = tick == 0;
            options.activity(lightOn);
        }
        if (++tick == TicksPerCycle) {
            tick = 0;
            ++cycles;
        }
        if (options.callerTimeout && cycles >= AbandonCycles) {
            fetch.TerminateRequest();
            abandoned = true;
        }
        if (options.sleep) {
            options.sleep(options.tickMs);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(options.tickMs));
        }
        if (pump) {
            pump();
        }
        if (options.abortFlag && *options.abortFlag) {
            fetch.TerminateRequest();
        }
    }
    // Never leave the light on after the fetch.
    if (lightOn) {
        options.activity(false);
    }
    return !abandoned;
}
