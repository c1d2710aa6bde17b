// Keeps a due snipe from sleeping through its moment. The session decides why the
// computer must stay awake, and for how long; the host holds the locks (logind's sleep
// and lid-switch locks, the portal's inhibition in the window).
#include "AwakeReasons.h"
#include "WatchSession.h"

#include "SnipeEngine.h"
#include "TimeFormats.h"

namespace {
// A snipe due within the hour holds the sleep lock and the portal's inhibition.
constexpr std::time_t kSleepWindowSeconds = 3600;
// A lid closed this close to the snipe would not open again in time.
constexpr std::time_t kLidWindowSeconds = 120;
} // namespace

std::optional<QString> DueSnipeReason(const AuctionRecord* auctions, int count,
                                      std::time_t clockOffset, std::time_t window) {
    const AuctionRecord* earliest = nullptr;
    std::time_t earliestLeft = 0;
    for (int i = 0; i < count; ++i) {
        const AuctionRecord& auction = auctions[i];
        if (auction.SnipeScheduled == 0 || auction.EndTime < 0) {
            continue;
        }
        const std::time_t left = SecondsLeft(auction.EndTime, clockOffset);
        if (left <= 0 || left > window) {
            continue;
        }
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

QString SnipeReason(const QString& itemNumber) {
    return QStringLiteral("Snipe due on auction %1").arg(itemNumber);
}

std::optional<QString> WatchSession::AwakeReason(std::time_t window) const {
    // While a snipe's AcceptBid (or the check of its outcome) waits, its record no longer
    // counts as scheduled: the locks stay until it is settled.
    if (!m_snipes->Firing().empty()) {
        return SnipeReason(QString::fromStdString(m_snipes->Firing().back()));
    }
    return DueSnipeReason(Auctions, AuctionCount, ClockOffset, window);
}

void WatchSession::GuardSleep() {
    m_host->KeepAwake(AwakeReason(kSleepWindowSeconds), AwakeReason(kLidWindowSeconds));
}
