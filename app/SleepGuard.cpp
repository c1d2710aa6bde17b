// Keeps a due snipe from sleeping through its moment: the logind sleep lock while one is
// due within the hour, and a clock sync with the site after the computer resumes.
#include "AuctionStats.h"
#include "ResumeWatch.h"
#include "SleepInhibitor.h"

#include <QDBusConnection>

namespace {
// A resume is answered by a sync at once and one more a little later, for the case
// that the network was not back yet.
constexpr int ResyncsAfterResume = 2;
constexpr int TicksBetweenResyncs = 30;
} // namespace

void AuctionStats::UseSleepBus(const QDBusConnection& bus) {
    CreateSleepGuard(bus);
}

void AuctionStats::CreateSleepGuard(const QDBusConnection& bus) {
    delete m_sleepGuard;
    delete m_resumeWatch;
    m_sleepGuard = new SleepInhibitor(bus, QStringLiteral("block"), this);
    m_resumeWatch = new ResumeWatch([this] { ResyncAfterResume(); }, {}, {}, 10000, this);
    m_resumeWatch->ListenToLogind(bus);
}

void AuctionStats::GuardSleep() {
    if (m_sleepGuard == nullptr) {
        CreateSleepGuard(QDBusConnection::systemBus());
    }
    // While a snipe's AcceptBid waits its record no longer counts as scheduled.
    if (!m_firingSnipes.isEmpty()) {
        m_sleepGuard->Update(m_firingSnipes.last());
        return;
    }
    m_sleepGuard->Update(SleepInhibitor::DueSnipeReason(Auctions, AuctionCount, ClockOffset));
}

void AuctionStats::ResyncAfterResume() {
    NoteAwake(); // desktop notification: snipes missed while asleep
    m_resyncsWanted = ResyncsAfterResume;
    m_ticksToResync = 0;
}

void AuctionStats::WatchForResume() {
    m_resumeWatch->Tick();
    if (m_resyncsWanted > 0 && --m_ticksToResync <= 0 && !Busy) {
        --m_resyncsWanted;
        m_ticksToResync = TicksBetweenResyncs;
        // Queued, so the clock tick (and a snipe due now) does not wait for the site.
        QMetaObject::invokeMethod(this, &AuctionStats::SyncClock, Qt::QueuedConnection);
    }
}
