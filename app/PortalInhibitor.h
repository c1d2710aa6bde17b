#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <optional>

class QDBusPendingCallWatcher;

// The desktop portal's suspend inhibition (org.freedesktop.portal.Inhibit), which GNOME
// and KDE sessions and sandboxed installs honour where logind's lock alone is not
// enough. Held while a reason is given, released (its request closed) when none is.
// Only a portal that already runs is asked; without one the program goes on without.
// Asynchronous: the user-interface thread never waits for the portal.
class PortalInhibitor final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PortalInhibitor)
public:
    explicit PortalInhibitor(QDBusConnection bus = QDBusConnection::sessionBus(),
                             QObject* parent = nullptr);
    ~PortalInhibitor() override;

    // Called on every scheduler tick: a reason while a snipe is due, nullopt otherwise.
    void Update(const std::optional<QString>& reason);

    bool Holding() const { return !m_handle.isEmpty(); }
    // The portal's request object that stands for the inhibition.
    const QString& Handle() const { return m_handle; }
    bool RequestPending() const { return m_requesting; }

signals:
    void HoldingChanged(bool holding);

private:
    void Reconcile();
    void OnReply(QDBusPendingCallWatcher* watcher);
    void Release();
    void Close(const QString& handle);

    QDBusConnection m_bus;
    std::optional<QString> m_wanted;
    std::optional<QString> m_heldReason;
    QString m_handle;
    bool m_requesting = false;
    QString m_requestReason;
    std::optional<QString> m_refused;
    int m_tokens = 0;
};
