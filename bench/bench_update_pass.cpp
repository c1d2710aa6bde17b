// The full update pass over 100 watched auctions against lotsentry-site, as a ratio to
// its floor: every fetch waits in 50 ms ticks, so 100 reads take at least 5 s.
// A plain program; prints its figures. --benchmark_min_time=... makes one quick run.
#include "AuctionStats.h"
#include "SiteProcess.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    bool quick = false;
    for (int i = 1; i < argc; ++i) {
        quick = quick || std::strncmp(argv[i], "--benchmark_min_time", 20) == 0;
    }
    QApplication app(argc, argv);
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());

    SiteProcess site(R"({"users": [{"id": "alice", "password": "pw"}], "items": []})");
    if (!site.Started()) {
        std::fprintf(stderr, "bench_update_pass: lotsentry-site did not start\n");
        return 1;
    }
    site.UseAsSite();
    constexpr int Auctions = 100;
    std::string numbers[Auctions];
    for (int i = 0; i < Auctions; ++i) {
        numbers[i] = site.CreateItem({{"seller", "alice"},
                                      {"title", "Benchmark item " + std::to_string(i)},
                                      {"first_bid", "5.00"},
                                      {"starts_in", -600},
                                      {"ends_in", 3600 + 60 * i}})["item"]
                         .get<std::string>();
    }

    AuctionStats window;
    window.SetupWindow();
    for (int timer : {Timer::Update, Timer::Tracking, Timer::StartupCheck, Timer::Clock}) {
        window.Session().KillTimer(timer);
    }
    const int runs = quick ? 1 : 3;
    double best = 0;
    for (int run = 0; run < runs; ++run) {
        window.Session().AuctionCount = 0;
        for (int i = 0; i < Auctions; ++i) {
            InitAuctionRecord(window.Session().Auctions[i]);
            CopyField(window.Session().Auctions[i].ItemNumber, numbers[i]);
            ++window.Session().AuctionCount;
        }
        window.Session().Busy = true;
        const auto start = std::chrono::steady_clock::now();
        window.Session().UpdateAllAuctions(false);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        window.Session().Busy = false;
        int read = 0;
        for (int i = 0; i < window.Session().AuctionCount; ++i) {
            read += window.Session().Auctions[i].TimeLeftText[0] != '\0' ? 1 : 0;
        }
        const double ratio = seconds / (Auctions * 0.050);
        std::printf(
            "update pass %d: %d of %d auctions read in %.3f s, ratio to the 5 s floor %.3f\n",
            run + 1, read, Auctions, seconds, ratio);
        if (read != Auctions) {
            std::fprintf(stderr, "bench_update_pass: not every auction was read\n");
            return 1;
        }
        best = run == 0 || ratio < best ? ratio : best;
    }
    std::printf("best ratio %.3f (aim: under 1.2)\n", best);
    return 0;
}
