#pragma once

#include "TGetHtml.h"

#include <functional>

struct WaitOptions {
    int tickMs = 100;                   // 50 for the item refresh
    std::function<void(bool)> activity; // the activity light, or empty
    bool callerTimeout = false;         // clock sync: give up after 40 ticks
    const bool* abortFlag = nullptr;    // item refresh: CancelRequested
    std::function<void(int)> sleep;     // spends a tick (handling messages); empty: sleeps
};

// Waits for fetch, pumping the caller's messages between ticks; a program termination
// request stops the fetch (FetchAborted). Returns false when the
// caller time-out abandoned the fetch (its reply is then to be ignored).
bool WaitForFetch(TGetHtml& fetch, const WaitOptions& options, const std::function<void()>& pump);
