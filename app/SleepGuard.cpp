// Keeps a due snipe from sleeping through its moment: the logind sleep lock while one is
// due within the hour, and a clock sync with the site after the computer resumes. The
// lock, the resume watch and the syncs owed are WakeGuard's.
#include "AuctionStats.h"
#include "SleepInhibitor.h"
#include "SnipeEngine.h"

#include <QDBusConnection>

void AuctionStats::UseSleepBus(const QDBusConnection& bus) {
    m_wakeGuard.UseBus(bus);
}

SleepInhibitor* AuctionStats::SleepGuard() const {
    return m_wakeGuard.Inhibitor();
}

void AuctionStats::GuardSleep() {
    // While a snipe's AcceptBid waits its record no longer counts as scheduled.
    if (!m_snipes->Firing().empty()) {
        // The same words as a due snipe's, so the lock is not asked for again while it fires.
        m_wakeGuard.Hold(QStringLiteral("Snipe due on auction %1")
                             .arg(QString::fromStdString(m_snipes->Firing().back())));
        return;
    }
    m_wakeGuard.Hold(SleepInhibitor::DueSnipeReason(Auctions, AuctionCount, ClockOffset));
}

void AuctionStats::WatchForResume() {
    if (m_wakeGuard.SyncDue(Busy)) {
        // Queued, so the clock tick (and a snipe due now) does not wait for the site.
        QMetaObject::invokeMethod(this, &AuctionStats::SyncClock, Qt::QueuedConnection);
    }
}
