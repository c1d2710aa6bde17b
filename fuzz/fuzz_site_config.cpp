// site.cfg is read from the working directory: any bytes must give a usable config.
#include "SiteConfig.h"

#include <arpa/inet.h>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <netinet/in.h>
#include <optional>
#include <string>
#include <string_view>

namespace {

void CheckAddress(const SiteAddress& address) {
    in_addr parsed{};
    if (address.port == 0 || ::inet_pton(AF_INET, address.ip.c_str(), &parsed) != 1 ||
        address.ip.find('\0') != std::string::npos) {
        std::abort();
    }
    // What Text() gives must read back as the same address.
    std::optional<SiteAddress> again = ParseSiteAddress(address.Text());
    if (!again || again->ip != address.ip || again->port != address.port) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    SiteConfig config = LoadSiteConfigText(text);
    CheckAddress(config.primary);
    CheckAddress(config.secondary);
    CheckAddress(config.host);
    if (std::optional<SiteAddress> address = ParseSiteAddress(text)) {
        CheckAddress(*address);
    }
    return 0;
}
