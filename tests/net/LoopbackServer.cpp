#include "LoopbackServer.h"

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int GiveUpMs = 10000; // a broken test fails instead of hanging

std::uint16_t BindLoopback(int fd) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = 0;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        throw std::runtime_error("bind failed");
    }
    socklen_t size = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    return ntohs(address.sin_port);
}

bool Readable(int fd) {
    pollfd waiter{fd, POLLIN, 0};
    return ::poll(&waiter, 1, GiveUpMs) > 0;
}

} // namespace

LoopbackServer::LoopbackServer(Script script) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    port_ = BindLoopback(listener_);
    ::listen(listener_, 4);
    thread_ = std::thread([this, script = std::move(script)] { Serve(script); });
}

LoopbackServer::~LoopbackServer() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    // Wakes a server still waiting for a client that never came.
    ::shutdown(listener_, SHUT_RDWR);
    thread_.join();
    ::close(listener_);
}

std::string LoopbackServer::Received() {
    std::lock_guard lock(mutex_);
    return received_;
}

void LoopbackServer::Signal() {
    {
        std::lock_guard lock(mutex_);
        ++signals_;
    }
    changed_.notify_all();
}

bool LoopbackServer::WaitReached() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(GiveUpMs),
                             [this] { return reached_; });
}

void LoopbackServer::WaitForSignal() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return signals_ > 0 || stopping_; });
    if (signals_ > 0) {
        --signals_;
    }
}

void LoopbackServer::MarkReached() {
    {
        std::lock_guard lock(mutex_);
        reached_ = true;
    }
    changed_.notify_all();
}

void LoopbackServer::Append(std::string_view bytes) {
    std::lock_guard lock(mutex_);
    received_ += bytes;
}

void LoopbackServer::Serve(const Script& script) {
    if (!Readable(listener_)) {
        return;
    }
    {
        std::lock_guard lock(mutex_);
        if (stopping_) {
            return;
        }
    }
    int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
        return;
    }
    // The request ends with an empty line.
    std::string request;
    char buffer[4096];
    while (request.find("\n\n") == std::string::npos && Readable(fd)) {
        ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) {
            break;
        }
        request.append(buffer, static_cast<std::size_t>(n));
    }
    Append(request);
    Connection connection(*this, fd);
    script(connection);
    ::close(fd);
}

bool LoopbackServer::Connection::Send(std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

void LoopbackServer::Connection::FinishAndDrain() {
    ::shutdown(fd_, SHUT_WR);
    DrainUntilClosed();
}

void LoopbackServer::Connection::DrainUntilClosed() {
    char buffer[4096];
    while (Readable(fd_)) {
        ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
        if (n <= 0) {
            return;
        }
        server_.Append(std::string_view(buffer, static_cast<std::size_t>(n)));
    }
}

UnusedPort::UnusedPort() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    port_ = BindLoopback(fd_);
}

UnusedPort::~UnusedPort() {
    ::close(fd_);
}

FullListener::FullListener() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    port_ = BindLoopback(listener_);
    ::listen(listener_, 0);
    filler_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port_);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(filler_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        throw std::runtime_error("filler connect failed");
    }
}

FullListener::~FullListener() {
    ::close(filler_);
    ::close(listener_);
}
