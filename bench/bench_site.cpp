// Item-page requests per second over loopback: 16 clients at once, each sending the
// program's exact bytes on a fresh connection and reading until the site closes. Then
// the answer time of one client while 2,000 idle connections are open.
// Prints its figures (no Google Benchmark: the measure is whole-server throughput).
#include "FaultModes.h"
#include "HttpServer.h"
#include "LoopbackConnect.h"
#include "Market.h"
#include "Router.h"
#include "Seed.h"
#include "SiteClock.h"
#include "Store.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Makes one complete request and counts the bytes of the answer, headers included. When the
// connection fails, bytes is left untouched, so callers set it to 0 first.
bool FetchOnce(std::uint16_t port, const std::string& path, std::size_t& bytes) {
    const int fd = LoopbackConnect(port);
    if (fd < 0)
        return false;
    // The request goes out in four sends, with bare line feeds; the last piece is the blank line
    // that ends the headers.
    const std::string parts[] = {"GET ", path, " HTTP/1.0\n", "\n"};
    // MSG_NOSIGNAL makes a send to a closed connection return an error instead of raising SIGPIPE,
    // which would end the whole program.
    for (const std::string& part : parts)
        ::send(fd, part.data(), part.size(), MSG_NOSIGNAL);
    char buffer[1024];
    bytes = 0;
    for (;;) {
        // A result of 0 means the site has closed the connection and a negative one is an error;
        // both end the reading, and the size check decides.
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0)
            break;
        bytes += static_cast<std::size_t>(got);
    }
    ::close(fd);
    // Size is the only test of success: the status line is not looked at, and an answer of 4,999
    // bytes counts as failed.
    return bytes >= 5000;
}

} // namespace

int main(int argc, char** argv) {
    double seconds = 3.0;
    // The prefix is 21 characters long, so the number starts at index 21. It is multiplied by ten
    // with a floor of 0.2 s: 0.05 gives 0.5 s, while 0.01 gives 0.2 s.
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--benchmark_min_time=", 21) == 0)
            seconds = std::max(0.2, std::atof(argv[i] + 21) * 10);
    Store store(":memory:");
    SiteClock clock;
    Market market(store, clock);
    LoadSeed(market, MakeDemoSeed("bench").catalogue);
    FaultModes faults;
    Router router(market, faults, "bench-token");
    ServerOptions options;
    HttpServer server(options, router);
    server.Start();

    const std::string path = "/aw-cgi/eBayISAPI.dll?ViewItem&item=139482023";
    constexpr int clients = 16;
    // All client threads add to these totals, so they are atomic.
    std::atomic<long> done{0}, failed{0}, bytes{0};
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < clients; ++i)
        threads.emplace_back([&] {
            // The flag is read only between requests, so a request under way when it is set still
            // finishes and is counted.
            while (!stop.load()) {
                std::size_t got = 0;
                if (FetchOnce(server.Port(), path, got))
                    ++done;
                else
                    ++failed;
                bytes += static_cast<long>(got);
            }
        });
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    stop = true;
    for (std::thread& t : threads)
        t.join();
    // Taken after the joins, so the time covers those last requests too.
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("item pages: %ld in %.2f s with %d clients = %.0f requests/s (%.0f bytes each), "
                "%ld failed\n",
                done.load(), elapsed, clients, done.load() / elapsed,
                done.load() ? static_cast<double>(bytes.load()) / done.load() : 0.0, failed.load());

    // Connections that open and say nothing must not keep anyone else waiting.
    constexpr int idleCount = 2000;
    std::vector<int> idle;
    // Stops at the first refused connection, for instance at the descriptor limit; the report
    // prints how many were really opened.
    for (int i = 0; i < idleCount; ++i) {
        const int fd = LoopbackConnect(server.Port());
        if (fd < 0)
            break;
        idle.push_back(fd);
    }
    std::vector<double> answerMs;
    long idleFailed = 0;
    for (int i = 0; i < 50; ++i) {
        const auto begin = std::chrono::steady_clock::now();
        std::size_t got = 0;
        if (!FetchOnce(server.Port(), path, got))
            ++idleFailed;
        answerMs.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin)
                .count());
    }
    for (int fd : idle)
        ::close(fd);
    server.Stop();
    // Sorting puts the maximum last and the median in the middle: of 50 times, index 25 is the
    // upper of the two middle ones.
    std::sort(answerMs.begin(), answerMs.end());
    std::printf("item page beside %zu idle connections: median %.1f ms, max %.1f ms, %ld failed\n",
                idle.size(), answerMs[answerMs.size() / 2], answerMs.back(), idleFailed);
    return failed.load() == 0 && idleFailed == 0 ? 0 : 1;
}
