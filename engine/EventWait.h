#pragma once

#include "WaitForFetch.h"

// Handles the window messages for ms milliseconds as they come, so that timers (the clock
// tick, a snipe's precise trigger) go off on time inside a wait instead of at its next
// poll. Deferred deletions stay for the outer loop, as with processEvents.
void WaitInEventLoop(int ms);

// WaitForFetch with its ticks spent in WaitInEventLoop.
bool WaitHandlingEvents(TGetHtml& fetch, WaitOptions options);
