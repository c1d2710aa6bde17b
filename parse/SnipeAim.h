#pragma once

#include <cstdint>

// When a snipe's request leaves, as site milliseconds left before the end. The request
// should reach the site leadMs before the end. Sent on a connection opened beforehand it
// has only its own way to the site left, half a round trip; on a new connection the
// handshake comes first (connectMs, the measured time to connect and send). The
// connection is opened a round trip (or the connect, if that took longer) and a margin
// before the send, so that it is ready, or replaced once, by then.
struct SnipeAim {
    // Beyond a round trip: room for the handshake's jitter and one replacement.
    static constexpr std::int64_t OpenMarginMs = 200;

    std::int64_t leadMs = 0;
    std::int64_t roundTripMs = 0; // the clock sync's, request and reply
    std::int64_t connectMs = 0;

    // The ms left at which the request is written on a connection already open.
    std::int64_t OnOpenConnectionMsLeft() const;
    // The ms left at which a new connection is started for it.
    std::int64_t OnNewConnectionMsLeft() const;
    // The ms left at which the connection for the send is opened.
    std::int64_t OpenConnectionMsLeft() const;
};
