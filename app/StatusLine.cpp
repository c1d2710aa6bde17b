// The status line and the activity light in the status box.
#include "AccessibleReadout.h"
#include "AuctionStats.h"

#include <QRect>

namespace {
const QRect kStatusInterior(322, 20, 149, 14);
const QRect kActivityLight(458, 21, 12, 12);
} // namespace

QString AuctionStats::StatusTextFor(int code, int total, bool listsFlag) {
    switch (code) {
    case Status::SyncingClock:
        return QStringLiteral("syncing clock...");
    case Status::SyncingClockWide:
        return QStringLiteral("syncing clock: %1 ms wide...").arg(total);
    case Status::AddingAuction:
        return QStringLiteral("adding auction...");
    case Status::UpdatingAuction:
        return QStringLiteral("updating...");
    case Status::GettingEmail:
        return QStringLiteral("getting email...");
    case Status::CommandsWaiting:
        return total < 2 ? QStringLiteral("command waiting...")
                         : QStringLiteral("%1 commands waiting...").arg(total);
    default:
        break;
    }
    if (listsFlag) {
        return code == Status::Listings ? QStringLiteral("updating listings")
                                        : QStringLiteral("updating bid list");
    }
    if (code == Status::Clear && total == 0) {
        return QString(35, QLatin1Char(' '));
    }
    if (total < 2) {
        return QStringLiteral("updating auction...");
    }
    return QStringLiteral("updating %1/%2").arg(code).arg(total);
}

void AuctionStats::SetStatus(int code, int total, bool listsFlag) {
    m_statusCall = StatusCall{code, total, listsFlag};
    // While commands wait, the line says so: the user sees the click was taken.
    const QString text = m_waiting.Empty()
                             ? StatusTextFor(code, total, listsFlag)
                             : StatusTextFor(Status::CommandsWaiting, m_waiting.Count(), false);
    // Stored, so that every repaint shows it again, then drawn at once.
    CopyField(StatusText, text.toLatin1().constData());
    m_statusReadout->SetReading(QString::fromLatin1(StatusText));
    RepaintStatusBox();
}

void AuctionStats::ShowStatusAgain() {
    SetStatus(m_statusCall.code, m_statusCall.total, m_statusCall.listsFlag);
}

void AuctionStats::ShowActivity(bool on) {
    m_activityOn = on;
    repaint(kActivityLight);
}

void AuctionStats::RepaintStatusBox() {
    repaint(kStatusInterior);
}
