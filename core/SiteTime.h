#pragma once

#include <cstdint>
#include <ctime>

// The site's official clock as this computer sees it: the offset to add to the computer's
// clock (whole seconds, kept in ls.cfg, and the fraction of a second the last sync found,
// kept in memory only), whether a sync has succeeded, and the time left before an end
// time read from a page (on the same local scale as the computer's clock).
class SiteTime final {
public:
    // Whole seconds; setting it elsewhere than through SetOffsetMs drops the fraction.
    std::time_t offset = 0;
    bool synced = false;

    // The offset in milliseconds: offset and the fraction, while offset is still the
    // one the fraction was found with.
    std::int64_t OffsetMs() const;
    void SetOffsetMs(std::int64_t offsetMs);
    // The fraction the last sync found (-500 to 499), or 0 once offset was set elsewhere.
    std::int64_t FractionMs() const;

    // Site milliseconds left before endTime at the computer's nowMs (CurrentTimeMs()).
    std::int64_t MsLeft(std::time_t endTime, std::int64_t nowMs) const;
    std::int64_t MsLeft(std::time_t endTime) const;
    // Whole site seconds left before endTime, as the list and the warnings count them.
    std::time_t SecondsLeft(std::time_t endTime) const;

private:
    std::int64_t m_fractionMs = 0;
    std::time_t m_fractionBelongsTo = 0;
};
