#pragma once

#include "AuctionRecord.h"

#include <QString>
#include <ctime>
#include <optional>

class LogindAwakeLock;
class PortalAwakeLock;
class QDBusConnection;
class QObject;

// Everything that keeps the computer awake for a due snipe: logind's sleep lock while a
// snipe is due within the hour, logind's lid-switch lock in its last two minutes (a
// closed lid suspends through sleep locks where LidSwitchIgnoreInhibited is on, logind's
// default), and the desktop portal's suspend inhibition for as long as the sleep lock.
// The locks are children of the owner, made on first use.
class AwakeLocks final {
public:
    // How long before its end a snipe holds the sleep lock and the portal's inhibition.
    static constexpr std::time_t SleepWindowSeconds = 3600;
    // A lid closed this close to the snipe would not open again in time.
    static constexpr std::time_t LidWindowSeconds = 120;

    explicit AwakeLocks(QObject* owner) : m_owner(owner) {}
    AwakeLocks(const AwakeLocks&) = delete;
    AwakeLocks& operator=(const AwakeLocks&) = delete;

    // logind's bus (the system bus unless given), for the sleep and the lid lock.
    void UseSystemBus(const QDBusConnection& bus);
    // The portal's bus (the session bus unless given).
    void UseSessionBus(const QDBusConnection& bus);
    // Each lock held for its reason and let go on nullopt; the portal follows the sleep
    // lock.
    void Hold(const std::optional<QString>& sleepReason, const std::optional<QString>& lidReason);

    LogindAwakeLock* Sleep() const { return m_sleep; }
    LogindAwakeLock* Lid() const { return m_lid; }
    PortalAwakeLock* Portal() const { return m_portal; }

    // The reason for the earliest scheduled snipe whose moment (its end less its lead,
    // snipeOffset for one without a lead of its own) lies within the window on the site's
    // clock, or nullopt when no snipe is due that soon.
    static std::optional<QString> DueSnipeReason(const AuctionRecord* auctions, int count,
                                                 std::time_t clockOffset,
                                                 std::time_t window = SleepWindowSeconds,
                                                 int snipeOffset = 0);
    // The words of a due snipe's locks, also while it fires, so that they are not asked
    // for again.
    static QString SnipeReason(const QString& itemNumber);

private:
    QObject* m_owner;
    LogindAwakeLock* m_sleep = nullptr;
    LogindAwakeLock* m_lid = nullptr;
    PortalAwakeLock* m_portal = nullptr;
};
