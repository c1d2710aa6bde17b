// How long before the end each snipe reaches the site. A plain program that prints its
// figures: a real main window (offscreen, real timers) on a lotsentry-site of its own
// whose clock runs 2.6 s slow of this computer's, so the sync must find the fraction.
// Two paths to the site: loopback, and a relay inside this program that holds every
// chunk 120 ms (give or take 15 ms) each way. On each path, after a clock sync over it,
// and for each snipe offset (3, 10 and 25 s), and for snipes with leads of their own (1 and
// 2 s while the offset is 10 s), it snipes 20 auctions ending a second apart,
// while update passes read slowly trickling item pages the whole time, so that most snipes
// fall due inside a pass's wait. The site's admin bid list gives each arrival in
// milliseconds on the site's clock. Every snipe must arrive exactly once, between its
// lead (the offset, or its own) minus 0.05 s and its lead before the end; the exit code
// says whether all did.
//
//   bench_snipe_arrival            20 snipes per offset or lead, about five minutes
//   bench_snipe_arrival --quick    2 snipes per offset (also any --benchmark_* option, as
//                                  the test script passes to every benchmark)
#include "AuctionStats.h"
#include "BidReplies.h"
#include "DelayRelay.h"
#include "Dialogs.h"
#include "EventWait.h"
#include "MonthlyLogs.h"
#include "SecretStore.h"
#include "SiteConfig.h"
#include "SiteProcess.h"
#include "SiteRequests.h"
#include "TGetHtml.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr std::int64_t SiteSkewMs = -2600;
constexpr double WindowSeconds = 0.05;
// The program-wide offset, and the snipes' own lead (0: none, the offset holds).
struct Timing {
    int offset;
    int lead;
};
constexpr Timing Timings[] = {{3, 0}, {10, 0}, {25, 0}, {10, 1}, {10, 2}};
struct Path {
    const char* name;
    int delayMs; // each way; 0: straight to the site
    int jitterMs;
};
constexpr Path Paths[] = {{"loopback", 0, 0}, {"relay 120 ms each way +-15 ms", 120, 15}};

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

std::string CreateItem(SiteProcess& site, int serial, int endsIn) {
    const std::string item = std::to_string(100000001 + serial);
    site.CreateItem({{"item", item},
                     {"title", "Bench lot " + std::to_string(serial)},
                     {"seller", "alice"},
                     {"first_bid", "5.00"},
                     {"starts_in", -600},
                     {"ends_in", endsIn}});
    return item;
}

// Runs the event loop for ms milliseconds, then stops a pass that is still reading
// (its trickling pages would keep the loop for minutes).
void RunFor(int ms, SiteProcess& site, AuctionStats& window) {
    QTimer::singleShot(ms, QCoreApplication::instance(), [&] {
        site.ClearFaults();
        window.Session().StopRequested = true;
        QCoreApplication::exit(0);
    });
    QCoreApplication::exec();
    window.Session().StopRequested = false;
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
    QApplication app(argc, argv);
    const int snipesPerOffset = quick ? 2 : 20;
    const int others = quick ? 2 : 8; // watched without a snipe, read by the passes

    QTemporaryDir workDir;
    QDir::setCurrent(workDir.path());
    QuietDialogs dialogs;
    SetDialogHandler(&dialogs);
    NoSecrets secrets;
    SetSecretBackend(&secrets);

    SiteProcess site(R"({"users": [{"id": "sniper", "password": "pw"},
                                   {"id": "alice", "password": "pw"}]})");
    if (!site.Started()) {
        std::fprintf(stderr, "lotsentry-site did not start\n");
        return 2;
    }
    site.UseAsSite();
    site.Admin("/admin/clock/move", {{"ms", SiteSkewMs}});

    AuctionStats window;
    window.Session().UseSleepBus(QDBusConnection(QStringLiteral("bench-no-bus")));
    window.SetupWindow();
    window.Session().KillTimer(
        Timer::StartupCheck); // no start-up tracking; the clock tick (Timer::Clock) runs
    window.Session().Settings.CheckOnStartup = false;
    CopyField(window.Session().UserId, "sniper");
    CopyField(window.Session().Password, "pw");
    window.show();

    int serial = 0;
    for (int i = 0; i < others; ++i) {
        window.Session().AddAuction(CreateItem(site, serial++, 3 * 3600 + i * 60).c_str());
    }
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

    bool allGood = true;
    std::vector<std::string> table;
    for (const Path& path : Paths) {
        std::unique_ptr<DelayRelay> relay;
        if (path.delayMs > 0) {
            relay = std::make_unique<DelayRelay>(site.Port(), path.delayMs, path.jitterMs);
            if (!relay->Started()) {
                std::fprintf(stderr, "the relay did not start\n");
                return 2;
            }
            SiteConfig config = LoadSiteConfigText(site.SiteConfigText());
            config.primary.port = config.secondary.port = relay->Port();
            SetSiteConfig(config);
        } else {
            site.UseAsSite();
        }
        window.Session().SyncClock();
        if (!window.Session().ClockSynced) {
            std::fprintf(stderr, "the clock did not synchronise\n");
            return 2;
        }
        std::fprintf(
            stderr, "%s: site clock %lld ms off; synchronised offset %lld ms, round trip %lld ms\n",
            path.name, static_cast<long long>(SiteSkewMs),
            static_cast<long long>(window.Session().ClockOffsetMs()),
            static_cast<long long>(window.Session().SyncRoundTripMs()));
        for (const Timing& timing : Timings) {
            const int offset = timing.lead > 0 ? timing.lead : timing.offset;
            site.ClearFaults();
            window.Session().Settings.SnipeOffset = timing.offset;
            std::vector<std::string> items;
            for (int i = 0; i < snipesPerOffset; ++i) {
                const std::string item = CreateItem(site, serial++, timing.offset + 20 + i);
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
            WaitInEventLoop(500); // the last replies and item-page checks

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
                if (arrivals == 1) {
                    leads.push_back(lead);
                }
                std::printf("%s, %s %d, snipe %s: %d arrival%s, %.3f s before the end%s\n",
                            path.name, timing.lead > 0 ? "own lead" : "offset", offset,
                            item.c_str(), arrivals, arrivals == 1 ? "" : "s", lead,
                            good ? "" : "  <-- outside the window");
            }
            if (!leads.empty()) {
                char line[200];
                char what[64];
                if (timing.lead > 0) {
                    std::snprintf(what, sizeof what, "own lead %d s with snipe offset %d s",
                                  timing.lead, timing.offset);
                } else {
                    std::snprintf(what, sizeof what, "snipe offset %d s", timing.offset);
                }
                std::snprintf(line, sizeof line,
                              "lead before the end (%s, %s): min %.3f s, median %.3f s, "
                              "max %.3f s over %zu snipes",
                              path.name, what, *std::min_element(leads.begin(), leads.end()),
                              Median(leads), *std::max_element(leads.begin(), leads.end()),
                              leads.size());
                table.push_back(line);
            }
            if (leads.size() != items.size()) {
                allGood = false;
            }
            // Ended and measured: out of the list, which holds 100 at most.
            for (const std::string& item : items) {
                window.Session().RemoveAuction(window.Session().FindAuction(item.c_str()));
            }
            window.Session().RefreshList();
        }
    }
    // One entry told by the reply for each snipe (the end's outcome may add its own).
    std::ifstream log(MonthlyLogPath("", "snipe", true));
    int logged = 0;
    for (std::string line; std::getline(log, line);) {
        logged += line == "Snipe was a success, you were the high bidder" ? 1 : 0;
    }
    const int expected =
        snipesPerOffset * static_cast<int>(std::size(Timings)) * static_cast<int>(std::size(Paths));
    if (logged != expected) {
        std::printf("snipe log tells %d snipes, expected %d\n", logged, expected);
        allGood = false;
    }
    std::printf("site clock %.3f s off, %d update pass(es) ran meanwhile\n",
                static_cast<double>(SiteSkewMs) / 1000, passes);
    for (const std::string& line : table) {
        std::printf("%s\n", line.c_str());
    }
    std::printf("%s\n", allGood ? "every snipe arrived once inside [lead - 0.05 s, lead]"
                                : "SOME SNIPES MISSED THE WINDOW");
    SetDialogHandler(nullptr);
    SetSecretBackend(nullptr);
    return allGood ? 0 : 1;
}
