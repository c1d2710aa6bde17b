// How long before the end each snipe reaches the site. A plain program that prints its
// figures: a real main window (offscreen, real timers) on a lotsentry-site of its own
// whose clock runs 2.6 s slow of this computer's, so the sync must find the fraction.
// Three paths to the site: loopback; a relay inside this program that holds every chunk
// 120 ms (give or take 15 ms) each way but accepts a connection at once; and kernel TCP
// with its real handshake between two network namespaces joined by a vde2 link that
// delays every frame 120 ms (give or take 10 ms) each way (root only: elsewhere it says
// so and runs the other two). On each path, after a clock sync over it, for each snipe
// offset (1, 3, 10 and 25 s) and for snipes with leads of their own (1 and 2 s while the
// offset is 10 s), it snipes 20 auctions ending a second apart, while update passes read
// slowly trickling item pages the whole time, so that most snipes
// fall due inside a pass's wait. The site's admin bid list gives each arrival in
// milliseconds on the site's clock. Every snipe must arrive exactly once, between its
// lead (the offset, or its own) minus 0.05 s and its lead before the end; the exit code
// says whether all did (in --quick, only whether each arrived exactly once).
//
//   bench_snipe_arrival            20 snipes per offset or lead, about fifteen minutes
//   bench_snipe_arrival --quick    2 snipes at offsets 1 and 3 s and an own lead of 2 s
//                                  (also any --benchmark_* option, as the test script
//                                  passes to every benchmark)
#include "AuctionStats.h"
#include "BidReplies.h"
#include "DelayRelay.h"
#include "Dialogs.h"
#include "EventWait.h"
#include "MonthlyLogs.h"
#include "NamespaceLink.h"
#include "SecretStore.h"
#include "SiteConfig.h"
#include "SiteProcess.h"
#include "SiteRequests.h"
#include "SnipeEngine.h"
#include "TGetHtml.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr std::int64_t SiteSkewMs = -2600;
constexpr double WindowSeconds = 0.05;
// The aim sits this far inside the window's later edge (the engine's own aim).
constexpr double AimInsideSeconds = 0.020;
// The program-wide offset, and the snipes' own lead (0: none, the offset holds).
struct Timing {
    int offset;
    int lead;
};
constexpr Timing FullTimings[] = {{1, 0}, {3, 0}, {10, 0}, {25, 0}, {10, 1}, {10, 2}};
constexpr Timing QuickTimings[] = {{1, 0}, {3, 0}, {10, 2}};
enum class Route { Loopback, Relay, Namespaces };
struct Path {
    const char* name;
    Route route;
    int delayMs; // each way
    int jitterMs;
};
constexpr Path Paths[] = {{"loopback", Route::Loopback, 0, 0},
                          {"relay 120 ms each way +-15 ms", Route::Relay, 120, 15},
                          {"namespaces 120 ms each way +-10 ms", Route::Namespaces, 120, 10}};
constexpr const char* Seed = R"({"users": [{"id": "sniper", "password": "pw"},
                                           {"id": "alice", "password": "pw"}]})";

// A path's site; its admin calls come from the site's own network namespace.
class PathSite {
public:
    PathSite(SiteProcess& site, int siteNamespace) : m_site(site), m_namespace(siteNamespace) {}
    nlohmann::json Admin(const std::string& path,
                         const nlohmann::json& params = nlohmann::json::object()) const {
        const InNamespace there(m_namespace);
        return m_site.Admin(path, params);
    }
    nlohmann::json Item(const std::string& item) const {
        return Admin("/admin/item", {{"item", item}});
    }
    nlohmann::json Bids(const std::string& item) const {
        return Admin("/admin/bids", {{"item", item}})["bids"];
    }
    void AddFault(const std::string& mode, const std::string& kind, int count,
                  const nlohmann::json& extra) const {
        nlohmann::json params = extra;
        params["mode"] = mode;
        params["kind"] = kind;
        params["count"] = count;
        Admin("/admin/faults/add", params);
    }
    void ClearFaults() const { Admin("/admin/faults/clear"); }
    std::uint16_t Port() const { return m_site.Port(); }

private:
    SiteProcess& m_site;
    int m_namespace;
};

class QuietDialogs final : public DialogHandler {
public:
    void Message(QWidget*, const QString& title, const QString& text, bool) override {
        std::fprintf(stderr, "message: %s | %s\n", qPrintable(title), qPrintable(text));
    }
    bool Ask(QWidget*, const QString&, const QString&) override { return false; }
    std::optional<QString> Input(QWidget*, const QString&, const QString&, int,
                                 const QString&) override {
        return std::nullopt;
    }
};

class NoSecrets final : public SecretBackend {
public:
    void Load(LoadDone done) override { done(std::nullopt); }
    void Save(std::string_view, Done done) override { done(true); }
    void Erase(Done done) override { done(true); }
};

// MakeBid for the snipe amount, as the bid dialog's Snipe button sends it.
bool FetchKey(const std::string& item, char (&key)[100]) {
    TGetHtml fetch(MakeBidPath(item, "9.00", "1").c_str(), PrimaryServer);
    fetch.Start();
    WaitHandlingEvents(fetch, WaitOptions{});
    char line[KeyLineSize] = {};
    return fetch.FetchStatus == FetchDone && ParseMakeBidReply(fetch.Reply, line) == 1 &&
           ExtractBidKey(line, key, sizeof key) && key[0] != '\0';
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::string CreateItem(const PathSite& site, int serial, int endsIn) {
    const std::string item = std::to_string(100000001 + serial);
    site.Admin("/admin/items/create", {{"item", item},
                                       {"title", "Bench lot " + std::to_string(serial)},
                                       {"seller", "alice"},
                                       {"first_bid", "5.00"},
                                       {"starts_in", -600},
                                       {"ends_in", endsIn}});
    return item;
}

// Runs the event loop for ms milliseconds, then stops a pass that is still reading
// (its trickling pages would keep the loop for minutes).
void RunFor(int ms, const PathSite& site, AuctionStats& window) {
    QTimer::singleShot(ms, QCoreApplication::instance(), [&] {
        site.ClearFaults();
        window.Session().StopRequested = true;
        QCoreApplication::exit(0);
    });
    QCoreApplication::exec();
    window.Session().StopRequested = false;
}

std::string Seconds(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", value);
    return text;
}

} // namespace

int main(int argc, char** argv) {
    bool quick = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        quick = quick || arg == "--quick" || arg.rfind("--benchmark_", 0) == 0;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // On the site's own zone the offset is the site clock's error alone, which the sync's
    // result is measured against.
    ::setenv("TZ", "America/Los_Angeles", 1);
    ::tzset();
    QApplication app(argc, argv);
    const int snipesPerOffset = quick ? 2 : 20;
    const int others = quick ? 2 : 8; // watched without a snipe, read by the passes
    const std::vector<Timing> timings =
        quick ? std::vector<Timing>(std::begin(QuickTimings), std::end(QuickTimings))
              : std::vector<Timing>(std::begin(FullTimings), std::end(FullTimings));
    // Time to add the auction and fetch its key before the first one is due.
    const int leadInSeconds = quick ? 8 : 20;

    QTemporaryDir workDir;
    QDir::setCurrent(workDir.path());
    QuietDialogs dialogs;
    SetDialogHandler(&dialogs);
    NoSecrets secrets;
    SetSecretBackend(&secrets);

    AuctionStats window;
    window.Session().UseSleepBus(QDBusConnection(QStringLiteral("bench-no-bus")));
    window.SetupWindow();
    window.Session().KillTimer(
        Timer::StartupCheck); // no start-up tracking; the clock tick (Timer::Clock) runs
    window.Session().Settings.CheckOnStartup = false;
    CopyField(window.Session().UserId, "sniper");
    CopyField(window.Session().Password, "pw");
    window.show();

    // A full pass starts whenever none runs; item pages trickle in a byte a millisecond.
    int passes = 0;
    QTimer passTimer;
    QObject::connect(&passTimer, &QTimer::timeout, &window, [&] {
        if (!window.Session().Busy) {
            window.Session().Busy = true;
            ++passes;
            window.Session().UpdateAllAuctions(false);
            window.Session().Busy = false;
        }
    });

    // Every snipe sent exactly once, and logged: a failure in any run. Inside its window:
    // what the full run measures; the quick run of the test script only reports it, since
    // a loaded machine may stretch a lead by some milliseconds.
    bool allOnce = true;
    bool allGood = true;
    int sniped = 0;
    int serial = 0;
    std::vector<std::string> table;
    std::vector<std::string> syncs;
    for (const Path& path : Paths) {
        std::unique_ptr<NamespaceLink> link;
        if (path.route == Route::Namespaces) {
            link = std::make_unique<NamespaceLink>(path.delayMs, path.jitterMs);
            if (!link->Started()) {
                std::printf("%s: not measured: %s\n", path.name, link->WhyNot().c_str());
                continue;
            }
        }
        const int siteNamespace = link ? link->SiteNamespace() : -1;
        std::unique_ptr<SiteProcess> process;
        {
            const InNamespace there(siteNamespace);
            process = std::make_unique<SiteProcess>(Seed, false, link ? "0.0.0.0" : "");
        }
        if (!process->Started()) {
            std::fprintf(stderr, "lotsentry-site did not start\n");
            return 2;
        }
        const PathSite site(*process, siteNamespace);
        site.Admin("/admin/clock/move", {{"ms", SiteSkewMs}});
        std::unique_ptr<DelayRelay> relay;
        SiteConfig config = LoadSiteConfigText(process->SiteConfigText());
        if (path.route == Route::Relay) {
            relay = std::make_unique<DelayRelay>(site.Port(), path.delayMs, path.jitterMs);
            if (!relay->Started()) {
                std::fprintf(stderr, "the relay did not start\n");
                return 2;
            }
            config.primary.port = config.secondary.port = relay->Port();
        }
        if (link) {
            config.primary.ip = config.secondary.ip = NamespaceLink::SiteIp;
        }
        SetSiteConfig(config);
        // The program's sockets, and the fetch threads that make them, in its namespace.
        const InNamespace program(link ? link->ProgramNamespace() : -1);

        std::vector<std::string> watched;
        for (int i = 0; i < others; ++i) {
            watched.push_back(CreateItem(site, serial++, 3 * 3600 + i * 60));
            window.Session().AddAuction(watched.back().c_str());
        }
        window.Session().SyncClock();
        if (!window.Session().ClockSynced) {
            std::fprintf(stderr, "%s: the clock did not synchronise\n", path.name);
            return 2;
        }
        const std::int64_t offsetError = window.Session().ClockOffsetMs() - SiteSkewMs;
        char sync[200];
        std::snprintf(sync, sizeof sync,
                      "clock sync (%s): %lld ms wide, offset off by %lld ms, round trip %lld ms",
                      path.name, static_cast<long long>(window.Session().SyncWidthMs()),
                      static_cast<long long>(offsetError),
                      static_cast<long long>(window.Session().SyncRoundTripMs()));
        std::fprintf(stderr, "%s\n", sync);
        syncs.emplace_back(sync);
        for (const Timing& timing : timings) {
            const int offset = timing.lead > 0 ? timing.lead : timing.offset;
            site.ClearFaults();
            window.Session().Settings.SnipeOffset = timing.offset;
            const int onOpenBefore = window.Session().Engine().SentOnOpenConnection();
            std::vector<std::string> items;
            for (int i = 0; i < snipesPerOffset; ++i) {
                const std::string item =
                    CreateItem(site, serial++, timing.offset + leadInSeconds + i);
                window.Session().AddAuction(item.c_str());
                char key[100] = {};
                if (window.Session().FindAuction(item.c_str()) < 0 || !FetchKey(item, key)) {
                    std::fprintf(stderr, "could not prepare the snipe on %s\n", item.c_str());
                    return 2;
                }
                // What the bid dialog hands over.
                PreparedSnipe snipe;
                snipe.itemNumber = item;
                snipe.amount = "9.00";
                snipe.quantity = "1";
                snipe.key = key;
                snipe.lead = timing.lead;
                window.Session().StoreSnipe(snipe);
                items.push_back(item);
            }
            site.AddFault("trickle", "ViewItem", 100000, {{"delay_ms", 1}});
            passTimer.start(500);
            const std::int64_t lastEnd = site.Item(items.back())["end_time"].get<std::int64_t>();
            const std::int64_t siteNow =
                site.Admin("/admin/clock")["site_time"].get<std::int64_t>();
            RunFor(static_cast<int>((lastEnd - siteNow + 2) * 1000), site, window);
            passTimer.stop();
            WaitInEventLoop(1000); // the last replies and item-page checks

            std::vector<double> leads;
            for (const std::string& item : items) {
                const std::int64_t end = site.Item(item)["end_time"].get<std::int64_t>();
                int arrivals = 0;
                double lead = 0;
                for (const auto& bid : site.Bids(item)) {
                    if (bid["bidder"] == "sniper") {
                        ++arrivals;
                        lead =
                            static_cast<double>(end * 1000 - bid["site_ms"].get<std::int64_t>()) /
                            1000;
                    }
                }
                const bool good = arrivals == 1 && lead >= offset - WindowSeconds && lead <= offset;
                allGood = allGood && good;
                allOnce = allOnce && arrivals == 1;
                if (arrivals == 1) {
                    leads.push_back(lead);
                }
                std::printf("%s, %s %d, snipe %s: %d arrival%s, %.3f s before the end%s\n",
                            path.name, timing.lead > 0 ? "own lead" : "offset", offset,
                            item.c_str(), arrivals, arrivals == 1 ? "" : "s", lead,
                            good ? "" : "  <-- outside the window");
            }
            sniped += static_cast<int>(items.size());
            if (!leads.empty()) {
                const double median = Median(leads);
                const double aim = offset - AimInsideSeconds;
                char line[300];
                char what[64];
                if (timing.lead > 0) {
                    std::snprintf(what, sizeof what, "own lead %d s with snipe offset %d s",
                                  timing.lead, timing.offset);
                } else {
                    std::snprintf(what, sizeof what, "snipe offset %d s", timing.offset);
                }
                std::snprintf(line, sizeof line,
                              "lead before the end (%s, %s): min %.3f s, median %.3f s, "
                              "max %.3f s over %zu snipes, %d sent on a connection opened ahead",
                              path.name, what, *std::min_element(leads.begin(), leads.end()),
                              median, *std::max_element(leads.begin(), leads.end()), leads.size(),
                              window.Session().Engine().SentOnOpenConnection() - onOpenBefore);
                table.push_back(line);
                if (std::abs(median - aim) > 0.02) {
                    std::printf("%s, lead %d: the median %s s is more than 0.02 s off the aim "
                                "%s s\n",
                                path.name, offset, Seconds(median).c_str(), Seconds(aim).c_str());
                    allGood = false;
                }
            }
            if (leads.size() != items.size()) {
                allGood = false;
                allOnce = false;
            }
            // Ended and measured: out of the list, which holds 100 at most.
            for (const std::string& item : items) {
                window.Session().RemoveAuction(window.Session().FindAuction(item.c_str()));
            }
            window.Session().RefreshList();
        }
        for (const std::string& item : watched) {
            window.Session().RemoveAuction(window.Session().FindAuction(item.c_str()));
        }
        window.Session().RefreshList();
    }
    // One entry told by the reply for each snipe (the end's outcome may add its own).
    std::ifstream log(MonthlyLogPath("", "snipe", true));
    int logged = 0;
    for (std::string line; std::getline(log, line);) {
        logged += line == "Snipe was a success, you were the high bidder" ? 1 : 0;
    }
    if (logged != sniped) {
        std::printf("snipe log tells %d snipes, expected %d\n", logged, sniped);
        allGood = false;
        allOnce = false;
    }
    std::printf("site clock %.3f s off, %d update pass(es) ran meanwhile\n",
                static_cast<double>(SiteSkewMs) / 1000, passes);
    for (const std::string& line : syncs) {
        std::printf("%s\n", line.c_str());
    }
    for (const std::string& line : table) {
        std::printf("%s\n", line.c_str());
    }
    std::printf("%s\n", allGood   ? "every snipe arrived once inside [lead - 0.05 s, lead]"
                        : allOnce ? "SOME SNIPES MISSED THE WINDOW"
                                  : "SOME SNIPES DID NOT ARRIVE EXACTLY ONCE");
    SetDialogHandler(nullptr);
    SetSecretBackend(nullptr);
    return (quick ? allOnce : allGood) ? 0 : 1;
}
