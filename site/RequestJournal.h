#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

// One site request as it arrived: its kind ("ViewItem", ...), the item it named (empty
// when none) and the moment, on the site clock and on the wall clock, in milliseconds.
// Nothing else of the request is kept, so no password or key reaches the journal.
struct RequestEntry {
    std::string kind;
    std::string item;
    std::int64_t siteMs = 0;
    std::int64_t wallMs = 0;
};

// The site requests received, oldest first, for the admin interface; it keeps the latest
// capacity entries. Safe to use from the server's worker threads.
class RequestJournal final {
public:
    explicit RequestJournal(std::size_t capacity = 20000);

    void Note(RequestEntry entry);
    std::vector<RequestEntry> Entries() const;
    void Clear();

private:
    const std::size_t m_capacity;
    mutable std::mutex m_mutex;
    std::deque<RequestEntry> m_entries;
};
