// Timer::Clock, every second: the sleep guard, the snipe trigger, the clock display and
// the count-downs of the last hour.
#include "AuctionStats.h"
#include "EndWatch.h"
#include "SnipeEngine.h"
#include "TimeFormats.h"

#include <QRect>

void AuctionStats::ClockTick() {
    GuardSleep();
    WatchForResume();
    WarnOfSnipeRisks(); // desktop notification
    // Nothing here waits for the site: sends and reads complete from the event loop.
    const bool fired = m_snipes->Tick();
    if (!fired) {
        DrawClock();
    }
    RedrawCountdowns();
    if (m_endWatch != nullptr) {
        m_endWatch->Tick(); // the reads after an end
    }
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
