/*
 * Runs one page request to its end or time-out; events handled meanwhile can re-enter the caller.
 */
#include "PageFetch.h"

#include "EventWait.h"

#include <utility>

FetchedPage FetchPage(const std::string& path, int serverChoice, WaitOptions options) {
    auto fetch = std::make_unique<TGetHtml>(path.c_str(), serverChoice);
    fetch->Start();
    const bool inTime = WaitHandlingEvents(*fetch, options);
    if (options.activity) {
        options.activity(false);
    }
    // Wiped after a time-out too, before the caller gets the page.
    fetch->WipeRequestPath();
    return FetchedPage(std::move(fetch), inTime);
}
