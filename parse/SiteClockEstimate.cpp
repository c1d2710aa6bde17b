#include "SiteClockEstimate.h"

#include <algorithm>

namespace {

std::int64_t FloorDiv(std::int64_t value, std::int64_t divisor) {
    const std::int64_t q = value / divisor;
    // Rounds toward minus infinity, so -1 divided by 1000 gives -1, not 0.
    return (value % divisor != 0 && (value < 0) != (divisor < 0)) ? q - 1 : q;
}

} // namespace

void SiteClockEstimate::AddReading(std::int64_t sendMs, std::int64_t receiveMs,
                                   std::int64_t siteSecond) {
    // Takes the site to have read its clock halfway through the round trip. Sent at 1000, received
    // at 1200, site second 5: middle 1100, offset from 3900 up to 4900.
    const std::int64_t middle = sendMs + (receiveMs - sendMs) / 2;
    const std::int64_t low = siteSecond * 1000 - middle;
    const std::int64_t high = low + 1000;
    ++m_readings;
    if (!m_known) {
        m_known = true;
        m_low = low;
        m_high = high;
        return;
    }
    const std::int64_t newLow = std::max(m_low, low);
    const std::int64_t newHigh = std::min(m_high, high);
    if (newLow < newHigh) {
        m_low = newLow;
        m_high = newHigh;
    } else if (newLow - newHigh <= DisagreementMs) {
        // Round-trip jitter: the change of second lies where the two ranges meet.
        const std::int64_t meet = (newLow + newHigh) / 2;
        m_low = meet;
        // One millisecond of width keeps the range from being empty, so later readings can still
        // overlap it.
        m_high = meet + 1;
    } else {
        // Too far apart for jitter: the old range is dropped and the estimate starts again from
        // this reading.
        m_low = low;
        m_high = high;
    }
}

std::int64_t SiteClockEstimate::NextSendMs(std::int64_t earliestMs, std::int64_t roundTripMs,
                                           std::int64_t connectMs) const {
    const std::int64_t ahead =
        std::max<std::int64_t>(connectMs, 0) + std::max<std::int64_t>(roundTripMs, 0) / 2;
    const std::int64_t siteAtMiddle = earliestMs + ahead + OffsetMs();
    const std::int64_t boundary = (FloorDiv(siteAtMiddle, 1000) + 1) * 1000;
    return boundary - OffsetMs() - ahead;
}

std::string SiteClockEstimate::WideText(std::int64_t wantedMs) const {
    return "clock sync still " + std::to_string(WidthMs()) + " ms wide after " +
           std::to_string(m_readings) + " readings (wanted " + std::to_string(wantedMs) +
           " ms): taking more";
}

std::string SiteClockEstimate::SyncedText(std::int64_t wantedMs) const {
    std::string text = "clock synchronised from " + std::to_string(m_readings) + " reading" +
                       (m_readings == 1 ? "" : "s") + ", " + std::to_string(WidthMs()) + " ms wide";
    if (WidthMs() > wantedMs) {
        text += " (wanted " + std::to_string(wantedMs) + " ms)";
    }
    return text + ", offset " + std::to_string(OffsetMs()) + " ms";
}
