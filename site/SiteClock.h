#pragma once

#include <cstdint>
#include <functional>
#include <mutex>

// The site's own clock: the wall clock, moved by an offset that the admin interface
// sets, optionally running faster (soak tests). All values in milliseconds since 1970.
class SiteClock {
public:
    using WallSource = std::function<std::int64_t()>;

    explicit SiteClock(double rate = 1.0, WallSource wall = {});

    std::int64_t NowMs() const;
    std::int64_t NowSeconds() const;
    std::int64_t WallMs() const;

    // Moves the site's time by seconds (negative moves it back).
    void MoveBy(std::int64_t seconds);
    // The site's time minus the wall time, in milliseconds.
    std::int64_t OffsetMs() const;
    void SetOffsetMs(std::int64_t offset);
    double Rate() const { return m_rate; }

    static std::int64_t SystemWallMs();

private:
    double m_rate;
    WallSource m_wall;
    std::int64_t m_startWall;
    mutable std::mutex m_mutex;
    std::int64_t m_offset = 0;
};
