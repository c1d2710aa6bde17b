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
    const std::int64_t seconds = offsetMs >= 0 ? offsetMs / 1000 : (offsetMs - 999) / 1000;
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
