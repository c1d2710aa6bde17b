#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <sys/types.h>
#include <vector>

// lotsentry-site as a child process on a free loopback port, for tests and benchmarks.
// It is stopped (SIGTERM, then SIGKILL) by the destructor, and also when this process
// dies. Admin calls throw std::runtime_error when the site cannot be reached.
class SiteProcess {
public:
    static constexpr const char* Token = "test-admin-token";
    static constexpr const char* DemoPassword = "demo-password";

    // seed: empty for an empty site, "demo" for the demo catalogue, or a seed catalogue
    // as JSON text. The market is still unless marketActivity is set. listenIp: the
    // address it listens on, 127.0.0.1 when empty; the admin calls go to 127.0.0.1, so
    // another address is "0.0.0.0", every one. options: more of the site's options
    // ("--clock-rate", "3").
    explicit SiteProcess(const std::string& seed = {}, bool marketActivity = false,
                         const std::string& listenIp = {},
                         const std::vector<std::string>& options = {});
    ~SiteProcess();
    SiteProcess(const SiteProcess&) = delete;
    SiteProcess& operator=(const SiteProcess&) = delete;

    bool Started() const { return m_port != 0; }
    std::uint16_t Port() const { return m_port; }
    std::string Address() const; // "127.0.0.1:PORT"
    // site.cfg text pointing primary, secondary and host at this site.
    std::string SiteConfigText() const;
    // Makes every fetch of this process go to this site.
    void UseAsSite() const;

    // Any admin path ("/admin/clock"), its parameters as a JSON object body.
    nlohmann::json Admin(const std::string& path,
                         const nlohmann::json& params = nlohmann::json::object()) const;
    nlohmann::json CreateItem(const nlohmann::json& item) const;
    nlohmann::json CreateUser(const std::string& id, const std::string& password) const;
    nlohmann::json Item(const std::string& item) const;
    nlohmann::json MoveClock(std::int64_t seconds) const;
    // The next count requests of kind ("ViewItem", ..., "any") misbehave in mode
    // ("refuse", "silent", "truncate", "garble", ...); extra adds bytes, hold_ms, ...
    void AddFault(const std::string& mode, const std::string& kind = "any", int count = 1,
                  const nlohmann::json& extra = nlohmann::json::object()) const;
    void ClearFaults() const;
    // How many replies the "hold" fault mode holds back now, and letting them all go.
    int HeldReplies() const;
    void ReleaseHeldReplies() const;
    // How many requests of kind the site has handled so far.
    int Requests(const std::string& kind) const;
    // Every bid, or those of one item, with the moment each arrived.
    nlohmann::json Bids(const std::string& item = {}) const;
    nlohmann::json PlaceBid(const std::string& bidder, const std::string& item,
                            const std::string& amount) const;

    // The lotsentry-site executable: $LOTSENTRY_SITE, else the one built with the tests.
    static std::string Executable();

private:
    pid_t m_pid = -1;
    std::uint16_t m_port = 0;
    int m_stdout = -1;
    std::string m_seedFile;
};
