// The watch list: adding auctions (typed or pasted), finding them, removing them and
// keeping them in end-time order. Reading their item pages is WatchListRead.cpp, the
// rows ListRows.cpp, the two update passes UpdatePasses.cpp.
#include "BusyScope.h"
#include "ItemPage.h"
#include "ReplyChecks.h"
#include "Termination.h"
#include "TimeFormats.h"
#include "WatchSession.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

// Edits the watch list for the user's commands. A command first offers itself to WaitForBusy and
// goes no further when that returns true. An add then takes Busy, reads the item page and appends
// the record; single removals end in RemoveAuction, which settles the snipe group and the log
// before the record goes. Fetching lets other commands run, so limits and positions taken before
// it no longer hold after it.
bool WatchSession::RefuseNumber(const std::string& number) {
    if (!ValidItemNumber(number)) {
        Tell(QStringLiteral("Invalid Auction Number"));
        return true;
    }
    if (FindAuctionContaining(number.c_str())) {
        Tell(QStringLiteral("This number is already on your list."));
        return true;
    }
    return false;
}

void WatchSession::AddTypedNumber(const std::string& number) {
    // Told at once what is wrong with the number; AddAuction checks again when it runs.
    if (RefuseNumber(number)) {
        return;
    }
    if (WaitForBusy(Command::AddAuction, number)) {
        return;
    }
    AddNumber(number);
}

void WatchSession::AddNumber(const std::string& number) {
    BusyScope busy(Busy, &m_busyReleased);
    if (!busy.Taken()) {
        return;
    }
    SetStatus(Status::AddingAuction, 0, false);
    AddAuction(number.c_str());
    busy.Release();
    // Once a quit is confirmed or the program is ending, the status line is left as it is.
    if (!m_quitConfirmed && !ProgramTerminationRequested()) {
        SetStatus(Status::Clear, 0, false);
    }
}

void WatchSession::AddAuction(const char* text) {
    if (AuctionCount >= MaxWatchedAuctions) {
        Tell(QStringLiteral("You are at the maximum auction limit."));
        return;
    }
    // Null becomes an empty string and longer text is cut to ten characters: "12345678901" is
    // checked and fetched as "1234567890".
    const std::string number = std::string(text != nullptr ? text : "").substr(0, 10);
    if (RefuseNumber(number)) {
        return;
    }
    SetStatus(Status::AddingAuction, 0, false);
    AuctionRecord record;
    InitAuctionRecord(record);
    CopyField(record.ItemNumber, number);
    switch (FetchAuction(record)) {
    case PageRead::Read:
        record.EndTime = ParseEndTime(record.EndsText);
        // The wait let other commands run: take the limits again before appending.
        if (AuctionCount >= MaxWatchedAuctions) {
            Tell(QStringLiteral("You are at the maximum auction limit."));
        } else if (FindAuction(record.ItemNumber) < 0) {
            Auctions[AuctionCount] = record;
            ++AuctionCount;
            RefreshList();
        }
        break;
    case PageRead::NoSuchItem:
        Tell(QStringLiteral("Invalid Auction Number"));
        break;
    case PageRead::TimedOut:
        Tell(QStringLiteral("Timeout"));
        break;
    case PageRead::Stopped:
        if (QuitAfterStop()) {
            return;
        }
        RefreshList();
        break;
    default:
        Tell(QStringLiteral("Can't connect to server"));
        break;
    }
    SetStatus(Status::Clear, 0, false);
}

void WatchSession::AddPastedNumber(const std::string& number) {
    if (WaitForBusy(Command::PasteAuction, number)) {
        return;
    }
    AddNumber(number);
}

// An index outside the list is ignored. The group and the log need the record, so both steps come
// before RemoveAt.
void WatchSession::RemoveAuction(int index) {
    if (index < 0 || index >= AuctionCount) {
        return;
    }
    LeaveSnipeGroup(Auctions[index].ItemNumber);
    if (m_siteTime.SecondsLeft(Auctions[index].EndTime) <= 0) {
        LogEndedAuction(Auctions[index]);
    }
    m_watchList.RemoveAt(index);
    // A removal can only turn this flag off, so it is worked out again only when set.
    if (EndingSoon) {
        EndingSoon = AnyAuctionEndsSoon();
    }
}

void WatchSession::DeleteAuctionCommand(const std::string& itemNumber) {
    if (WaitForBusy(Command::DeleteAuction, itemNumber)) {
        return;
    }
    // Looked up by number when the command runs, as rows may have moved since the click. A number
    // no longer listed gives a negative index, which DeleteAuctionAt ignores.
    DeleteAuctionAt(FindAuction(itemNumber.c_str()));
}

// Does nothing while Busy is held. Both signals carry the row the auction had before it was
// removed.
void WatchSession::DeleteAuctionAt(int index) {
    if (Busy || index < 0 || index >= AuctionCount) {
        return;
    }
    RemoveAuction(index);
    emit RowRemoved(index);
    emit AuctionDeleted(index);
}

void WatchSession::DeleteAllAuctions() {
    if (WaitForBusy(Command::DeleteAllAuctions)) {
        return;
    }
    BusyScope busy(Busy, &m_busyReleased);
    if (!busy.Taken()) {
        return;
    }
    // Busy is already held while the question is open, so an operation that needs it cannot start
    // on the list meanwhile.
    if (!m_host->Ask(QStringLiteral("Delete all auctions?"), QStringLiteral("lotsentry"))) {
        return;
    }
    // Runs before the count is zeroed, since the count bounds the loop. RemoveAuction is not used
    // here: no ended auction is logged, and the groups and snipe flags are reset as a whole below.
    for (int i = 0; i < AuctionCount; ++i) {
        InitAuctionRecord(Auctions[i]);
    }
    AuctionCount = 0;
    BidItemCount = 0;
    m_groups = SnipeGroups();
    RefreshList();
    EndingSoon = false;
    SnipePending = false;
}

void WatchSession::ClearWatchList() {
    // Removing from the front one at a time gives each auction its group and log steps, without
    // asking the user.
    while (AuctionCount > 0) {
        RemoveAuction(0);
    }
    BidItemCount = 0;
    AuctionCount = 0;
    RefreshList();
}

void WatchSession::SortByEndTime() {
    m_watchList.SortByEndTime();
}

int WatchSession::FindAuction(const char* itemNumber) const {
    return m_watchList.Find(itemNumber);
}

bool WatchSession::FindAuctionContaining(const char* number) const {
    return m_watchList.FindContaining(number);
}
