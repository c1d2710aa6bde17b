// The numbered timers and their one handler: what runs when.
#include "AuctionStats.h"
#include "BusyScope.h"
#include "DoorbellSound.h"
#include "Termination.h"
#include "TimeFormats.h"

#include <QRect>

// Drives the program's recurring work through numbered timers: TimerTick maps a number to its
// handler, and the handlers defined here stop their own timer before they work. StartupCheck
// begins the update and tracking rounds, which then restart themselves, so a period counts from
// the end of one round. Busy keeps the rounds apart: one that finds it set goes back to waiting.
// After their work the handlers look at m_cleanedUp and start no timer once it is set.
void AuctionStats::StartTimer(int number, int milliseconds) {
    m_timers.Start(number, milliseconds);
}

void AuctionStats::KillTimer(int number) {
    m_timers.Kill(number);
}

bool AuctionStats::TimerRunning(int number) const {
    return m_timers.Running(number);
}

int AuctionStats::TimerInterval(int number) const {
    return m_timers.Interval(number);
}

void AuctionStats::TimerTick(int number) {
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

// A round that did its work, or found an empty list, is followed by the next after 60 s.
constexpr int kUpdatePeriodMs = 60000;
constexpr int kUpdateBusyMs = 30000;
constexpr int kUpdateSnipeDueMs = 90000;
// 45 minutes between tracking rounds, 2 minutes when one had to give way.
constexpr int kTrackingPeriodMs = 2700000;
constexpr int kTrackingWaitMs = 120000;

} // namespace

void AuctionStats::StartupCheck() {
    // Once only.
    KillTimer(Timer::StartupCheck);
    SyncClock();
    {
        BusyScope busy(Busy);
        if (Settings.CheckOnStartup && !ProgramTerminationRequested()) {
            if (TrackBids() > 0) {
                TrackListings();
                RefreshList();
                UpdateAllAuctions(true);
            }
            SetStatus(Status::Clear, 0, false);
        }
    }
    if (m_cleanedUp || ProgramTerminationRequested()) {
        return; // closed, or closing, during the check
    }
    StartTimer(Timer::Update, kUpdatePeriodMs);
    StartTimer(Timer::Tracking, kTrackingPeriodMs);
}

bool AuctionStats::SnipeDueSoon() const {
    return m_watchList.SnipeDueSoon(ClockOffset);
}

void AuctionStats::UpdateTimer() {
    // Stopped first, so no second tick can arrive during the work; every return below must start
    // it again unless the window was cleaned up.
    KillTimer(Timer::Update);
    if (!ClockSynced) {
        SyncClock();
    }
    if (m_cleanedUp) {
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
    // Asked only after the clock sync above, because the answer depends on ClockOffset.
    if (SnipeDueSoon()) {
        StartTimer(Timer::Update, kUpdateSnipeDueMs);
        return;
    }
    BusyScope busy(Busy);
    UpdateDueAuctions();
    if (EndingSoon && Settings.NotifyAlmostOver) {
        PlayDoorbell();
        NotifyAlmostOver(); // desktop notification
    }
    SetStatus(Status::Clear, 0, false);
    busy.Release();
    if (!m_cleanedUp) {
        StartTimer(Timer::Update, kUpdatePeriodMs);
    }
}

void AuctionStats::TrackingTimer() {
    KillTimer(Timer::Tracking);
    // Must come before BusyScope, which marks this round's own work in the same flag.
    if (Busy || EndingSoon) {
        StartTimer(Timer::Tracking, kTrackingWaitMs);
        return;
    }
    SyncClock();
    BusyScope busy(Busy);
    if (TrackBids() == 1) {
        TrackListings();
        UpdateAllAuctions(false);
        RefreshList();
    }
    SetStatus(Status::Clear, 0, false);
    if (!m_cleanedUp) {
        StartTimer(Timer::Tracking, kTrackingPeriodMs);
    }
}
