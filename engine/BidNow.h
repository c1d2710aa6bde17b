#pragma once

#include "BidReplies.h"
#include "SnipePreparation.h"
#include "TGetHtml.h"

#include <functional>
#include <memory>
#include <string>

class AsyncFetch;

// Bid Now, for the bid dialog and lotsentryd alike: the checks, MakeBid for the key,
// AcceptBid with the account, and the item page when AcceptBid's reply leaves the outcome
// open. The requests come one at a time (NextStep, TakeRequest, Read), so that the dialog
// can wait for each in place while the rule of what is sent, and when, stays here; Run
// sends the remaining ones from the event loop.
class BidNow final {
public:
    enum class Step { MakeBid, AcceptBid, ItemPage, Done };
    // How the bid ended.
    enum class End {
        Refused,      // the checks said no: nothing was sent
        NoConnection, // MakeBid got no reply
        KeyRefused,   // MakeBid refused, or gave no usable key
        TooLong,      // the AcceptBid request with the key would not fit: never sent
        Settled,      // AcceptBid's reply tells the outcome
        PageChecked,  // AcceptBid's reply was unclear: the item page told
    };
    struct Result {
        End end = End::Refused;
        AcceptOutcome outcome = AcceptOutcome::Unknown;
        bool taken = false;   // the site has the bid
        bool refused = false; // nothing reached the site's bid, in lotsentryd's sense
        std::string message;  // in the bid dialog's words
    };
    using Done = std::function<void(const Result& result)>;

    explicit BidNow(BidValues values);
    ~BidNow();
    BidNow(const BidNow&) = delete;
    BidNow& operator=(const BidNow&) = delete;

    // The checks before anything is sent; a refusal ends the bid (Step::Done).
    std::optional<SnipeRefusal> Check();

    Step NextStep() const { return m_step; }
    // The request of the next step; the AcceptBid one holds the password: wipe it once sent.
    std::string TakeRequest();
    // The reply to the request taken last; moves on to the next step.
    void Read(const TGetHtml& fetch);
    const Result& Outcome() const { return m_result; }
    // The amount sent: after Check, in the form the site takes.
    const std::string& Amount() const { return m_values.amount; }

    // Whatever steps are left (all of them, the checks first, on a new bid), sent from the
    // event loop; done runs once, when the bid has ended. Destroying the bid abandons it.
    void Run(Done done);

private:
    void ReadKey(const TGetHtml& fetch);
    void ReadAccept(const TGetHtml& fetch);
    void ReadItemPage(const TGetHtml& fetch);
    void Finish(End end, AcceptOutcome outcome, bool taken, bool refused, std::string text);
    void SendNext();

    BidValues m_values;
    bool m_checked = false;
    Step m_step = Step::MakeBid;
    std::string m_acceptPath; // built with the key, wiped once taken
    Result m_result;
    Done m_done;
    // One fetch a step: a step's fetch is still running its callback when the next starts.
    std::unique_ptr<AsyncFetch> m_fetches[3];
};
