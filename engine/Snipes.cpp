// Snipes, the session's side: the engine (SnipeEngine) fires, sends, resends and settles;
// the session turns what it reports into rows, desktop notifications, the monthly snipe
// log, the snipe groups' tally and the awake locks.
#include "MonthlyLogs.h"
#include "SessionSnipeHost.h"
#include "SnipeEngine.h"
#include "SnipeOutcomes.h"
#include "WatchSession.h"

#include <algorithm>

int SessionSnipeHost::Count() const {
    return std::clamp(m_session.AuctionCount, 0, MaxWatchedAuctions);
}

AuctionRecord& SessionSnipeHost::At(int index) {
    return m_session.Auctions[index];
}

int SessionSnipeHost::Find(const char* itemNumber) const {
    return m_session.FindAuction(itemNumber);
}

int SessionSnipeHost::StoreRead(const AuctionRecord& before, const AuctionRecord& page) {
    AuctionRecord read = page;
    m_session.ApplyUserStatus(read);
    return m_session.StoreFetchedRecord(before, read);
}

void SessionSnipeHost::NoteBidOn(const char* itemNumber) {
    m_session.AddBidItem(itemNumber);
}

const char* SessionSnipeHost::UserId() const {
    return m_session.UserId;
}

const char* SessionSnipeHost::Password() const {
    return m_session.Password;
}

bool SessionSnipeHost::ClockSynced() const {
    return m_session.ClockSynced;
}

std::int64_t SessionSnipeHost::ClockOffsetMs() const {
    return m_session.ClockOffsetMs();
}

std::int64_t SessionSnipeHost::RoundTripMs() const {
    return m_session.SyncRoundTripMs();
}

int SessionSnipeHost::SnipeOffsetSeconds() const {
    return m_session.Settings.SnipeOffset;
}

void WatchSession::ConnectSnipeEngine() {
    m_snipeHost = std::make_unique<SessionSnipeHost>(*this);
    m_snipes = std::make_unique<SnipeEngine>(*m_snipeHost, *m_snipeHost);
    connect(m_snipes.get(), &SnipeEngine::RecordChanged, this, &WatchSession::SnipeRecordChanged);
    connect(m_snipes.get(), &SnipeEngine::SnipeFired, this, [this] { GuardSleep(); });
    connect(m_snipes.get(), &SnipeEngine::SnipeReplyLost, this,
            &WatchSession::NotifySnipeReplyLost); // desktop notification
    connect(m_snipes.get(), &SnipeEngine::SnipeSettled, this,
            [this](const AuctionRecord& snipe, AcceptOutcome outcome, const std::string& logPath) {
                SnipeSettled(snipe, outcome, logPath);
                GuardSleep();
            });
    connect(m_snipes.get(), &SnipeEngine::PrereadStored, this, &WatchSession::SnipeRecordChanged);
    // Snipe groups: a member goes out only when its group lets it (SnipeGroupRule.cpp).
    m_snipes->SetGate([this](const AuctionRecord& snipe) { return GroupGateFor(snipe); });
    connect(m_snipes.get(), &SnipeEngine::SnipeDropped, this, &WatchSession::GroupSnipeDropped);
}

void WatchSession::SnipeRecordChanged(const std::string& itemNumber) {
    const int index = FindAuction(itemNumber.c_str());
    if (index >= 0) {
        RefreshRow(index);
    }
    RecomputeSnipePending();
    GuardSleep();
}

void WatchSession::ExecuteSnipe(int index) {
    m_snipes->Fire(index);
}

void WatchSession::CancelSnipe(int index) {
    m_snipes->Cancel(index);
}

void WatchSession::CancelSnipeCommand(const std::string& itemNumber) {
    const int index = FindAuction(itemNumber.c_str()); // nothing when none is watched
    // Only a prepared snipe leaves its group: one already sent may still win, and its
    // group must count that win.
    const bool prepared = index >= 0 && Auctions[index].SnipeScheduled == 1;
    if (prepared) {
        LeaveSnipeGroup(Auctions[index].ItemNumber);
    }
    CancelSnipe(index);
    if (prepared) {
        // Kept with the auction; the snipe log holds only what went out or was missed.
        SetOutcome(Auctions[index].ItemNumber, NotSentOutcome(OutcomeReason::Cancelled));
    }
}

void WatchSession::SnipeSettled(const AuctionRecord& snipe, AcceptOutcome outcome,
                                const std::string& logPath) {
    const int now = FindAuction(snipe.ItemNumber);
    if (outcome == AcceptOutcome::HighBidder && now >= 0) {
        // The reply said the user holds the high bid: the row shows it at once, the
        // price follows with the next read of the page.
        Auctions[now].UserStatus = UserRole::HighBidder;
    }
    if (now >= 0) {
        RefreshRow(now); // with the reason the exchange gave
    }
    FollowEnd(snipe.ItemNumber);     // the outcome as soon as the auction has ended
    NotifySnipeSent(snipe, outcome); // desktop notification
    // The engine names this month's log; it lives in the session's folder.
    AppendToLogFile(logPath.find('/') == std::string::npos && !m_dataFolder.empty()
                        ? m_dataFolder + "/" + logPath
                        : logPath,
                    FormatSnipeEntry(snipe, outcome));
    GroupSnipeSettled(snipe.ItemNumber, static_cast<int>(outcome));
    emit SnipeOutcome(snipe, outcome);
}

bool WatchSession::SnipeInFlight(const char* itemNumber) const {
    return m_snipes->InFlight(itemNumber);
}

int WatchSession::SnipesInFlight() const {
    return m_snipes->InFlightCount();
}

void WatchSession::SettleSnipesInFlight() {
    m_snipes->SettleAllInFlight();
}

std::int64_t WatchSession::MsLeft(const AuctionRecord& record) const {
    return m_siteTime.MsLeft(record.EndTime);
}

std::int64_t WatchSession::SnipeFireMsLeft() const {
    return m_snipes->FireMsLeft();
}

void WatchSession::ArmSnipeTimers() {
    m_snipes->ArmTriggers();
}

int WatchSession::ArmedSnipeIntervalMs(const char* itemNumber) const {
    return m_snipes->ArmedIntervalMs(itemNumber);
}

void WatchSession::SnipeTimerFired(const std::string& itemNumber) {
    m_snipes->TriggerFired(itemNumber);
}

void WatchSession::RecomputeSnipePending() {
    SnipePending = m_watchList.HasPreparedSnipes();
}

bool WatchSession::AddBidItem(const char* itemNumber) {
    return m_watchList.AddBidItem(itemNumber);
}
