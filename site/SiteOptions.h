#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct SiteOptions {
    std::string ip = "127.0.0.1";
    std::uint16_t port = 8080;
    std::string db;   // empty: state in memory
    std::string seed; // a file, "demo", or empty
    std::string adminToken;
    std::string demoPassword;
    double clockRate = 1.0;
    std::optional<std::int64_t>
        clockSkewMs; // the site clock ahead (+) or behind (-) the wall clock
    bool quiet = false;
    bool activity = true;
    bool help = false;
    bool version = false;
    // Not command-line options: tests tune the server with them. 0 keeps the server's default.
    int requestTimeoutMs = 0;
    int maxConnections = 0;
};

// Reads the command line; nullopt with error set when it is wrong.
std::optional<SiteOptions> ParseSiteOptions(int argc, char** argv, std::string& error);
const char* SiteUsage();
