/*
 * Keeps one suspend inhibition in step with the reason last given. Update stores the reason, and
 * Reconcile compares it with what is held, asked for or refused, then releases, waits or sends a
 * request. OnReply turns the answer into a held handle or a refusal, and goes back to Reconcile
 * when the call failed or the wish changed meanwhile. At most one Inhibit call is out at a time.
 */
#include "PortalInhibitor.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace {
const QString PortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString PortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString InhibitInterface = QStringLiteral("org.freedesktop.portal.Inhibit");
const QString RequestInterface = QStringLiteral("org.freedesktop.portal.Request");
constexpr uint SuspendFlag = 4;
constexpr int InhibitTimeoutMs = 5000;
} // namespace

PortalInhibitor::PortalInhibitor(QDBusConnection bus, QObject* parent)
    : QObject(parent), m_bus(std::move(bus)) {}

PortalInhibitor::~PortalInhibitor() {
    // The portal also lets go when our connection closes; closing says so at once.
    if (!m_handle.isEmpty()) {
        Close(m_handle);
    }
}

void PortalInhibitor::Update(const std::optional<QString>& reason) {
    if (reason == m_wanted) {
        return;
    }
    m_wanted = reason;
    Reconcile();
}

void PortalInhibitor::Reconcile() {
    if (!m_wanted) {
        // Forgetting the refusal lets the same reason be tried again the next time it is given.
        m_refused.reset();
        Release();
        return;
    }
    // A request in flight is left alone even if it carries another reason; OnReply sorts that out.
    // A refused reason is not repeated, so a missing portal is not asked again on every tick.
    if (m_heldReason == m_wanted || m_requesting || m_refused == m_wanted) {
        return;
    }
    if (!m_bus.isConnected()) {
        m_refused = m_wanted;
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(PortalService, PortalPath, InhibitInterface,
                                                       QStringLiteral("Inhibit"));
    // Only a running portal: starting one for us would not make the session honour it.
    call.setAutoStartService(false);
    QVariantMap options;
    options.insert(QStringLiteral("reason"), *m_wanted);
    options.insert(QStringLiteral("handle_token"), QStringLiteral("lotsentry%1").arg(++m_tokens));
    call << QString() << SuspendFlag << options;
    m_requesting = true;
    // Kept apart from m_wanted, which Update may change before the reply arrives.
    m_requestReason = *m_wanted;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, InhibitTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, &PortalInhibitor::OnReply);
}

void PortalInhibitor::OnReply(QDBusPendingCallWatcher* watcher) {
    watcher->deleteLater();
    m_requesting = false;
    const QDBusPendingReply<QDBusObjectPath> reply = *watcher;
    if (reply.isError() || reply.value().path().isEmpty()) {
        // The refusal belongs to the reason that was asked. If A was refused while B is wanted by
        // now, Reconcile goes on to ask for B; if A is still wanted, it stops there.
        m_refused = m_requestReason;
        Reconcile();
        return;
    }
    const QString handle = reply.value().path();
    if (m_wanted != m_requestReason) {
        // Not wanted any more, or wanted for another auction: this one goes at once.
        Close(handle);
        Reconcile();
        return;
    }
    // The new inhibition is in place before the old one (another auction's) goes.
    const QString old = m_handle;
    // Read before m_handle is overwritten, so a change from one reason to another emits no signal:
    // the program was holding all along.
    const bool wasHolding = Holding();
    m_handle = handle;
    m_heldReason = m_requestReason;
    if (!old.isEmpty()) {
        Close(old);
    }
    if (!wasHolding) {
        emit HoldingChanged(true);
    }
}

void PortalInhibitor::Release() {
    if (m_handle.isEmpty()) {
        return;
    }
    Close(m_handle);
    // Cleared before the signal, so that a slot calling Holding() already sees false.
    m_handle.clear();
    m_heldReason.reset();
    emit HoldingChanged(false);
}

void PortalInhibitor::Close(const QString& handle) {
    QDBusMessage close = QDBusMessage::createMethodCall(PortalService, handle, RequestInterface,
                                                        QStringLiteral("Close"));
    close.setAutoStartService(false);
    // The reply is not looked at, as the handle is given up either way.
    m_bus.asyncCall(close, InhibitTimeoutMs);
}
