// The status line and the activity light in the status box.
#include "AuctionStats.h"

#include <QRect>

namespace {
const QRect kStatusInterior(322, 20, 149, 14);
const QRect kActivityLight(458, 21, 12, 12);
} // namespace

QString AuctionStats::StatusTextFor(int code, int total, bool listsFlag) {
    switch (code) {
    case 1000:
        return QStringLiteral("syncing clock...");
    case 1001:
        return QStringLiteral("adding auction...");
    case 1002:
        return QStringLiteral("updating...");
    case 1003:
        return QStringLiteral("getting email...");
    default:
        break;
    }
    if (listsFlag) {
        return code == 100 ? QStringLiteral("updating listings")
                           : QStringLiteral("updating bid list");
    }
    if (code == 0 && total == 0) {
        return QString(35, QLatin1Char(' '));
    }
    if (total < 2) {
        return QStringLiteral("updating auction...");
    }
    return QStringLiteral("updating %1/%2").arg(code).arg(total);
}

void AuctionStats::SetStatus(int code, int total, bool listsFlag) {
    // Stored, so that every repaint shows it again, then drawn at once.
    CopyField(StatusText, StatusTextFor(code, total, listsFlag).toLatin1().constData());
    RepaintStatusBox();
}

void AuctionStats::ShowActivity(bool on) {
    m_activityOn = on;
    repaint(kActivityLight);
}

void AuctionStats::RepaintStatusBox() {
    repaint(kStatusInterior);
}
