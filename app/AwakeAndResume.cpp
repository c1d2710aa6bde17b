// Keeps a due snipe from sleeping through its moment: the awake locks (engine/AwakeLocks)
// for the snipe due soonest or firing, and a clock sync with the site after the computer
// resumes (engine/ResumeSyncs).
#include "AuctionStats.h"
#include "LogindAwakeLock.h"
#include "PortalAwakeLock.h"
#include "SnipeEngine.h"

#include <QDBusConnection>

void AuctionStats::UseSleepBus(const QDBusConnection& bus) {
    m_resumeSyncs.UseBus(bus);
    m_awakeLocks.UseSystemBus(bus);
}

void AuctionStats::UseAwakeBuses(const QDBusConnection& system, const QDBusConnection& session) {
    m_awakeLocks.UseSystemBus(system);
    m_awakeLocks.UseSessionBus(session);
}

LogindAwakeLock* AuctionStats::SleepLock() const {
    return m_awakeLocks.Sleep();
}

LogindAwakeLock* AuctionStats::LidLock() const {
    return m_awakeLocks.Lid();
}

PortalAwakeLock* AuctionStats::PortalLock() const {
    return m_awakeLocks.Portal();
}

std::optional<QString> AuctionStats::AwakeReason(std::time_t window) const {
    // While a snipe's AcceptBid (or the check of its outcome) waits, its record no longer
    // counts as scheduled: the locks stay until it is settled.
    if (!m_snipes->Firing().empty()) {
        return AwakeLocks::SnipeReason(QString::fromStdString(m_snipes->Firing().back()));
    }
    return AwakeLocks::DueSnipeReason(Auctions, AuctionCount, ClockOffset, window);
}

void AuctionStats::GuardSleep() {
    m_awakeLocks.Hold(AwakeReason(AwakeLocks::SleepWindowSeconds),
                      AwakeReason(AwakeLocks::LidWindowSeconds));
}

void AuctionStats::WatchForResume() {
    if (m_resumeSyncs.SyncDue(Busy)) {
        // Queued, so the clock tick (and a snipe due now) does not wait for the site.
        QMetaObject::invokeMethod(this, &AuctionStats::SyncClock, Qt::QueuedConnection);
    }
}
