/*
 * Keeps the latest requests in a queue behind one mutex. Note appends at the back and drops from
 * the front, and Entries returns a copy, so callers can read it without holding the lock.
 */
#include "RequestJournal.h"

RequestJournal::RequestJournal(std::size_t capacity) : m_capacity(capacity) {}

void RequestJournal::Note(RequestEntry entry) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    ++m_counts[entry.kind];
    m_entries.push_back(std::move(entry));
    // With a capacity of 0 the new entry itself is dropped.
    while (m_entries.size() > m_capacity) {
        m_entries.pop_front();
    }
}

std::vector<RequestEntry> RequestJournal::Entries() const {
    const std::lock_guard<std::mutex> lock(m_mutex);
    return {m_entries.begin(), m_entries.end()};
}

std::map<std::string, std::int64_t> RequestJournal::Counts() const {
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_counts;
}

void RequestJournal::Clear() {
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_entries.clear();
    m_counts.clear();
}
