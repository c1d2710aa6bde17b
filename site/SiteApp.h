#pragma once

#include "FaultModes.h"
#include "HttpServer.h"
#include "Market.h"
#include "MarketActivity.h"
#include "Router.h"
#include "SiteClock.h"
#include "SiteOptions.h"
#include "Store.h"

#include <memory>
#include <ostream>
#include <string>

// The whole site, wired together: store, clock, market, router, server and the demo
// market's other bidders. Tests start one in-process on port 0, with a wall clock of their own.
class SiteApp final {
public:
    explicit SiteApp(const SiteOptions& options, SiteClock::WallSource wall = {});
    ~SiteApp();
    SiteApp(const SiteApp&) = delete;
    SiteApp& operator=(const SiteApp&) = delete;

    // Seeds (an empty store only), starts listening and writes the start lines to out:
    // 'listening on IP:PORT' first, then the admin token and the demo user.
    void Start(std::ostream& out);
    void Stop();

    std::uint16_t Port() const { return m_server->Port(); }
    const std::string& AdminToken() const { return m_token; }
    Market& GetMarket() { return *m_market; }
    FaultModes& Faults() { return m_faults; }
    SiteClock& GetClock() { return *m_clock; }
    const HttpServer& Server() const { return *m_server; }

private:
    SiteOptions m_options;
    std::string m_token;
    std::unique_ptr<Store> m_store;
    std::unique_ptr<SiteClock> m_clock;
    std::unique_ptr<Market> m_market;
    FaultModes m_faults;
    std::unique_ptr<Router> m_router;
    std::unique_ptr<HttpServer> m_server;
    std::unique_ptr<MarketActivity> m_activity;
};
