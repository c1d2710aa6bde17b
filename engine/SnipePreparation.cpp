#include "SnipePreparation.h"

#include "AsyncFetch.h"
#include "BidAmount.h"
#include "BidDialogTexts.h"
#include "BidReplies.h"
#include "SiteRequests.h"

#include <cstring>
#include <string.h>
#include <utility>

namespace {

bool AcceptBidFits(const BidValues& values, std::string_view key) {
    // The fetcher cuts a longer request, which would send other values than the user's.
    return AcceptBidPathLength(values.itemNumber, key, values.userId, values.password,
                               values.amount, values.quantity) < RequestPathSize;
}

SnipeRefusal Refusal(SnipeRefusal::Kind kind, QString text) {
    return SnipeRefusal{kind, std::move(text)};
}

} // namespace

BidValues::~BidValues() {
    WipeSecret(password);
}

std::optional<SnipeRefusal> CheckBid(BidValues& values, bool snipe) {
    const AmountCheck check = CheckBidAmount(values.amount);
    if (check.form != AmountForm::Ok) {
        return Refusal(SnipeRefusal::Kind::Amount, BidDialogTexts::AmountProblemText(check));
    }
    values.amount = check.amount;
    // A key only lengthens the request: when even none fits, no key is asked for.
    if (!AcceptBidFits(values, "")) {
        return Refusal(SnipeRefusal::Kind::TooLong, BidDialogTexts::RequestTooLongText(snipe));
    }
    return std::nullopt;
}

int ReadBidKey(const std::string& reply, char (&key)[100]) {
    char line[KeyLineSize] = {};
    const int code = ParseMakeBidReply(reply.c_str(), line);
    if (code != 1) {
        return code;
    }
    // Better the user hears now that the key is unusable than when the snipe fails at
    // the auction's end.
    char whole[KeyLineSize] = {};
    if (!ExtractBidKey(line, whole, sizeof whole) || whole[0] == '\0' ||
        std::strlen(whole) >= sizeof key) {
        return 4;
    }
    std::memcpy(key, whole, std::strlen(whole) + 1);
    explicit_bzero(whole, sizeof whole);
    explicit_bzero(line, sizeof line);
    return 1;
}

SnipePreparation::SnipePreparation(BidValues values) : m_values(std::move(values)) {}

SnipePreparation::~SnipePreparation() = default;

std::string SnipePreparation::MakeBidRequestPath() const {
    return MakeBidPath(m_values.itemNumber, m_values.amount, m_values.quantity);
}

SnipePreparation::Result SnipePreparation::Read(FetchResult status,
                                                const std::string& reply) const {
    if (status != FetchDone) {
        return Refusal(SnipeRefusal::Kind::NoConnection, BidDialogTexts::ConnectFailedText());
    }
    char key[100] = {};
    const int code = ReadBidKey(reply, key);
    if (code > 1) {
        return Refusal(SnipeRefusal::Kind::Site, BidDialogTexts::SnipeProblemText(code));
    }
    // Refused now, while the user can still act, not at the auction's end.
    if (!AcceptBidFits(m_values, key)) {
        explicit_bzero(key, sizeof key);
        return Refusal(SnipeRefusal::Kind::TooLong, BidDialogTexts::RequestTooLongText(true));
    }
    PreparedSnipe snipe;
    snipe.itemNumber = m_values.itemNumber;
    snipe.amount = m_values.amount;
    snipe.quantity = m_values.quantity;
    snipe.key = key;
    snipe.lead = m_values.lead;
    explicit_bzero(key, sizeof key);
    return snipe;
}

std::optional<SnipeRefusal> SnipePreparation::Start(Done done) {
    if (std::optional<SnipeRefusal> refusal = CheckBid(m_values, true)) {
        return refusal;
    }
    m_fetch = std::make_unique<AsyncFetch>(
        MakeBidRequestPath(), PrimaryServer, [this, done = std::move(done)](TGetHtml& fetch) {
            const std::string reply(fetch.Reply, strnlen(fetch.Reply, ReplySize));
            const Result result = Read(fetch.FetchStatus, reply);
            // done may destroy this preparation: nothing of it is touched afterwards.
            const Done finish = done;
            finish(result);
        });
    m_fetch->Start();
    return std::nullopt;
}

bool SnipePreparation::Pending() const {
    return m_fetch != nullptr && !m_fetch->Finished();
}
