/*
 * Counts requests by kind under a mutex; a new kind starts at zero.
 */
#include "RequestTally.h"

void RequestTally::Count(const std::string& kind) {
    std::lock_guard lock(m_mutex);
    ++m_counts[kind];
}

std::map<std::string, std::int64_t> RequestTally::Counts() const {
    std::lock_guard lock(m_mutex);
    return m_counts;
}
