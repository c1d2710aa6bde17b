#pragma once

#include "Market.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Other bidders who bid now and then, so that the demo market is alive. They leave an
// auction alone in its last minute and never bid as the demo user.
class MarketActivity final {
public:
    MarketActivity(Market& market, std::vector<std::string> bidders, std::int64_t minPauseMs,
                   std::int64_t maxPauseMs);
    ~MarketActivity();
    MarketActivity(const MarketActivity&) = delete;
    MarketActivity& operator=(const MarketActivity&) = delete;

    void Start();
    void Stop();
    // One bid by a random bidder on a random running auction; false when none fits.
    bool Step();

private:
    void Run();

    Market& m_market;
    std::vector<std::string> m_bidders;
    std::int64_t m_minPauseMs, m_maxPauseMs;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
};
