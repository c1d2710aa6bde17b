// Snipes, the window's side: the engine (engine/SnipeEngine) fires, sends, resends and
// settles; the window forwards its entry points to it and turns what it reports into
// rows, desktop notifications, the monthly snipe log and the sleep lock.
#include "AuctionStats.h"
#include "MonthlyLogs.h"
#include "SnipeEngine.h"
#include "WindowSnipeHost.h"

#include <algorithm>

int WindowSnipeHost::Count() const {
    return std::clamp(m_window.AuctionCount, 0, MaxWatchedAuctions);
}

AuctionRecord& WindowSnipeHost::At(int index) {
    return m_window.Auctions[index];
}

int WindowSnipeHost::Find(const char* itemNumber) const {
    return m_window.FindAuction(itemNumber);
}

int WindowSnipeHost::StoreRead(const AuctionRecord& before, const AuctionRecord& page) {
    AuctionRecord read = page;
    m_window.ApplyUserStatus(read);
    return m_window.StoreFetchedRecord(before, read);
}

void WindowSnipeHost::NoteBidOn(const char* itemNumber) {
    m_window.AddBidItem(itemNumber);
}

const char* WindowSnipeHost::UserId() const {
    return m_window.UserId;
}

const char* WindowSnipeHost::Password() const {
    return m_window.Password;
}

bool WindowSnipeHost::ClockSynced() const {
    return m_window.ClockSynced;
}

std::int64_t WindowSnipeHost::ClockOffsetMs() const {
    return m_window.ClockOffsetMs();
}

std::int64_t WindowSnipeHost::RoundTripMs() const {
    return m_window.SyncRoundTripMs();
}

int WindowSnipeHost::SnipeOffsetSeconds() const {
    return m_window.Settings.SnipeOffset;
}

void AuctionStats::ConnectSnipeEngine() {
    m_snipeHost = std::make_unique<WindowSnipeHost>(*this);
    m_snipes = std::make_unique<SnipeEngine>(*m_snipeHost, *m_snipeHost);
    connect(m_snipes.get(), &SnipeEngine::RecordChanged, this, &AuctionStats::SnipeRecordChanged);
    connect(m_snipes.get(), &SnipeEngine::SnipeFired, this, [this] { GuardSleep(); });
    connect(m_snipes.get(), &SnipeEngine::SnipeReplyLost, this,
            &AuctionStats::NotifySnipeReplyLost); // desktop notification
    connect(m_snipes.get(), &SnipeEngine::SnipeSettled, this,
            [this](const AuctionRecord& snipe, AcceptOutcome outcome, const std::string& logPath) {
                SnipeSettled(snipe, outcome, logPath);
                GuardSleep();
            });
    connect(m_snipes.get(), &SnipeEngine::PrereadStored, this, &AuctionStats::SnipeRecordChanged);
    // Snipe groups: a member goes out only when its group lets it (SnipeGroupRule.cpp).
    m_snipes->SetGate([this](const AuctionRecord& snipe) { return GroupGateFor(snipe); });
    connect(m_snipes.get(), &SnipeEngine::SnipeDropped, this, &AuctionStats::GroupSnipeDropped);
}

void AuctionStats::SnipeRecordChanged(const std::string& itemNumber) {
    const int index = FindAuction(itemNumber.c_str());
    if (index >= 0) {
        RefreshRow(index);
    }
    RecomputeSnipePending();
    GuardSleep();
}

void AuctionStats::ExecuteSnipe(int index) {
    m_snipes->Fire(index);
}

void AuctionStats::CancelSnipe(int index) {
    m_snipes->Cancel(index);
}

void AuctionStats::CancelSelectedSnipe() {
    const int index = SelectedAuction(); // nothing when none is selected
    // Only a prepared snipe leaves its group: one already sent may still win, and its
    // group must count that win.
    if (index >= 0 && Auctions[index].SnipeScheduled == 1) {
        LeaveSnipeGroup(Auctions[index].ItemNumber);
    }
    CancelSnipe(index);
}

void AuctionStats::SnipeSettled(const AuctionRecord& snipe, AcceptOutcome outcome,
                                const std::string& logPath) {
    const int now = FindAuction(snipe.ItemNumber);
    if (outcome == AcceptOutcome::HighBidder && now >= 0) {
        // The reply said the user holds the high bid: the row shows it at once, the
        // price follows with the next read of the page.
        Auctions[now].UserStatus = UserRole::HighBidder;
        RefreshRow(now);
    }
    FollowEnd(snipe.ItemNumber);     // the outcome as soon as the auction has ended
    NotifySnipeSent(snipe, outcome); // desktop notification
    AppendToLogFile(logPath, FormatSnipeEntry(snipe, outcome));
    GroupSnipeSettled(snipe.ItemNumber, static_cast<int>(outcome));
}

bool AuctionStats::SnipeInFlight(const char* itemNumber) const {
    return m_snipes->InFlight(itemNumber);
}

int AuctionStats::SnipesInFlight() const {
    return m_snipes->InFlightCount();
}

void AuctionStats::SettleSnipesInFlight() {
    m_snipes->SettleAllInFlight();
}

bool AuctionStats::FireDueSnipe() {
    return m_snipes->FireDue();
}

std::int64_t AuctionStats::MsLeft(const AuctionRecord& record) const {
    return m_snipes->MsLeft(record);
}

std::int64_t AuctionStats::SnipeFireMsLeft() const {
    return m_snipes->FireMsLeft();
}

void AuctionStats::ArmSnipeTimers() {
    m_snipes->ArmTriggers();
}

int AuctionStats::ArmedSnipeIntervalMs(const char* itemNumber) const {
    return m_snipes->ArmedIntervalMs(itemNumber);
}

void AuctionStats::SnipeTimerFired(const std::string& itemNumber) {
    m_snipes->TriggerFired(itemNumber);
}

void AuctionStats::RecomputeSnipePending() {
    SnipePending = m_watchList.HasPreparedSnipes();
}

bool AuctionStats::AddBidItem(const char* itemNumber) {
    return m_watchList.AddBidItem(itemNumber);
}
