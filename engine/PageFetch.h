#pragma once

#include "WaitForFetch.h"

#include <memory>
#include <string>

class FetchedPage;

// One page from the site, fetched to the end while the window's events go on: the
// fetcher (its 50 kB reply on the heap) set up, started and waited for, the activity
// light put out, and the request wiped, since it may hold the password.
FetchedPage FetchPage(const std::string& path, int serverChoice, WaitOptions options = {});

// The fetched page; dropping it releases the fetcher and its reply.
class FetchedPage {
public:
    FetchedPage(FetchedPage&&) noexcept = default;
    FetchedPage& operator=(FetchedPage&&) noexcept = default;
    FetchedPage(const FetchedPage&) = delete;
    FetchedPage& operator=(const FetchedPage&) = delete;
    ~FetchedPage() = default;

    bool InTime() const { return m_inTime; } // false: the caller's time-out gave up
    FetchResult Status() const { return m_fetch->FetchStatus; }
    int Bytes() const { return m_fetch->BytesReceived; }
    const char* Reply() const { return m_fetch->Reply; }
    const TGetHtml& Fetch() const { return *m_fetch; } // e.g. SendMs, TotalMs

private:
    friend FetchedPage FetchPage(const std::string&, int, WaitOptions);
    FetchedPage(std::unique_ptr<TGetHtml> fetch, bool inTime)
        : m_fetch(std::move(fetch)), m_inTime(inTime) {}

    std::unique_ptr<TGetHtml> m_fetch;
    bool m_inTime = true;
};
