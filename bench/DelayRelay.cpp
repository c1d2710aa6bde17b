/*
 * Accepts connections on a loopback port and passes their bytes on to the target port after a
 * randomly varied delay. One background thread does all the relaying: each round it sleeps in
 * poll, accepts, reads what has arrived into per-direction queues with a due time, and then sends
 * the chunks that are due. A close travels through the same queue as an empty chunk, so it arrives
 * after the data before it. The constructor starts the thread and the destructor wakes and joins
 * it, so the queues need no lock.
 */
#include "DelayRelay.h"

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <deque>
#include <fcntl.h>
#include <memory>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <random>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Chunk {
    Clock::time_point due;
    std::string bytes; // empty: the sender closed its side
};

// One direction of a relayed connection.
struct Direction {
    int from = -1;
    int to = -1;
    bool readDone = false;  // the sender closed; nothing more to read
    bool writeDone = false; // its close was passed on
    std::deque<Chunk> queue;
    Clock::time_point lastDue{};
};

// Both directions use the same two sockets crosswise: up.from is down.to, and up.to is down.from.
// Closing the pair in up therefore closes everything, and closing down's pair as well would close
// each descriptor twice.
struct Link {
    Direction up;   // program -> site
    Direction down; // site -> program
    ~Link() {
        ::close(up.from);
        ::close(up.to);
    }
};

// Without this, small chunks could be held back by Nagle's algorithm, which would add to the delay
// being simulated.
void NoDelay(int fd) {
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

int ConnectLoopback(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 &&
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void WriteAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // send may take only part of the bytes, hence the loop; MSG_NOSIGNAL turns a closed peer
        // into an error return instead of a SIGPIPE that ends the process.
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0) {
            return; // the other side has gone: the rest is dropped, as a network would
        }
        done += static_cast<std::size_t>(n);
    }
}

} // namespace

DelayRelay::DelayRelay(std::uint16_t targetPort, int delayMs, int jitterMs)
    : m_target(targetPort), m_delayMs(delayMs), m_jitterMs(jitterMs) {
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // Port 0 lets the system pick a free port, which getsockname then reads back into address.
    address.sin_port = 0;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (m_listen < 0 ||
        ::bind(m_listen, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_listen, 64) != 0 ||
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &size) != 0 ||
        ::pipe2(m_wake, O_CLOEXEC) != 0) {
        return;
    }
    // Set only after every step has succeeded, so a zero port means the relay did not start. It is
    // written before the thread exists.
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { Run(); });
}

DelayRelay::~DelayRelay() {
    // The flag must be set before the byte is written: the byte ends the poll, and the loop then
    // has to find m_stop true.
    m_stop = true;
    if (m_wake[1] >= 0) {
        const char byte = 0;
        [[maybe_unused]] const ssize_t n = ::write(m_wake[1], &byte, 1);
    }
    if (m_thread.joinable()) {
        m_thread.join();
    }
    // Closed only after the join, because the thread polls these descriptors. This also cleans up
    // after a constructor that returned early.
    for (const int fd : {m_listen, m_wake[0], m_wake[1]}) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
}

void DelayRelay::Run() {
    // The fixed seed gives the same sequence of jitter values in every run.
    std::mt19937 random(20261225);
    // Needs a jitter that is not negative, since the lower bound may not exceed the upper one.
    std::uniform_int_distribution<int> jitter(-m_jitterMs, m_jitterMs);
    // Held by pointer so that the Direction pointers in readers stay valid when an accepted link
    // makes this vector grow in the same round.
    std::vector<std::unique_ptr<Link>> links;
    std::vector<char> buffer(65536);
    while (!m_stop) {
        // The next chunk due decides how long poll may sleep.
        Clock::time_point next = Clock::now() + std::chrono::seconds(1);
        // These two entries come first, so readers[i] belongs to fds[i + 2]; both vectors must be
        // filled in step.
        std::vector<pollfd> fds{{m_listen, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        std::vector<Direction*> readers;
        for (const auto& link : links) {
            for (Direction* d : {&link->up, &link->down}) {
                if (!d->queue.empty()) {
                    next = std::min(next, d->queue.front().due);
                }
                if (!d->readDone) {
                    fds.push_back({d->from, POLLIN, 0});
                    readers.push_back(d);
                }
            }
        }
        const auto wait =
            std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now()).count();
        ::poll(fds.data(), fds.size(), static_cast<int>(std::max<long long>(wait, 0)));
        const Clock::time_point now = Clock::now();
        if ((fds[0].revents & POLLIN) != 0) {
            const int client = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            const int site = client >= 0 ? ConnectLoopback(m_target) : -1;
            if (site >= 0) {
                NoDelay(client);
                NoDelay(site);
                auto link = std::make_unique<Link>();
                link->up.from = link->down.to = client;
                link->up.to = link->down.from = site;
                links.push_back(std::move(link));
            } else if (client >= 0) {
                ::close(client);
            }
        }
        for (std::size_t i = 0; i < readers.size(); ++i) {
            if ((fds[i + 2].revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
                continue;
            }
            Direction& d = *readers[i];
            const ssize_t n = ::recv(d.from, buffer.data(), buffer.size(), 0);
            Chunk chunk;
            chunk.due =
                std::max(now + std::chrono::milliseconds(m_delayMs + jitter(random)), d.lastDue);
            // Keeps the order: with a delay of 50 and a jitter of 20, a chunk read at 0 may be due
            // at 70, and one read at 10 that draws -20 would be due at 40 but is raised to 70.
            d.lastDue = chunk.due;
            if (n > 0) {
                chunk.bytes.assign(buffer.data(), static_cast<std::size_t>(n));
            } else {
                // An error counts as a close too. The direction is no longer polled, as a closed
                // socket would report ready every time.
                d.readDone = true;
            }
            d.queue.push_back(std::move(chunk));
        }
        for (const auto& link : links) {
            for (Direction* d : {&link->up, &link->down}) {
                while (!d->queue.empty() && d->queue.front().due <= Clock::now()) {
                    if (d->queue.front().bytes.empty()) {
                        ::shutdown(d->to, SHUT_WR);
                        // Only the sending half was shut down, so the opposite direction can still
                        // deliver; the link is erased, and its sockets closed, once both have
                        // passed on their close.
                        d->writeDone = true;
                    } else {
                        WriteAll(d->to, d->queue.front().bytes);
                    }
                    d->queue.pop_front();
                }
            }
        }
        links.erase(std::remove_if(links.begin(), links.end(),
                                   [](const std::unique_ptr<Link>& link) {
                                       return link->up.writeDone && link->down.writeDone;
                                   }),
                    links.end());
    }
}
