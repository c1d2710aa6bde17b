#include "RequestJournal.h"

void RequestJournal::Add(JournalEntry entry) {
    std::lock_guard lock(m_mutex);
    if (m_entries.size() >= Capacity)
        m_entries.pop_front();
    m_entries.push_back(std::move(entry));
}

std::vector<JournalEntry> RequestJournal::Entries() {
    std::lock_guard lock(m_mutex);
    return {m_entries.begin(), m_entries.end()};
}
