#pragma once

#include <map>
#include <mutex>
#include <string>

// How many requests of each kind ("ViewItem", ...) the site has handled, so that a test
// can tell that a request never came.
class RequestTally final {
public:
    void Count(const std::string& kind) {
        std::lock_guard lock(m_mutex);
        ++m_counts[kind];
    }
    std::map<std::string, int> Counts() {
        std::lock_guard lock(m_mutex);
        return m_counts;
    }

private:
    std::mutex m_mutex;
    std::map<std::string, int> m_counts;
};
