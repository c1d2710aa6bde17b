#pragma once

#include "HttpServer.h"
#include "ScopedTimeZone.h"
#include "SiteApp.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

// What a raw client saw of one exchange.
struct RawExchange {
    std::string data;
    bool reset = false;    // the connection was reset (ECONNRESET)
    bool timedOut = false; // no more data within the receive time-out, connection open
    int chunks = 0;        // number of receives that returned data
};

// Sends exactly what the program sends: "GET ", path, " HTTP/1.0\n", "\n" as four
// writes, then reads until the server closes, resets or is silent for timeoutMs.
// stopAfter > 0 stops reading once that many bytes have arrived.
RawExchange RawGet(std::uint16_t port, const std::string& path, int timeoutMs = 5000,
                   std::size_t stopAfter = 0);

// Sends the given bytes as they are and reads the whole answer.
RawExchange RawSend(std::uint16_t port, const std::string& bytes, int timeoutMs = 5000);

// The site on a loopback port, with its state in memory, a wall clock that only moves when
// told, and the TZ of the program's users set to Pacific time, so that site texts read back
// exactly.
class SiteFixture {
public:
    static constexpr std::int64_t StartWallMs = 1'750'000'000'000; // June 2025, PDT
    static constexpr const char* Token = "test-admin-token";

    explicit SiteFixture(int maxConnections = ServerOptions{}.maxConnections,
                         int requestTimeoutMs = 2000);
    ~SiteFixture();

    std::uint16_t Port() const { return m_app.Port(); }
    const HttpServer& Server() const { return m_app.Server(); }
    Market& GetMarket() { return m_app.GetMarket(); }
    FaultModes& Faults() { return m_app.Faults(); }
    void AdvanceWall(std::int64_t ms) { m_wallMs += ms; }
    std::int64_t WallMs() const { return m_wallMs.load(); }
    std::int64_t Now() { return m_app.GetClock().NowSeconds(); }

    // Seeds from JSON text; throws on a bad seed.
    void Seed(const std::string& json);
    nlohmann::json Admin(const std::string& pathAndQuery);

private:
    // Declared before the site, which reads them from its first moment.
    ScopedTimeZone m_zone{"America/Los_Angeles"};
    std::atomic<std::int64_t> m_wallMs{StartWallMs};
    SiteApp m_app;
};

// The body of a raw reply (after the blank line), or empty.
std::string BodyOf(const std::string& reply);
