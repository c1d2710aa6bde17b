// The numbered timers and their one handler: what runs when.
#include "BusyScope.h"
#include "Termination.h"
#include "TimeFormats.h"
#include "WatchSession.h"

void WatchSession::StartTimer(int number, int milliseconds) {
    m_timers.Start(number, milliseconds);
}

void WatchSession::KillTimer(int number) {
    m_timers.Kill(number);
}

bool WatchSession::TimerRunning(int number) const {
    return m_timers.Running(number);
}

int WatchSession::TimerInterval(int number) const {
    return m_timers.Interval(number);
}

void WatchSession::TimerTick(int number) {
    switch (number) {
    case Timer::StartupCheck:
        StartupCheck();
        break;
    case Timer::Update:
        UpdateTimer();
        break;
    case Timer::Tracking:
        TrackingTimer();
        break;
    case Timer::Clock:
        ClockTick();
        break;
    default:
        break;
    }
}

namespace {

// Waits in milliseconds: a minute between update rounds, 30 s when Busy is in the way, 90 s when a
// snipe is near; tracking runs every 45 minutes (2700000 / 60000) and tries again after two.
constexpr int kUpdatePeriodMs = 60000;
constexpr int kUpdateBusyMs = 30000;
constexpr int kUpdateSnipeDueMs = 90000;
constexpr int kTrackingPeriodMs = 2700000;
constexpr int kTrackingWaitMs = 120000;

} // namespace

void WatchSession::StartupCheck() {
    // Once only.
    KillTimer(Timer::StartupCheck);
    SyncClock();
    // What the user asked for during the sync goes before the check of the account.
    RunWaitingCommands();
    {
        // The inner block gives Busy back before the timers are armed below. When Taken() is false
        // the check is skipped, not put off, since its timer is already dead.
        BusyScope busy(Busy, &m_busyReleased);
        if (busy.Taken() && Settings.CheckOnStartup && !ProgramTerminationRequested()) {
            if (TrackBids() > 0) {
                TrackListings();
                RefreshList();
                UpdateAllAuctions(true);
            }
            SetStatus(Status::Clear, 0, false);
        }
    }
    if (m_shutDown || ProgramTerminationRequested()) {
        return; // closed, or closing, during the check
    }
    StartTimer(Timer::Update, kUpdatePeriodMs);
    StartTimer(Timer::Tracking, kTrackingPeriodMs);
}

bool WatchSession::SnipeDueSoon() const {
    return m_watchList.SnipeDueSoon(ClockOffset);
}

void WatchSession::UpdateTimer() {
    // Killed first and armed again on every way out except closing, so the wait counts from the
    // end of a round and a slow round is not overtaken by its own timer. A new early return must
    // arm it too, or the rounds stop.
    KillTimer(Timer::Update);
    if (!ClockSynced) {
        SyncClock();
    }
    if (m_shutDown) {
        return;
    }
    if (AuctionCount == 0) {
        StartTimer(Timer::Update, kUpdatePeriodMs);
        return;
    }
    if (Busy) {
        StartTimer(Timer::Update, kUpdateBusyMs);
        return;
    }
    if (SnipeDueSoon()) {
        StartTimer(Timer::Update, kUpdateSnipeDueMs);
        return;
    }
    // Clicks given before this tick go first.
    RunWaitingCommands();
    BusyScope busy(Busy, &m_busyReleased);
    // Busy was clear above, but the waiting commands have run since, so closing and Busy are
    // tested afresh. Only a taken Busy gets another try, after 30 s.
    if (m_shutDown || ProgramTerminationRequested() || !busy.Taken()) {
        if (!m_shutDown && !ProgramTerminationRequested()) {
            StartTimer(Timer::Update, kUpdateBusyMs);
        }
        return;
    }
    UpdateDueAuctions();
    if (EndingSoon && Settings.NotifyAlmostOver) {
        emit DoorbellDue();
        NotifyAlmostOver(); // desktop notification
    }
    SetStatus(Status::Clear, 0, false);
    busy.Release();
    if (!m_shutDown) {
        StartTimer(Timer::Update, kUpdatePeriodMs);
    }
}

void WatchSession::TrackingTimer() {
    KillTimer(Timer::Tracking);
    if (Busy || EndingSoon) {
        StartTimer(Timer::Tracking, kTrackingWaitMs);
        return;
    }
    // Unlike the update round, which syncs only while ClockSynced is false, this one syncs each
    // time it gets past the wait above.
    SyncClock();
    RunWaitingCommands();
    BusyScope busy(Busy, &m_busyReleased);
    if (m_shutDown || ProgramTerminationRequested() || !busy.Taken()) {
        if (!m_shutDown && !ProgramTerminationRequested()) {
            StartTimer(Timer::Tracking, kTrackingWaitMs);
        }
        return;
    }
    // Any other result skips the three calls below, and the next attempt comes a full 45 minutes
    // later, not after the short wait.
    if (TrackBids() == 1) {
        TrackListings();
        UpdateAllAuctions(false);
        RefreshList();
    }
    SetStatus(Status::Clear, 0, false);
    if (!m_shutDown) {
        StartTimer(Timer::Tracking, kTrackingPeriodMs);
    }
}
