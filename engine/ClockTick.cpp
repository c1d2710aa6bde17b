// Timer::Clock, every second: the awake locks, the syncs owed after a resume, the early
// warnings, the snipe trigger and the reads after an end. Nothing here waits for the
// site: sends and reads complete from the event loop.
#include "EndWatch.h"
#include "SnipeEngine.h"
#include "WatchSession.h"

void WatchSession::ClockTick() {
    GuardSleep();
    if (m_resumeSyncs.SyncDue(Busy)) {
        // Queued, so the clock tick (and a snipe due now) does not wait for the site.
        QMetaObject::invokeMethod(this, &WatchSession::SyncClock, Qt::QueuedConnection);
    }
    TellMissedSnipes(); // before the warnings: a missed snipe is told once, as missed
    WarnOfSnipeRisks(); // desktop notification
    const bool fired = m_snipes->Tick();
    emit ClockTicked(fired); // the clock and the last hour's rows drawn
    if (m_endWatch != nullptr) {
        m_endWatch->Tick(); // the reads after an end
    }
}
