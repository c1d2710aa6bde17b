/*
 * Runs a one-thread HTTP server whose replies come from a test's handler. The constructors open a
 * listening socket and then start a thread on Serve, which accepts connections one after another
 * and hands each to Answer. Answer reads one request, asks the handler for the reply, records the
 * request and sends the reply back. The recorded list is shared with the test's thread, so it is
 * reached under m_mutex. Destruction stops the loop, joins the thread and then closes the
 * listener.
 */
#include "StandInDaemon.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <cstring>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

StandInDaemon::StandInDaemon(Handler handler) : m_handler(std::move(handler)) {
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &size) != 0 ||
        ::listen(m_listener, 8) != 0) {
        throw std::runtime_error("no loopback port for the stand-in daemon");
    }
    m_port = ntohs(address.sin_port);
    // Started last, once the socket listens and the port is known: a client may connect as soon as
    // the constructor returns.
    m_thread = std::thread([this] { Serve(); });
}

StandInDaemon::StandInDaemon(Handler handler, const std::string& socketPath)
    : m_handler(std::move(handler)) {
    m_listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path needs room for its terminating NUL, so a length equal to the array's size is
    // refused too.
    if (socketPath.size() >= sizeof address.sun_path) {
        throw std::runtime_error("socket path too long");
    }
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    if (m_listener < 0 ||
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_listener, 8) != 0) {
        throw std::runtime_error("no socket for the stand-in daemon");
    }
    m_thread = std::thread([this] { Serve(); });
}

// The flag is set before the shutdown, so that the woken accept finds it and the loop ends. The
// descriptor is closed after the join, while no thread can still be using its number.
StandInDaemon::~StandInDaemon() {
    m_stopping = true;
    ::shutdown(m_listener, SHUT_RDWR); // wakes the accept
    m_thread.join();
    ::close(m_listener);
}

std::vector<StandInDaemon::Request> StandInDaemon::Requests() {
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

void StandInDaemon::Serve() {
    while (!m_stopping) {
        const int connection = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) {
            continue;
        }
        Answer(connection);
        ::close(connection);
    }
}

void StandInDaemon::Answer(int connection) {
    std::string received;
    char buffer[4096];
    std::size_t headEnd = std::string::npos;
    std::size_t length = 0;
    Request request;
    while (true) {
        const ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
        // A client that closes or fails before its request is complete gets no reply and is not
        // recorded.
        if (got <= 0) {
            return;
        }
        received.append(buffer, static_cast<std::size_t>(got));
        if (headEnd == std::string::npos) {
            headEnd = received.find("\r\n\r\n");
            if (headEnd == std::string::npos) {
                continue;
            }
            std::size_t lineEnd = received.find("\r\n");
            const std::string first = received.substr(0, lineEnd);
            const std::size_t space = first.find(' ');
            request.method = first.substr(0, space);
            // For "GET /api/status HTTP/1.1" the spaces are at 3 and 15, so the target is the 11
            // characters from 4.
            request.target = first.substr(space + 1, first.rfind(' ') - space - 1);
            // lineEnd steps from one CRLF to the next. The last header's CRLF is the start of the
            // blank line, which is headEnd, and ends the loop.
            while (lineEnd < headEnd) {
                const std::size_t next = received.find("\r\n", lineEnd + 2);
                const std::string line = received.substr(lineEnd + 2, next - lineEnd - 2);
                const std::size_t colon = line.find(':');
                if (colon != std::string::npos) {
                    std::string name = line.substr(0, colon);
                    std::transform(name.begin(), name.end(), name.begin(),
                                   [](unsigned char c) { return std::tolower(c); });
                    request.headers[name] = line.substr(line.find_first_not_of(' ', colon + 1));
                }
                lineEnd = next;
            }
            if (const auto found = request.headers.find("content-length");
                found != request.headers.end()) {
                length = std::stoul(found->second);
            }
        }
        if (received.size() >= headEnd + 4 + length) {
            break;
        }
    }
    request.body = received.substr(headEnd + 4, length);
    const Reply reply = m_handler(request);
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        // Recorded before the reply goes out, so a client that has its answer finds its request in
        // Requests().
        m_requests.push_back(request);
    }
    const std::string answer = "HTTP/1.1 " + std::to_string(reply.status) +
                               " X\r\nContent-Type: application/json\r\nContent-Length: " +
                               std::to_string(reply.body.size()) + "\r\nConnection: close\r\n\r\n" +
                               reply.body;
    ::send(connection, answer.data(), answer.size(), MSG_NOSIGNAL);
}
