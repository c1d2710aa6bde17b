#include "TGetHtml.h"

#include "SocketConnect.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr int ChunkSize = 1024;
constexpr int ReceiveLimit = 50000;
// How often a pending connect looks whether the object is being destroyed.
constexpr int ConnectSliceMs = 100;

// Atomic because workers read these limits while another thread may set them.
std::atomic<int> receiveTimeoutMs{30000};
std::atomic<int> overallLimitMs{TGetHtml::DefaultOverallLimitMs};

void SendAll(int fd, const char* data, std::size_t size) {
    // The results are not examined: a failed send shows up on the first receive.
    while (size > 0) {
        // send may take only part of the data, hence the loop. MSG_NOSIGNAL makes a closed
        // connection return an error instead of raising SIGPIPE.
        ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) {
            continue;
        }
        if (sent <= 0) {
            return;
        }
        data += sent;
        size -= static_cast<std::size_t>(sent);
    }
}

void SetTimeout(int fd, int option, int ms) {
    timeval tv{};
    tv.tv_sec = ms / 1000;
    // The remainder goes into microseconds: 1500 ms becomes 1 s and 500000 us.
    tv.tv_usec = static_cast<suseconds_t>(ms % 1000) * 1000;
    ::setsockopt(fd, SOL_SOCKET, option, &tv, sizeof tv);
}

} // namespace

void TGetHtml::SetReceiveTimeoutMs(int ms) {
    // At least 1, because a socket time-out of zero means waiting without limit.
    receiveTimeoutMs.store(std::max(ms, 1));
}

int TGetHtml::ReceiveTimeoutMs() {
    return receiveTimeoutMs.load();
}

void TGetHtml::SetOverallLimitMs(int ms) {
    overallLimitMs.store(std::max(ms, 1));
}

int TGetHtml::OverallLimitMs() {
    return overallLimitMs.load();
}

int TGetHtml::MsLeft() const {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        m_deadline - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<long long>(left.count(), 0));
}

void TGetHtml::WipeRequestPath() {
    explicit_bzero(RequestPath, sizeof RequestPath);
}

void TGetHtml::TerminateRequest() {
    // The flag is set before the lock is taken: either Connect sees it before publishing its
    // socket, or the socket is already published and is shut down here. The flag is not reset, so
    // a request made before Start aborts that fetch too.
    m_terminate.store(true);
    std::lock_guard lock(m_socketMutex);
    if (m_socket >= 0) {
        ::shutdown(m_socket, SHUT_RDWR);
    }
}

TGetHtml::TGetHtml(const char* path, int serverChoice) : ServerChoice(serverChoice) {
    Reply[0] = '\0';
    std::size_t length = path ? std::strlen(path) : 0;
    // A longer path is cut to 399 characters to leave room for the terminator; a null path becomes
    // an empty one.
    length = std::min(length, RequestPathSize - 1);
    if (length > 0) {
        std::memcpy(RequestPath, path, length);
    }
    RequestPath[length] = '\0';
}

TGetHtml::~TGetHtml() {
    if (m_handed >= 0) {
        ::close(m_handed); // never started
    }
    if (!m_worker.joinable()) {
        return;
    }
    // Nobody reads this fetch any more: wake a worker blocked in connect or receive
    // instead of letting the caller's thread wait for the full time-out.
    m_closing.store(true);
    m_terminate.store(true);
    {
        std::lock_guard lock(m_socketMutex);
        if (m_socket >= 0) {
            ::shutdown(m_socket, SHUT_RDWR);
        }
    }
    m_worker.join();
}

void TGetHtml::UseConnection(int fd) {
    if (m_worker.joinable() || fd < 0) {
        return;
    }
    if (m_handed >= 0) {
        ::close(m_handed);
    }
    m_handed = fd;
}

void TGetHtml::Start() {
    Start({});
}

void TGetHtml::Start(std::function<void()> onFinished) {
    if (m_worker.joinable()) {
        return;
    }
    m_onFinished = std::move(onFinished);
    const SiteConfig& config = CurrentSiteConfig();
    m_server = ServerChoice == SecondaryServer ? config.secondary : config.primary;
    m_finished.store(false);
    m_deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(OverallLimitMs());
    m_started = std::chrono::steady_clock::now();
    // The worker owns the connection handed over, if any.
    m_worker = std::thread([this, handed = std::exchange(m_handed, -1)] { Run(handed); });
}

void TGetHtml::Run(int handed) {
    Reply[0] = '\0';
    const int timeoutMs = std::min(ReceiveTimeoutMs(), MsLeft());
    int fd = -1;
    if (handed >= 0) {
        fd = AdoptConnection(handed, timeoutMs);
        UsedOpenConnection = fd >= 0;
    }
    if (fd < 0 && FetchStatus != FetchAborted) {
        fd = Connect(timeoutMs);
    }
    if (fd >= 0) {
        Receive(fd);
    }
    TotalMs = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now() - m_started)
                                   .count());
    m_finished.store(true);
    if (m_onFinished) {
        m_onFinished();
    }
}

// Returns a connected, blocking socket, or -1 with FetchStatus left at FetchFailed.
int TGetHtml::Connect(int timeoutMs) {
    const int fd = StartConnect(m_server);
    if (fd < 0 || !Register(fd)) {
        return -1;
    }
    return FinishConnect(fd, timeoutMs);
}

// The connection opened ahead of the request, once it is known to be usable (its
// handshake finished if it was still on its way); -1 when it failed or the server closed
// it meanwhile, and the fetch connects anew.
int TGetHtml::AdoptConnection(int fd, int timeoutMs) {
    if (!Register(fd)) {
        return -1;
    }
    switch (CheckConnection(fd)) {
    case ConnectionState::Ready:
        return MakeBlocking(fd);
    case ConnectionState::Connecting:
        return FinishConnect(fd, timeoutMs);
    case ConnectionState::Gone:
        break;
    }
    ReleaseSocket(fd);
    return -1;
}

// Makes fd the socket that a termination request shuts down; false (fd closed) when the
// fetch is already being ended.
bool TGetHtml::Register(int fd) {
    std::lock_guard lock(m_socketMutex);
    if (m_closing.load() || m_terminate.load()) {
        ::close(fd);
        if (m_terminate.load()) {
            FetchStatus = FetchAborted;
        }
        return false;
    }
    m_socket = fd;
    return true;
}

int TGetHtml::FinishConnect(int fd, int timeoutMs) {
    // A black-holed address must not hang the fetch for the kernel's minutes.
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    int result = -1;
    while (!m_closing.load() && !m_terminate.load()) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            break;
        }
        pollfd waiter{fd, POLLOUT, 0};
        int ready =
            ::poll(&waiter, 1, static_cast<int>(std::min<long long>(left.count(), ConnectSliceMs)));
        if (ready < 0 && errno != EINTR) {
            break;
        }
        if (ready > 0) {
            int error = 0;
            socklen_t size = sizeof error;
            ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size);
            result = error == 0 ? 0 : -1;
            break;
        }
    }
    if (result != 0) {
        ReleaseSocket(fd);
        if (m_terminate.load()) {
            FetchStatus = FetchAborted;
        }
        return -1;
    }
    return MakeBlocking(fd);
}

int TGetHtml::MakeBlocking(int fd) {
    int flags = ::fcntl(fd, F_GETFL);
    ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    SetTimeout(fd, SO_RCVTIMEO, ReceiveTimeoutMs());
    SetTimeout(fd, SO_SNDTIMEO, ReceiveTimeoutMs());
    return fd;
}

void TGetHtml::Receive(int fd) {
    // One write, so the request leaves in one segment: small writes after the first would
    // wait for its acknowledgement, and a snipe's moment would move with it.
    char request[RequestPathSize + 16];
    const std::size_t pathLength = ::strnlen(RequestPath, RequestPathSize - 1);
    std::memcpy(request, "GET ", 4);
    std::memcpy(request + 4, RequestPath, pathLength);
    std::memcpy(request + 4 + pathLength, " HTTP/1.0\n\n", 11);
    // At most 4 + 399 + 11 = 414 bytes, which fits the 416 of request; the terminator is not sent.
    SendAll(fd, request, 4 + pathLength + 11);
    explicit_bzero(request, sizeof request); // the path may hold the password
    SendMs = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                  std::chrono::steady_clock::now() - m_started)
                                  .count());

    // length counts the text kept in Reply, count the raw bytes received. They part when a chunk
    // holds a NUL or Reply is full.
    std::size_t length = 0;
    int count = 0;
    FetchResult status = FetchFailed;
    char chunk[ChunkSize];
    for (;;) {
        // Each wait is the idle limit, cut to what is left of the overall limit.
        const int left = MsLeft();
        if (left <= 0) {
            status = FetchTimedOut;
            break;
        }
        SetTimeout(fd, SO_RCVTIMEO, std::min(ReceiveTimeoutMs(), left));
        ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n > 0) {
            if (FirstByteMs < 0) {
                FirstByteMs =
                    static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                         std::chrono::steady_clock::now() - m_started)
                                         .count());
            }
            // Text only: a NUL ends what this chunk adds.
            std::size_t text = ::strnlen(chunk, static_cast<std::size_t>(n));
            // One byte stays free for the terminator: with 49900 characters held, room is 99 and
            // the rest of the chunk is dropped.
            std::size_t room = ReplySize - 1 - length;
            std::size_t take = std::min(text, room);
            std::memcpy(Reply + length, chunk, take);
            length += take;
            Reply[length] = '\0';
            if (m_terminate.load()) {
                ReleaseSocket(fd);
                FetchStatus = FetchAborted;
                return;
            }
            count += static_cast<int>(n);
            if (count >= ReceiveLimit) {
                status = FetchDone;
                break;
            }
            continue;
        }
        // Checked before n == 0, because recv also returns 0 on a socket that was shut down, which
        // would pass for a complete reply.
        if (m_terminate.load()) {
            // Woken by TerminateRequest: the socket was shut down under the receive.
            ReleaseSocket(fd);
            FetchStatus = FetchAborted;
            return;
        }
        if (n == 0) {
            status = FetchDone;
            break;
        }
        if (errno == EINTR) {
            continue;
        }
        // On a blocking socket these mean that SO_RCVTIMEO ran out; other errors leave the status
        // at FetchFailed.
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            status = FetchTimedOut;
        }
        break;
    }
    ReleaseSocket(fd);
    BytesReceived = count;
    FetchStatus = status;
}

void TGetHtml::ReleaseSocket(int fd) {
    // Closing under the lock keeps TerminateRequest from shutting down a number the system has
    // since given to another descriptor.
    std::lock_guard lock(m_socketMutex);
    m_socket = -1;
    ::close(fd);
}
