/*
 * Fetches an auction's item page and judges from its high bidder whether the user's bid was taken.
 * Start returns at once; when the reply is in, the callback has Judge fill a fresh record and
 * passes it on with the verdict. The object must live until then, because destroying it abandons
 * the fetch.
 */
#include "BidOutcomeCheck.h"

#include "ItemPage.h"
#include "SiteRequests.h"

#include <cstring>
#include <vector>

namespace {
// A real item page is at least this long; shorter pages are error pages.
constexpr int ItemPageMinimum = 5000;
} // namespace

BidOutcomeCheck::BidOutcomeCheck(std::string itemNumber, std::string userId, Done done)
    : m_itemNumber(std::move(itemNumber)), m_userId(std::move(userId)), m_done(std::move(done)) {}

void BidOutcomeCheck::Start() {
    m_fetch = std::make_unique<AsyncFetch>(ViewItemPath(m_itemNumber), PrimaryServer,
                                           [this](TGetHtml& fetch) {
                                               AuctionRecord page;
                                               InitAuctionRecord(page);
                                               CopyField(page.ItemNumber, m_itemNumber);
                                               const Verdict verdict = Judge(fetch, m_userId, page);
                                               // The callback may destroy this object.
                                               Done done = std::move(m_done);
                                               // The record is local to this callback, so a
                                               // receiver that needs it later must copy it.
                                               done(verdict, page);
                                           });
    m_fetch->Start();
}

BidOutcomeCheck::Verdict BidOutcomeCheck::Judge(const TGetHtml& fetch, const std::string& userId,
                                                AuctionRecord& page) {
    if (fetch.FetchStatus != FetchDone || fetch.BytesReceived < ItemPageMinimum) {
        return Verdict::Unreadable;
    }
    std::vector<char> text(ReplySize);
    StripTags(fetch.Reply, text.data(), text.size());
    if (!ParseItemPage(text.data(), page)) {
        return Verdict::Unreadable;
    }
    // An empty user ID never counts as high bidder; it would otherwise equal the empty name of a
    // page without one.
    return !userId.empty() && userId == page.HighBidder ? Verdict::HighBidder
                                                        : Verdict::NotHighBidder;
}
