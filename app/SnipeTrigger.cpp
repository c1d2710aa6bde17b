// When a snipe goes out: a precise single-shot timer per snipe close to its moment, the
// once-a-second check of the clock tick as the fallback (whichever comes first fires,
// once), and a read of the item page in the last minutes when this session has not read
// it yet, so that the trigger and the log work from fresh facts.
#include "AsyncFetch.h"
#include "AuctionStats.h"
#include "BidOutcomeCheck.h"
#include "Clock.h"
#include "ResumeWatch.h"
#include "SiteRequests.h"
#include "Termination.h"
#include "TimeFormats.h"

#include <QTimer>
#include <algorithm>
#include <cstdlib>

namespace {

// The site should receive the bid this far inside the snipe offset, so that the clock's
// remaining error cannot put it before the offset.
constexpr std::int64_t AimInsideMs = 100;
// A trigger is armed this long before its moment; further out the clock tick re-checks.
constexpr std::int64_t ArmAheadMs = 5000;
// A trigger that is already this close to its planned moment is left alone.
constexpr std::int64_t RearmToleranceMs = 2;
// A timer may go off a little before the wall clock agrees.
constexpr std::int64_t EarlyToleranceMs = 50;
// The item page of a snipe's auction is read in these last minutes before it is due.
constexpr std::int64_t PrereadAheadMs = 5 * 60 * 1000;
constexpr std::int64_t PrereadLatestMs = 10000;
constexpr std::int64_t PrereadRetryMs = 30000;

} // namespace

std::int64_t AuctionStats::MsLeft(const AuctionRecord& record) const {
    return static_cast<std::int64_t>(record.EndTime) * 1000 - ClockOffsetMs() - CurrentTimeMs();
}

std::int64_t AuctionStats::SnipeFireMsLeft() const {
    return static_cast<std::int64_t>(Settings.SnipeOffset) * 1000 - AimInsideMs + m_sendLeadMs;
}

bool AuctionStats::FireDueSnipe() {
    // Every tick looks, whether or not a list redraw has noticed the auction's last half
    // hour: a snipe must not depend on when the list was last drawn.
    // No new bid leaves while the program is ending: the snipe stays in ls.cfg.
    if (!ClockSynced || AuctionCount <= 0 || ProgramTerminationRequested()) {
        return false;
    }
    const std::int64_t fireAt = SnipeFireMsLeft();
    for (int i = 0; i < AuctionCount && i < 100; ++i) {
        const AuctionRecord& auction = Auctions[i];
        if (auction.SnipeScheduled == 0 || SnipeInFlight(auction.ItemNumber)) {
            continue;
        }
        const std::int64_t left = MsLeft(auction);
        // A member held back by its group lets the next due snipe go on this tick.
        if (left > 0 && left <= fireAt && ExecuteSnipe(i)) {
            return true;
        }
    }
    return false;
}

void AuctionStats::ArmSnipeTimers() {
    std::set<std::string> wanted;
    if (ClockSynced) {
        const std::int64_t fireAt = SnipeFireMsLeft();
        const std::int64_t now = ResumeWatch::RealMonotonicMs();
        for (int i = 0; i < AuctionCount && i < 100; ++i) {
            const AuctionRecord& auction = Auctions[i];
            if (auction.SnipeScheduled == 0 || SnipeInFlight(auction.ItemNumber)) {
                continue;
            }
            const std::int64_t left = MsLeft(auction);
            const std::int64_t until = left - fireAt;
            if (left <= 0 || until > ArmAheadMs) {
                continue;
            }
            const std::string item = auction.ItemNumber;
            wanted.insert(item);
            const std::int64_t interval = std::max<std::int64_t>(until, 0);
            ArmedTrigger& armed = m_snipeTriggers[item];
            if (armed.timer != nullptr && armed.timer->isActive() &&
                std::llabs(armed.fireAtMonotonicMs - (now + interval)) <= RearmToleranceMs) {
                continue;
            }
            if (armed.timer == nullptr) {
                armed.timer = new QTimer(this);
                armed.timer->setSingleShot(true);
                armed.timer->setTimerType(Qt::PreciseTimer);
                connect(armed.timer, &QTimer::timeout, this,
                        [this, item] { SnipeTimerFired(item); });
            }
            armed.fireAtMonotonicMs = now + interval;
            armed.intervalMs = static_cast<int>(interval);
            armed.timer->start(armed.intervalMs);
        }
    }
    for (auto it = m_snipeTriggers.begin(); it != m_snipeTriggers.end();) {
        if (wanted.count(it->first) == 0) {
            it->second.timer->deleteLater();
            it = m_snipeTriggers.erase(it);
        } else {
            ++it;
        }
    }
}

void AuctionStats::DisarmSnipeTrigger(const std::string& itemNumber) {
    const auto found = m_snipeTriggers.find(itemNumber);
    if (found != m_snipeTriggers.end()) {
        found->second.timer->stop();
        found->second.timer->deleteLater();
        m_snipeTriggers.erase(found);
    }
}

int AuctionStats::ArmedSnipeIntervalMs(const char* itemNumber) const {
    const auto found = m_snipeTriggers.find(itemNumber);
    return found != m_snipeTriggers.end() && found->second.timer->isActive()
               ? found->second.intervalMs
               : -1;
}

void AuctionStats::SnipeTimerFired(const std::string& itemNumber) {
    const int index = FindAuction(itemNumber.c_str());
    if (index < 0 || !ClockSynced || Auctions[index].SnipeScheduled == 0 ||
        SnipeInFlight(itemNumber.c_str()) || ProgramTerminationRequested()) {
        DisarmSnipeTrigger(itemNumber);
        return;
    }
    const std::int64_t left = MsLeft(Auctions[index]);
    if (left > 0 && left <= SnipeFireMsLeft() + EarlyToleranceMs) {
        ExecuteSnipe(index);
        return;
    }
    ArmSnipeTimers(); // the clock or the end moved: a new moment
}

void AuctionStats::PrereadBeforeSnipes() {
    if (!ClockSynced) {
        return;
    }
    const std::int64_t fireAt = SnipeFireMsLeft();
    const std::int64_t now = ResumeWatch::RealMonotonicMs();
    for (int i = 0; i < AuctionCount && i < 100; ++i) {
        const AuctionRecord& auction = Auctions[i];
        const std::string item = auction.ItemNumber;
        if (auction.SnipeScheduled == 0 || m_readThisSession.count(item) != 0 ||
            m_prereads.count(item) != 0) {
            continue;
        }
        const std::int64_t until = MsLeft(auction) - fireAt;
        if (until > PrereadAheadMs || until < PrereadLatestMs) {
            continue;
        }
        const auto tried = m_prereadTried.find(item);
        if (tried != m_prereadTried.end() && now - tried->second < PrereadRetryMs) {
            continue;
        }
        m_prereadTried[item] = now;
        const AuctionRecord before = auction;
        auto fetch = std::make_shared<AsyncFetch>(
            ViewItemPath(item), PrimaryServer,
            [this, item, before](TGetHtml& done) { StorePreread(item, before, done); });
        m_prereads[item] = fetch;
        fetch->Start();
    }
}

void AuctionStats::StorePreread(const std::string& itemNumber, const AuctionRecord& before,
                                TGetHtml& fetch) {
    // Read over the record as it was, as FetchAuction does.
    AuctionRecord page = before;
    const auto verdict = BidOutcomeCheck::Judge(fetch, UserId, page);
    // Kept alive until the end of this call: it is the caller.
    const std::shared_ptr<AsyncFetch> self = m_prereads[itemNumber];
    m_prereads.erase(itemNumber);
    if (verdict == BidOutcomeCheck::Verdict::Unreadable) {
        return; // tried again a little later
    }
    ApplyUserStatus(page);
    const int index = StoreFetchedRecord(before, page);
    if (index >= 0) {
        m_readThisSession.insert(itemNumber);
        RefreshRow(index);
        ArmSnipeTimers();
    }
}
