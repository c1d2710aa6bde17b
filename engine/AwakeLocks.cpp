/*
 * Creates the awake locks on first use, passes each its reason, and works out which snipe supplies
 * that reason. Hold can be called repeatedly, because a lock given an unchanged reason does
 * nothing.
 */
#include "AwakeLocks.h"

#include "LogindAwakeLock.h"
#include "PortalAwakeLock.h"
#include "SnipeLead.h"
#include "TimeFormats.h"

#include <QDBusConnection>

void AwakeLocks::UseSystemBus(const QDBusConnection& bus) {
    // Deleting null is harmless, so this serves both first use and a change of bus; pointers
    // fetched earlier through Sleep or Lid dangle afterwards.
    delete m_sleep;
    delete m_lid;
    m_sleep = new LogindAwakeLock(bus, QStringLiteral("sleep"), m_owner);
    m_lid = new LogindAwakeLock(bus, QStringLiteral("handle-lid-switch"), m_owner);
}

void AwakeLocks::UseSessionBus(const QDBusConnection& bus) {
    delete m_portal;
    m_portal = new PortalAwakeLock(bus, m_owner);
}

void AwakeLocks::Hold(const std::optional<QString>& sleepReason,
                      const std::optional<QString>& lidReason) {
    if (m_sleep == nullptr) {
        UseSystemBus(QDBusConnection::systemBus());
    }
    if (m_portal == nullptr) {
        UseSessionBus(QDBusConnection::sessionBus());
    }
    m_lid->Update(lidReason);
    m_portal->Update(sleepReason);
    m_sleep->Update(sleepReason);
}

std::optional<QString> AwakeLocks::DueSnipeReason(const AuctionRecord* auctions, int count,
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
        // The window is measured to the snipe's moment, not the auction's end: with a window of
        // 120 and a lead of 10, 130 seconds left still counts and 131 does not. An ended auction
        // is skipped.
        if (left <= 0 || left - LeadOf(auction, snipeOffset) > window) {
            continue;
        }
        // The earliest end wins, whatever the leads; on a tie the first in the list stays.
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

QString AwakeLocks::SnipeReason(const QString& itemNumber) {
    return QStringLiteral("Snipe due on auction %1").arg(itemNumber);
}
