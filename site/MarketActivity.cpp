/*
 * Places random bids on open auctions from a background thread. Run waits a random pause, calls
 * Step and repeats until Stop sets m_stop. Step works through Market's public methods, which do
 * their own locking; m_mutex here guards the stop flag.
 */
#include "MarketActivity.h"

#include "SecureRandom.h"

#include <chrono>

// A maximum below the minimum is raised to it, so the span in Run is at least 1.
MarketActivity::MarketActivity(Market& market, std::vector<std::string> bidders,
                               std::int64_t minPauseMs, std::int64_t maxPauseMs)
    : m_market(market), m_bidders(std::move(bidders)), m_minPauseMs(minPauseMs),
      m_maxPauseMs(maxPauseMs < minPauseMs ? minPauseMs : maxPauseMs) {}

MarketActivity::~MarketActivity() {
    Stop();
}

void MarketActivity::Start() {
    if (!m_thread.joinable() && !m_bidders.empty()) {
        m_thread = std::thread([this] { Run(); });
    }
}

void MarketActivity::Stop() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    // The lock is released before the join, because Run takes it again after Step before it can
    // see m_stop.
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

bool MarketActivity::Step() {
    if (m_bidders.empty()) {
        return false;
    }
    std::vector<ItemView> open;
    for (ItemView& view : m_market.AllItems()) {
        if (!view.ended && view.facts.endTime - view.now > 60 && view.facts.startTime <= view.now) {
            open.push_back(std::move(view));
        }
    }
    if (open.empty()) {
        return false;
    }
    const ItemView& view = open[SecureRandomBelow(open.size())];
    const std::string& bidder = m_bidders[SecureRandomBelow(m_bidders.size())];
    if (bidder == view.facts.seller || bidder == view.state.highBidder) {
        return false;
    }
    // From minimumNext the bid climbs by zero to three increments, each sized for the amount
    // reached so far.
    Cents amount = view.state.minimumNext;
    for (std::uint64_t steps = SecureRandomBelow(4); steps > 0; --steps) {
        amount += BidIncrement(amount);
    }
    const int quantity = view.facts.Dutch() ? 1 + static_cast<int>(SecureRandomBelow(2)) : 1;
    const BidResult result = m_market.PlaceBidAs(bidder, view.facts.item, amount, quantity);
    // Outbid counts as success too, since that bid was accepted without taking the lead.
    return result.outcome == BidOutcome::HighBidder || result.outcome == BidOutcome::Outbid;
}

void MarketActivity::Run() {
    std::unique_lock lock(m_mutex);
    while (!m_stop) {
        // The + 1 makes the maximum itself possible: pauses of 1000 to 3000 give a span of 2001.
        const auto span = static_cast<std::uint64_t>(m_maxPauseMs - m_minPauseMs + 1);
        const auto pause = m_minPauseMs + static_cast<std::int64_t>(SecureRandomBelow(span));
        if (m_wake.wait_for(lock, std::chrono::milliseconds(pause), [this] { return m_stop; })) {
            return;
        }
        lock.unlock();
        Step();
        lock.lock();
    }
}
