/*
 * Gives the fetch tests real TCP peers on the loopback interface. A LoopbackServer listens before
 * its constructor returns, then Serve, on its own thread, takes one client, stores its request and
 * runs the script. Test and script share the received text, a signal count and two flags, all
 * under one mutex, with one condition variable to announce changes. The destructor sets the stop
 * flag, wakes the thread and joins it. FullListener needs no thread, as it only occupies its own
 * queue.
 */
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
    // Port 0 lets the system pick a free port, which getsockname then reads back.
    address.sin_port = 0;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        throw std::runtime_error("bind failed");
    }
    socklen_t size = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    return ntohs(address.sin_port);
}

// Also true at end of stream or on a socket error, so the call that follows must handle zero and
// negative results. False means ten quiet seconds or a failed poll.
bool Readable(int fd) {
    pollfd waiter{fd, POLLIN, 0};
    return ::poll(&waiter, 1, GiveUpMs) > 0;
}

} // namespace

LoopbackServer::LoopbackServer(Script script) {
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    m_port = BindLoopback(m_listener);
    ::listen(m_listener, 4);
    m_thread = std::thread([this, script = std::move(script)] { Serve(script); });
}

LoopbackServer::~LoopbackServer() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    // Wakes a server still waiting for a client that never came.
    ::shutdown(m_listener, SHUT_RDWR);
    // The thread must be gone before the listener is closed, since it still uses that descriptor.
    m_thread.join();
    ::close(m_listener);
}

std::string LoopbackServer::Received() {
    std::lock_guard lock(m_mutex);
    return m_received;
}

void LoopbackServer::Signal() {
    {
        std::lock_guard lock(m_mutex);
        ++m_signals;
    }
    m_changed.notify_all();
}

bool LoopbackServer::WaitReached() {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(GiveUpMs),
                              [this] { return m_reached; });
}

void LoopbackServer::WaitForSignal() {
    std::unique_lock lock(m_mutex);
    // Signals are counted, so one sent before the script waits is not lost, and two let two waits
    // pass. Stopping releases the wait without using up a signal.
    m_changed.wait(lock, [this] { return m_signals > 0 || m_stopping; });
    if (m_signals > 0) {
        --m_signals;
    }
}

void LoopbackServer::MarkReached() {
    {
        std::lock_guard lock(m_mutex);
        m_reached = true;
    }
    m_changed.notify_all();
}

void LoopbackServer::Append(std::string_view bytes) {
    std::lock_guard lock(m_mutex);
    m_received += bytes;
}

void LoopbackServer::Serve(const Script& script) {
    if (!Readable(m_listener)) {
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        // The destructor's shutdown makes the listener readable too; the flag tells that from a
        // client.
        if (m_stopping) {
            return;
        }
    }
    int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
        return;
    }
    // The request ends with an empty line.
    std::string request;
    char buffer[4096];
    // Searches all the text so far, so an empty line split between two reads is still found.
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
        // May take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a vanished client
        // into an error result; SIGPIPE would end the test program.
        ssize_t sent = ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

void LoopbackServer::Connection::FinishAndDrain() {
    ::shutdown(m_fd, SHUT_WR);
    DrainUntilClosed();
}

void LoopbackServer::Connection::DrainUntilClosed() {
    char buffer[4096];
    while (Readable(m_fd)) {
        ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
        if (n <= 0) {
            return;
        }
        m_server.Append(std::string_view(buffer, static_cast<std::size_t>(n)));
    }
}

FullListener::FullListener() {
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port must be known before the filler can connect to it. On Linux a backlog of 0 still
    // holds one finished connection, and the filler takes that place.
    m_port = BindLoopback(m_listener);
    ::listen(m_listener, 0);
    m_filler = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(m_port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(m_filler, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        throw std::runtime_error("filler connect failed");
    }
}

FullListener::~FullListener() {
    ::close(m_filler);
    ::close(m_listener);
}
