#pragma once

#include <atomic>
#include <cstdint>
#include <string_view>

// Small blocking-socket helpers for the server and its fault modes.
namespace SocketIo {

// Sends everything; false when the peer is gone.
bool SendAll(int fd, std::string_view data);

// Waits until the peer closes, sends data (which is thrown away) past limitMs, or stop
// is set. Returns when the peer has closed or the limit has passed.
void HoldUntilPeerCloses(int fd, std::int64_t limitMs, const std::atomic<bool>& stop);

// FIN after the reply, then a short wait for the peer's close, so that no unread bytes
// turn the close into a reset that could destroy the reply in flight. The caller closes.
void FinishGracefully(int fd);

// Makes the coming close send RST instead of FIN.
void ArmReset(int fd);

std::int64_t MonotonicMs();

} // namespace SocketIo
