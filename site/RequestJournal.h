#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

// The site requests received, for the admin interface: which command, for which item,
// when on the site clock, and the target with its secrets masked. The oldest go first
// once the journal is full.
struct JournalEntry {
    std::string command; // "AcceptBid", ... as the query names it
    std::string item;
    std::int64_t siteMs = 0;
    std::string target; // secrets as '***'
};

class RequestJournal final {
public:
    static constexpr std::size_t Capacity = 10000;

    void Add(JournalEntry entry);
    std::vector<JournalEntry> Entries();

private:
    std::mutex m_mutex;
    std::deque<JournalEntry> m_entries;
};
