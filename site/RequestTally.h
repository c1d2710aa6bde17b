#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

// How many requests of each kind ("ViewItem", "TimeShow", ...) the site has answered, so
// that a test or a demo can read back what the program asked for.
class RequestTally final {
public:
    void Count(const std::string& kind);
    std::map<std::string, std::int64_t> Counts() const;

private:
    mutable std::mutex m_mutex;
    std::map<std::string, std::int64_t> m_counts;
};
