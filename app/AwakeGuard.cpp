// A due snipe awake on every desktop: logind's lid-switch lock from two minutes before
// the snipe until its outcome is settled, and the portal's suspend inhibition for as
// long as the sleep lock. The locks are AwakeLocks'.
#include "AuctionStats.h"
#include "PortalInhibitor.h"
#include "SleepInhibitor.h"

#include <QDBusConnection>

namespace {
// A lid closed this close to the snipe would not open again in time.
constexpr std::time_t kLidWindowSeconds = 120;
} // namespace

void AuctionStats::GuardLidAndPortal(const std::optional<QString>& sleepReason) {
    m_awakeLocks.Hold(AwakeReason(kLidWindowSeconds), sleepReason);
}

void AuctionStats::UseAwakeBuses(const QDBusConnection& system, const QDBusConnection& session) {
    m_awakeLocks.UseSystemBus(system);
    m_awakeLocks.UseSessionBus(session);
}

SleepInhibitor* AuctionStats::LidLock() const {
    return m_awakeLocks.Lid();
}

PortalInhibitor* AuctionStats::PortalLock() const {
    return m_awakeLocks.Portal();
}
