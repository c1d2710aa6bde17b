// The two update passes over the watch list: the full pass, which reads every auction
// and may report, and the quiet pass of the update timer. Neither takes Busy (their
// callers hold it). A fetch waits with the event loop running, so a snipe or a posted
// command can change the list underneath: the count is read at each step and a read is
// written back to the auction with its item number, wherever it is by then.
#include "Termination.h"
#include "TimeFormats.h"
#include "WatchSession.h"

#include <set>
#include <string>

namespace {

constexpr std::time_t kRemoveAfterSeconds = -3600; // ended more than an hour ago
constexpr std::time_t kQuietPassHorizon = 14400;   // four hours

} // namespace

bool WatchSession::IsFinished(const AuctionRecord& record) const {
    return Settings.DeleteWhenOver && record.TimeLeftText[0] != '\0' &&
           m_siteTime.SecondsLeft(record.EndTime) < kRemoveAfterSeconds;
}

int WatchSession::NextUnread(const std::set<std::string>& visited) const {
    return m_watchList.NextUnread(visited);
}

// The walk goes down the list from the top, as the list stands at each step: a record
// is taken once however the list was re-sorted meanwhile (each read may move its
// auction when the page corrects its end time).
void WatchSession::UpdateAllAuctions(bool report) {
    StopRequested = false;
    emit StopAvailable(true);
    std::set<std::string> visited;
    for (int i = NextUnread(visited); i >= 0; i = NextUnread(visited)) {
        if (i > 0 && i % 5 == 0) {
            RefreshList();
            i = NextUnread(visited);
            if (i < 0) {
                break;
            }
        }
        SetStatus(i + 1, AuctionCount, false);
        if (StopRequested) {
            StopRequested = false;
            emit StopAvailable(false);
            RefreshList();
            return;
        }
        if (IsFinished(Auctions[i])) {
            RemoveAuction(i);
            emit RowRemoved(i);
            continue;
        }
        const AuctionRecord before = Auctions[i];
        visited.insert(before.ItemNumber);
        AuctionRecord copy = before;
        const PageRead result = FetchAuction(copy);
        if (result == PageRead::Stopped) {
            if (ProgramTerminationRequested()) {
                emit StopAvailable(false);
                return; // the program is ending: no question, no further reads
            }
            if (QuitAfterStop()) {
                return;
            }
            continue; // the caller's BusyScope still holds Busy
        }
        if (result == PageRead::NoSuchItem) {
            const int now = FindAuction(before.ItemNumber);
            if (now >= 0) {
                RemoveAuction(now);
                emit RowRemoved(now);
            }
            continue;
        }
        if (result == PageRead::Read) {
            StoreFetchedRecord(before, copy);
            continue;
        }
        if (report) {
            Tell(result == PageRead::TimedOut ? QStringLiteral("Connection timed-out.")
                                              : QStringLiteral("Can't connect to server."));
        }
        emit StopAvailable(false);
        if (i > 0) {
            RefreshList();
        }
        return;
    }
    emit StopAvailable(false);
    if (AuctionCount > 0) {
        RefreshList();
    }
}

void WatchSession::UpdateDueAuctions() {
    CancelRequested = false;
    StopRequested = false;
    emit StopAvailable(true);
    std::set<std::string> visited;
    for (int i = NextUnread(visited); i >= 0; i = NextUnread(visited)) {
        if (StopRequested) {
            StopRequested = false;
            emit StopAvailable(false);
            return;
        }
        if (i > 0 && i % 4 == 0) {
            RefreshList();
            i = NextUnread(visited);
            if (i < 0) {
                break;
            }
        }
        SetStatus(i + 1, AuctionCount, false);
        if (IsFinished(Auctions[i])) {
            RemoveAuction(i);
            RefreshList();
            continue;
        }
        const AuctionRecord before = Auctions[i];
        visited.insert(before.ItemNumber);
        if (before.TimeLeftText[0] != '\0' &&
            m_siteTime.SecondsLeft(before.EndTime) >= kQuietPassHorizon) {
            continue; // four hours or more to go: left to the full pass
        }
        AuctionRecord copy = before;
        const PageRead result = FetchAuction(copy);
        if (result == PageRead::Read) {
            StoreFetchedRecord(before, copy);
            continue;
        }
        if (result == PageRead::NoSuchItem) {
            const int now = FindAuction(before.ItemNumber);
            if (now >= 0) {
                RemoveAuction(now);
            }
            RefreshList();
            continue;
        }
        StopRequested = false;
        emit StopAvailable(false);
        return;
    }
    emit StopAvailable(false);
    RefreshList();
}
