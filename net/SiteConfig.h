#pragma once

#include <cstdint>
#include <string>

struct SiteAddress {
    std::string ip = "127.0.0.1"; // numeric IPv4; never resolved
    std::uint16_t port = 80;
    std::string Text() const; // 'ip:port', or 'ip' for port 80
};

struct SiteConfig {
    SiteAddress primary;
    SiteAddress secondary;
    SiteAddress host; // public host for browser links
};

// Reads 'primary a.b.c.d:port', 'secondary ...', 'host ...' lines; unknown or bad
// lines are skipped; a missing file gives the defaults.
SiteConfig LoadSiteConfig(const std::string& path = "site.cfg");

// The configuration every fetch uses.
const SiteConfig& CurrentSiteConfig();
void SetSiteConfig(const SiteConfig& config);
