#pragma once

#include <cstdint>
#include <string>

// Narrows the site clock's offset from a few TimeShow readings. A reading names the
// site's whole second; it is taken to have been read at the middle of its round trip, so
// the offset lies in a one-second range, and each reading taken where the estimate puts
// the change of second halves the range. All times in milliseconds on the computer's
// clock; site seconds on the same local scale as the end times.
class SiteClockEstimate final {
public:
    // The ranges of readings disagree by more than this when the site's clock was moved
    // in between: the estimate starts again from the newest reading.
    static constexpr std::int64_t DisagreementMs = 150;

    void AddReading(std::int64_t sendMs, std::int64_t receiveMs, std::int64_t siteSecond);
    bool Known() const { return m_known; }
    int Readings() const { return m_readings; }
    // The middle of the range: what to add to the computer's clock for the site's.
    std::int64_t OffsetMs() const { return (m_low + m_high) / 2; }
    std::int64_t WidthMs() const { return m_high - m_low; }
    // When to start the next request, not before earliestMs, so that the middle of its
    // round trip falls on the site's next change of second as the estimate has it. The
    // request itself leaves connectMs after the start (a new connection's handshake), so
    // it is the request, not the connect, that meets the change of second.
    std::int64_t NextSendMs(std::int64_t earliestMs, std::int64_t roundTripMs,
                            std::int64_t connectMs) const;
    // For the program's log: the range still wider than wantedMs after the readings so
    // far, and the result of a sync.
    std::string WideText(std::int64_t wantedMs) const;
    std::string SyncedText(std::int64_t wantedMs) const;

private:
    bool m_known = false;
    int m_readings = 0;
    std::int64_t m_low = 0;  // the offset is at least this
    std::int64_t m_high = 0; // and less than this
};
