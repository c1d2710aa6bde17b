// Keeps a due snipe from sleeping through its moment: the logind sleep lock while one is
// due within the hour, and a clock sync with the site after the computer resumes. The
// lock, the resume watch and the syncs owed are WakeGuard's.
#include "AuctionStats.h"
#include "SleepInhibitor.h"
#include "SnipeEngine.h"

#include <QDBusConnection>

void AuctionStats::UseSleepBus(const QDBusConnection& bus) {
    m_wakeGuard.UseBus(bus);
    m_awakeLocks.UseSystemBus(bus);
}

SleepInhibitor* AuctionStats::SleepGuard() const {
    return m_wakeGuard.Inhibitor();
}

std::optional<QString> AuctionStats::AwakeReason(std::time_t window) const {
    // While a snipe's AcceptBid (or the check of its outcome) waits, its record no longer
    // counts as scheduled: the locks stay until it is settled.
    if (!m_snipes->Firing().empty()) {
        return SleepInhibitor::SnipeReason(QString::fromStdString(m_snipes->Firing().back()));
    }
    return SleepInhibitor::DueSnipeReason(Auctions, AuctionCount, ClockOffset, window,
                                          Settings.SnipeOffset);
}

void AuctionStats::GuardSleep() {
    const std::optional<QString> sleepReason = AwakeReason(kSleepWindowSeconds);
    GuardLidAndPortal(sleepReason);
    m_wakeGuard.Hold(sleepReason);
}

void AuctionStats::WatchForResume() {
    if (m_wakeGuard.SyncDue(Busy)) {
        // Queued, so the clock tick (and a snipe due now) does not wait for the site.
        QMetaObject::invokeMethod(this, &AuctionStats::SyncClock, Qt::QueuedConnection);
    }
}
