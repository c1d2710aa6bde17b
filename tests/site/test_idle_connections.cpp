// Connections that open and then say nothing (a port scanner, a stalled client, an
// attack): however many there are, a new client is still answered, and when the
// connections run out the idle ones are dropped first, never one being served.
#include "LoopbackConnect.h"
#include "SiteTestKit.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

const std::string TimeShow = "/aw-cgi/eBayISAPI.dll?TimeShow";

// Open connections that send nothing, or only the start of a request line.
class IdleClients {
public:
    IdleClients(std::uint16_t port, int count) {
        for (int i = 0; i < count; ++i) {
            const int fd = LoopbackConnect(port, 200);
            if (fd < 0)
                break;
            if (i % 2 == 1)
                ::send(fd, "GET /", 5, MSG_NOSIGNAL);
            m_fds.push_back(fd);
        }
    }
    ~IdleClients() {
        for (int fd : m_fds)
            ::close(fd);
    }
    IdleClients(const IdleClients&) = delete;
    IdleClients& operator=(const IdleClients&) = delete;
    int Count() const { return static_cast<int>(m_fds.size()); }
    int At(int i) const { return m_fds.at(static_cast<std::size_t>(i)); }

private:
    std::vector<int> m_fds;
};

// Whether the server has closed this connection (within waitMs).
bool ClosedByServer(int fd, int waitMs) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, waitMs) <= 0)
        return false;
    char byte;
    return ::recv(fd, &byte, 1, MSG_DONTWAIT) <= 0;
}

TEST(IdleConnections, TwoThousandIdleConnectionsDoNotKeepANewClientWaiting) {
    // Idle connections that outlast the client's patience: only a site that answers
    // beside them, not after them, passes.
    SiteFixture site(ServerOptions{}.maxConnections, 120000);
    IdleClients idle(site.Port(), 2000);
    ASSERT_EQ(idle.Count(), 2000);
    const RawExchange reply = RawGet(site.Port(), TimeShow, 30000);
    EXPECT_FALSE(reply.timedOut);
    EXPECT_EQ(reply.data.rfind("HTTP/1.0 200", 0), 0u) << reply.data.substr(0, 80);
    EXPECT_NE(reply.data.find("Pacific Time"), std::string::npos);
    EXPECT_EQ(site.Server().IdleDropped(), 0u) << "room enough for all of them";
}

TEST(IdleConnections, WhenTheConnectionsRunOutTheLongestIdleGoFirst) {
    SiteFixture site(40);
    // One request held open by the site (being served), before the idle crowd arrives.
    ASSERT_EQ(
        site.Admin("/admin/faults/add?kind=TimeShow&mode=silent&hold_ms=30000").value("error", ""),
        "");
    const int served = LoopbackConnect(site.Port(), 200);
    ASSERT_GE(served, 0);
    const std::string request = "GET " + TimeShow + " HTTP/1.0\n\n";
    ::send(served, request.data(), request.size(), MSG_NOSIGNAL);
    ASSERT_FALSE(ClosedByServer(served, 300));

    IdleClients idle(site.Port(), 60);
    ASSERT_EQ(idle.Count(), 60);
    const RawExchange reply = RawGet(site.Port(), TimeShow, 10000);
    EXPECT_EQ(reply.data.rfind("HTTP/1.0 200", 0), 0u) << reply.data.substr(0, 80);
    EXPECT_GE(site.Server().IdleDropped(), 20u);
    EXPECT_TRUE(ClosedByServer(idle.At(0), 2000)) << "the oldest idle connection";
    EXPECT_FALSE(ClosedByServer(idle.At(idle.Count() - 1), 100)) << "the newest stays";
    EXPECT_FALSE(ClosedByServer(served, 100)) << "a connection being served is never dropped";
    ::close(served);
}

TEST(IdleConnections, TheIdleCloseFaultClosesAsManyAsItsCountThatSaidNothingInTime) {
    SiteFixture site;
    const auto faults = [&] { return site.Admin("/admin/faults")["faults"].size(); };
    EXPECT_NE(site.Admin("/admin/faults/add?kind=TimeShow&mode=idleclose").value("error", ""), "")
        << "it acts before any request has a kind";
    ASSERT_EQ(site.Admin("/admin/faults/add?mode=idleclose&hold_ms=50").value("error", ""), "");
    // A client that asks at once is served and leaves the fault waiting.
    EXPECT_EQ(RawGet(site.Port(), TimeShow, 10000).data.rfind("HTTP/1.0 200", 0), 0u);
    EXPECT_EQ(faults(), 1u);

    const int closed = LoopbackConnect(site.Port(), 200);
    const int kept = LoopbackConnect(site.Port(), 200);
    ASSERT_GE(closed, 0);
    ASSERT_GE(kept, 0);
    EXPECT_TRUE(ClosedByServer(closed, 10000));
    EXPECT_EQ(faults(), 0u) << "one connection was all it was for";
    // The other one, as idle, is still served.
    const std::string request = "GET " + TimeShow + " HTTP/1.0\n\n";
    ::send(kept, request.data(), request.size(), MSG_NOSIGNAL);
    pollfd p{kept, POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 10000), 1);
    char start[12] = {};
    EXPECT_EQ(::recv(kept, start, sizeof start, 0), static_cast<ssize_t>(sizeof start));
    EXPECT_EQ(std::string(start, sizeof start), "HTTP/1.0 200");
    ::close(closed);
    ::close(kept);
}

} // namespace
