/*
 * Sends the daemon's state to the service manager as sd_notify messages and builds the text of the
 * status line. Ready and Status keep the last text in m_status, which lets Status skip a repeat.
 */
#include "SystemdNotify.h"

#include <systemd/sd-daemon.h>

void SystemdNotify::Ready(const std::string& status) {
    m_status = status;
    // The 0 leaves $NOTIFY_SOCKET in the environment, which the later calls need.
    sd_notify(0, ("READY=1\nSTATUS=" + status).c_str());
}

void SystemdNotify::Status(const std::string& status) {
    if (status == m_status) {
        return;
    }
    m_status = status;
    sd_notify(0, ("STATUS=" + status).c_str());
}

void SystemdNotify::Stopping() {
    sd_notify(0, "STOPPING=1\nSTATUS=Stopping");
}

std::int64_t SystemdNotify::WatchdogIntervalMs() {
    std::uint64_t usec = 0;
    // systemd gives microseconds: 30000000 becomes 30000 ms. Zero and a negative error result both
    // become 0.
    return sd_watchdog_enabled(0, &usec) > 0 ? static_cast<std::int64_t>(usec / 1000) : 0;
}

void SystemdNotify::Watchdog() {
    sd_notify(0, "WATCHDOG=1");
}

std::string DurationText(std::int64_t seconds) {
    if (seconds < 0) {
        seconds = 0;
    }
    // Whole minutes only: the status changes at most once a minute, so that the service
    // manager's socket is never written to once a second.
    if (seconds < 60) {
        return "under 1 min";
    }
    const std::int64_t minutes = seconds / 60;
    if (minutes < 60) {
        return std::to_string(minutes) + " min";
    }
    // 8040 s is 134 whole minutes; 134 / 60 = 2 and 134 % 60 = 14 give "2 h 14 min".
    return std::to_string(minutes / 60) + " h " + std::to_string(minutes % 60) + " min";
}

std::string ArmedStatusText(int armed, const std::string& nextItem, std::int64_t nextInS,
                            bool synced) {
    std::string text;
    if (armed <= 0) {
        text = "No snipe armed";
    } else {
        text = std::to_string(armed) + (armed == 1 ? " snipe armed" : " snipes armed") +
               ", next in " + DurationText(nextInS);
        if (!nextItem.empty()) {
            text += ": item " + nextItem;
        }
    }
    if (!synced) {
        text += ", clock not synced";
    }
    return text;
}
