// The one timer handler: what runs when.
#include "AuctionStats.h"
#include "DoorbellSound.h"
#include "Termination.h"
#include "TimeFormats.h"

#include <QRect>

void AuctionStats::TimerTick(int number) {
    switch (number) {
    case 4:
        StartupCheck();
        break;
    case 1:
        UpdateTimer();
        break;
    case 2:
        TrackingTimer();
        break;
    case 5:
        ClockTick();
        break;
    default:
        break;
    }
}

namespace {

constexpr int kUpdatePeriodMs = 60000;
constexpr int kUpdateBusyMs = 30000;
constexpr int kUpdateSnipeDueMs = 90000;
constexpr int kTrackingPeriodMs = 2700000;
constexpr int kTrackingWaitMs = 120000;
// A snipe this close to its end keeps the minute update away from the site.
constexpr std::time_t kSnipeDueSeconds = 60;
// A snipe whose auction ended longer ago than this can no longer fire: it stops
// postponing the update, or an unsynchronised clock would hold the list still for ever.
constexpr std::time_t kSnipeEndedGraceSeconds = -60;

} // namespace

void AuctionStats::StartupCheck() {
    // Once only.
    KillTimer(4);
    SyncClock();
    Busy = true;
    if (Settings.CheckOnStartup && !ProgramTerminationRequested()) {
        if (TrackBids() > 0) {
            TrackListings();
            RefreshList();
            UpdateAllAuctions(true);
        }
        SetStatus(0, 0, false);
    }
    Busy = false;
    if (m_cleanedUp || ProgramTerminationRequested()) {
        return; // closed, or closing, during the check
    }
    StartTimer(1, kUpdatePeriodMs);
    StartTimer(2, kTrackingPeriodMs);
}

bool AuctionStats::SnipeDueSoon() const {
    for (int i = 0; i < AuctionCount; ++i) {
        if (Auctions[i].SnipeScheduled != 1) {
            continue;
        }
        const std::time_t left = SecondsLeft(Auctions[i].EndTime, ClockOffset);
        if (left < kSnipeDueSeconds && left > kSnipeEndedGraceSeconds) {
            return true;
        }
    }
    return false;
}

void AuctionStats::UpdateTimer() {
    KillTimer(1);
    if (!ClockSynced) {
        SyncClock();
    }
    if (m_cleanedUp) {
        return;
    }
    if (AuctionCount == 0) {
        StartTimer(1, kUpdatePeriodMs);
        return;
    }
    if (Busy) {
        StartTimer(1, kUpdateBusyMs);
        return;
    }
    if (SnipeDueSoon()) {
        StartTimer(1, kUpdateSnipeDueMs);
        return;
    }
    Busy = true;
    UpdateDueAuctions();
    if (EndingSoon && Settings.NotifyAlmostOver) {
        PlayDoorbell();
        NotifyAlmostOver(); // desktop notification
    }
    SetStatus(0, 0, false);
    Busy = false;
    if (!m_cleanedUp) {
        StartTimer(1, kUpdatePeriodMs);
    }
}

void AuctionStats::TrackingTimer() {
    KillTimer(2);
    if (Busy || EndingSoon) {
        StartTimer(2, kTrackingWaitMs);
        return;
    }
    SyncClock();
    Busy = true;
    if (TrackBids() == 1) {
        TrackListings();
        UpdateAllAuctions(false);
        RefreshList();
    }
    SetStatus(0, 0, false);
    if (!m_cleanedUp) {
        StartTimer(2, kTrackingPeriodMs);
    }
    Busy = false;
}

void AuctionStats::DrawClock() {
    m_clockColor = EndingSoon ? QColor(255, 255, 0) : Colors.StatusTextColor;
    if (!ClockSynced) {
        m_clockText = QStringLiteral("no sync");
    } else {
        char text[16] = {};
        CopyField(text, m_clockText.toLatin1().constData());
        FormatClock(ClockOffset, text, sizeof text);
        m_clockText = QString::fromLatin1(text);
    }
    repaint(QRect(322, 20, 149, 14));
}
