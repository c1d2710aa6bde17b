/*
 * Hands each reason to its own lock, first creating on the default bus whichever lock no earlier
 * call has set up.
 */
#include "AwakeLocks.h"

#include "PortalInhibitor.h"
#include "SleepInhibitor.h"

#include <QDBusConnection>

void AwakeLocks::UseSystemBus(const QDBusConnection& bus) {
    // Null on the first call, which delete ignores; a later call invalidates pointers already
    // taken from Lid().
    delete m_lid;
    m_lid = new SleepInhibitor(bus, QStringLiteral("block"), m_window,
                               QStringLiteral("handle-lid-switch"));
}

void AwakeLocks::UseSessionBus(const QDBusConnection& bus) {
    delete m_portal;
    m_portal = new PortalInhibitor(bus, m_window);
}

void AwakeLocks::Hold(const std::optional<QString>& lidReason,
                      const std::optional<QString>& portalReason) {
    if (m_lid == nullptr) {
        UseSystemBus(QDBusConnection::systemBus());
    }
    if (m_portal == nullptr) {
        UseSessionBus(QDBusConnection::sessionBus());
    }
    // Reached on nullopt too, as skipping it would leave a held lock in place.
    m_lid->Update(lidReason);
    m_portal->Update(portalReason);
}
