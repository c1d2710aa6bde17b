#include "PortalAwakeLock.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>
#include <utility>

namespace {
const QString PortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString PortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString InhibitInterface = QStringLiteral("org.freedesktop.portal.Inhibit");
const QString RequestInterface = QStringLiteral("org.freedesktop.portal.Request");
// The portal's flag for "suspend" among logout, user switch, suspend and idle.
constexpr uint SuspendFlag = 4;
constexpr int CloseTimeoutMs = 5000;
} // namespace

PortalAwakeLock::PortalAwakeLock(QDBusConnection bus, QObject* parent)
    : AwakeLock(std::move(bus), parent) {}

PortalAwakeLock::~PortalAwakeLock() {
    // The portal also lets go when our connection closes; closing says so at once.
    if (Holding()) {
        GiveBack(HeldGrant());
    }
}

QDBusMessage PortalAwakeLock::Request(const QString& reason) {
    QDBusMessage call = QDBusMessage::createMethodCall(PortalService, PortalPath, InhibitInterface,
                                                       QStringLiteral("Inhibit"));
    // Only a running portal: starting one for us would not make the session honour it.
    call.setAutoStartService(false);
    QVariantMap options;
    options.insert(QStringLiteral("reason"), reason);
    options.insert(QStringLiteral("handle_token"), QStringLiteral("lotsentry%1").arg(++m_tokens));
    call << QString() << SuspendFlag << options;
    return call;
}

QVariant PortalAwakeLock::Grant(const QDBusPendingCallWatcher& reply) const {
    const QDBusPendingReply<QDBusObjectPath> handle = reply;
    if (handle.isError() || handle.value().path().isEmpty()) {
        return {};
    }
    return handle.value().path();
}

void PortalAwakeLock::GiveBack(const QVariant& grant) {
    QDBusMessage close = QDBusMessage::createMethodCall(PortalService, grant.toString(),
                                                        RequestInterface, QStringLiteral("Close"));
    close.setAutoStartService(false);
    Bus().asyncCall(close, CloseTimeoutMs);
}
