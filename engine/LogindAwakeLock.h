#pragma once

#include "AwakeLock.h"

// logind's inhibitor lock, held as the descriptor logind hands out: closing it lets the
// lock go. what is logind's kind of lock: "sleep" keeps idle suspend away,
// "handle-lid-switch" a closed lid. mode "block" keeps it away; "delay" only holds a
// suspend back (a few seconds) until the lock is let go.
class LogindAwakeLock final : public AwakeLock {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LogindAwakeLock)
public:
    explicit LogindAwakeLock(QDBusConnection bus = QDBusConnection::systemBus(),
                             QString what = QStringLiteral("sleep"), QObject* parent = nullptr,
                             QString mode = QStringLiteral("block"));
    ~LogindAwakeLock() override; // closing the descriptor releases the lock

private:
    QDBusMessage Request(const QString& reason) override;
    QVariant Grant(const QDBusPendingCallWatcher& reply) const override;
    void GiveBack(const QVariant& grant) override;

    QString m_what;
    QString m_mode;
};
