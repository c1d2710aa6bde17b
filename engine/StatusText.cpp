// The status line's words and the activity light: what the session is doing now.
#include "WatchSession.h"

// Turns a status call into the words of the status line and tells the window about them. The tests
// run in order: codes with words of their own, then the list flag, then the cleared line, and last
// the progress of an update pass. There code is the position in the list, so code 3 with total 12
// reads "updating 3/12".
QString WatchSession::StatusTextFor(int code, int total, bool listsFlag) {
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
    // Must come before the total test below, which would turn a cleared line into "updating
    // auction...".
    if (code == Status::Clear && total == 0) {
        return QString(35, QLatin1Char(' '));
    }
    if (total < 2) {
        return QStringLiteral("updating auction...");
    }
    return QStringLiteral("updating %1/%2").arg(code).arg(total);
}

void WatchSession::SetStatus(int code, int total, bool listsFlag) {
    // Stored as asked, even when waiting commands replace the text, so that ShowStatusAgain can
    // bring the real status back once none wait.
    m_statusCall = StatusCall{code, total, listsFlag};
    // While commands wait, the line says so: the user sees the click was taken.
    const QString text = m_waiting.Empty()
                             ? StatusTextFor(code, total, listsFlag)
                             : StatusTextFor(Status::CommandsWaiting, m_waiting.Count(), false);
    CopyField(StatusText, text.toLatin1().constData());
    // Read back from the field, so listeners get exactly what StatusText holds.
    emit StatusChanged(QString::fromLatin1(StatusText));
}

void WatchSession::ShowStatusAgain() {
    SetStatus(m_statusCall.code, m_statusCall.total, m_statusCall.listsFlag);
}

void WatchSession::ShowActivity(bool on) {
    m_activityOn = on;
    emit ActivityChanged(on);
}
