/*
 * Turns a stream of wanted reasons into at most one pending D-Bus request and one held grant.
 * Update records the wish, Reconcile compares it with what is held, pending or refused, and
 * OnReply settles the answer. A wish that changes during a request waits for that reply.
 */
#include "AwakeLock.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <utility>

namespace {
constexpr int RequestTimeoutMs = 5000;
} // namespace

AwakeLock::AwakeLock(QDBusConnection bus, QObject* parent)
    : QObject(parent), m_bus(std::move(bus)) {}

AwakeLock::~AwakeLock() = default;

void AwakeLock::Update(const std::optional<QString>& reason) {
    if (reason == m_wanted) {
        return;
    }
    m_wanted = reason;
    Reconcile();
}

void AwakeLock::Reconcile() {
    if (!m_wanted) {
        m_refused.reset(); // a later snipe asks again
        Release();
        return;
    }
    if (m_held == m_wanted || m_requesting || m_refused == m_wanted) {
        return;
    }
    // A missing bus counts as a refusal, so the same reason is not tried at each Update.
    if (!m_bus.isConnected()) {
        m_refused = m_wanted;
        return;
    }
    m_requesting = true;
    m_requestReason = *m_wanted;
    auto* watcher =
        new QDBusPendingCallWatcher(m_bus.asyncCall(Request(*m_wanted), RequestTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, &AwakeLock::OnReply);
}

void AwakeLock::OnReply(QDBusPendingCallWatcher* watcher) {
    watcher->deleteLater();
    m_requesting = false;
    const QVariant grant = Grant(*watcher);
    if (!grant.isValid()) {
        // The refusal belongs to the reason that was asked; if another is wanted by now, the
        // Reconcile below asks for it.
        m_refused = m_requestReason;
    } else if (m_wanted == m_requestReason) {
        // The new lock is in place before the old one (another auction's) is let go.
        const bool wasHolding = Holding();
        const QVariant old = std::exchange(m_grant, grant);
        m_held = m_requestReason;
        if (old.isValid()) {
            GiveBack(old);
        }
        if (!wasHolding) {
            emit HoldingChanged(true);
        }
        return;
    } else {
        // Not wanted any more, or wanted for another auction: this grant goes at once.
        GiveBack(grant);
    }
    Reconcile();
}

void AwakeLock::Release() {
    if (!m_held) {
        return;
    }
    {
        const QVariant grant = std::exchange(m_grant, QVariant());
        GiveBack(grant);
    }
    m_held.reset();
    emit HoldingChanged(false);
}
