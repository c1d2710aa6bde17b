#pragma once

#include "SiteConfig.h"

// The steps of a TCP connection to the site that the fetcher and a connection opened
// ahead of its request share.

// A non-blocking socket (close-on-exec) whose connect to address has begun; -1 when the
// address is no numeric IPv4 one or no socket could be made, or the connect failed at once.
int StartConnect(const SiteAddress& address);

enum class ConnectionState {
    Connecting, // the handshake is still on its way
    Ready,      // connected, nothing received: the request can go
    Gone,       // refused, reset, or closed by the server (which never speaks first)
};
// Looks without waiting.
ConnectionState CheckConnection(int fd);
