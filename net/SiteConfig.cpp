/*
 * Turns configuration text into three numeric addresses and holds the configuration in force for
 * the process. The text goes line by line through ApplyLine into a SiteConfig that starts with the
 * defaults, so a rejected line changes nothing. Loading only returns a value; it takes effect once
 * passed to SetSiteConfig.
 */
#include "SiteConfig.h"

#include <arpa/inet.h>
#include <fstream>
#include <iterator>
#include <netinet/in.h>

namespace {

// Built on first use. CurrentSiteConfig hands out a reference to this one object, so a later
// SetSiteConfig shows through references taken earlier.
SiteConfig& Current() {
    static SiteConfig config;
    return config;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

std::optional<std::uint16_t> ParsePort(std::string_view text) {
    // Five digits at most keep value at 99999 or less, so it cannot overflow before the range
    // check; "00080" still gives 80.
    if (text.empty() || text.size() > 5) {
        return std::nullopt;
    }
    unsigned value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value == 0 || value > 65535) {
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(value);
}

// A repeated key overwrites the earlier address, so the last good line wins.
void ApplyLine(std::string_view line, SiteConfig& config) {
    line = Trim(line);
    std::size_t gap = line.find_first_of(" \t");
    if (gap == std::string_view::npos) {
        return;
    }
    std::string_view key = line.substr(0, gap);
    std::optional<SiteAddress> address = ParseSiteAddress(Trim(line.substr(gap)));
    if (!address) {
        return;
    }
    if (key == "primary") {
        config.primary = *address;
    } else if (key == "secondary") {
        config.secondary = *address;
    } else if (key == "host") {
        config.host = *address;
    }
}

} // namespace

std::string SiteAddress::Text() const {
    return port == 80 ? ip : ip + ":" + std::to_string(port);
}

std::optional<SiteAddress> ParseSiteAddress(std::string_view text) {
    std::string_view ip = text;
    std::uint16_t port = 80;
    if (std::size_t colon = text.find(':'); colon != std::string_view::npos) {
        ip = text.substr(0, colon);
        std::optional<std::uint16_t> parsed = ParsePort(text.substr(colon + 1));
        if (!parsed) {
            return std::nullopt;
        }
        port = *parsed;
    }
    // inet_pton takes only the strict dotted quad: no names, no short or octal forms.
    if (ip.find_first_not_of("0123456789.") != std::string_view::npos) {
        return std::nullopt;
    }
    // inet_pton needs a terminated string, which a view into a longer line is not.
    std::string ipText(ip);
    in_addr parsedIp{};
    if (ipText.empty() || ::inet_pton(AF_INET, ipText.c_str(), &parsedIp) != 1) {
        return std::nullopt;
    }
    return SiteAddress{ipText, port};
}

SiteConfig LoadSiteConfigText(std::string_view text) {
    SiteConfig config;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        // Without a newline, end is npos and substr takes the whole rest, so an unterminated last
        // line counts too.
        ApplyLine(text.substr(0, end), config);
        if (end == std::string_view::npos) {
            break;
        }
        text.remove_prefix(end + 1);
    }
    return config;
}

SiteConfig LoadSiteConfig(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return SiteConfig{};
    }
    std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    return LoadSiteConfigText(text);
}

const SiteConfig& CurrentSiteConfig() {
    return Current();
}

void SetSiteConfig(const SiteConfig& config) {
    Current() = config;
}
