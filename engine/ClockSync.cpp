// The site's official time: ClockOffset is what to add to this computer's clock to get
// the site's time on the same local scale as every end time read from a page.
#include "AuctionStats.h"
#include "SiteRequests.h"
#include "TimeFormats.h"
#include "WaitForFetch.h"

#include <QCoreApplication>
#include <memory>

void AuctionStats::SyncClock() {
    if (Busy) {
        return;
    }
    Busy = true;
    SetStatus(1000, 0, false);
    auto fetch = std::make_unique<TGetHtml>(TimeShowPath().c_str(), SecondaryServer);
    fetch->Start();
    WaitOptions options;
    options.tickMs = 100;
    options.activity = [this](bool on) { ShowActivity(on); };
    // Four seconds at most: a late reply would no longer tell the time.
    options.callerTimeout = true;
    const bool inTime = WaitForFetch(*fetch, options, [] { QCoreApplication::processEvents(); });
    ShowActivity(false);
    Busy = false;
    SetStatus(0, 0, false);
    if (!inTime || fetch->BytesReceived < 1000 || fetch->FetchStatus != FetchDone) {
        return;
    }
    // A page without a readable time line is a failed sync too: the offset every snipe
    // is timed by must never come from a page that does not tell the time.
    std::time_t offset = 0;
    if (!ParseTimeShowReply(fetch->Reply, offset)) {
        return;
    }
    ClockSynced = true;
    ClockOffset = offset;
}
