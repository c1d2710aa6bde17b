#pragma once

#include <QString>
#include <optional>

class PortalInhibitor;
class QDBusConnection;
class QObject;
class SleepInhibitor;

// The locks that keep a due snipe awake beside logind's sleep lock: logind's lid-switch
// lock (a closed lid suspends through sleep locks where LidSwitchIgnoreInhibited is on,
// logind's default) and the desktop portal's suspend inhibition. Both are children of
// the window, made on first use.
class AwakeLocks final {
public:
    explicit AwakeLocks(QObject* window) : m_window(window) {}
    AwakeLocks(const AwakeLocks&) = delete;
    AwakeLocks& operator=(const AwakeLocks&) = delete;

    // logind's bus (the system bus unless given) and the portal's (the session bus).
    void UseSystemBus(const QDBusConnection& bus);
    void UseSessionBus(const QDBusConnection& bus);
    // Each lock held for its reason and let go on nullopt.
    void Hold(const std::optional<QString>& lidReason, const std::optional<QString>& portalReason);

    SleepInhibitor* Lid() const { return m_lid; }
    PortalInhibitor* Portal() const { return m_portal; }

private:
    QObject* m_window;
    SleepInhibitor* m_lid = nullptr;
    PortalInhibitor* m_portal = nullptr;
};
