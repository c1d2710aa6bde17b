#include "SiteTime.h"

#include "Clock.h"
#include "TimeFormats.h"

std::int64_t SiteTime::FractionMs() const {
    return m_fractionBelongsTo == offset ? m_fractionMs : 0;
}

std::int64_t SiteTime::OffsetMs() const {
    return static_cast<std::int64_t>(offset) * 1000 + FractionMs();
}

void SiteTime::SetOffsetMs(std::int64_t offsetMs) {
    // The nearest whole second: the clock, every time left and ls.cfg use it alone, and
    // rounded down an offset just below a second would show the site's time a second late
    // for nearly all of each second.
    const std::int64_t halfUp = offsetMs + 500;
    const std::int64_t seconds = halfUp >= 0 ? halfUp / 1000 : (halfUp - 999) / 1000;
    offset = static_cast<std::time_t>(seconds);
    m_fractionMs = offsetMs - seconds * 1000;
    m_fractionBelongsTo = offset;
}

std::int64_t SiteTime::MsLeft(std::time_t endTime, std::int64_t nowMs) const {
    return static_cast<std::int64_t>(endTime) * 1000 - OffsetMs() - nowMs;
}

std::int64_t SiteTime::MsLeft(std::time_t endTime) const {
    return MsLeft(endTime, CurrentTimeMs());
}

std::time_t SiteTime::SecondsLeft(std::time_t endTime) const {
    return ::SecondsLeft(endTime, offset);
}
