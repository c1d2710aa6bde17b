/*
 * Derives the site's time from a wall source by scaling the time elapsed since construction and
 * adding an adjustable offset.
 */
#include "SiteClock.h"

#include <chrono>

SiteClock::SiteClock(double rate, WallSource wall)
    : m_rate(rate > 0 ? rate : 1.0), m_wall(wall ? std::move(wall) : WallSource(SystemWallMs)),
      m_startWall(m_wall()) {}

std::int64_t SiteClock::SystemWallMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::int64_t SiteClock::WallMs() const {
    return m_wall();
}

std::int64_t SiteClock::NowMs() const {
    const std::int64_t wall = m_wall();
    // Only elapsed time is scaled: 5000 ms after the start, rate 2 gives start plus 10000.
    const auto scaled =
        m_startWall + static_cast<std::int64_t>(static_cast<double>(wall - m_startWall) * m_rate);
    std::lock_guard lock(m_mutex);
    return scaled + m_offset;
}

std::int64_t SiteClock::NowSeconds() const {
    const std::int64_t ms = NowMs();
    // Rounds down before 1970 as well: -1 ms is second -1, not 0.
    return ms >= 0 ? ms / 1000 : (ms - 999) / 1000;
}

void SiteClock::MoveBy(std::int64_t seconds) {
    std::lock_guard lock(m_mutex);
    m_offset += seconds * 1000;
}

std::int64_t SiteClock::OffsetMs() const {
    std::lock_guard lock(m_mutex);
    return m_offset;
}

void SiteClock::SetOffsetMs(std::int64_t offset) {
    std::lock_guard lock(m_mutex);
    m_offset = offset;
}
