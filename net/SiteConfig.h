#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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

// 'a.b.c.d' (port 80) or 'a.b.c.d:port' with a port of 1 to 65535; nothing else.
std::optional<SiteAddress> ParseSiteAddress(std::string_view text);

// Reads 'primary a.b.c.d:port', 'secondary ...', 'host ...' lines (LF or CRLF);
// unknown or bad lines are skipped, keeping the default; a missing file gives the
// defaults.
SiteConfig LoadSiteConfigText(std::string_view text);
SiteConfig LoadSiteConfig(const std::string& path = "site.cfg");

// The configuration every fetch uses. Set and read on the user-interface thread; a
// fetch takes its address when it starts.
const SiteConfig& CurrentSiteConfig();
void SetSiteConfig(const SiteConfig& config);
