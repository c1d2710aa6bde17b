// Snipes: the trigger on the clock tick, sending the prepared bid, cancelling it, and
// the monthly snipe log.
#include "AuctionStats.h"
#include "BidReplies.h"
#include "MonthlyLogs.h"
#include "ODListBox.h"
#include "ResumeWatch.h"
#include "SiteRequests.h"
#include "TGetHtml.h"
#include "Termination.h"
#include "TimeFormats.h"
#include "WaitForFetch.h"

#include <QCoreApplication>
#include <cstring>
#include <memory>
#include <string.h>
#include <string>

namespace {

void Wipe(std::string& secret) {
    explicit_bzero(secret.data(), secret.size());
    secret.clear();
}

QString FiringReason(const char* itemNumber) {
    // The same words as a due snipe's, so the lock is not asked for again while it fires.
    return QStringLiteral("Snipe due on auction %1").arg(QString::fromLatin1(itemNumber));
}

} // namespace

bool AuctionStats::FireDueSnipe() {
    // Every tick looks, whether or not a list redraw has noticed the auction's last half
    // hour: a snipe must not depend on when the list was last drawn.
    // No new bid leaves while the program is ending: the snipe stays in ls.cfg.
    if (!ClockSynced || AuctionCount <= 0 || ProgramTerminationRequested()) {
        return false;
    }
    for (int i = 0; i < AuctionCount && i < 100; ++i) {
        AuctionRecord& auction = Auctions[i];
        if (auction.SnipeScheduled == 0) {
            continue;
        }
        const std::time_t left = SecondsLeft(auction.EndTime, ClockOffset);
        if (left > 0 && left < Settings.SnipeOffset) {
            auction.SnipeScheduled = 0;
            ExecuteSnipe(i);
            return true;
        }
    }
    return false;
}

void AuctionStats::ExecuteSnipe(int index) {
    if (index < 0 || index >= AuctionCount) {
        return;
    }
    // Everything the request and the log need is taken now: while the reply is awaited
    // the list may be re-sorted or shortened underneath.
    const AuctionRecord snipe = Auctions[index];
    const std::string logPath = MonthlyLogPath("", "snipe", true);
    std::string path = AcceptBidPath(snipe.ItemNumber, snipe.BidKey, UserId, Password,
                                     snipe.SnipeMaxBid, snipe.SnipeQuantity);
    m_firingSnipes.append(FiringReason(snipe.ItemNumber)); // the sleep lock stays
    CancelSnipe(index);

    int outcome = 7;
    // A path cut to the fetcher's buffer would send other values than the user's.
    if (path.size() < RequestPathSize) {
        auto fetch = std::make_unique<TGetHtml>(path.c_str(), PrimaryServer);
        Wipe(path);
        fetch->Start();
        WaitForFetch(*fetch, WaitOptions{}, [this] { PumpDuringSnipe(); });
        explicit_bzero(fetch->RequestPath, sizeof fetch->RequestPath); // holds the password
        const std::string reply(fetch->Reply, strnlen(fetch->Reply, sizeof fetch->Reply));
        outcome = ParseAcceptBidReply(reply.c_str());
    }
    Wipe(path);
    m_firingSnipes.removeOne(FiringReason(snipe.ItemNumber));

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
    GuardSleep();
}

void AuctionStats::PumpDuringSnipe() {
    QCoreApplication::processEvents();
    // A timer does not fire again while its own handler runs, and the snipe is sent from
    // the clock tick's handler: keep the clock, and the next due snipe, going by hand.
    if (TimerRunning(5) && ResumeWatch::RealMonotonicMs() - m_lastClockTickMs >= TimerInterval(5)) {
        TimerTick(5);
    }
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
    RefreshRow(index);
    RecomputeSnipePending();
    GuardSleep();
}

void AuctionStats::CancelSelectedSnipe() {
    const int index = List->SelectedIndex();
    if (index < 0) {
        return;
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
