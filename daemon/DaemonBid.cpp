/*
 * Places one bid as a chain of steps on the event loop: a local check, a fetch for a key, a second
 * fetch that spends the key, and an item page check if that reply settles nothing. Each step
 * starts the next from its own callback and keeps its object in a member. Every path that ends the
 * bid goes through Finish, which passes on the first result only.
 */
#include "DaemonBid.h"

#include "AcceptBidResult.h"
#include "AsyncFetch.h"
#include "BidDialogTexts.h"
#include "BidOutcomeCheck.h"
#include "SiteRequests.h"

#include <cstring>
#include <string.h>

DaemonBid::DaemonBid(BidValues values) : m_values(std::move(values)) {}

DaemonBid::~DaemonBid() = default;

void DaemonBid::Finish(Result result) {
    if (m_finished) {
        return;
    }
    m_finished = true;
    // The callable is copied to the stack, so it outlives the call even if the callback destroys
    // this object; no member is touched after it.
    const Done done = m_done;
    done(result);
}

void DaemonBid::Start(Done done) {
    m_done = std::move(done);
    if (std::optional<SnipeRefusal> refusal = CheckBid(m_values, false)) {
        Finish({AcceptOutcome::Unknown, false, true, refusal->text.toStdString()});
        return;
    }
    m_fetch = std::make_unique<AsyncFetch>(
        MakeBidPath(m_values.itemNumber, m_values.amount, m_values.quantity), PrimaryServer,
        [this](TGetHtml& fetch) {
            // The length is capped at ReplySize, so a full buffer without a closing zero is not
            // read past its end.
            KeyArrived(fetch.FetchStatus,
                       std::string(fetch.Reply, strnlen(fetch.Reply, ReplySize)));
        });
    m_fetch->Start();
}

void DaemonBid::KeyArrived(FetchResult status, const std::string& reply) {
    if (status != FetchDone) {
        Finish({AcceptOutcome::Unknown, false, true,
                BidDialogTexts::ConnectFailedText().toStdString()});
        return;
    }
    char key[100] = {};
    const int code = ReadBidKey(reply, key);
    // A code of 1 or less goes on with the key; 2 or more ends the bid with the text for that
    // code.
    if (code > 1) {
        Finish({AcceptOutcome::Unknown, false, true,
                BidDialogTexts::BidNowProblemText(code).toStdString()});
        return;
    }
    std::string path = AcceptBidPath(m_values.itemNumber, key, m_values.userId, m_values.password,
                                     m_values.amount, m_values.quantity);
    // The key lives on inside path from here. explicit_bzero is not optimised away, as a plain
    // memset on a buffer nobody reads again could be.
    explicit_bzero(key, sizeof key);
    // A path cut to the fetcher's buffer would send other values than the user's.
    if (path.size() >= RequestPathSize) {
        // The path carries the password and the key, so it is wiped on this way out as well.
        WipeSecret(path);
        Finish({AcceptOutcome::Unknown, false, true,
                BidDialogTexts::RequestTooLongText(false).toStdString()});
        return;
    }
    // A fetch of its own: the key's is still running this callback.
    m_accept = std::make_unique<AsyncFetch>(path, PrimaryServer, [this](TGetHtml& fetch) {
        const std::string text(fetch.Reply, strnlen(fetch.Reply, ReplySize));
        const AcceptBidResult result = ReadAcceptBidResult(fetch.FetchStatus, text.c_str());
        if (result.reading == AcceptBidReading::Settled) {
            Finish({result.outcome, BidTaken(result.outcome), false,
                    BidDialogTexts::AcceptOutcomeText(result.outcome).toStdString()});
            return;
        }
        // The site may still have taken the bid: its item page decides.
        m_check = std::make_unique<BidOutcomeCheck>(
            m_values.itemNumber, m_values.userId,
            [this](BidOutcomeCheck::Verdict verdict, const AuctionRecord&) {
                // Any verdict but HighBidder leaves the outcome Unknown. refused stays false,
                // because the request did go out.
                const bool taken = verdict == BidOutcomeCheck::Verdict::HighBidder;
                Finish({taken ? AcceptOutcome::HighBidder : AcceptOutcome::Unknown, taken, false,
                        (taken ? BidDialogTexts::AcceptOutcomeText(AcceptOutcome::HighBidder)
                               : BidDialogTexts::UnconfirmedBidText())
                            .toStdString()});
            });
        m_check->Start();
    });
    WipeSecret(path);
    m_accept->Start();
}
