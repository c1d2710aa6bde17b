/*
 * Follows ended auctions by item number, reading each one's page until it shows the end or the
 * tries run out. Tick starts the reads that are due, PageArrived takes each reply, and a reply
 * that settles nothing leaves the entry for a later Tick. The entry holds the fetch, so forgetting
 * an auction also abandons its read.
 */
#include "EndWatch.h"

#include "BidOutcomeCheck.h"
#include "ReplyChecks.h"
#include "SiteRequests.h"

#include <vector>

EndWatch::EndWatch(MsLeft msLeft, QObject* parent) : QObject(parent), m_msLeft(std::move(msLeft)) {
    // Registered so that the reading can also travel through a queued signal connection.
    qRegisterMetaType<EndReading>();
}

EndWatch::~EndWatch() = default;

void EndWatch::Follow(const std::string& itemNumber) {
    m_followed.try_emplace(itemNumber);
}

void EndWatch::Forget(const std::string& itemNumber) {
    m_followed.erase(itemNumber);
}

bool EndWatch::Following(const std::string& itemNumber) const {
    return m_followed.count(itemNumber) != 0;
}

int EndWatch::ReadsInFlight() const {
    int count = 0;
    for (const auto& [item, followed] : m_followed) {
        count += followed.fetch ? 1 : 0;
    }
    return count;
}

void EndWatch::Tick() {
    std::vector<std::string> gone;
    for (auto& [item, followed] : m_followed) {
        if (followed.fetch) {
            continue; // one read at a time
        }
        const std::optional<std::int64_t> left = m_msLeft(item);
        if (!left) {
            // Erased after the loop, since removing the current entry would invalidate the
            // iterator the loop stands on.
            gone.push_back(item);
            continue;
        }
        // Counted from the end, so that a late tick does not push the tries apart.
        if (*left <= -(GraceMs + followed.reads * RetryMs)) {
            // With 0, 1, 2 and 3 reads made, the tries fall due 1, 4, 7 and 10 seconds after the
            // end.
            StartRead(item, followed);
        }
    }
    for (const std::string& item : gone) {
        m_followed.erase(item);
    }
}

void EndWatch::StartRead(const std::string& itemNumber, Followed& followed) {
    // Counted when sent, so a failed read uses up a try as well.
    ++followed.reads;
    followed.fetch = std::make_unique<AsyncFetch>(
        ViewItemPath(itemNumber), PrimaryServer,
        [this, itemNumber](TGetHtml& fetch) { PageArrived(itemNumber, fetch); });
    followed.fetch->Start();
}

void EndWatch::PageArrived(const std::string& itemNumber, TGetHtml& fetch) {
    const auto found = m_followed.find(itemNumber);
    if (found == m_followed.end()) {
        return;
    }
    Followed& followed = found->second;
    EndReading reading;
    InitAuctionRecord(reading.page);
    CopyField(reading.page.ItemNumber, itemNumber);
    // No user ID is needed: only whether the page was readable matters here.
    reading.read =
        BidOutcomeCheck::Judge(fetch, "", reading.page) != BidOutcomeCheck::Verdict::Unreadable;
    reading.showsEnd = reading.read && ItemPageShowsEnd(reading.page);
    // The fetch is the caller: it goes only once this call is over.
    const std::unique_ptr<AsyncFetch> done = std::move(followed.fetch);
    if (reading.read) {
        // Kept so that an unreadable later try does not lose this page.
        followed.last = reading;
    }
    if (!reading.showsEnd && followed.reads < MostReads) {
        return; // read again at the next try's moment
    }
    const EndReading told = reading.showsEnd ? reading : followed.last;
    // Erased before the signal, so a receiver may follow the same auction again; the reading was
    // copied out first.
    m_followed.erase(found);
    emit Read(QString::fromLatin1(itemNumber.c_str()), told);
}
