// The site's official time: ClockOffset is what to add to this computer's clock to get
// the site's time on the same local scale as every end time read from a page. A few
// TimeShow readings, each sent where the estimate puts the site's next change of second,
// narrow the offset to a few hundredths of a second; the fraction stays in memory.
#include "BusyScope.h"
#include "Clock.h"
#include "EventWait.h"
#include "PageFetch.h"
#include "SiteClockEstimate.h"
#include "SiteRequests.h"
#include "SnipeEngine.h"
#include "Termination.h"
#include "TimeFormats.h"
#include "WatchSession.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

// Each reading halves the range: seven take a second to under 16 ms, where the snipe's
// own path jitter, not the clock, dominates its arrival. A path whose jitter keeps the
// range wider gets a few more.
constexpr int MostReadings = 7;
constexpr int ExtraReadings = 4;
constexpr std::int64_t WantedWidthMs = 25;
// The next change of second is never more than a second away (plus a round trip).
constexpr std::int64_t LongestPauseMs = 1500;
// A quit ends a pause within this.
constexpr std::int64_t PauseSliceMs = 50;
// A pause that ends later than this after its aim (what ran in it took longer) is aimed
// again at the next change of second, a few times at most.
constexpr std::int64_t LateMs = 30;
constexpr int MostAims = 3;

// The computer's clock as it runs during the sync: its reading at the start moved on by
// the monotonic clock, so that the readings share one scale even if the clock is set.
class SyncTimeline {
public:
    SyncTimeline() : m_wallStart(CurrentTimeMs()), m_monotonicStart(MonotonicMs()) {}
    std::int64_t Now() const { return m_wallStart + MonotonicMs() - m_monotonicStart; }

private:
    std::int64_t m_wallStart;
    std::int64_t m_monotonicStart;
};

// The site's second in a TimeShow page, on the local scale of CurrentTime().
bool SiteSecond(const char* reply, std::int64_t& second) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        const std::time_t before = CurrentTime();
        std::time_t offset = 0;
        if (!ParseTimeShowReply(reply, offset)) {
            return false;
        }
        if (CurrentTime() == before) { // the reader's own "now" was this second
            second = static_cast<std::int64_t>(before) + offset;
            return true;
        }
    }
    return false;
}

// Marks a sync as running for its whole run, pauses included.
class SyncRun {
public:
    explicit SyncRun(bool& running) : m_running(running) { m_running = true; }
    ~SyncRun() { m_running = false; }
    SyncRun(const SyncRun&) = delete;
    SyncRun& operator=(const SyncRun&) = delete;

private:
    bool& m_running;
};

// The window is closing, or the program ending: no further reading.
bool Stopping(bool cleanedUp) {
    return cleanedUp || ProgramTerminationRequested();
}

// The pause before the next reading, aimed where the estimate puts the site's next change
// of second. It handles events as they come, in short slices so that a quit ends it at
// once; when what ran meanwhile made it late, it aims at the change after. False when
// the sync is to stop.
bool PauseUntilNextSecond(const SiteClockEstimate& estimate, const SyncTimeline& timeline,
                          std::int64_t roundTrip, std::int64_t connect, const bool& cleanedUp) {
    const ScopedNestedWait nested;
    for (int aim = 0; aim < MostAims; ++aim) {
        const std::int64_t target = estimate.NextSendMs(timeline.Now(), roundTrip, connect);
        const std::int64_t until =
            std::min(target, timeline.Now() + LongestPauseMs); // never more than that
        for (std::int64_t left = until - timeline.Now(); left > 0; left = until - timeline.Now()) {
            if (Stopping(cleanedUp)) {
                return false;
            }
            WaitInEventLoop(static_cast<int>(std::min(left, PauseSliceMs)));
        }
        if (Stopping(cleanedUp)) {
            return false;
        }
        if (timeline.Now() <= target + LateMs) {
            return true;
        }
    }
    return true; // late each time: read now rather than never
}

} // namespace

void WatchSession::SyncClockCommand() {
    if (m_syncRunning) {
        return; // the one running is as good
    }
    if (WaitForBusy(Command::SyncClock)) {
        return;
    }
    SyncClock();
}

void WatchSession::SyncClock() {
    if (Busy || m_syncRunning) {
        return;
    }
    const SyncRun running(m_syncRunning);
    const SyncTimeline timeline;
    SiteClockEstimate estimate;
    std::int64_t roundTrip = 0;
    // The path the snipes will take, averaged over the readings.
    std::int64_t roundTrips = 0;
    std::int64_t sends = 0;
    int measured = 0;
    for (int reading = 0; reading < MostReadings + ExtraReadings && !Stopping(m_shutDown);
         ++reading) {
        if (reading > 0) {
            if (estimate.WidthMs() <= WantedWidthMs) {
                break;
            }
            if (reading == MostReadings) {
                std::fprintf(stderr, "lotsentry: %s\n", estimate.WideText(WantedWidthMs).c_str());
            }
            // Nothing of the sync talks to the site in the pause, so Busy is free there:
            // what waited runs, and so does a timer's update.
            if (!PauseUntilNextSecond(estimate, timeline, roundTrip, sends / measured,
                                      m_shutDown) ||
                Busy) {
                break;
            }
        }
        BusyScope busy(Busy, &m_busyReleased);
        if (reading < MostReadings) {
            SetStatus(Status::SyncingClock, 0, false);
        } else {
            SetStatus(Status::SyncingClockWide, static_cast<int>(estimate.WidthMs()), false);
        }
        const std::int64_t started = timeline.Now();
        WaitOptions options;
        options.tickMs = 100;
        options.activity = [this](bool on) { ShowActivity(on); };
        // Four seconds at most: a late reply would no longer tell the time.
        options.callerTimeout = true;
        const FetchedPage page = FetchPage(TimeShowPath(), SecondaryServer, options);
        const TGetHtml& fetch = page.Fetch();
        std::int64_t second = 0;
        // Any failed reading ends the sync with what the readings before it told.
        if (!page.InTime() || fetch.BytesReceived < 1000 || fetch.FetchStatus != FetchDone ||
            fetch.SendMs < 0 || !SiteSecond(fetch.Reply, second)) {
            break;
        }
        // A page without a readable time line is a failed reading too: the offset every
        // snipe is timed by must never come from a page that does not tell the time.
        // The page left the site when its first byte did: the rest of the transfer and the
        // close say nothing of the site's clock.
        const int received = fetch.FirstByteMs >= 0 ? fetch.FirstByteMs : fetch.TotalMs;
        estimate.AddReading(started + fetch.SendMs, started + received, second);
        roundTrip = received - fetch.SendMs;
        roundTrips += roundTrip;
        sends += fetch.SendMs;
        ++measured;
    }
    ShowActivity(false);
    if (!Stopping(m_shutDown)) {
        SetStatus(Status::Clear, 0, false);
    }
    if (!estimate.Known()) {
        return;
    }
    ClockSynced = true;
    m_syncRoundTripMs = roundTrips / measured;
    m_syncWidthMs = estimate.WidthMs();
    std::fprintf(stderr, "lotsentry: %s, round trip %lld ms\n",
                 estimate.SyncedText(WantedWidthMs).c_str(),
                 static_cast<long long>(m_syncRoundTripMs));
    m_snipes->SeedSendLead(static_cast<int>(sends / measured));
    // Against CurrentTimeMs() now, which is the timeline's clock unless it was set meanwhile.
    SetClockOffsetMs(estimate.OffsetMs() + timeline.Now() - CurrentTimeMs());
    ArmSnipeTimers();
}
