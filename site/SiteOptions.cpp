/*
 * Turns the site's command line into a SiteOptions, starting from the struct's defaults and
 * overwriting a field for each recognised argument, so the last of a repeated option wins.
 * ParseSiteOptions walks the arguments from left to right and gives up at the first bad one,
 * leaving the reason in error. An address goes on to ParseListen, which changes the options only
 * once the whole text has passed. Nothing is printed here: the caller acts on help and version and
 * shows error.
 */
#include "SiteOptions.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdlib>
#include <string_view>

namespace {

bool ParseListen(const std::string& text, SiteOptions& options) {
    const auto colon = text.rfind(':');
    if (colon == std::string::npos) {
        return false;
    }
    const std::string ip = text.substr(0, colon), port = text.substr(colon + 1);
    in_addr address{};
    // The limit of five characters keeps the number at 99999 or below, so strtol cannot overflow.
    // "00080" is still port 80, but "000080" is refused.
    if (::inet_pton(AF_INET, ip.c_str(), &address) != 1 || port.empty() || port.size() > 5) {
        return false;
    }
    // strtol alone would also take leading blanks and a sign, as in "+80".
    for (char c : port) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    const long value = std::strtol(port.c_str(), nullptr, 10);
    // Five digits can still exceed a port's range. Unchecked, the cast below would wrap 65536 to
    // 0, which asks for a free port.
    if (value > 65535) {
        return false;
    }
    options.ip = ip;
    options.port = static_cast<std::uint16_t>(value);
    return true;
}

} // namespace

const char* SiteUsage() {
    return "Usage: lotsentry-site [options]\n"
           "A sandbox auction site on your own machine, for lotsentry.\n"
           "\n"
           "  --listen IP:PORT     address to listen on (default 127.0.0.1:8080; port 0 picks a\n"
           "                       free port); the port in use is printed on the first line\n"
           "  --db FILE            keep the state in this SQLite file (default: in memory);\n"
           "                       missing folders on the way are made, private to you\n"
           "  --seed FILE|demo     fill an empty site from a JSON catalogue, or the demo one\n"
           "  --admin-token T      token for the /admin/ interface (default: a random one,\n"
           "                       printed on start)\n"
           "  --demo-password P    password of the demo user (default: a random one)\n"
           "  --clock-rate R       run the site clock R times as fast (soak tests)\n"
           "  --clock-skew-ms N    put the site clock N milliseconds ahead of this computer's\n"
           "                       (negative: behind), e.g. -2600\n"
           "  --no-activity        no background bids by other demo bidders\n"
           "  --quiet              no request log on standard error\n"
           "  --help               this text\n"
           "  --version            the version\n";
}

std::optional<SiteOptions> ParseSiteOptions(int argc, char** argv, std::string& error) {
    SiteOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Captures i by reference, so taking a value also moves the loop past it. The value may
        // begin with a dash, which "--clock-skew-ms -2600" relies on.
        const auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= argc) {
                error = std::string(arg) + " needs a value";
                return std::nullopt;
            }
            return std::string(argv[++i]);
        };
        // Does not end the parse: a wrong argument after --help still fails the whole call.
        if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--version") {
            options.version = true;
        } else if (arg == "--quiet") {
            options.quiet = true;
        } else if (arg == "--no-activity") {
            options.activity = false;
        } else if (arg == "--listen") {
            const auto v = value();
            if (!v) {
                return std::nullopt;
            }
            if (!ParseListen(*v, options)) {
                error = "--listen takes a numeric IPv4 address and a port, e.g. 127.0.0.1:0";
                return std::nullopt;
            }
        } else if (arg == "--db" || arg == "--seed" || arg == "--admin-token" ||
                   arg == "--demo-password") {
            const auto v = value();
            if (!v) {
                return std::nullopt;
            }
            // An empty argument is refused because an empty field already means that the option
            // was not given.
            if (v->empty()) {
                error = std::string(arg) + " needs a value";
                return std::nullopt;
            }
            if (arg == "--db") {
                options.db = *v;
            } else if (arg == "--seed") {
                options.seed = *v;
            } else if (arg == "--admin-token") {
                options.adminToken = *v;
            } else {
                options.demoPassword = *v;
            }
        } else if (arg == "--clock-rate") {
            const auto v = value();
            if (!v) {
                return std::nullopt;
            }
            char* end = nullptr;
            const double rate = std::strtod(v->c_str(), &end);
            // The first test catches text without a number, the second a tail as in "2x". The
            // range is written as a negated "inside" test so that NaN, which strtod accepts and
            // which fails both comparisons, is refused too.
            if (end == v->c_str() || *end != '\0' || !(rate >= 0.01 && rate <= 10000)) {
                error = "--clock-rate takes a number from 0.01 to 10000";
                return std::nullopt;
            }
            options.clockRate = rate;
        } else if (arg == "--clock-skew-ms") {
            const auto v = value();
            if (!v) {
                return std::nullopt;
            }
            char* end = nullptr;
            // strtoll reports overflow through errno but does not reset it on success, so an old
            // error would spoil a good value.
            errno = 0;
            const long long skew = std::strtoll(v->c_str(), &end, 10);
            // A hundred years of 365 days, 3,153,600,000,000 ms. The LL makes the product 64 bits
            // wide; it would overflow an int.
            constexpr long long limit = 100LL * 365 * 86400 * 1000;
            if (end == v->c_str() || *end != '\0' || errno != 0 || skew < -limit || skew > limit) {
                error = "--clock-skew-ms takes a whole number of milliseconds";
                return std::nullopt;
            }
            options.clockSkewMs = skew;
        } else {
            error = "unknown option " + std::string(arg);
            return std::nullopt;
        }
    }
    return options;
}
