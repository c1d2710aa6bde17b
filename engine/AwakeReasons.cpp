// Keeps a due snipe from sleeping through its moment: the session decides why the
// computer must stay awake and holds the awake locks (AwakeLocks) for it, and syncs the
// clock again after the computer resumes (ResumeSyncs).
#include "Clock.h"
#include "LogindAwakeLock.h"
#include "PortalAwakeLock.h"
#include "SleepWarning.h"
#include "SnipeEngine.h"
#include "SnipeOutcomes.h"
#include "WatchSession.h"

#include <QDBusConnection>

void WatchSession::UseSleepBus(const QDBusConnection& bus) {
    m_resumeSyncs.UseBus(bus);
    m_awakeLocks.UseSystemBus(bus);
    MakeSleepWarning(bus);
}

void WatchSession::UseAwakeBuses(const QDBusConnection& system, const QDBusConnection& session) {
    m_awakeLocks.UseSystemBus(system);
    m_awakeLocks.UseSessionBus(session);
}

LogindAwakeLock* WatchSession::SleepLock() const {
    return m_awakeLocks.Sleep();
}

LogindAwakeLock* WatchSession::LidLock() const {
    return m_awakeLocks.Lid();
}

PortalAwakeLock* WatchSession::PortalLock() const {
    return m_awakeLocks.Portal();
}

std::optional<QString> WatchSession::AwakeReason(std::time_t window) const {
    // While a snipe's AcceptBid (or the check of its outcome) waits, its record no longer
    // counts as scheduled: the locks stay until it is settled.
    if (!m_snipes->Firing().empty()) {
        return AwakeLocks::SnipeReason(QString::fromStdString(m_snipes->Firing().back()));
    }
    return AwakeLocks::DueSnipeReason(Auctions, AuctionCount, ClockOffset, window,
                                      Settings.SnipeOffset);
}

void WatchSession::GuardSleep() {
    m_awakeLocks.Hold(AwakeReason(AwakeLocks::SleepWindowSeconds),
                      AwakeReason(AwakeLocks::LidWindowSeconds));
    // The warning before a sleep: any snipe due within its hours.
    SleepWarner()->Update(
        SnipesDueWithin(Auctions, AuctionCount, CurrentTime() + ClockOffset, Settings.SnipeOffset)
            .count > 0);
}
