#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariant>
#include <optional>

class QDBusMessage;
class QDBusPendingCallWatcher;

// One request to keep the computer awake, held for as long as a reason is given and
// given back as soon as none is. The request is asynchronous and D-Bus is only touched
// when the wanted reason changes; a refused reason is not asked again until another one
// is wanted, and without the service the program simply goes on without the lock.
//
// The state is the same for every service: the reason wanted, the one held, the one
// refused, and a request pending. A service says how to ask, what a reply grants (an
// open descriptor, a request handle) and how a grant is given back.
class AwakeLock : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AwakeLock)
public:
    ~AwakeLock() override;

    // Called on every clock tick: a reason while a snipe is due, nullopt otherwise.
    void Update(const std::optional<QString>& reason);

    bool Holding() const { return m_held.has_value(); }
    const std::optional<QString>& HeldReason() const { return m_held; }
    bool RequestPending() const { return m_requesting; }

signals:
    // The lock was taken or let go; for tests and a status display.
    void HoldingChanged(bool holding);

protected:
    AwakeLock(QDBusConnection bus, QObject* parent);

    const QDBusConnection& Bus() const { return m_bus; }
    // What the lock held now was granted, or an invalid value.
    const QVariant& HeldGrant() const { return m_grant; }

    // The call that asks for the lock for reason.
    virtual QDBusMessage Request(const QString& reason) = 0;
    // What the reply granted; an invalid value when it refused.
    virtual QVariant Grant(const QDBusPendingCallWatcher& reply) const = 0;
    // Gives a grant back. The grant's last copy goes right after this call.
    virtual void GiveBack(const QVariant& grant) = 0;

private:
    void Reconcile();
    void OnReply(QDBusPendingCallWatcher* watcher);
    void Release();

    QDBusConnection m_bus;
    std::optional<QString> m_wanted;
    std::optional<QString> m_held;
    QVariant m_grant;
    bool m_requesting = false;
    QString m_requestReason;
    std::optional<QString> m_refused; // not asked again for the same reason
};
