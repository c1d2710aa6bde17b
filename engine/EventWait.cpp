/*
 * Waits by running the event loop until a precise deadline, and lends that wait to WaitForFetch as
 * its sleep.
 */
#include "EventWait.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

void WaitInEventLoop(int ms) {
    const QDeadlineTimer deadline(ms > 0 ? ms : 0, Qt::PreciseTimer);
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    do {
        const qint64 left = deadline.remainingTime();
        if (left <= 0) {
            QCoreApplication::processEvents();
            return;
        }
        // The timer's expiry is itself an event, so the blocking call below wakes by the deadline
        // even when nothing else happens.
        wake.start(static_cast<int>(left));
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    } while (!deadline.hasExpired());
    QCoreApplication::processEvents();
}

bool WaitHandlingEvents(TGetHtml& fetch, WaitOptions options) {
    options.sleep = WaitInEventLoop;
    return WaitForFetch(fetch, options, {});
}
