#include "AcceptBidResult.h"

#include "BidReplies.h"
#include "TGetHtml.h"

#include <cstring>

namespace {

bool HasStatusLine(const char* reply) {
    return std::strncmp(reply, "HTTP/", 5) == 0 && std::strchr(reply, '\n') != nullptr;
}

} // namespace

AcceptBidResult ReadAcceptBidResult(int fetchStatus, const char* reply) {
    const char* text = reply != nullptr ? reply : "";
    if (fetchStatus == FetchTimedOut || !HasStatusLine(text)) {
        return {AcceptBidReading::Lost, 7};
    }
    const int outcome = ParseAcceptBidReply(text);
    if (outcome >= 1 && outcome <= 6) {
        return {AcceptBidReading::Settled, outcome};
    }
    return {AcceptBidReading::Unknown, 7};
}
