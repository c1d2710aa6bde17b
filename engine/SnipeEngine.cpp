// Snipes from the trigger to the settled outcome. A precise single-shot timer per snipe
// close to its moment and the clock tick's check as the fallback (whichever comes first
// fires, once); the AcceptBid sent without waiting, a lost one sent again with the same
// key, and the item page deciding what a lost or unclear reply left open.
#include "SnipeEngine.h"

#include "AcceptBidResult.h"
#include "AsyncFetch.h"
#include "BidOutcomeCheck.h"
#include "Clock.h"
#include "MonthlyLogs.h"
#include "PreopenedConnection.h"
#include "SiteRequests.h"
#include "SnipeAim.h"
#include "SnipeLead.h"
#include "SnipeOutcomes.h"
#include "TGetHtml.h"
#include "Termination.h"

#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <string.h>

namespace {

// The site should receive the bid this far inside the snipe offset. The 50 ms before
// the offset are the target; the trigger going off, the request starting and the site
// taking it take a few milliseconds of their own, so the aim sits short of their middle,
// leaving about as much room on either side for the clock's error and the path's jitter.
constexpr std::int64_t AimInsideMs = 20;
// A trigger is armed this long before its moment; further out the clock tick re-checks.
constexpr std::int64_t ArmAheadMs = 5000;
// A trigger that is already this close to its planned moment is left alone.
constexpr std::int64_t RearmToleranceMs = 2;
// A timer may go off a little before the wall clock agrees; earlier than this it is
// armed again for the rest.
constexpr std::int64_t EarlyToleranceMs = 5;
// A snipe waiting at the gate is asked again this often.
constexpr int GateRecheckMs = 25;
// The item page of a snipe's auction is read in these last minutes before it is due.
constexpr std::int64_t PrereadAheadMs = 5 * 60 * 1000;
constexpr std::int64_t PrereadLatestMs = 10000;
constexpr std::int64_t PrereadRetryMs = 30000;
// A lost AcceptBid goes out again with the same key while this much time is left, at
// most twice more; the site refuses a used key, so a resend never bids twice.
constexpr std::int64_t ResendMinimumMs = 2000;
constexpr int MostSends = 3;
// A page read after the end has had time to show the final high bidder.
constexpr std::int64_t RecheckAfterEndMs = 3000;

template <std::size_t N> void WipeField(char (&field)[N]) {
    explicit_bzero(field, N);
}

} // namespace

struct SnipeEngine::InFlightState {
    AuctionRecord snipe{}; // taken when it fired: key, amount and quantity included
    std::string logPath;   // the month it fired in
    int sends = 0;
    bool checkedOnce = false;
    SendFacts facts;              // what the exchanges showed, for the outcome's reason
    std::int64_t sendStartMs = 0; // the last send's start on the site clock
    std::unique_ptr<AsyncFetch> fetch;
    // Opened ahead for the first send; gone once that send has it.
    std::unique_ptr<PreopenedConnection> preopened;
    std::unique_ptr<BidOutcomeCheck> check;
    std::unique_ptr<QTimer> recheck;

    ~InFlightState() { WipeField(snipe.BidKey); }
};

SnipeEngine::SnipeEngine(SnipeRecords& records, const SnipeContext& context, QObject* parent)
    : QObject(parent), m_records(records), m_context(context) {}

SnipeEngine::~SnipeEngine() = default;

void SnipeEngine::Schedule(int index, const PreparedSnipe& snipe) {
    if (index < 0 || index >= m_records.Count()) {
        return;
    }
    AuctionRecord& auction = m_records.At(index);
    auction.SnipeScheduled = 1;
    CopyField(auction.SnipeMaxBid, snipe.amount);
    CopyField(auction.SnipeQuantity, snipe.quantity);
    CopyField(auction.BidKey, snipe.key);
    auction.SnipeLead = LeadInRange(snipe.lead) ? snipe.lead : 0;
    auction.Outcome = SnipeOutcome{}; // a new snipe: what became of an earlier one is past
    m_waiting.erase(auction.ItemNumber);
    emit RecordChanged(auction.ItemNumber);
    ArmTriggers();
}

void SnipeEngine::ClearSnipe(AuctionRecord& auction) {
    auction.SnipeScheduled = 0;
    WipeField(auction.BidKey);
    CopyField(auction.SnipeMaxBid, "");
    CopyField(auction.SnipeQuantity, "");
    auction.SnipeLead = 0;
    m_waiting.erase(auction.ItemNumber);
    Disarm(auction.ItemNumber);
}

void SnipeEngine::Cancel(int index) {
    if (index < 0 || index >= m_records.Count()) {
        return;
    }
    AuctionRecord& auction = m_records.At(index);
    ClearSnipe(auction);
    emit RecordChanged(auction.ItemNumber);
}

void SnipeEngine::SetGate(SnipeGate gate) {
    m_gate = std::move(gate);
}

bool SnipeEngine::PassesGate(int index) {
    if (!m_gate) {
        return true;
    }
    AuctionRecord& auction = m_records.At(index);
    const std::string item = auction.ItemNumber;
    const SnipeGateAnswer answer = m_gate(auction);
    if (answer.kind == SnipeGateAnswer::Kind::Fire) {
        m_waiting.erase(item);
        return true;
    }
    if (answer.kind == SnipeGateAnswer::Kind::Wait && MsLeft(auction) > answer.untilMsLeft) {
        m_waiting[item] = {answer.untilMsLeft, answer.reason};
        ArmedTrigger& armed = m_triggers[item];
        if (armed.timer == nullptr) {
            armed.timer = new QTimer(this);
            armed.timer->setSingleShot(true);
            armed.timer->setTimerType(Qt::PreciseTimer);
            connect(armed.timer, &QTimer::timeout, this, [this, item] { TriggerFired(item); });
        }
        armed.intervalMs = GateRecheckMs;
        armed.fireAtMonotonicMs = MonotonicMs() + GateRecheckMs;
        armed.timer->start(GateRecheckMs);
        return false;
    }
    // Dropped, or a wait that ran out: the snipe is not sent.
    const AuctionRecord dropped = auction;
    ClearSnipe(auction);
    emit RecordChanged(item);
    emit SnipeDropped(dropped, answer.reason);
    return false;
}

std::shared_ptr<SnipeEngine::InFlightState>
SnipeEngine::FindInFlight(const std::string& itemNumber) const {
    const auto found = m_inFlight.find(itemNumber);
    return found != m_inFlight.end() ? found->second : nullptr;
}

bool SnipeEngine::InFlight(const char* itemNumber) const {
    return m_inFlight.count(itemNumber) != 0;
}

bool SnipeEngine::Fire(int index) {
    if (index < 0 || index >= m_records.Count() ||
        m_inFlight.count(m_records.At(index).ItemNumber) != 0) {
        return false; // one AcceptBid per auction at a time
    }
    if (!PassesGate(index)) {
        return false;
    }
    FireNow(index);
    return true;
}

void SnipeEngine::FireNow(int index) {
    AuctionRecord& auction = m_records.At(index);
    const std::string item = auction.ItemNumber;
    // Everything the request and the log need is taken now: while the reply is awaited
    // the list may be re-sorted or shortened underneath.
    auto state = std::make_shared<InFlightState>();
    state->snipe = auction;
    state->logPath = MonthlyLogPath("", "snipe", true);
    m_inFlight[item] = state;
    m_firing.push_back(item);
    if (const auto open = m_preopened.find(item); open != m_preopened.end()) {
        state->preopened = std::move(open->second);
        m_preopened.erase(open);
    }
    ClearSnipe(auction); // a snipe fires once
    // The request leaves first: the rows, the notifications and the sleep lock that the
    // signals reach must not delay it.
    Send(item);
    if (InFlight(item.c_str())) {
        emit SnipeFired(state->snipe);
    }
    emit RecordChanged(item);
}

void SnipeEngine::Send(const std::string& itemNumber) {
    const std::shared_ptr<InFlightState> state = FindInFlight(itemNumber);
    if (!state) {
        return;
    }
    const AuctionRecord& snipe = state->snipe;
    std::string path = AcceptBidPath(snipe.ItemNumber, snipe.BidKey, m_context.UserId(),
                                     m_context.Password(), snipe.SnipeMaxBid, snipe.SnipeQuantity);
    // A path cut to the fetcher's buffer would send other values than the user's.
    if (path.size() >= RequestPathSize) {
        WipeSecret(path);
        state->facts.tooLong = true;
        Settle(itemNumber, AcceptOutcome::Unknown);
        return;
    }
    ++state->sends;
    state->sendStartMs = SiteNowMs();
    state->fetch = std::make_unique<AsyncFetch>(
        path, PrimaryServer, [this, itemNumber](TGetHtml& fetch) { Replied(itemNumber, fetch); });
    WipeSecret(path);
    if (state->preopened) {
        state->fetch->UseConnection(state->preopened->Take());
    }
    state->fetch->Start();
    state->preopened.reset(); // after the start: its worker's end must not delay the request
}

void SnipeEngine::Replied(const std::string& itemNumber, TGetHtml& fetch) {
    fetch.WipeRequestPath();
    if (fetch.UsedOpenConnection) {
        ++m_sentOnOpenConnection;
    } else if (fetch.SendMs >= 0) {
        // What the next snipes subtract: the recent time to connect and send.
        m_sendLeadMs = m_sendLeadMeasured
                           ? std::clamp((3 * m_sendLeadMs + fetch.SendMs) / 4, 0, 2000)
                           : std::clamp(fetch.SendMs, 0, 2000);
        m_sendLeadMeasured = true;
    }
    const AcceptBidResult result = ReadAcceptBidResult(fetch.FetchStatus, fetch.Reply);
    const std::shared_ptr<InFlightState> state = FindInFlight(itemNumber);
    if (!state) {
        return;
    }
    if (fetch.SendMs >= 0) {
        // The moments the site's "ended" reply is told with: the bid arrived between.
        state->facts.connected = true;
        state->facts.sentMs = state->sendStartMs + fetch.SendMs;
        state->facts.answeredMs =
            state->sendStartMs + (fetch.FirstByteMs >= 0 ? fetch.FirstByteMs : fetch.TotalMs);
    }
    state->fetch.reset(); // the fetch is not read after this
    const AcceptOutcome outcome = result.outcome;
    if (result.reading == AcceptBidReading::Settled && (BidTaken(outcome) || state->sends == 1)) {
        Settle(itemNumber, outcome);
        return;
    }
    if (result.reading == AcceptBidReading::Lost && state->sends < MostSends &&
        MsLeft(state->snipe) >= ResendMinimumMs) {
        Send(itemNumber);
        return;
    }
    // The site may have taken an earlier send whose reply was lost, or this one.
    CheckOutcome(itemNumber);
}

void SnipeEngine::CheckOutcome(const std::string& itemNumber) {
    const std::shared_ptr<InFlightState> state = FindInFlight(itemNumber);
    if (!state) {
        return;
    }
    if (!state->checkedOnce) {
        emit SnipeReplyLost(state->snipe);
    }
    state->check = std::make_unique<BidOutcomeCheck>(
        itemNumber, m_context.UserId(),
        [this, itemNumber](BidOutcomeCheck::Verdict verdict, const AuctionRecord&) {
            OutcomeChecked(itemNumber, verdict == BidOutcomeCheck::Verdict::HighBidder);
        });
    state->check->Start();
}

void SnipeEngine::OutcomeChecked(const std::string& itemNumber, bool highBidder) {
    const std::shared_ptr<InFlightState> state = FindInFlight(itemNumber);
    if (!state) {
        return;
    }
    state->check.reset();
    if (highBidder) {
        Settle(itemNumber, AcceptOutcome::HighBidder);
        return;
    }
    const std::int64_t left = MsLeft(state->snipe);
    if (!state->checkedOnce && left > -RecheckAfterEndMs) {
        // The bid may have been taken and not show yet: the page after the end decides.
        state->checkedOnce = true;
        state->recheck = std::make_unique<QTimer>();
        state->recheck->setSingleShot(true);
        connect(state->recheck.get(), &QTimer::timeout, this,
                [this, itemNumber] { CheckOutcome(itemNumber); });
        state->recheck->start(
            static_cast<int>(std::max<std::int64_t>(left, 0) + RecheckAfterEndMs));
        return;
    }
    Settle(itemNumber, AcceptOutcome::Unknown);
}

void SnipeEngine::Settle(const std::string& itemNumberGiven, AcceptOutcome outcome) {
    const std::string itemNumber = itemNumberGiven; // the caller's may live in the entry
    // Kept alive to the end: this may run from inside the state's own callbacks.
    const std::shared_ptr<InFlightState> state = FindInFlight(itemNumber);
    if (!state) {
        return;
    }
    m_inFlight.erase(itemNumber);
    m_firing.erase(std::remove(m_firing.begin(), m_firing.end(), itemNumber), m_firing.end());
    state->snipe.Outcome = ReplyOutcome(outcome, state->snipe.SnipeMaxBid, state->facts);
    if (const int watched = m_records.Find(itemNumber.c_str()); watched >= 0) {
        m_records.At(watched).Outcome = state->snipe.Outcome;
    }
    if (BidTaken(outcome)) {
        m_records.NoteBidOn(itemNumber.c_str());
        const int now = m_records.Find(itemNumber.c_str());
        if (now >= 0) {
            m_records.At(now).UserStatus = UserRole::Outbid;
            emit RecordChanged(itemNumber);
        }
    }
    emit SnipeSettled(state->snipe, outcome, state->logPath);
    if (state->recheck) {
        state->recheck.release()->deleteLater(); // may be the timer that brought us here
    }
}

void SnipeEngine::SettleAllInFlight() {
    while (!m_inFlight.empty()) {
        const std::string item = m_inFlight.begin()->first; // a copy: the entry goes
        m_inFlight.begin()->second->facts.stopped = true;
        Settle(item, AcceptOutcome::Unknown);
    }
}

std::int64_t SnipeEngine::MsLeft(const AuctionRecord& record) const {
    return static_cast<std::int64_t>(record.EndTime) * 1000 - m_context.ClockOffsetMs() -
           CurrentTimeMs();
}

std::int64_t SnipeEngine::SiteNowMs() const {
    return CurrentTimeMs() + m_context.ClockOffsetMs();
}

SnipeAim SnipeEngine::Aim(int leadSeconds) const {
    SnipeAim aim;
    aim.leadMs = static_cast<std::int64_t>(leadSeconds) * 1000 - AimInsideMs;
    aim.roundTripMs = m_context.RoundTripMs();
    aim.connectMs = m_sendLeadMs;
    return aim;
}

std::int64_t SnipeEngine::FireMsLeft(int leadSeconds) const {
    return Aim(leadSeconds).OnOpenConnectionMsLeft();
}

std::int64_t SnipeEngine::FireMsLeft() const {
    return FireMsLeft(m_context.SnipeOffsetSeconds());
}

std::int64_t SnipeEngine::FireMsLeft(const AuctionRecord& record) const {
    const SnipeAim aim = Aim(LeadOf(record, m_context.SnipeOffsetSeconds()));
    const auto open = m_preopened.find(record.ItemNumber);
    if (open != m_preopened.end()) {
        return open->second->GetState() == PreopenedConnection::State::Failed
                   ? aim.OnNewConnectionMsLeft()
                   : aim.OnOpenConnectionMsLeft();
    }
    // Before its moment one is opened (however short the time left for its handshake:
    // the send then waits for the rest of it, no later than a new connection would be).
    return MsLeft(record) > aim.OnOpenConnectionMsLeft() ? aim.OnOpenConnectionMsLeft()
                                                         : aim.OnNewConnectionMsLeft();
}

const PreopenedConnection* SnipeEngine::Preopened(const char* itemNumber) const {
    const auto found = m_preopened.find(itemNumber);
    return found != m_preopened.end() ? found->second.get() : nullptr;
}

void SnipeEngine::Preopen(const std::string& itemNumber) {
    auto connection = std::make_unique<PreopenedConnection>(CurrentSiteConfig().primary, [this] {
        // On its worker thread: a failed one moves the snipe's moment, from the event loop.
        QMetaObject::invokeMethod(
            this, [this] { ArmTriggers(); }, Qt::QueuedConnection);
    });
    connection->Start();
    m_preopened[itemNumber] = std::move(connection);
}

void SnipeEngine::SeedSendLead(int ms) {
    if (!m_sendLeadMeasured) {
        m_sendLeadMs = std::clamp(ms, 0, 2000);
    }
}

bool SnipeEngine::Tick() {
    const bool fired = FireDue();
    ArmTriggers();
    PrereadDue();
    return fired;
}

bool SnipeEngine::FireDue() {
    // Every tick looks, whether or not a list redraw has noticed the auction's last half
    // hour: a snipe must not depend on when the list was last drawn.
    // No new bid leaves while the program is ending: the snipe stays in ls.cfg.
    if (!m_context.ClockSynced() || m_records.Count() <= 0 || ProgramTerminationRequested()) {
        return false;
    }
    for (int i = 0; i < m_records.Count(); ++i) {
        const AuctionRecord& auction = m_records.At(i);
        if (auction.SnipeScheduled == 0 || InFlight(auction.ItemNumber)) {
            continue;
        }
        const std::int64_t left = MsLeft(auction);
        if (left > 0 && left <= FireMsLeft(auction) && Fire(i)) {
            return true;
        }
    }
    return false;
}

void SnipeEngine::ArmTriggers() {
    std::set<std::string> wanted;
    if (m_context.ClockSynced()) {
        const std::int64_t now = MonotonicMs();
        for (int i = 0; i < m_records.Count(); ++i) {
            const AuctionRecord& auction = m_records.At(i);
            if (auction.SnipeScheduled == 0 || InFlight(auction.ItemNumber)) {
                continue;
            }
            const std::int64_t left = MsLeft(auction);
            const std::int64_t until = left - FireMsLeft(auction);
            if (left <= 0 || until > ArmAheadMs) {
                continue;
            }
            const std::string item = auction.ItemNumber;
            wanted.insert(item);
            ArmedTrigger& armed = m_triggers[item];
            // The connection is opened ahead, a round trip and a margin before the send.
            const SnipeAim aim = Aim(LeadOf(auction, m_context.SnipeOffsetSeconds()));
            if (m_preopened.count(item) == 0 && left > aim.OnOpenConnectionMsLeft()) {
                const std::int64_t untilOpen = left - aim.OpenConnectionMsLeft();
                if (untilOpen <= EarlyToleranceMs) {
                    Preopen(item);
                } else {
                    if (armed.openTimer == nullptr) {
                        armed.openTimer = new QTimer(this);
                        armed.openTimer->setSingleShot(true);
                        armed.openTimer->setTimerType(Qt::PreciseTimer);
                        connect(armed.openTimer, &QTimer::timeout, this, [this] { ArmTriggers(); });
                    }
                    armed.openTimer->start(static_cast<int>(untilOpen));
                }
            }
            if (m_waiting.count(item) != 0) {
                continue; // its trigger asks the gate again
            }
            const std::int64_t interval = std::max<std::int64_t>(until, 0);
            if (armed.timer != nullptr && armed.timer->isActive() &&
                std::llabs(armed.fireAtMonotonicMs - (now + interval)) <= RearmToleranceMs) {
                continue;
            }
            if (armed.timer == nullptr) {
                armed.timer = new QTimer(this);
                armed.timer->setSingleShot(true);
                armed.timer->setTimerType(Qt::PreciseTimer);
                connect(armed.timer, &QTimer::timeout, this, [this, item] { TriggerFired(item); });
            }
            armed.fireAtMonotonicMs = now + interval;
            armed.intervalMs = static_cast<int>(interval);
            armed.timer->start(armed.intervalMs);
        }
    }
    for (auto it = m_triggers.begin(); it != m_triggers.end();) {
        if (wanted.count(it->first) == 0) {
            DeleteTimers(it->second);
            it = m_triggers.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = m_preopened.begin(); it != m_preopened.end();) {
        it = wanted.count(it->first) == 0 ? m_preopened.erase(it) : std::next(it);
    }
}

void SnipeEngine::DeleteTimers(ArmedTrigger& armed) {
    for (QTimer* timer : {armed.timer, armed.openTimer}) {
        if (timer != nullptr) {
            timer->stop();
            timer->deleteLater();
        }
    }
    armed = {};
}

void SnipeEngine::Disarm(const std::string& itemNumber) {
    const auto found = m_triggers.find(itemNumber);
    if (found != m_triggers.end()) {
        DeleteTimers(found->second);
        m_triggers.erase(found);
    }
    m_preopened.erase(itemNumber);
}

int SnipeEngine::ArmedIntervalMs(const char* itemNumber) const {
    const auto found = m_triggers.find(itemNumber);
    return found != m_triggers.end() && found->second.timer != nullptr &&
                   found->second.timer->isActive()
               ? found->second.intervalMs
               : -1;
}

void SnipeEngine::TriggerFired(const std::string& itemNumber) {
    const int index = m_records.Find(itemNumber.c_str());
    if (index < 0 || !m_context.ClockSynced() || m_records.At(index).SnipeScheduled == 0 ||
        InFlight(itemNumber.c_str()) || ProgramTerminationRequested()) {
        m_waiting.erase(itemNumber);
        Disarm(itemNumber);
        return;
    }
    const std::int64_t left = MsLeft(m_records.At(index));
    if (left > 0 && left <= FireMsLeft(m_records.At(index)) + EarlyToleranceMs) {
        Fire(index);
        return;
    }
    ArmTriggers(); // the clock or the end moved: a new moment
}

void SnipeEngine::PrereadDue() {
    if (!m_context.ClockSynced()) {
        return;
    }
    const std::int64_t now = MonotonicMs();
    for (int i = 0; i < m_records.Count(); ++i) {
        const AuctionRecord& auction = m_records.At(i);
        const std::string item = auction.ItemNumber;
        if (auction.SnipeScheduled == 0 || m_readThisSession.count(item) != 0 ||
            m_prereads.count(item) != 0) {
            continue;
        }
        const std::int64_t until = MsLeft(auction) - FireMsLeft(auction);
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

void SnipeEngine::StorePreread(const std::string& itemNumber, const AuctionRecord& before,
                               TGetHtml& fetch) {
    // Read over the record as it was, as a full read does.
    AuctionRecord page = before;
    const auto verdict = BidOutcomeCheck::Judge(fetch, m_context.UserId(), page);
    // Kept alive until the end of this call: it is the caller.
    const std::shared_ptr<AsyncFetch> self = m_prereads[itemNumber];
    m_prereads.erase(itemNumber);
    if (verdict == BidOutcomeCheck::Verdict::Unreadable) {
        return; // tried again a little later
    }
    if (m_records.StoreRead(before, page) >= 0) {
        m_readThisSession.insert(itemNumber);
        emit PrereadStored(itemNumber);
        ArmTriggers();
    }
}
