/*
 * Begins a TCP connect without waiting for it and later classifies the socket with a zero-timeout
 * poll, so callers do their own waiting between the two calls.
 */
#include "SocketConnect.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

int StartConnect(const SiteAddress& server) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(server.port);
    if (::inet_pton(AF_INET, server.ip.c_str(), &address.sin_addr) != 1) {
        return -1;
    }
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        return -1;
    }
    const int result = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    // A non-blocking connect normally reports EINPROGRESS, which means the handshake goes on.
    if (result != 0 && errno != EINPROGRESS) {
        ::close(fd);
        return -1;
    }
    return fd;
}

ConnectionState CheckConnection(int fd) {
    pollfd waiter{fd, POLLIN | POLLOUT | POLLRDHUP, 0};
    if (::poll(&waiter, 1, 0) < 0) {
        return ConnectionState::Gone;
    }
    // Tested before POLLOUT, since a refused or reset socket also polls as writable.
    if ((waiter.revents & (POLLIN | POLLRDHUP | POLLERR | POLLHUP | POLLNVAL)) != 0) {
        return ConnectionState::Gone;
    }
    return (waiter.revents & POLLOUT) != 0 ? ConnectionState::Ready : ConnectionState::Connecting;
}
