// Snipes: sending the prepared bid without waiting for it, a second try after a lost
// reply, the item page deciding what a lost or unreadable reply left open, cancelling a
// snipe, and the monthly snipe log.
#include "AcceptBidResult.h"
#include "AsyncFetch.h"
#include "AuctionStats.h"
#include "BidOutcomeCheck.h"
#include "MonthlyLogs.h"
#include "SiteRequests.h"
#include "TGetHtml.h"
#include "Termination.h"
#include "TimeFormats.h"

#include <QTimer>
#include <algorithm>
#include <cstring>
#include <string.h>
#include <string>

namespace {

// A lost AcceptBid goes out again with the same key while this much time is left, at
// most twice more; the site refuses a used key, so a resend never bids twice.
constexpr std::int64_t ResendMinimumMs = 2000;
constexpr int MostSends = 3;
// A page read after the end has had time to show the final high bidder.
constexpr std::int64_t RecheckAfterEndMs = 3000;
constexpr int UnknownOutcome = 7;

QString FiringReason(const char* itemNumber) {
    // The same words as a due snipe's, so the lock is not asked for again while it fires.
    return QStringLiteral("Snipe due on auction %1").arg(QString::fromLatin1(itemNumber));
}

} // namespace

struct AuctionStats::SnipeInFlightState {
    AuctionRecord snipe{}; // taken when it fired: key, amount and quantity included
    std::string logPath;   // the month it fired in
    int sends = 0;
    bool checkedOnce = false;
    std::unique_ptr<AsyncFetch> fetch;
    std::unique_ptr<BidOutcomeCheck> check;
    std::unique_ptr<QTimer> recheck;

    ~SnipeInFlightState() { explicit_bzero(snipe.BidKey, sizeof snipe.BidKey); }
};

std::shared_ptr<AuctionStats::SnipeInFlightState>
AuctionStats::FindSnipeInFlight(const std::string& itemNumber) const {
    const auto found = m_snipesInFlight.find(itemNumber);
    return found != m_snipesInFlight.end() ? found->second : nullptr;
}

bool AuctionStats::ExecuteSnipe(int index) {
    if (index < 0 || index >= AuctionCount) {
        return false;
    }
    const std::string item = Auctions[index].ItemNumber;
    if (m_snipesInFlight.count(item) != 0) {
        return false; // one AcceptBid per auction at a time
    }
    if (!GroupLetsFire(index)) {
        return false;
    }
    // Everything the request and the log need is taken now: while the reply is awaited
    // the list may be re-sorted or shortened underneath.
    auto state = std::make_shared<SnipeInFlightState>();
    state->snipe = Auctions[index];
    state->logPath = MonthlyLogPath("", "snipe", true);
    m_snipesInFlight[item] = state;
    m_firingSnipes.append(FiringReason(item.c_str())); // the sleep lock stays
    CancelSnipe(index);
    SendSnipe(item);
    return true;
}

void AuctionStats::SendSnipe(const std::string& itemNumber) {
    const std::shared_ptr<SnipeInFlightState> state = FindSnipeInFlight(itemNumber);
    if (!state) {
        return;
    }
    const AuctionRecord& snipe = state->snipe;
    std::string path = AcceptBidPath(snipe.ItemNumber, snipe.BidKey, UserId, Password,
                                     snipe.SnipeMaxBid, snipe.SnipeQuantity);
    // A path cut to the fetcher's buffer would send other values than the user's.
    if (path.size() >= RequestPathSize) {
        WipeSecret(path);
        SettleSnipe(itemNumber, UnknownOutcome);
        return;
    }
    ++state->sends;
    state->fetch =
        std::make_unique<AsyncFetch>(path, PrimaryServer, [this, itemNumber](TGetHtml& fetch) {
            SnipeReplied(itemNumber, fetch);
        });
    WipeSecret(path);
    state->fetch->Start();
}

void AuctionStats::SnipeReplied(const std::string& itemNumber, TGetHtml& fetch) {
    fetch.WipeRequestPath();
    if (fetch.SendMs >= 0) {
        // What the next snipes subtract: the recent time to connect and send.
        m_sendLeadMs = std::clamp((3 * m_sendLeadMs + fetch.SendMs) / 4, 0, 2000);
    }
    const AcceptBidResult result = ReadAcceptBidResult(fetch.FetchStatus, fetch.Reply);
    const std::shared_ptr<SnipeInFlightState> state = FindSnipeInFlight(itemNumber);
    if (!state) {
        return;
    }
    state->fetch.reset(); // the fetch is not read after this
    const bool placed = result.outcome == 1 || result.outcome == 2;
    if (result.reading == AcceptBidReading::Settled && (placed || state->sends == 1)) {
        SettleSnipe(itemNumber, result.outcome);
        return;
    }
    if (result.reading == AcceptBidReading::Lost && state->sends < MostSends &&
        MsLeft(state->snipe) >= ResendMinimumMs) {
        SendSnipe(itemNumber);
        return;
    }
    // The site may have taken an earlier send whose reply was lost, or this one.
    CheckSnipeOutcome(itemNumber);
}

void AuctionStats::CheckSnipeOutcome(const std::string& itemNumber) {
    const std::shared_ptr<SnipeInFlightState> state = FindSnipeInFlight(itemNumber);
    if (!state) {
        return;
    }
    if (!state->checkedOnce) {
        NotifySnipeReplyLost(state->snipe); // desktop notification
    }
    state->check = std::make_unique<BidOutcomeCheck>(
        itemNumber, UserId,
        [this, itemNumber](BidOutcomeCheck::Verdict verdict, const AuctionRecord&) {
            SnipeOutcomeChecked(itemNumber, static_cast<int>(verdict));
        });
    state->check->Start();
}

void AuctionStats::SnipeOutcomeChecked(const std::string& itemNumber, int verdict) {
    const std::shared_ptr<SnipeInFlightState> state = FindSnipeInFlight(itemNumber);
    if (!state) {
        return;
    }
    state->check.reset();
    if (verdict == static_cast<int>(BidOutcomeCheck::Verdict::HighBidder)) {
        SettleSnipe(itemNumber, 1);
        return;
    }
    const std::int64_t left = MsLeft(state->snipe);
    if (!state->checkedOnce && left > -RecheckAfterEndMs) {
        // The bid may have been taken and not show yet: the page after the end decides.
        state->checkedOnce = true;
        state->recheck = std::make_unique<QTimer>();
        state->recheck->setSingleShot(true);
        connect(state->recheck.get(), &QTimer::timeout, this,
                [this, itemNumber] { CheckSnipeOutcome(itemNumber); });
        state->recheck->start(
            static_cast<int>(std::max<std::int64_t>(left, 0) + RecheckAfterEndMs));
        return;
    }
    SettleSnipe(itemNumber, UnknownOutcome);
}

void AuctionStats::SettleSnipe(const std::string& itemNumberGiven, int outcome) {
    const std::string itemNumber = itemNumberGiven; // the caller's may live in the entry
    // Kept alive to the end: this may run from inside the state's own callbacks.
    const std::shared_ptr<SnipeInFlightState> state = FindSnipeInFlight(itemNumber);
    if (!state) {
        return;
    }
    m_snipesInFlight.erase(itemNumber);
    m_firingSnipes.removeOne(FiringReason(itemNumber.c_str()));
    SnipeSettled(state->snipe, outcome, state->logPath);
    GuardSleep();
    if (state->recheck) {
        state->recheck.release()->deleteLater(); // may be the timer that brought us here
    }
}

void AuctionStats::SnipeSettled(const AuctionRecord& snipe, int outcome,
                                const std::string& logPath) {
    if (outcome == 1 || outcome == 2) {
        AddBidItem(snipe.ItemNumber);
        const int now = FindAuction(snipe.ItemNumber);
        if (now >= 0) {
            Auctions[now].UserStatus = '3';
            RefreshRow(now);
        }
    }
    NotifySnipeSent(snipe, outcome); // desktop notification
    AppendToLogFile(logPath, FormatSnipeEntry(snipe, outcome));
    GroupSnipeSettled(snipe.ItemNumber, outcome);
}

void AuctionStats::SettleSnipesInFlight() {
    while (!m_snipesInFlight.empty()) {
        const std::string item = m_snipesInFlight.begin()->first; // a copy: the entry goes
        SettleSnipe(item, UnknownOutcome);
    }
}

bool AuctionStats::SnipeInFlight(const char* itemNumber) const {
    return m_snipesInFlight.count(itemNumber) != 0;
}

void AuctionStats::CancelSnipe(int index) {
    if (index < 0 || index >= AuctionCount) {
        return;
    }
    AuctionRecord& auction = Auctions[index];
    auction.SnipeScheduled = 0;
    CopyField(auction.BidKey, "");
    CopyField(auction.SnipeMaxBid, "");
    CopyField(auction.SnipeQuantity, "");
    DisarmSnipeTrigger(auction.ItemNumber);
    RefreshRow(index);
    RecomputeSnipePending();
    GuardSleep();
}

void AuctionStats::CancelSelectedSnipe() {
    const int index = SelectedAuction(); // nothing when none is selected
    if (index >= 0) {
        LeaveSnipeGroup(Auctions[index].ItemNumber);
    }
    CancelSnipe(index);
}

void AuctionStats::RecomputeSnipePending() {
    SnipePending = false;
    for (int i = 0; i < AuctionCount && i < 100; ++i) {
        if (Auctions[i].SnipeScheduled != 0) {
            SnipePending = true;
            return;
        }
    }
}

bool AuctionStats::AddBidItem(const char* itemNumber) {
    constexpr int capacity = static_cast<int>(sizeof BidItems / sizeof BidItems[0]);
    if (BidItemCount < 0 || BidItemCount >= capacity) {
        return false;
    }
    CopyField(BidItems[BidItemCount], itemNumber);
    ++BidItemCount;
    return true;
}
