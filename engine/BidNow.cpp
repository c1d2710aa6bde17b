#include "BidNow.h"

#include "AcceptBidResult.h"
#include "AsyncFetch.h"
#include "BidDialogTexts.h"
#include "BidOutcomeCheck.h"
#include "SiteRequests.h"

#include <cstring>
#include <string.h>
#include <utility>

BidNow::BidNow(BidValues values) : m_values(std::move(values)) {}

BidNow::~BidNow() {
    WipeSecret(m_acceptPath);
}

std::optional<SnipeRefusal> BidNow::Check() {
    m_checked = true;
    std::optional<SnipeRefusal> refusal = CheckBid(m_values, false);
    if (refusal) {
        Finish(End::Refused, AcceptOutcome::Unknown, false, true, refusal->text.toStdString());
    }
    return refusal;
}

std::string BidNow::TakeRequest() {
    switch (m_step) {
    case Step::MakeBid:
        return MakeBidPath(m_values.itemNumber, m_values.amount, m_values.quantity);
    case Step::AcceptBid:
        return std::exchange(m_acceptPath, std::string());
    case Step::ItemPage:
        return ViewItemPath(m_values.itemNumber);
    case Step::Done:
        break;
    }
    return {};
}

void BidNow::Read(const TGetHtml& fetch) {
    switch (m_step) {
    case Step::MakeBid:
        ReadKey(fetch);
        break;
    case Step::AcceptBid:
        ReadAccept(fetch);
        break;
    case Step::ItemPage:
        ReadItemPage(fetch);
        break;
    case Step::Done:
        break;
    }
}

void BidNow::ReadKey(const TGetHtml& fetch) {
    if (fetch.FetchStatus != FetchDone) {
        Finish(End::NoConnection, AcceptOutcome::Unknown, false, true,
               BidDialogTexts::ConnectFailedText().toStdString());
        return;
    }
    const std::string reply(fetch.Reply, strnlen(fetch.Reply, ReplySize));
    char key[100] = {};
    const int code = ReadBidKey(reply, key);
    if (code > 1) {
        Finish(End::KeyRefused, AcceptOutcome::Unknown, false, true,
               BidDialogTexts::BidNowProblemText(code).toStdString());
        return;
    }
    m_acceptPath = AcceptBidPath(m_values.itemNumber, key, m_values.userId, m_values.password,
                                 m_values.amount, m_values.quantity);
    explicit_bzero(key, sizeof key);
    // A path cut to the fetcher's buffer would send other values than the user's.
    if (m_acceptPath.size() >= RequestPathSize) {
        WipeSecret(m_acceptPath);
        Finish(End::TooLong, AcceptOutcome::Unknown, false, true,
               BidDialogTexts::RequestTooLongText(false).toStdString());
        return;
    }
    m_step = Step::AcceptBid;
}

void BidNow::ReadAccept(const TGetHtml& fetch) {
    const std::string reply(fetch.Reply, strnlen(fetch.Reply, ReplySize));
    const AcceptBidResult result = ReadAcceptBidResult(fetch.FetchStatus, reply.c_str());
    if (result.reading == AcceptBidReading::Settled) {
        Finish(End::Settled, result.outcome, BidTaken(result.outcome), false,
               BidDialogTexts::AcceptOutcomeText(result.outcome).toStdString());
        return;
    }
    // Lost, cut short or not understood: the site may still have taken the bid.
    m_step = Step::ItemPage;
}

void BidNow::ReadItemPage(const TGetHtml& fetch) {
    AuctionRecord page;
    InitAuctionRecord(page);
    CopyField(page.ItemNumber, m_values.itemNumber);
    const bool taken = BidOutcomeCheck::Judge(fetch, m_values.userId, page) ==
                       BidOutcomeCheck::Verdict::HighBidder;
    Finish(End::PageChecked, taken ? AcceptOutcome::HighBidder : AcceptOutcome::Unknown, taken,
           false,
           (taken ? BidDialogTexts::AcceptOutcomeText(AcceptOutcome::HighBidder)
                  : BidDialogTexts::UnconfirmedBidText())
               .toStdString());
}

void BidNow::Finish(End end, AcceptOutcome outcome, bool taken, bool refused, std::string text) {
    m_step = Step::Done;
    m_result = Result{end, outcome, taken, refused, std::move(text)};
}

void BidNow::Run(Done done) {
    m_done = std::move(done);
    if (!m_checked) {
        Check();
    }
    SendNext();
}

void BidNow::SendNext() {
    if (m_step == Step::Done) {
        // done may destroy this bid: nothing of it is touched afterwards.
        const Done finish = std::exchange(m_done, Done());
        if (finish) {
            finish(m_result);
        }
        return;
    }
    std::string path = TakeRequest();
    auto& fetch = m_fetches[static_cast<int>(m_step)];
    fetch = std::make_unique<AsyncFetch>(path, PrimaryServer, [this](TGetHtml& reply) {
        Read(reply);
        SendNext();
    });
    WipeSecret(path);
    fetch->Start();
}
