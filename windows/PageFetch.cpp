/*
 * Runs one page fetch and hands back its object with the wait's result.
 */
#include "PageFetch.h"

#include "EventWait.h"

#include <cstring>
#include <utility>

FetchedPage FetchPage(const std::string& path, int serverChoice, WaitOptions options) {
    auto fetch = std::make_unique<TGetHtml>(path.c_str(), serverChoice);
    fetch->Start();
    const bool inTime = WaitHandlingEvents(*fetch, options);
    // The activity callback, if set, gets false once the wait ends, in time or not.
    if (options.activity) {
        options.activity(false);
    }
    explicit_bzero(fetch->RequestPath, sizeof fetch->RequestPath);
    return FetchedPage(std::move(fetch), inTime);
}
