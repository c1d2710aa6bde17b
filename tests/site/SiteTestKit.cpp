/*
 * Talks to the site over real loopback sockets, so tests see the bytes, resets and silences that a
 * client would see. An exchange connects, writes its text and hands the descriptor to ReadAll,
 * which collects the reply and closes the socket. The fixture runs the site inside the test
 * process with a wall clock read from its own atomic, and its Admin calls take the same socket
 * route with the token added to the query.
 */
#include "SiteTestKit.h"

#include "LoopbackConnect.h"
#include "Seed.h"

#include <cerrno>
#include <sstream>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int Connect(std::uint16_t port, int timeoutMs) {
    const int fd = LoopbackConnect(port, timeoutMs);
    if (fd < 0)
        throw std::runtime_error("connect");
    return fd;
}

RawExchange ReadAll(int fd, std::size_t stopAfter) {
    RawExchange out;
    char buffer[1024];
    for (;;) {
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got > 0) {
            out.data.append(buffer, static_cast<std::size_t>(got));
            ++out.chunks;
            // Checked after a whole receive, so the data may run past stopAfter by up to 1023
            // bytes; zero reads to the end.
            if (stopAfter > 0 && out.data.size() >= stopAfter)
                break;
            continue;
        }
        if (got == 0)
            break;
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            out.timedOut = true;
        else if (errno == ECONNRESET)
            out.reset = true;
        break;
    }
    ::close(fd);
    return out;
}

void SendText(int fd, const std::string& text) {
    std::size_t sent = 0;
    while (sent < text.size()) {
        // Without MSG_NOSIGNAL, writing to a connection the site has closed would end the test
        // process with SIGPIPE.
        const ssize_t n = ::send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += static_cast<std::size_t>(n);
    }
}

} // namespace

RawExchange RawGet(std::uint16_t port, const std::string& path, int timeoutMs,
                   std::size_t stopAfter) {
    const int fd = Connect(port, timeoutMs);
    SendText(fd, "GET ");
    SendText(fd, path);
    SendText(fd, " HTTP/1.0\n");
    SendText(fd, "\n");
    return ReadAll(fd, stopAfter);
}

RawExchange RawSend(std::uint16_t port, const std::string& bytes, int timeoutMs) {
    const int fd = Connect(port, timeoutMs);
    SendText(fd, bytes);
    return ReadAll(fd, 0);
}

std::string BodyOf(const std::string& reply) {
    const auto end = reply.find("\r\n\r\n");
    return end == std::string::npos ? "" : reply.substr(end + 4);
}

namespace {

SiteOptions FixtureOptions(int maxConnections, int requestTimeoutMs) {
    SiteOptions options;
    options.ip = "127.0.0.1";
    // Port 0 lets the system pick a free port; Port() tells which.
    options.port = 0;
    options.adminToken = SiteFixture::Token;
    options.quiet = true;
    options.activity = false;
    options.maxConnections = maxConnections;
    options.requestTimeoutMs = requestTimeoutMs;
    return options;
}

} // namespace

SiteFixture::SiteFixture(int maxConnections, int requestTimeoutMs)
    : m_app(FixtureOptions(maxConnections, requestTimeoutMs), [this] { return m_wallMs.load(); }) {
    std::ostringstream startLines; // the listening line and the token, which tests know already
    m_app.Start(startLines);
}

SiteFixture::~SiteFixture() {
    m_app.Stop();
}

void SiteFixture::Seed(const std::string& json) {
    LoadSeed(m_app.GetMarket(), nlohmann::json::parse(json));
}

nlohmann::json SiteFixture::Admin(const std::string& pathAndQuery) {
    const char* sep = pathAndQuery.find('?') == std::string::npos ? "?" : "&";
    const RawExchange reply = RawGet(Port(), pathAndQuery + sep + "token=" + Token);
    // The status is not looked at, so an error reply comes back as its JSON; an empty or non-JSON
    // body throws.
    return nlohmann::json::parse(BodyOf(reply.data));
}
