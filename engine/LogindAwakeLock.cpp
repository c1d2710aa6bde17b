/*
 * Supplies the D-Bus half of a logind inhibitor: Request builds the Inhibit call, Grant turns its
 * reply into the held descriptor, and GiveBack has nothing to send.
 */
#include "LogindAwakeLock.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>
#include <utility>

namespace {
const QString LogindService = QStringLiteral("org.freedesktop.login1");
const QString LogindPath = QStringLiteral("/org/freedesktop/login1");
const QString LogindManager = QStringLiteral("org.freedesktop.login1.Manager");
} // namespace

LogindAwakeLock::LogindAwakeLock(QDBusConnection bus, QString what, QObject* parent, QString mode)
    : AwakeLock(std::move(bus), parent), m_what(std::move(what)), m_mode(std::move(mode)) {}

LogindAwakeLock::~LogindAwakeLock() = default;

QDBusMessage LogindAwakeLock::Request(const QString& reason) {
    QDBusMessage call = QDBusMessage::createMethodCall(LogindService, LogindPath, LogindManager,
                                                       QStringLiteral("Inhibit"));
    // The order is logind's own: what, who, why, mode. With four strings in a row, D-Bus would not
    // notice two of them swapped.
    call << m_what << QStringLiteral("lotsentry") << reason << m_mode;
    return call;
}

QVariant LogindAwakeLock::Grant(const QDBusPendingCallWatcher& reply) const {
    // An empty QVariant stands for no lock, whether the call failed or the descriptor is unusable.
    const QDBusPendingReply<QDBusUnixFileDescriptor> lock = reply;
    if (lock.isError() || !lock.value().isValid()) {
        return {};
    }
    return QVariant::fromValue(lock.value());
}

void LogindAwakeLock::GiveBack(const QVariant&) {
    // The descriptor closes with the grant's last copy.
}
