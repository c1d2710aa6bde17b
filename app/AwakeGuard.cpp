// A due snipe awake on every desktop: logind's lid-switch lock from two minutes before
// the snipe until its outcome is settled, and the portal's suspend inhibition for as
// long as the sleep lock. The locks are AwakeLocks'.
#include "AuctionStats.h"
#include "PortalInhibitor.h"
#include "SleepInhibitor.h"
#include "SnipeEngine.h"

#include <QDBusConnection>

namespace {
// A lid closed this close to the snipe would not open again in time.
constexpr std::time_t kLidWindowSeconds = 120;
constexpr std::time_t kSleepWindowSeconds = 3600;
} // namespace

void AuctionStats::GuardLidAndPortal() {
    // While a snipe's AcceptBid (or the check of its outcome) waits, its record no longer
    // counts as scheduled: the lock stays until it is settled.
    if (!m_snipes->Firing().empty()) {
        const QString reason = QStringLiteral("Snipe due on auction %1")
                                   .arg(QString::fromStdString(m_snipes->Firing().back()));
        m_awakeLocks.Hold(reason, reason);
        return;
    }
    m_awakeLocks.Hold(
        SleepInhibitor::DueSnipeReason(Auctions, AuctionCount, ClockOffset, kLidWindowSeconds),
        SleepInhibitor::DueSnipeReason(Auctions, AuctionCount, ClockOffset, kSleepWindowSeconds));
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
