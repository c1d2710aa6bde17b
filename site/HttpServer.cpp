#include "HttpServer.h"

#include "FaultPlayer.h"
#include "SocketIo.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/socket.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace {

// Descriptors kept free for the database, the log and the workers' own needs.
constexpr long kSpareDescriptors = 64;
constexpr long kWantedDescriptors = 65536;
// A full server looks at the listening socket again after this long.
constexpr int kFullRetryMs = 50;

std::string PeerText(const sockaddr_in& address) {
    char ip[INET_ADDRSTRLEN] = "?";
    ::inet_ntop(AF_INET, &address.sin_addr, ip, sizeof ip);
    return std::string(ip) + ":" + std::to_string(ntohs(address.sin_port));
}

} // namespace

// Never lowers a limit. With a soft limit of 1024 and a hard one of 4096, asking for 65536 gives
// 4096. When setrlimit fails, the old value is returned, because limit is replaced only on
// success.
long RaiseDescriptorLimit(long wanted) {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) {
        return 1024;
    }
    const rlim_t target = std::min<rlim_t>(limit.rlim_max, static_cast<rlim_t>(wanted));
    if (limit.rlim_cur < target) {
        rlimit raised = limit;
        raised.rlim_cur = target;
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) {
            limit = raised;
        }
    }
    return limit.rlim_cur == RLIM_INFINITY ? wanted : static_cast<long>(limit.rlim_cur);
}

// The handler is kept by reference and called from worker threads, so it must outlive the server
// and cope with calls at the same time.
HttpServer::HttpServer(ServerOptions options, RequestHandler& handler)
    : m_options(std::move(options)), m_handler(handler) {}

// Needed even after a failure elsewhere: destroying a joinable thread ends the program, and
// detached workers still use this object. Stop returns at once when nothing is listening.
HttpServer::~HttpServer() {
    Stop();
}

// A limit of 1024 leaves 960 connections; 65536 leaves the configured maximum, 8192 by default.
// The floor of 16 keeps a tiny limit from giving zero or less.
int HttpServer::Capacity() const {
    const long byDescriptors = std::max<long>(m_descriptorLimit - kSpareDescriptors, 16);
    return static_cast<int>(std::min<long>(m_options.maxConnections, byDescriptors));
}

void HttpServer::Start() {
    // Comes before the poller starts, as Capacity reads the result there.
    m_descriptorLimit = RaiseDescriptorLimit(kWantedDescriptors);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(m_options.port);
    // Accepts dotted numbers only, no host names. Checked before the socket exists, so there is
    // nothing to close on this path.
    if (::inet_pton(AF_INET, m_options.ip.c_str(), &address.sin_addr) != 1) {
        throw std::runtime_error("not a numeric IPv4 address: " + m_options.ip);
    }
    // Non-blocking, so that the accept loop ends when no connection waits instead of hanging the
    // poller.
    m_listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (m_listenFd < 0) {
        throw std::runtime_error("cannot create a socket");
    }
    // Lets a restarted server bind while old connections on the port are still in TIME_WAIT.
    int on = 1;
    ::setsockopt(m_listenFd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (::bind(m_listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_listenFd, 4096) != 0) {
        // Saved first, since close may overwrite errno.
        const std::string reason = std::strerror(errno);
        ::close(m_listenFd);
        m_listenFd = -1;
        throw std::runtime_error("cannot listen on " + m_options.ip + ":" +
                                 std::to_string(m_options.port) + ": " + reason);
    }
    // With port 0 the system has chosen the number, and Port() can report it only after asking for
    // it here.
    socklen_t length = sizeof address;
    ::getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    m_pollThread = std::thread([this] { PollLoop(); });
}

// The order matters. The poller is joined before its socket is closed, and after the join nothing
// can add to m_serving, so the loop below reaches every connection still held.
void HttpServer::Stop() {
    if (m_listenFd < 0) {
        return;
    }
    m_stopping = true;
    // Wakes the poller, which closes the connections still being read.
    ::shutdown(m_listenFd, SHUT_RDWR);
    if (m_pollThread.joinable()) {
        m_pollThread.join();
    }
    ::close(m_listenFd);
    m_listenFd = -1;
    std::unique_lock lock(m_mutex);
    // Shut down, not closed: this wakes a worker blocked on the socket, while closing stays with
    // the worker that owns the number.
    for (const auto& [id, fd] : m_serving) {
        ::shutdown(fd, SHUT_RDWR);
    }
    m_work.notify_all();
    // Detached threads cannot be joined, so the count of workers takes the place of a join.
    // Anything still queued is taken by a worker and closed without a reply.
    m_changed.wait(lock, [this] { return m_serving.empty() && m_workers == 0; });
}

bool HttpServer::DropOldestIdle(std::map<std::uint64_t, Reading>& reading) {
    // Numbers grow with time: the first is the one that has waited longest.
    if (reading.empty()) {
        return false;
    }
    auto oldest = reading.begin();
    ::close(oldest->second.fd);
    reading.erase(oldest);
    --m_open;
    ++m_idleDropped;
    return true;
}

// Accepts one waiting connection; false when there is none (or no room for it now).
bool HttpServer::AcceptOne(std::map<std::uint64_t, Reading>& reading) {
    if (m_open.load() >= Capacity() && !DropOldestIdle(reading)) {
        return false; // every connection is being served: wait for one to finish
    }
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    int fd = ::accept4(m_listenFd, reinterpret_cast<sockaddr*>(&peer), &length,
                       SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0 && (errno == EMFILE || errno == ENFILE) && DropOldestIdle(reading)) {
        length = sizeof peer;
        fd = ::accept4(m_listenFd, reinterpret_cast<sockaddr*>(&peer), &length,
                       SOCK_CLOEXEC | SOCK_NONBLOCK);
    }
    if (fd < 0) {
        return errno == EINTR || errno == ECONNABORTED;
    }
    const std::uint64_t id = ++m_nextId;
    ++m_open;
    const std::int64_t now = SocketIo::MonotonicMs();
    reading.emplace(id, Reading{id, fd, PeerText(peer), now + m_options.requestTimeoutMs,
                                std::make_unique<RequestReader>(), now});
    return true;
}

std::int64_t HttpServer::CloseIdleOnPurpose(std::map<std::uint64_t, Reading>& reading,
                                            std::int64_t now) {
    std::int64_t next = now + 1000;
    const std::optional<std::int64_t> idleMs =
        m_options.faults != nullptr ? m_options.faults->IdleCloseMs() : std::nullopt;
    if (!idleMs) {
        return next;
    }
    for (auto it = reading.begin(); it != reading.end();) {
        const Reading& connection = it->second;
        if (connection.heard) {
            ++it;
            continue;
        }
        const std::int64_t closeAt = connection.acceptedMs + *idleMs;
        if (now < closeAt) {
            next = std::min(next, closeAt);
            ++it;
            continue;
        }
        if (!m_options.faults->TakeIdleClose()) {
            break; // its count ran out
        }
        if (m_options.log) {
            m_options.log(connection.peer + " closed idle fault=idleclose");
        }
        ::close(connection.fd);
        it = reading.erase(it);
        --m_open;
    }
    return next;
}

void HttpServer::PollLoop() {
    std::map<std::uint64_t, Reading> reading;
    std::vector<pollfd> waits;
    std::vector<std::uint64_t> ids;
    std::int64_t listenPausedUntil = 0;
    char buffer[4096];
    while (!m_stopping.load()) {
        const std::int64_t now = SocketIo::MonotonicMs();
        waits.clear();
        ids.clear();
        const bool listening = now >= listenPausedUntil;
        waits.push_back({m_listenFd, static_cast<short>(listening ? POLLIN : 0), 0});
        std::int64_t nextDeadline = CloseIdleOnPurpose(reading, now);
        for (const auto& [id, connection] : reading) {
            waits.push_back({connection.fd, POLLIN, 0});
            ids.push_back(id);
            nextDeadline = std::min(nextDeadline, connection.deadlineMs);
        }
        if (!listening) {
            nextDeadline = std::min(nextDeadline, listenPausedUntil);
        }
        const int timeout = static_cast<int>(std::max<std::int64_t>(nextDeadline - now, 0));
        const int ready = ::poll(waits.data(), waits.size(), timeout);
        if (ready < 0 && errno != EINTR) {
            break;
        }
        if (m_stopping.load()) {
            break;
        }
        for (std::size_t i = 1; i < waits.size(); ++i) {
            if (waits[i].revents == 0) {
                continue;
            }
            auto found = reading.find(ids[i - 1]);
            if (found == reading.end()) {
                continue; // dropped to make room in this round
            }
            Reading& connection = found->second;
            const ssize_t got = ::recv(connection.fd, buffer, sizeof buffer, 0);
            if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) {
                continue;
            }
            if (got <= 0) {
                ::close(connection.fd); // the peer went away without a request
                reading.erase(found);
                --m_open;
                continue;
            }
            connection.heard = true;
            const auto state = connection.reader->Feed(buffer, static_cast<std::size_t>(got));
            if (state == RequestReader::State::NeedMore) {
                continue;
            }
            const int status =
                state == RequestReader::State::Done ? 0 : connection.reader->ErrorStatus();
            Reading done = std::move(connection);
            reading.erase(found);
            Hand(std::move(done), status);
        }
        const std::int64_t after = SocketIo::MonotonicMs();
        for (auto it = reading.begin(); it != reading.end();) {
            if (after >= it->second.deadlineMs) {
                Reading late = std::move(it->second);
                it = reading.erase(it);
                Hand(std::move(late), 408);
            } else {
                ++it;
            }
        }
        if (listening && (waits[0].revents & POLLIN) != 0) {
            while (!m_stopping.load() && AcceptOne(reading)) {
            }
            if (m_open.load() >= Capacity() && reading.empty()) {
                listenPausedUntil = SocketIo::MonotonicMs() + kFullRetryMs;
            }
        }
        if ((waits[0].revents & (POLLERR | POLLHUP)) != 0) {
            break; // the listening socket was shut down
        }
    }
    for (auto& [id, connection] : reading) {
        ::close(connection.fd);
        --m_open;
    }
}

// Gives the connection from the poller to the workers. A status of 0 means a complete request,
// anything else the error to answer with.
void HttpServer::Hand(Reading&& connection, int status) {
    // The workers use blocking sockets with the fault modes' own timing.
    ::fcntl(connection.fd, F_SETFL, ::fcntl(connection.fd, F_GETFL) & ~O_NONBLOCK);
    std::lock_guard lock(m_mutex);
    // Entered while still queued, so that Stop can find the connection before a worker has taken
    // it.
    m_serving.emplace(connection.id, connection.fd);
    m_queue.push_back({connection.id, connection.fd, std::move(connection.peer), status,
                       std::move(connection.reader)});
    // A woken worker stays in m_idle until it gets the lock, so the queue's length is compared,
    // not just whether someone is idle. With one idle worker and two connections queued, a second
    // thread is started.
    if (static_cast<int>(m_queue.size()) > m_idle) {
        try {
            std::thread([this] { Worker(); }).detach();
            // Counted in time, although the thread is already running: it needs m_mutex, held
            // here, before it can do anything.
            ++m_workers;
        } catch (const std::system_error&) {
            // No new thread now: a running worker takes it when it is free; with none
            // running, the connection is closed unanswered.
            if (m_workers == 0) {
                ::close(m_queue.back().fd);
                // The back of the queue is still the connection pushed above, as the lock has been
                // held since.
                m_serving.erase(m_queue.back().id);
                m_queue.pop_back();
                --m_open;
            }
        }
    }
    m_work.notify_one();
}

void HttpServer::Worker() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        ++m_idle;
        m_work.wait_for(lock, std::chrono::seconds(10),
                        [this] { return !m_queue.empty() || m_stopping.load(); });
        --m_idle;
        // Looks at the queue and not at why the wait ended, so a connection queued just as the ten
        // seconds run out is still served.
        if (m_queue.empty()) {
            break; // stopping, or idle too long
        }
        Pending next = std::move(m_queue.front());
        m_queue.pop_front();
        // Serve may take as long as a fault's hold and locks m_mutex itself at its end, so the
        // lock cannot be kept across it.
        lock.unlock();
        Serve(std::move(next));
        lock.lock();
    }
    // Nothing of this object is touched after the unlock that ends this scope.
    --m_workers;
    m_changed.notify_all();
}

void HttpServer::Deliver(int fd, const HttpReply& reply) {
    if (reply.hold) {
        reply.hold(m_stopping);
    }
    if (reply.fault) {
        PlayFault(fd, *reply.fault, reply.bytes, m_stopping);
        return;
    }
    SocketIo::SendAll(fd, reply.bytes);
    SocketIo::FinishGracefully(fd);
}

void HttpServer::Serve(Pending pending) {
    HttpReply reply;
    std::string requestText;
    if (pending.status == 0) {
        const HttpRequest& request = pending.reader->Request();
        try {
            reply = m_handler.Handle(request);
        } catch (const std::exception&) {
            // A reply that cannot be built fails this request alone; the target is not
            // logged, as it may hold a password.
            reply = m_handler.Unreadable(500);
            reply.logTarget = "(reply failed)";
        }
        requestText = request.method + " " + reply.logTarget +
                      (request.version.empty() ? "" : " " + request.version);
    } else {
        reply = m_handler.Unreadable(pending.status);
        requestText = "(unreadable request)";
    }
    if (!m_stopping.load()) {
        Deliver(pending.fd, reply);
    }
    if (m_options.log) {
        std::string line = pending.peer + " \"" + requestText + "\" " +
                           std::to_string(reply.status) + " " + std::to_string(reply.bytes.size());
        if (reply.fault) {
            line += std::string(" fault=") + FaultModeName(reply.fault->mode);
        }
        m_options.log(line);
    }
    // Closed under the lock, so that Stop never shuts down a number that a new
    // connection has reused.
    std::lock_guard lock(m_mutex);
    m_serving.erase(pending.id);
    ::close(pending.fd);
    --m_open;
    m_changed.notify_all();
}
