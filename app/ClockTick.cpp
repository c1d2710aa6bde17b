// The clock in the status box: the site's time of day after each of the session's clock
// ticks, yellow while an auction ends within half an hour.
#include "AccessibleReadout.h"
#include "AuctionStats.h"
#include "TimeFormats.h"

#include <QRect>

void AuctionStats::DrawClock() {
    const WatchSession& session = *m_session;
    m_clockColor = session.EndingSoon ? QColor(255, 255, 0) : Colors.StatusTextColor;
    if (!session.ClockSynced) {
        m_clockText = QStringLiteral("no sync");
    } else {
        char text[16] = {};
        CopyField(text, m_clockText.toLatin1().constData());
        FormatClock(session.ClockOffset, text, sizeof text);
        m_clockText = QString::fromLatin1(text);
    }
    m_clockReadout->SetReading(m_clockText);
    repaint(QRect(322, 20, 149, 14));
}
