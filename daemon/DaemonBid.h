#pragma once

#include "BidReplies.h"
#include "SnipePreparation.h"

#include <functional>
#include <memory>
#include <string>

class AsyncFetch;
class BidOutcomeCheck;

// Bid Now without the bid dialog: the checks, MakeBid for the key, AcceptBid, and the item
// page when the reply leaves the outcome open, all from the event loop. done runs once,
// with the outcome in the bid dialog's words; taken says the site has the bid.
class DaemonBid final {
public:
    struct Result {
        AcceptOutcome outcome = AcceptOutcome::Unknown;
        bool taken = false;
        bool refused = false; // never sent: the checks or MakeBid said no
        std::string message;
    };
    using Done = std::function<void(const Result& result)>;

    explicit DaemonBid(BidValues values);
    ~DaemonBid();
    DaemonBid(const DaemonBid&) = delete;
    DaemonBid& operator=(const DaemonBid&) = delete;

    void Start(Done done);
    bool Finished() const { return m_finished; }

private:
    void KeyArrived(FetchResult status, const std::string& reply);
    void Finish(Result result);

    BidValues m_values;
    Done m_done;
    std::unique_ptr<AsyncFetch> m_fetch;
    std::unique_ptr<AsyncFetch> m_accept;
    std::unique_ptr<BidOutcomeCheck> m_check;
    bool m_finished = false;
};
