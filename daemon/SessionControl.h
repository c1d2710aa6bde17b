#pragma once

#include "ControlBackend.h"

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class WatchSession;
class SnipePreparation;
class BidOutcomeCheck;
class BidNow;
struct AuctionRecord;
struct EndReading;

// The control interface's calls on the watch session: what the window's commands do,
// given by item number, and the answers built from the session's list and clock. It also
// remembers what the list alone does not say: the snipes on their way and each auction's
// last outcome.
class SessionControl final : public QObject, public ControlBackend {
    Q_OBJECT
public:
    explicit SessionControl(WatchSession& session, std::string version, QObject* parent = nullptr);
    ~SessionControl() override;
    SessionControl(const SessionControl&) = delete;
    SessionControl& operator=(const SessionControl&) = delete;

    // The password and user ID the snipes are sent with are the session's.
    ControlStatus Status() const override;
    ControlAuctionList Auctions() const override;
    void Add(const std::string& text, Done<ControlAddResult> done) override;
    bool Remove(const std::string& item) override;
    bool Update(const std::string& item) override;
    void UpdateAll() override;
    void Sync() override;
    void SetSnipe(const ControlSnipeOrder& order, Done<ControlAuction> done) override;
    ControlReply<ControlAuction> CancelSnipe(const std::string& item) override;
    void BidNow(const std::string& item, const std::string& amount, int quantity,
                Done<ControlBidResult> done) override;
    std::optional<ControlLog> Log(ControlLogKind kind, const std::string& month) const override;

    // The snipes armed and the next one's item and site seconds left.
    int Armed(std::string* nextItem, std::int64_t* nextInS) const;

    // The session found an auction's end page (the end watch's read).
    void EndRead(const QString& itemNumber, const EndReading& reading);
    // After a crash or kill: the snipes that were on their way then are settled by their
    // item pages (never sent again: ls.cfg lost them as they left).
    void SettleLeftInFlight();

signals:
    // For the log: a line at its level (JournalLog's numbers).
    void LogDue(int level, const QString& text);

private:
    struct PendingAdd;
    ControlAuction View(const AuctionRecord& record) const;
    void Changed() { ++m_generation; }
    // ls.cfg written after each change, so that a crash or kill loses none of it.
    void Persist();
    void CheckAdds();
    void Told(const QString& text);
    // The snipes on their way, kept in a file of the data folder for a restart.
    void KeepInFlight();

    WatchSession& m_session;
    std::string m_version;
    std::uint64_t m_generation = 1;
    std::map<std::string, ControlOutcome> m_outcomes;
    std::map<std::string, ControlSnipe> m_sent;
    std::set<std::string> m_tookPart;
    std::vector<std::unique_ptr<PendingAdd>> m_adds;
    QTimer m_addCheck;
    std::map<std::string, std::unique_ptr<SnipePreparation>> m_preparing;
    std::vector<std::unique_ptr<::BidNow>> m_bids;
    std::map<std::string, std::unique_ptr<BidOutcomeCheck>> m_checks;
};
