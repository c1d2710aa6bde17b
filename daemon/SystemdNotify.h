#pragma once

#include <cstdint>
#include <string>

// The service manager's view of lotsentryd (sd_notify; nothing happens when it was not
// started by systemd, i.e. without $NOTIFY_SOCKET).
class SystemdNotify final {
public:
    // READY=1 with the first status line: the list is loaded and the first sync ended.
    void Ready(const std::string& status);
    // STATUS=..., sent only when the text changed.
    void Status(const std::string& status);
    void Stopping();
    // The watchdog's interval asked for by the unit (WatchdogSec=), 0 when none; pings
    // are due at half of it.
    static std::int64_t WatchdogIntervalMs();
    void Watchdog();

private:
    std::string m_status;
};

// "3 snipes armed, next in 2 h 14 min: item 123456789", "No snipe armed", with
// ", clock not synced" when it is not.
std::string ArmedStatusText(int armed, const std::string& nextItem, std::int64_t nextInS,
                            bool synced);
// Whole hours and minutes: "2 h 14 min", "14 min", "under 1 min".
std::string DurationText(std::int64_t seconds);
