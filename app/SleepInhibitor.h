#pragma once

#include "AuctionRecord.h"

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QString>
#include <ctime>
#include <optional>

class QDBusPendingCallWatcher;

// Keeps the computer from going to sleep while a snipe is due: holds a logind sleep
// inhibitor lock (the returned file descriptor) for as long as the scheduler reports a
// due snipe, and closes it as soon as none is. Without a reachable logind the program
// simply goes on without the lock. Never blocks the user-interface thread: the request
// is asynchronous and D-Bus is only touched when the wanted state changes.
class SleepInhibitor final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SleepInhibitor)
public:
    // "block" keeps idle suspend away; "delay" would only postpone it by a few seconds.
    // what is logind's kind of lock: "sleep", or "handle-lid-switch" for the lid.
    explicit SleepInhibitor(QDBusConnection bus = QDBusConnection::systemBus(),
                            QString mode = QStringLiteral("block"), QObject* parent = nullptr,
                            QString what = QStringLiteral("sleep"));
    ~SleepInhibitor() override;

    // Called on every scheduler tick: a reason while a snipe is due, nullopt otherwise.
    void Update(const std::optional<QString>& dueAuctionReason);

    bool Holding() const { return m_held.has_value(); }
    const std::optional<QString>& HeldReason() const { return m_held; }
    bool RequestPending() const { return m_requesting; }

    // The reason for the earliest scheduled snipe whose moment (its end less its lead,
    // snipeOffset for one without a lead of its own) lies within the window (one hour by
    // default) on the site's clock, or nullopt when no snipe is due that soon.
    static std::optional<QString> DueSnipeReason(const AuctionRecord* auctions, int count,
                                                 std::time_t clockOffset, std::time_t window = 3600,
                                                 int snipeOffset = 0);
    // The words of a due snipe's lock, also while it fires, so that it is not asked again.
    static QString SnipeReason(const QString& itemNumber);

signals:
    // The lock was taken or let go; for tests and a status display.
    void HoldingChanged(bool holding);

private:
    void Reconcile();
    void OnReply(QDBusPendingCallWatcher* watcher);
    void Release();

    QDBusConnection m_bus;
    QString m_mode;
    QString m_what;
    std::optional<QString> m_wanted;
    std::optional<QString> m_held;
    QDBusUnixFileDescriptor m_lock;
    bool m_requesting = false;
    QString m_requestReason;
    std::optional<QString> m_refused; // not asked again for the same reason
};
