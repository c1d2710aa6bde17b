/*
 * Decides whether an AcceptBid exchange settled the bid, was lost or stays unclear, judging the
 * transport first and the reply text second.
 */
#include "AcceptBidResult.h"

#include "BidReplies.h"
#include "TGetHtml.h"

#include <cstring>

namespace {

bool HasStatusLine(const char* reply) {
    // The newline is required, so "HTTP/1.0 200" cut off there is not yet a status line.
    return std::strncmp(reply, "HTTP/", 5) == 0 && std::strchr(reply, '\n') != nullptr;
}

} // namespace

AcceptBidResult ReadAcceptBidResult(FetchResult fetchStatus, const char* reply) {
    const char* text = reply != nullptr ? reply : "";
    if (fetchStatus == FetchTimedOut || !HasStatusLine(text)) {
        return {AcceptBidReading::Lost, AcceptOutcome::Unknown};
    }
    const AcceptOutcome outcome = ParseAcceptBidReply(text);
    if (outcome != AcceptOutcome::Unknown) {
        return {AcceptBidReading::Settled, outcome};
    }
    return {AcceptBidReading::Unknown, AcceptOutcome::Unknown};
}
