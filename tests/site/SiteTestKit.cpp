#include "SiteTestKit.h"

#include "LoopbackConnect.h"
#include "Seed.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>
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

SiteFixture::SiteFixture(int maxConnections, int requestTimeoutMs) {
    if (const char* tz = std::getenv("TZ")) {
        m_hadTz = true;
        m_oldTz = tz;
    }
    ::setenv("TZ", "America/Los_Angeles", 1);
    ::tzset();
    m_store = std::make_unique<Store>(":memory:");
    m_clock = std::make_unique<SiteClock>(1.0, [this] { return m_wallMs.load(); });
    m_market = std::make_unique<Market>(*m_store, *m_clock);
    m_router = std::make_unique<Router>(*m_market, m_faults, Token);
    ServerOptions options;
    options.requestTimeoutMs = requestTimeoutMs;
    options.maxConnections = maxConnections;
    m_server = std::make_unique<HttpServer>(options, *m_router);
    m_server->Start();
}

SiteFixture::~SiteFixture() {
    m_server->Stop();
    if (m_hadTz)
        ::setenv("TZ", m_oldTz.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
}

void SiteFixture::Seed(const std::string& json) {
    LoadSeed(*m_market, nlohmann::json::parse(json));
}

nlohmann::json SiteFixture::Admin(const std::string& pathAndQuery) {
    const char* sep = pathAndQuery.find('?') == std::string::npos ? "?" : "&";
    const RawExchange reply = RawGet(Port(), pathAndQuery + sep + "token=" + Token);
    return nlohmann::json::parse(BodyOf(reply.data));
}
