/*
 * Keeps one TCP socket to the server connected ahead of use, until it is handed over. Start
 * launches a worker that connects, publishes the socket in m_fd and waits in Watch; a lost socket
 * is closed and replaced until MostOpens is reached. Take and the destructor both set m_ending
 * under m_mutex and then write to the wake pipe, so the worker's poll returns and it leaves.
 * Whoever moves m_fd out under the mutex owns the socket.
 */
#include "PreopenedConnection.h"

#include "SocketConnect.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace {

// A handshake that has not finished by then is given up and replaced.
constexpr int ConnectLimitMs = 10000;

} // namespace

PreopenedConnection::PreopenedConnection(const SiteAddress& server, std::function<void()> onChange)
    : m_server(server), m_onChange(std::move(onChange)) {
    if (::pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        m_wake[0] = m_wake[1] = -1;
    }
}

PreopenedConnection::~PreopenedConnection() {
    {
        std::lock_guard lock(m_mutex);
        m_ending = true;
    }
    if (m_wake[1] >= 0) {
        const char byte = 0;
        [[maybe_unused]] const ssize_t written = ::write(m_wake[1], &byte, 1);
    }
    // Joined without holding m_mutex, which the worker needs to see m_ending; m_fd is closed only
    // afterwards, when the worker's poll can no longer use it.
    if (m_worker.joinable()) {
        m_worker.join();
    }
    if (m_fd >= 0) {
        ::close(m_fd);
    }
    for (const int fd : m_wake) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
}

void PreopenedConnection::Start() {
    if (m_worker.joinable()) {
        return;
    }
    if (m_wake[0] < 0) {
        SetState(State::Failed);
        return;
    }
    m_worker = std::thread([this] { Run(); });
}

PreopenedConnection::State PreopenedConnection::GetState() const {
    std::lock_guard lock(m_mutex);
    return m_state;
}

int PreopenedConnection::Opens() const {
    std::lock_guard lock(m_mutex);
    return m_opens;
}

// Moving m_fd out and setting m_ending under one lock keeps the worker from closing a socket the
// caller now owns. A call before a socket is published returns -1, and Run then closes the one it
// was making.
int PreopenedConnection::Take() {
    int fd = -1;
    {
        std::lock_guard lock(m_mutex);
        m_ending = true;
        fd = std::exchange(m_fd, -1);
    }
    if (m_wake[1] >= 0) {
        const char byte = 0;
        [[maybe_unused]] const ssize_t written = ::write(m_wake[1], &byte, 1);
    }
    return fd;
}

void PreopenedConnection::SetState(State state) {
    {
        std::lock_guard lock(m_mutex);
        m_state = state;
    }
    // Called with the mutex released, so the callback may call GetState or Opens without deadlock.
    if (m_onChange) {
        m_onChange();
    }
}

void PreopenedConnection::Run() {
    for (;;) {
        const int fd = StartConnect(m_server);
        {
            std::lock_guard lock(m_mutex);
            if (m_ending) {
                if (fd >= 0) {
                    ::close(fd);
                }
                return;
            }
            ++m_opens;
            m_fd = fd;
        }
        if (fd >= 0) {
            SetState(State::Opening);
            if (!Watch(fd)) {
                return;
            }
        }
        // Failed or closed by the server: the socket is dropped unless it was taken.
        int opens = 0;
        {
            std::lock_guard lock(m_mutex);
            if (m_ending) {
                return;
            }
            if (m_fd >= 0) {
                ::close(m_fd);
                m_fd = -1;
            }
            opens = m_opens;
        }
        // A connect that failed at once counts too: with opens at 1 or 2 the loop tries again
        // without a pause, at 3 it gives up.
        if (opens >= MostOpens) {
            SetState(State::Failed);
            return;
        }
    }
}

bool PreopenedConnection::Watch(int fd) {
    bool connected = false;
    int waitedMs = 0;
    for (;;) {
        // While connecting, the handshake's end; once open, anything from the server: it
        // never speaks first, so that is a close, a reset or a refusal.
        pollfd waits[2] = {{fd, static_cast<short>(connected ? POLLIN | POLLRDHUP : POLLOUT), 0},
                           {m_wake[0], POLLIN, 0}};
        constexpr int SliceMs = 1000;
        const int ready = ::poll(waits, 2, SliceMs);
        if (ready < 0 && errno != EINTR) {
            return true;
        }
        {
            std::lock_guard lock(m_mutex);
            if (m_ending) {
                return false; // taken or being destroyed: the socket is no longer ours
            }
        }
        if (ready <= 0) {
            // A poll that ends with nothing ready counts as a full slice, so the tenth reaches the
            // 10000 ms limit and the socket is replaced.
            waitedMs += SliceMs;
            if (!connected && waitedMs >= ConnectLimitMs) {
                return true;
            }
            continue;
        }
        if (waits[0].revents == 0) {
            continue;
        }
        const ConnectionState state = CheckConnection(fd);
        if (state == ConnectionState::Gone) {
            return true;
        }
        if (state == ConnectionState::Ready && !connected) {
            connected = true;
            SetState(State::Open);
        }
    }
}
