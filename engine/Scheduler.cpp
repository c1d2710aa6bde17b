// The one timer handler: what runs when.
#include "AuctionStats.h"
#include "TimeFormats.h"

#include <QRect>

void AuctionStats::TimerTick(int number) {
    switch (number) {
    case 4:
        // The start-up check runs once.
        KillTimer(4);
        break;
    case 5:
        DrawClock();
        break;
    default:
        break;
    }
}

void AuctionStats::DrawClock() {
    m_clockColor = EndingSoon ? QColor(255, 255, 0) : Colors.StatusTextColor;
    if (!ClockSynced) {
        m_clockText = QStringLiteral("no sync");
    } else {
        char text[16] = {};
        // FormatClock is handed the text now shown, which right after a sync is still "no sync".
        CopyField(text, m_clockText.toLatin1().constData());
        FormatClock(ClockOffset, text, sizeof text);
        m_clockText = QString::fromLatin1(text);
    }
    // repaint() paints before it returns, so colour and text must be set by now; it covers x 322
    // to 470 and y 20 to 33.
    repaint(QRect(322, 20, 149, 14));
}
