#include "HttpServer.h"

#include "FaultPlayer.h"
#include "RequestReader.h"
#include "SocketIo.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <system_error>
#include <unistd.h>

namespace {

std::string PeerText(const sockaddr_in& address) {
    char ip[INET_ADDRSTRLEN] = "?";
    ::inet_ntop(AF_INET, &address.sin_addr, ip, sizeof ip);
    return std::string(ip) + ":" + std::to_string(ntohs(address.sin_port));
}

// Reads one request within the time limit; status 0 when it is complete, otherwise
// the status to answer with (408 for the time-out), or -1 when the peer went away.
int ReadRequest(int fd, RequestReader& reader, int timeoutMs, const std::atomic<bool>& stop) {
    const std::int64_t deadline = SocketIo::MonotonicMs() + timeoutMs;
    char buffer[4096];
    while (!stop.load()) {
        const std::int64_t left = deadline - SocketIo::MonotonicMs();
        if (left <= 0)
            return 408;
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left < 250 ? left : 250));
        if (ready < 0 && errno != EINTR)
            return -1;
        if (ready <= 0)
            continue;
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return -1;
        switch (reader.Feed(buffer, static_cast<std::size_t>(got))) {
        case RequestReader::State::Done:
            return 0;
        case RequestReader::State::Error:
            return reader.ErrorStatus();
        case RequestReader::State::NeedMore:
            break;
        }
    }
    return -1;
}

} // namespace

HttpServer::HttpServer(ServerOptions options, RequestHandler& handler)
    : m_options(std::move(options)), m_handler(handler) {}

HttpServer::~HttpServer() {
    Stop();
}

void HttpServer::Start() {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(m_options.port);
    if (::inet_pton(AF_INET, m_options.ip.c_str(), &address.sin_addr) != 1)
        throw std::runtime_error("not a numeric IPv4 address: " + m_options.ip);
    m_listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listenFd < 0)
        throw std::runtime_error("cannot create a socket");
    int on = 1;
    ::setsockopt(m_listenFd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (::bind(m_listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_listenFd, 512) != 0) {
        const std::string reason = std::strerror(errno);
        ::close(m_listenFd);
        m_listenFd = -1;
        throw std::runtime_error("cannot listen on " + m_options.ip + ":" +
                                 std::to_string(m_options.port) + ": " + reason);
    }
    socklen_t length = sizeof address;
    ::getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    m_acceptThread = std::thread([this] { AcceptLoop(); });
}

void HttpServer::Stop() {
    if (m_listenFd < 0)
        return;
    m_stopping = true;
    ::shutdown(m_listenFd, SHUT_RDWR);
    m_changed.notify_all();
    if (m_acceptThread.joinable())
        m_acceptThread.join();
    ::close(m_listenFd);
    m_listenFd = -1;
    std::unique_lock lock(m_mutex);
    for (const auto& [id, fd] : m_active)
        ::shutdown(fd, SHUT_RDWR);
    m_work.notify_all();
    m_changed.wait(lock, [this] { return m_active.empty() && m_workers == 0; });
}

void HttpServer::Worker() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        ++m_idle;
        m_work.wait_for(lock, std::chrono::seconds(10),
                        [this] { return !m_queue.empty() || m_stopping.load(); });
        --m_idle;
        if (m_queue.empty())
            break; // stopping, or idle too long
        Pending next = std::move(m_queue.front());
        m_queue.pop_front();
        lock.unlock();
        Serve(next.id, next.fd, std::move(next.peer));
        lock.lock();
    }
    // Nothing of this object is touched after the unlock that ends this scope.
    --m_workers;
    m_changed.notify_all();
}

void HttpServer::AcceptLoop() {
    while (!m_stopping.load()) {
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] {
                return m_stopping.load() ||
                       static_cast<int>(m_active.size()) < m_options.maxConnections;
            });
        }
        if (m_stopping.load())
            return;
        sockaddr_in peer{};
        socklen_t length = sizeof peer;
        const int fd =
            ::accept4(m_listenFd, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED || errno == EMFILE || errno == ENFILE ||
                errno == ENOBUFS || errno == ENOMEM) {
                if (errno != EINTR && errno != ECONNABORTED)
                    ::poll(nullptr, 0, 50); // out of descriptors: let connections finish
                continue;
            }
            return; // the listening socket was shut down
        }
        std::lock_guard lock(m_mutex);
        if (m_stopping.load()) {
            ::close(fd);
            return;
        }
        const std::uint64_t id = ++m_nextId;
        m_active.emplace(id, fd);
        m_queue.push_back({id, fd, PeerText(peer)});
        if (static_cast<int>(m_queue.size()) > m_idle) {
            try {
                std::thread([this] { Worker(); }).detach();
                ++m_workers;
            } catch (const std::system_error&) {
                if (m_workers == 0) {
                    m_queue.pop_back();
                    m_active.erase(id);
                    ::close(fd);
                }
            }
        }
        m_work.notify_one();
    }
}

void HttpServer::Deliver(int fd, const HttpReply& reply) {
    if (reply.fault) {
        PlayFault(fd, *reply.fault, reply.bytes, m_stopping);
        return;
    }
    SocketIo::SendAll(fd, reply.bytes);
    SocketIo::FinishGracefully(fd);
}

void HttpServer::Serve(std::uint64_t id, int fd, std::string peer) {
    RequestReader reader;
    const int status = ReadRequest(fd, reader, m_options.requestTimeoutMs, m_stopping);
    HttpReply reply;
    std::string requestText;
    if (status == 0) {
        reply = m_handler.Handle(reader.Request());
        const HttpRequest& request = reader.Request();
        requestText = request.method + " " + reply.logTarget +
                      (request.version.empty() ? "" : " " + request.version);
    } else if (status > 0) {
        reply = m_handler.Unreadable(status);
        requestText = "(unreadable request)";
    }
    const bool answered = status >= 0;
    if (answered)
        Deliver(fd, reply);
    if (answered && m_options.log) {
        std::string line = peer + " \"" + requestText + "\" " + std::to_string(reply.status) + " " +
                           std::to_string(reply.bytes.size());
        if (reply.fault)
            line += std::string(" fault=") + FaultModeName(reply.fault->mode);
        m_options.log(line);
    }
    // Closed under the lock, so that Stop never shuts down a number that a new
    // connection has reused.
    std::lock_guard lock(m_mutex);
    m_active.erase(id);
    ::close(fd);
    m_changed.notify_all();
}
