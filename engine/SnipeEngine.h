#pragma once

#include "AuctionRecord.h"
#include "BidReplies.h"
#include "PreparedSnipe.h"
#include "SnipeRecords.h"

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class AsyncFetch;
class PreopenedConnection;
class QTimer;
class TGetHtml;
struct SnipeAim;

// What the engine reads of the account and the site clock, each time it needs them.
class SnipeContext {
public:
    virtual ~SnipeContext() = default;
    virtual const char* UserId() const = 0;
    virtual const char* Password() const = 0;
    virtual bool ClockSynced() const = 0;
    // What to add to this computer's clock (CurrentTimeMs) for the site's.
    virtual std::int64_t ClockOffsetMs() const = 0;
    // The time of a bid's round trip to the site and back, as the clock sync measured it;
    // 0 while unknown.
    virtual std::int64_t RoundTripMs() const = 0;
    virtual int SnipeOffsetSeconds() const = 0;

protected:
    SnipeContext() = default;
    SnipeContext(const SnipeContext&) = default;
    SnipeContext& operator=(const SnipeContext&) = default;
};

// Asked just before a snipe fires: send it, wait (asked again on every trigger tick while
// the auction has more than untilMsLeft left, then dropped), or drop it.
struct SnipeGateAnswer {
    enum class Kind { Fire, Wait, Drop };
    Kind kind = Kind::Fire;
    std::int64_t untilMsLeft = 0; // Wait: the last moment to ask again, in site ms left
    std::string reason;           // Drop, and a wait that ran out

    static SnipeGateAnswer Fire() { return {}; }
    static SnipeGateAnswer Wait(std::int64_t untilMsLeft, std::string reason) {
        return {Kind::Wait, untilMsLeft, std::move(reason)};
    }
    static SnipeGateAnswer Drop(std::string reason) { return {Kind::Drop, 0, std::move(reason)}; }
};
using SnipeGate = std::function<SnipeGateAnswer(const AuctionRecord& snipe)>;

// Every snipe from the moment it is scheduled until its outcome is known: the precise
// trigger of each snipe close to its moment (the clock tick's check as the fallback), the
// item page read in the last minutes, the AcceptBid sent without waiting, a second try
// after a lost reply, and the item page settling what a lost or unclear reply left open.
// It works on the watch list through SnipeRecords and tells the window through signals.
class SnipeEngine final : public QObject {
    Q_OBJECT
public:
    SnipeEngine(SnipeRecords& records, const SnipeContext& context, QObject* parent = nullptr);
    ~SnipeEngine() override;
    SnipeEngine(const SnipeEngine&) = delete;
    SnipeEngine& operator=(const SnipeEngine&) = delete;

    // ---- scheduling ----
    // Stores the snipe in the record at index and arms its trigger.
    void Schedule(int index, const PreparedSnipe& snipe);
    // Clears the snipe of the record at index (nothing for an index outside the list).
    void Cancel(int index);
    // Consulted just before each snipe fires; an empty gate fires every snipe.
    void SetGate(SnipeGate gate);

    // ---- firing ----
    // Sends the snipe of the record at index now, once the gate lets it: its snipe data
    // are gone from the record as the request leaves, and the reply comes from the event
    // loop. Nothing happens while the auction's AcceptBid is in flight. True when
    // it left.
    bool Fire(int index);
    // The clock tick: fires the first due snipe in list order (more than 0 and at most
    // FireMsLeft() ms left) when the clock is synchronised, re-arms the precise triggers
    // and starts the reads before due snipes. True when one fired.
    bool Tick();
    bool FireDue();
    void ArmTriggers();
    void PrereadDue();
    // The precise trigger of an auction went off.
    void TriggerFired(const std::string& itemNumber);
    // The armed trigger's interval as last set, or -1 when none is armed.
    int ArmedIntervalMs(const char* itemNumber) const;

    // ---- timing ----
    // Site clock milliseconds left before the record's end.
    std::int64_t MsLeft(const AuctionRecord& record) const;
    // The time left at which a snipe with this lead is sent on the connection opened ahead
    // of it: the lead, a little inside it, plus half a round trip for the request to reach
    // the site.
    std::int64_t FireMsLeft(int leadSeconds) const;
    // With the program-wide offset, for snipes without a lead of their own.
    std::int64_t FireMsLeft() const;
    // The record's snipe, with its own lead or the program-wide offset: as above, or, when
    // no connection could be opened ahead, earlier by the measured time to connect and send.
    std::int64_t FireMsLeft(const AuctionRecord& record) const;
    // The connection opened ahead for this auction's snipe, or none.
    const PreopenedConnection* Preopened(const char* itemNumber) const;
    // Sends that went on a connection opened ahead.
    int SentOnOpenConnection() const { return m_sentOnOpenConnection; }
    // The measured time to connect and send (the fetcher's SendMs, averaged).
    int SendLeadMs() const { return m_sendLeadMs; }
    // The clock sync's time to connect and send, taken until a snipe has measured its own.
    void SeedSendLead(int ms);

    // ---- in flight ----
    bool InFlight(const char* itemNumber) const;
    int InFlightCount() const { return static_cast<int>(m_inFlight.size()); }
    // The item numbers on their way, the latest fired last.
    const std::vector<std::string>& Firing() const { return m_firing; }
    // The program ends with snipes on their way: each is settled as unknown.
    void SettleAllInFlight();

    // ---- reads ----
    // The item page of this auction was read in this session.
    void NoteRead(const char* itemNumber) { m_readThisSession.insert(itemNumber); }

signals:
    // The record of this auction changed (snipe stored, cleared or settled).
    void RecordChanged(const std::string& itemNumber);
    // A snipe left: its AcceptBid is on its way.
    void SnipeFired(const AuctionRecord& snipe);
    // The reply was lost or unclear: the item page decides now.
    void SnipeReplyLost(const AuctionRecord& snipe);
    // The outcome of a fired snipe; logPath is the snipe log of the month it fired in.
    // snipe.Outcome holds the reason that the exchange gave (ReplyOutcome), also written
    // into the watched record.
    void SnipeSettled(const AuctionRecord& snipe, AcceptOutcome outcome,
                      const std::string& logPath);
    // The gate dropped the snipe before it fired.
    void SnipeDropped(const AuctionRecord& snipe, const std::string& reason);
    // An item page read before a due snipe was written into its record.
    void PrereadStored(const std::string& itemNumber);

private:
    struct InFlightState;
    struct ArmedTrigger {
        QTimer* timer = nullptr;     // the send
        QTimer* openTimer = nullptr; // the connection opened ahead of it
        std::int64_t fireAtMonotonicMs = 0;
        int intervalMs = 0;
    };

    // True when the gate lets the snipe at index go (false when it waits or was dropped).
    bool PassesGate(int index);
    void FireNow(int index);
    void ClearSnipe(AuctionRecord& auction);
    std::shared_ptr<InFlightState> FindInFlight(const std::string& itemNumber) const;
    void Send(const std::string& itemNumber);
    void Replied(const std::string& itemNumber, TGetHtml& fetch);
    void CheckOutcome(const std::string& itemNumber);
    void OutcomeChecked(const std::string& itemNumber, bool highBidder);
    void Settle(const std::string& itemNumber, AcceptOutcome outcome);
    // The site clock now, in milliseconds.
    std::int64_t SiteNowMs() const;
    void Disarm(const std::string& itemNumber);
    void DeleteTimers(ArmedTrigger& armed);
    // A snipe's aim with this lead, on the path as measured.
    SnipeAim Aim(int leadSeconds) const;
    void Preopen(const std::string& itemNumber);
    void StorePreread(const std::string& itemNumber, const AuctionRecord& before, TGetHtml& fetch);

    SnipeRecords& m_records;
    const SnipeContext& m_context;
    SnipeGate m_gate;
    std::map<std::string, std::shared_ptr<InFlightState>> m_inFlight;
    std::vector<std::string> m_firing;
    std::map<std::string, ArmedTrigger> m_triggers;
    std::map<std::string, std::unique_ptr<PreopenedConnection>> m_preopened;
    int m_sentOnOpenConnection = 0;
    // Waiting at the gate: the last moment (site ms left) to ask again, and why.
    std::map<std::string, std::pair<std::int64_t, std::string>> m_waiting;
    int m_sendLeadMs = 0; // unknown until a clock sync or a snipe measures it
    bool m_sendLeadMeasured = false;
    std::set<std::string> m_readThisSession;
    std::map<std::string, std::shared_ptr<AsyncFetch>> m_prereads;
    std::map<std::string, std::int64_t> m_prereadTried;
};
