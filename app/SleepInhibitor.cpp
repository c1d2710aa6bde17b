/*
 * Turns a wanted reason into a logind lock, one D-Bus call at a time. Update records the reason
 * and Reconcile compares it with the one held, the one last refused and whether a call is in
 * flight, then releases, asks or does nothing. OnReply stores the descriptor or notes the refusal,
 * and reconciles again if the wish changed meanwhile. Reasons are compared as text, so the wording
 * from SnipeReason also identifies the auction.
 */
#include "SleepInhibitor.h"

#include "SnipeLead.h"
#include "TimeFormats.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace {
const QString LogindService = QStringLiteral("org.freedesktop.login1");
const QString LogindPath = QStringLiteral("/org/freedesktop/login1");
const QString LogindManager = QStringLiteral("org.freedesktop.login1.Manager");
// A call that gets no answer ends as an error after this time, so m_requesting cannot stay set and
// block later requests.
constexpr int InhibitTimeoutMs = 5000;
} // namespace

SleepInhibitor::SleepInhibitor(QDBusConnection bus, QString mode, QObject* parent, QString what)
    : QObject(parent), m_bus(std::move(bus)), m_mode(std::move(mode)), m_what(std::move(what)) {}

SleepInhibitor::~SleepInhibitor() = default; // closing the descriptor releases the lock

void SleepInhibitor::Update(const std::optional<QString>& dueAuctionReason) {
    if (dueAuctionReason == m_wanted) {
        return;
    }
    m_wanted = dueAuctionReason;
    Reconcile();
}

void SleepInhibitor::Reconcile() {
    if (!m_wanted) {
        m_refused.reset(); // a later snipe asks again
        Release();
        return;
    }
    if (m_held == m_wanted || m_requesting || m_refused == m_wanted) {
        return;
    }
    // Counts as a refusal: the next attempt comes with a different reason, or after the reason has
    // been withdrawn once.
    if (!m_bus.isConnected()) {
        m_refused = m_wanted;
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(LogindService, LogindPath, LogindManager,
                                                       QStringLiteral("Inhibit"));
    call << m_what << QStringLiteral("lotsentry") << *m_wanted << m_mode;
    m_requesting = true;
    // Kept apart from m_wanted, which Update may change before the reply arrives.
    m_requestReason = *m_wanted;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, InhibitTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, &SleepInhibitor::OnReply);
}

void SleepInhibitor::OnReply(QDBusPendingCallWatcher* watcher) {
    watcher->deleteLater();
    // Cleared before the Reconcile below, which would otherwise return early and leave a newer
    // reason unasked.
    m_requesting = false;
    const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *watcher;
    if (reply.isError() || !reply.value().isValid()) {
        m_refused = m_requestReason;
    } else if (m_wanted == m_requestReason) {
        // The new lock is in place before the old one (another auction's) is let go.
        const bool wasHolding = Holding();
        m_lock = reply.value();
        m_held = m_requestReason;
        if (!wasHolding) {
            emit HoldingChanged(true);
        }
        return;
    }
    // Not wanted any more, or refused: a lock in the reply closes with it.
    Reconcile();
}

void SleepInhibitor::Release() {
    if (!m_held) {
        return;
    }
    m_lock = QDBusUnixFileDescriptor();
    m_held.reset();
    emit HoldingChanged(false);
}

std::optional<QString> SleepInhibitor::DueSnipeReason(const AuctionRecord* auctions, int count,
                                                      std::time_t clockOffset, std::time_t window,
                                                      int snipeOffset) {
    const AuctionRecord* earliest = nullptr;
    std::time_t earliestLeft = 0;
    for (int i = 0; i < count; ++i) {
        const AuctionRecord& auction = auctions[i];
        if (auction.SnipeScheduled == 0 || auction.EndTime < 0) {
            continue;
        }
        const std::time_t left = SecondsLeft(auction.EndTime, clockOffset);
        // With a window of 3600 and a lead of 10, 3610 seconds left still counts and 3611 does
        // not. A snipe past its moment keeps counting until its auction ends.
        if (left <= 0 || left - LeadOf(auction, snipeOffset) > window) {
            continue;
        }
        // On equal ends the first in the list stays.
        if (earliest == nullptr || left < earliestLeft) {
            earliest = &auction;
            earliestLeft = left;
        }
    }
    if (earliest == nullptr) {
        return std::nullopt;
    }
    return SnipeReason(QString::fromLatin1(earliest->ItemNumber));
}

QString SleepInhibitor::SnipeReason(const QString& itemNumber) {
    return QStringLiteral("Snipe due on auction %1").arg(itemNumber);
}
