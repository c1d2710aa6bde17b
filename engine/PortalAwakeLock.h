#pragma once

#include "AwakeLock.h"

// The desktop portal's suspend inhibition (org.freedesktop.portal.Inhibit), which GNOME
// and KDE sessions and sandboxed installs honour where logind's lock alone is not
// enough. The portal's request object stands for the inhibition; closing it lets go.
// Only a portal that already runs is asked.
class PortalAwakeLock final : public AwakeLock {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PortalAwakeLock)
public:
    explicit PortalAwakeLock(QDBusConnection bus = QDBusConnection::sessionBus(),
                             QObject* parent = nullptr);
    ~PortalAwakeLock() override;

private:
    QDBusMessage Request(const QString& reason) override;
    QVariant Grant(const QDBusPendingCallWatcher& reply) const override;
    void GiveBack(const QVariant& grant) override;

    int m_tokens = 0;
};
