/*
 * Turns the measured times into moments before the end, negative measurements counting as zero:
 * leadMs 500, roundTripMs 80 and connectMs 120 give 540, 660 and 860.
 */
#include "SnipeAim.h"

#include <algorithm>

std::int64_t SnipeAim::OnOpenConnectionMsLeft() const {
    return leadMs + std::max<std::int64_t>(roundTripMs, 0) / 2;
}

std::int64_t SnipeAim::OnNewConnectionMsLeft() const {
    return OnOpenConnectionMsLeft() + std::max<std::int64_t>(connectMs, 0);
}

std::int64_t SnipeAim::OpenConnectionMsLeft() const {
    const std::int64_t handshake = std::max({roundTripMs, connectMs, static_cast<std::int64_t>(0)});
    return OnOpenConnectionMsLeft() + handshake + OpenMarginMs;
}
