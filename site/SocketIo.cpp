/*
 * Sends whole replies and controls how a connection ends: by draining input until the peer closes,
 * or by an abrupt reset. Waits are measured on the steady clock, so changes to the wall clock
 * cannot stretch or cut them.
 */
#include "SocketIo.h"

#include <cerrno>
#include <chrono>
#include <poll.h>
#include <sys/socket.h>

namespace SocketIo {

std::int64_t MonotonicMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool SendAll(int fd, std::string_view data) {
    while (!data.empty()) {
        // May take only part of the data; the loop sends the rest. MSG_NOSIGNAL makes a closed
        // peer an error return instead of a SIGPIPE.
        const ssize_t sent = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

void HoldUntilPeerCloses(int fd, std::int64_t limitMs, const std::atomic<bool>& stop) {
    const std::int64_t deadline = MonotonicMs() + limitMs;
    char sink[4096];
    while (!stop.load()) {
        const std::int64_t left = deadline - MonotonicMs();
        if (left <= 0) {
            return;
        }
        pollfd p{fd, POLLIN, 0};
        // Slices of at most 200 ms let a set stop flag be noticed soon, even when limitMs is long.
        const int ready = ::poll(&p, 1, static_cast<int>(left < 200 ? left : 200));
        if (ready < 0 && errno != EINTR) {
            return;
        }
        if (ready <= 0) {
            continue;
        }
        if (p.revents & (POLLERR | POLLNVAL)) {
            return;
        }
        const ssize_t got = ::recv(fd, sink, sizeof sink, 0);
        if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN)) {
            return;
        }
    }
}

void FinishGracefully(int fd) {
    ::shutdown(fd, SHUT_WR);
    static const std::atomic<bool> never{false};
    HoldUntilPeerCloses(fd, 1000, never);
}

void ArmReset(int fd) {
    // On with zero seconds: close drops unsent data and resets.
    linger hard{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
}

} // namespace SocketIo
