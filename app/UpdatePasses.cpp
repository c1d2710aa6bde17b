// The two update passes over the watch list: the full pass, which reads every auction
// and may report, and the quiet pass of the update timer. Neither takes Busy (their
// callers hold it). A fetch waits with the event loop running, so a snipe or a posted
// command can change the list underneath: the count is read at each step and a read is
// written back to the auction with its item number, wherever it is by then.
#include "AuctionStats.h"
#include "Dialogs.h"
#include "ODListBox.h"
#include "TODButton.h"
#include "Termination.h"
#include "TimeFormats.h"

#include <set>
#include <string>

namespace {

constexpr std::time_t kRemoveAfterSeconds = -3600; // ended more than an hour ago
constexpr std::time_t kQuietPassHorizon = 14400;   // four hours

} // namespace

void AuctionStats::ShowStopButton(bool shown) {
    if (TODButton* stop = Button(Command::Stop)) {
        stop->setEnabled(shown);
        stop->setVisible(shown);
    }
}

bool AuctionStats::IsFinished(const AuctionRecord& record) const {
    return Settings.DeleteWhenOver && record.TimeLeftText[0] != '\0' &&
           SecondsLeft(record.EndTime, ClockOffset) < kRemoveAfterSeconds;
}

int AuctionStats::NextUnread(const std::set<std::string>& visited) const {
    return m_watchList.NextUnread(visited);
}

// The walk goes down the list from the top, as the list stands at each step: a record
// is taken once however the list was re-sorted meanwhile (each read may move its
// auction when the page corrects its end time).
void AuctionStats::UpdateAllAuctions(bool report) {
    StopRequested = false;
    ShowStopButton(true);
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
            ShowStopButton(false);
            RefreshList();
            return;
        }
        if (IsFinished(Auctions[i])) {
            RemoveAuction(i);
            List->DeleteRow(i);
            continue;
        }
        const AuctionRecord before = Auctions[i];
        visited.insert(before.ItemNumber);
        AuctionRecord copy = before;
        const PageRead result = FetchAuction(copy);
        if (result == PageRead::Stopped) {
            if (ProgramTerminationRequested()) {
                ShowStopButton(false);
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
                List->DeleteRow(now);
            }
            continue;
        }
        if (result == PageRead::Read) {
            StoreFetchedRecord(before, copy);
            continue;
        }
        if (report) {
            ShowMessage(this, result == PageRead::TimedOut
                                  ? QStringLiteral("Connection timed-out.")
                                  : QStringLiteral("Can't connect to server."));
        }
        ShowStopButton(false);
        if (i > 0) {
            RefreshList();
        }
        return;
    }
    ShowStopButton(false);
    if (AuctionCount > 0) {
        RefreshList();
    }
}

void AuctionStats::UpdateDueAuctions() {
    CancelRequested = false;
    StopRequested = false;
    ShowStopButton(true);
    std::set<std::string> visited;
    for (int i = NextUnread(visited); i >= 0; i = NextUnread(visited)) {
        if (StopRequested) {
            StopRequested = false;
            ShowStopButton(false);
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
            SecondsLeft(before.EndTime, ClockOffset) >= kQuietPassHorizon) {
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
        ShowStopButton(false);
        return;
    }
    ShowStopButton(false);
    RefreshList();
}
