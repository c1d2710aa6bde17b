/*
 * Builds the whole site from its options and runs it. The constructor only wires the objects
 * together; Start then sets the clock offset, seeds an empty market, starts the server, prints how
 * to connect and, for the demo seed, may start the other bidders. Stop ends the bidders and then
 * the server, and the destructor calls it too.
 */
#include "SiteApp.h"

#include "DbFolder.h"
#include "SecureRandom.h"
#include "Seed.h"

#include <iostream>
#include <mutex>
#include <utility>

namespace {

void LogLine(const std::string& line) {
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    std::cerr << line << '\n';
}

} // namespace

// The members are built in the order the class declares them, and later ones refer to earlier
// ones: the market to the store and clock, the router to the market and fault modes. Reordering
// the declarations would break this.
SiteApp::SiteApp(const SiteOptions& options, SiteClock::WallSource wall)
    : m_options(options),
      m_token(options.adminToken.empty() ? SecureRandomHex(16) : options.adminToken),
      m_store(std::make_unique<Store>(WithParentFolder(options.db))),
      m_clock(std::make_unique<SiteClock>(options.clockRate, std::move(wall))),
      m_market(std::make_unique<Market>(*m_store, *m_clock)),
      m_router(std::make_unique<Router>(*m_market, m_faults, m_token)) {
    ServerOptions server;
    server.ip = options.ip;
    server.port = options.port;
    // Zero or less leaves the default from ServerOptions in place, here and for the connection
    // limit.
    if (options.requestTimeoutMs > 0) {
        server.requestTimeoutMs = options.requestTimeoutMs;
    }
    if (options.maxConnections > 0) {
        server.maxConnections = options.maxConnections;
    }
    if (!options.quiet) {
        server.log = LogLine;
    }
    server.faults = &m_faults;
    m_server = std::make_unique<HttpServer>(server, *m_router);
}

SiteApp::~SiteApp() {
    Stop();
}

void SiteApp::Start(std::ostream& out) {
    std::string demoUser, demoPassword;
    // Before the seed, whose end times count from the site's clock.
    if (m_options.clockSkewMs) {
        m_market->SetClockOffsetMs(*m_options.clockSkewMs);
    }
    const bool seeding = !m_options.seed.empty() && m_market->Empty();
    if (!m_options.seed.empty() && !seeding && !m_options.quiet) {
        LogLine("seed skipped: the database already holds users or items");
    }
    if (seeding && m_options.seed == "demo") {
        const DemoSeed demo = MakeDemoSeed(m_options.demoPassword);
        LoadSeed(*m_market, demo.catalogue);
        demoUser = demo.user;
        demoPassword = demo.password;
    } else if (seeding) {
        LoadSeedFile(*m_market, m_options.seed);
    }
    m_server->Start();
    // The port is asked of the server, since with port 0 in the options the system picks the real
    // one.
    out << "listening on " << m_options.ip << ":" << m_server->Port() << std::endl;
    if (m_options.adminToken.empty()) {
        out << "admin token: " << m_token << std::endl;
    } else {
        out << "admin token: as given with --admin-token" << std::endl;
    }
    if (!demoUser.empty()) {
        out << "demo user: " << demoUser << " / password: " << demoPassword << std::endl;
    }
    if (m_options.seed == "demo" && m_options.activity) {
        std::vector<std::string> bidders;
        for (const std::string& id : m_market->UserIds()) {
            if (id != "sniper") {
                bidders.push_back(id);
            }
        }
        // Converts site milliseconds to wall milliseconds: at rate 10, 20000 becomes 2001. The
        // added 1 keeps a pause above zero at very high rates.
        const auto scale = [this](double ms) {
            return static_cast<std::int64_t>(ms / m_options.clockRate) + 1;
        };
        m_activity =
            std::make_unique<MarketActivity>(*m_market, bidders, scale(20000), scale(90000));
        m_activity->Start();
    }
}

void SiteApp::Stop() {
    if (m_activity) {
        m_activity->Stop();
    }
    if (m_server) {
        m_server->Stop();
    }
}
