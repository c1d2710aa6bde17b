// lotsentryd with 100 watched auctions: its CPU use and resident memory over 60 seconds
// (the minute update pass included), read from /proc; once with none of them in its last
// hour and once with 30 in it. Starts the real lotsentryd in a prepared data folder
// against lotsentry-site, its control socket in a folder of its own. A plain program;
// prints its figures. --benchmark_min_time=... measures 5 seconds instead of 60.
#include "SiteProcess.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// utime + stime in clock ticks, or -1.
long CpuTicks(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos) {
        return -1;
    }
    std::istringstream fields(text.substr(close + 2));
    std::string skip;
    for (int i = 0; i < 11; ++i) { // state ... cmajflt
        fields >> skip;
    }
    long utime = 0;
    long stime = 0;
    fields >> utime >> stime;
    return utime + stime;
}

long StatusKb(pid_t pid, const char* key) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(key, 0) == 0) {
            return std::strtol(line.c_str() + std::strlen(key), nullptr, 10);
        }
    }
    return -1;
}

struct Figures {
    double wall = 0;
    double cpuPercent = 0;
    long rssKb = 0;
    long peakRssKb = 0;
};

// One run of the program on 100 fresh auctions, endsIn(i) seconds from now each.
std::optional<Figures> Measure(const SiteProcess& site, int measureSeconds,
                               const std::function<int(int)>& endsIn) {
    char dirTemplate[] = "/tmp/lotsentryd-idle-XXXXXX";
    const char* dir = ::mkdtemp(dirTemplate);
    if (dir == nullptr) {
        return std::nullopt;
    }
    const std::string base = dir;
    std::ofstream(base + "/site.cfg") << site.SiteConfigText();
    {
        std::ofstream cfg(base + "/ls.cfg", std::ios::binary);
        cfg << "1 12 0 1 1 0 1 25 0 0\r\n";
        for (int i = 0; i < 100; ++i) {
            const nlohmann::json item =
                site.CreateItem({{"seller", "alice"},
                                 {"title", "Idle item " + std::to_string(i)},
                                 {"first_bid", "5.00"},
                                 {"starts_in", -600},
                                 {"ends_in", endsIn(i)}});
            // The end known from the start (the program runs on Pacific time, so the
            // site's seconds are its own), so that the count-downs run from the first tick.
            cfg << "5 " << item["item"].get<std::string>() << "\tIdle item " << i << "\r\n6 0 "
                << item["end_time"].get<long long>() << " 0\r\n";
        }
    }

    std::filesystem::create_directory(base + "/run");
    std::filesystem::permissions(base + "/run", std::filesystem::perms::owner_all);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv("XDG_RUNTIME_DIR", (base + "/run").c_str(), 1);
        ::unsetenv("NOTIFY_SOCKET");
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS"); // an always-on box has no keyring
        ::setenv("TZ", "America/Los_Angeles", 1);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDERR_FILENO);
        ::execl(LOTSENTRYD_EXECUTABLE, LOTSENTRYD_EXECUTABLE, "--dir", base.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // Start-up: the first reads of every page by the start-up pass and settling.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const long ticksPerSecond = ::sysconf(_SC_CLK_TCK);
    const long before = CpuTicks(pid);
    const auto start = std::chrono::steady_clock::now();
    Figures figures;
    for (int s = 0; s < measureSeconds; ++s) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        figures.peakRssKb = std::max(figures.peakRssKb, StatusKb(pid, "VmRSS:"));
    }
    const long after = CpuTicks(pid);
    figures.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    figures.rssKb = StatusKb(pid, "VmRSS:");
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    std::error_code ignored;
    std::filesystem::remove_all(base, ignored);
    if (before < 0 || after < 0) {
        return std::nullopt;
    }
    figures.cpuPercent = 100.0 * static_cast<double>(after - before) /
                         static_cast<double>(ticksPerSecond) / figures.wall;
    return figures;
}

void Print(const char* what, const Figures& f) {
    std::printf("lotsentryd with 100 auctions%s over %.0f s: CPU %.2f%% of a core, resident %.1f "
                "MB (peak %.1f MB); aim: under 0.2%% and 32 MB\n",
                what, f.wall, f.cpuPercent, static_cast<double>(f.rssKb) / 1024.0,
                static_cast<double>(f.peakRssKb) / 1024.0);
}

} // namespace

int main(int argc, char** argv) {
    bool quick = false;
    for (int i = 1; i < argc; ++i) {
        quick = quick || std::strncmp(argv[i], "--benchmark_min_time", 20) == 0;
    }
    const int measureSeconds = quick ? 5 : 60;

    SiteProcess site(R"({"users": [{"id": "alice", "password": "pw"}], "items": []})");
    if (!site.Started()) {
        std::fprintf(stderr, "bench_daemon_idle: lotsentry-site did not start\n");
        return 1;
    }
    // Half within four hours (the minute pass reads them), half further away.
    const auto quiet = [](int i) { return i < 50 ? 3600 + 60 * i : 6 * 3600 + 60 * i; };
    // The first 30 in their last hour: their rows count down every second, on top of
    // the list where they are seen.
    const auto lastHour = [&](int i) { return i < 30 ? 1200 + 60 * i : quiet(i); };
    const std::optional<Figures> idle = Measure(site, measureSeconds, quiet);
    const std::optional<Figures> counting = Measure(site, measureSeconds, lastHour);
    if (!idle || !counting) {
        std::fprintf(stderr, "bench_daemon_idle: lotsentryd did not run\n");
        return 1;
    }
    Print("", *idle);
    Print(", 30 in their last hour", *counting);
    return 0;
}
