// How long before the end each snipe reaches the site. A plain program that prints its
// figures: a real main window (offscreen, real timers) watches auctions on a
// lotsentry-site of its own, with snipes on auctions ending a few seconds apart, while
// update passes read slowly trickling item pages the whole time, so that most snipes fire
// from inside a pass's wait. The site's admin bid list gives each arrival in milliseconds
// on the site's clock. Every snipe must arrive once, between the snipe offset minus 3
// seconds and the snipe offset before the end; the exit code says whether they all did.
//
//   bench_snipe_arrival            22 snipes, about two and a half minutes
//   bench_snipe_arrival --quick    2 snipes (also any --benchmark_* option, as the test
//                                  script passes to every benchmark)
#include "AuctionStats.h"
#include "BidReplies.h"
#include "Clock.h"
#include "Dialogs.h"
#include "HandOver.h"
#include "MonthlyLogs.h"
#include "SecretStore.h"
#include "SiteProcess.h"
#include "SiteRequests.h"
#include "TGetHtml.h"
#include "WaitForFetch.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

class QuietDialogs final : public DialogHandler {
public:
    void Message(QWidget*, const QString& title, const QString& text, bool) override {
        std::fprintf(stderr, "message: %s | %s\n", qPrintable(title), qPrintable(text));
    }
    bool Ask(QWidget*, const QString&, const QString&) override { return false; }
    std::optional<QString> Input(QWidget*, const QString&, const QString&, int) override {
        return std::nullopt;
    }
};

class NoSecrets final : public SecretBackend {
public:
    void Load(LoadDone done) override { done(std::nullopt); }
    void Save(std::string_view, Done done) override { done(true); }
    void Erase(Done done) override { done(true); }
};

struct Plan {
    int snipes;
    int others;      // watched auctions without a snipe, read by the passes
    int firstEndsIn; // seconds after seeding
    int staggerSeconds;
};

std::string ItemNumber(int n) {
    return std::to_string(100000001 + n);
}

std::string SeedFor(const Plan& plan) {
    nlohmann::json seed;
    seed["users"] = {{{"id", "sniper"}, {"password", "pw"}}, {{"id", "alice"}, {"password", "pw"}}};
    nlohmann::json items = nlohmann::json::array();
    for (int i = 0; i < plan.snipes + plan.others; ++i) {
        const int endsIn = i < plan.snipes ? plan.firstEndsIn + i * plan.staggerSeconds
                                           : 3 * 3600 + i * 60; // read by the quiet pass too
        items.push_back({{"item", ItemNumber(i)},
                         {"title", "Bench lot " + std::to_string(i)},
                         {"seller", "alice"},
                         {"first_bid", "5.00"},
                         {"starts_in", -600},
                         {"ends_in", endsIn}});
    }
    seed["items"] = items;
    return seed.dump();
}

// MakeBid for the snipe amount, as the bid dialog's Snipe button sends it.
bool FetchKey(const std::string& item, char (&key)[100]) {
    TGetHtml fetch(MakeBidPath(item, "9.00", "1").c_str(), PrimaryServer);
    fetch.Start();
    WaitForFetch(fetch, WaitOptions{}, [] { QCoreApplication::processEvents(); });
    char line[KeyLineSize] = {};
    return fetch.FetchStatus == FetchDone && ParseMakeBidReply(fetch.Reply, line) == 1 &&
           ExtractBidKey(line, key, sizeof key) && key[0] != '\0';
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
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
    const Plan plan = quick ? Plan{2, 2, 30, 2} : Plan{22, 8, 45, 5};

    QTemporaryDir workDir;
    QDir::setCurrent(workDir.path());
    QuietDialogs dialogs;
    SetDialogHandler(&dialogs);
    NoSecrets secrets;
    SetSecretBackend(&secrets);

    SiteProcess site(SeedFor(plan));
    if (!site.Started()) {
        std::fprintf(stderr, "lotsentry-site did not start\n");
        return 2;
    }
    site.UseAsSite();

    AuctionStats window;
    window.UseSleepBus(QDBusConnection(QStringLiteral("bench-no-bus")));
    window.SetupWindow();
    window.Settings.CheckOnStartup = false;
    CopyField(window.UserId, "sniper");
    CopyField(window.Password, "pw");
    window.show();

    for (int i = 0; i < plan.snipes + plan.others; ++i) {
        window.AddAuction(ItemNumber(i).c_str(), false);
    }
    window.SyncClock();
    for (int i = 0; i < plan.snipes; ++i) {
        const std::string item = ItemNumber(i);
        char key[100] = {};
        if (window.FindAuction(item.c_str()) < 0 || !FetchKey(item, key)) {
            std::fprintf(stderr, "could not prepare the snipe on %s\n", item.c_str());
            return 2;
        }
        // What the bid dialog hands over with command 901.
        CopyField(BidItemNumber, item);
        BidAuctionIndex = window.FindAuction(item.c_str());
        CopyField(PendingSnipeAmount, "9.00");
        CopyField(PendingSnipeQuantity, "1");
        CopyField(PendingSnipeKey, key);
        window.DispatchCommand(901);
    }
    if (!window.ClockSynced || window.AuctionCount != plan.snipes + plan.others) {
        std::fprintf(stderr, "set-up failed: synced %d, %d auctions\n", window.ClockSynced,
                     window.AuctionCount);
        return 2;
    }

    // Every item page now trickles in a byte per millisecond (several seconds a page),
    // and a full pass starts whenever none runs: the snipes fire inside the passes' waits.
    site.AddFault("trickle", "ViewItem", 100000, {{"delay_ms", 1}});
    int passes = 0;
    QTimer passTimer;
    QObject::connect(&passTimer, &QTimer::timeout, &window, [&] {
        if (!window.Busy) {
            window.Busy = true;
            ++passes;
            window.UpdateAllAuctions(false);
            window.Busy = false;
        }
    });
    passTimer.start(500);

    const std::int64_t lastEnd =
        site.Item(ItemNumber(plan.snipes - 1))["end_time"].get<std::int64_t>();
    const std::int64_t siteNow = site.Admin("/admin/clock")["site_time"].get<std::int64_t>();
    std::fprintf(stderr, "prepared %d snipes; the last auction ends in %lld s\n", plan.snipes,
                 static_cast<long long>(lastEnd - siteNow));
    QTimer::singleShot(static_cast<int>((lastEnd - siteNow + 2) * 1000), &app, [&] {
        passTimer.stop();
        window.StopRequested = true;
        site.ClearFaults();
        QCoreApplication::exit(0); // quit() would ask the window first
    });
    app.exec();

    const double offset = window.Settings.SnipeOffset;
    std::vector<double> leads;
    bool allGood = true;
    for (int i = 0; i < plan.snipes; ++i) {
        const std::string item = ItemNumber(i);
        const std::int64_t end = site.Item(item)["end_time"].get<std::int64_t>();
        int arrivals = 0;
        double lead = 0;
        for (const auto& bid : site.Bids(item)) {
            if (bid["bidder"] == "sniper") {
                ++arrivals;
                lead = static_cast<double>(end * 1000 - bid["site_ms"].get<std::int64_t>()) / 1000;
            }
        }
        const bool good = arrivals == 1 && lead >= offset - 3 && lead <= offset;
        allGood = allGood && good;
        if (arrivals == 1) {
            leads.push_back(lead);
        }
        std::printf("snipe %s: %d arrival%s, %.3f s before the end%s\n", item.c_str(), arrivals,
                    arrivals == 1 ? "" : "s", lead, good ? "" : "  <-- outside the window");
    }
    std::ifstream log(MonthlyLogPath("", "snipe", true));
    int logLines = 0;
    for (std::string line; std::getline(log, line);) {
        ++logLines;
    }
    if (logLines != 4 * plan.snipes) {
        std::printf("snipe log has %d lines, expected %d\n", logLines, 4 * plan.snipes);
        allGood = false;
    }
    if (!leads.empty()) {
        std::printf("arrival before the end (snipe offset %.0f s): min %.3f s, median %.3f s, "
                    "max %.3f s over %zu snipes, fired during %d update pass(es)\n",
                    offset, *std::min_element(leads.begin(), leads.end()), Median(leads),
                    *std::max_element(leads.begin(), leads.end()), leads.size(), passes);
    }
    std::printf("%s\n", allGood ? "every snipe arrived once inside the window"
                                : "SOME SNIPES MISSED THE WINDOW");
    SetDialogHandler(nullptr);
    SetSecretBackend(nullptr);
    return allGood ? 0 : 1;
}
