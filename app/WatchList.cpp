// The watch list: adding auctions (typed or pasted), finding them, removing them and
// keeping them in end-time order. Reading their item pages is WatchListRead.cpp, the
// rows WatchListRows.cpp, the two update passes UpdatePasses.cpp.
#include "AuctionStats.h"
#include "BusyScope.h"
#include "Dialogs.h"
#include "ItemPage.h"
#include "ODListBox.h"
#include "ReplyChecks.h"
#include "TODButton.h"
#include "Termination.h"
#include "TimeFormats.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

namespace {

constexpr int kPromptLength = 64;
constexpr int kPasteLimit = 20;

} // namespace

void AuctionStats::AddAuctionCommand() {
    if (m_askingNumber || m_waiting.Waiting(Command::AddAuction)) {
        return; // one add at a time: its question is open, or its number waits
    }
    if (TODButton* button = Button(Command::AddAuction)) {
        button->RestoreUp();
    }
    if (AuctionCount >= MaxWatchedAuctions) {
        ShowMessage(this, QStringLiteral("You are at the maximum auction limit."));
        return;
    }
    // Open at once, whatever runs: the question holds nothing up, and only the read of
    // the item page waits for Busy.
    m_askingNumber = true;
    // The answer comes after this method has returned, when the window may already be gone; the
    // guarded pointer tells.
    const QPointer<AuctionStats> self(this);
    AskTextLater(this, QStringLiteral("lotsentry"), QStringLiteral("Enter auction number:"),
                 kPromptLength, [self](const std::optional<QString>& typed) {
                     if (!self) {
                         return;
                     }
                     // Cleared on a cancel too, or every later add command would be turned away at
                     // the top.
                     self->m_askingNumber = false;
                     if (typed) {
                         self->AddTypedNumber(typed->left(kPromptLength).toLatin1().toStdString());
                     }
                 });
}

// True means refused, with the user already told why; the caller just returns.
bool AuctionStats::RefuseNumber(const std::string& number) {
    if (!ValidItemNumber(number)) {
        ShowMessage(this, QStringLiteral("Invalid Auction Number"));
        return true;
    }
    if (FindAuctionContaining(number.c_str())) {
        ShowMessage(this, QStringLiteral("This number is already on your list."));
        return true;
    }
    return false;
}

void AuctionStats::AddTypedNumber(const std::string& number) {
    // Told at once what is wrong with the number; AddAuction checks again when it runs.
    if (RefuseNumber(number)) {
        return;
    }
    if (WaitForBusy(Command::AddAuction, number)) {
        return;
    }
    AddNumber(number);
}

void AuctionStats::AddNumber(const std::string& number) {
    BusyScope busy(Busy, &m_busyReleased);
    if (!busy.Taken()) {
        return;
    }
    SetStatus(Status::AddingAuction, 0, false);
    AddAuction(number.c_str(), false);
    busy.Release();
    // AddAuction leaves the status standing when the list is full or the number is refused, so it
    // is cleared here. Once the program is ending, the line is left alone.
    if (!m_quitConfirmed && !ProgramTerminationRequested()) {
        SetStatus(Status::Clear, 0, false);
    }
}

// Does not take Busy itself; AddNumber holds it around the call. With prompt set the user is asked
// and text is ignored. The read of the item page waits with the event loop running, so nothing
// learned about the list before it can be relied on afterwards.
void AuctionStats::AddAuction(const char* text, bool prompt) {
    if (AuctionCount >= MaxWatchedAuctions) {
        ShowMessage(this, QStringLiteral("You are at the maximum auction limit."));
        return;
    }
    std::string number;
    if (prompt) {
        const std::optional<QString> typed =
            AskText(this, QStringLiteral("lotsentry"), QStringLiteral("Enter auction number:"),
                    kPromptLength);
        if (!typed) {
            return;
        }
        number = typed->left(kPromptLength).toLatin1().toStdString();
    } else {
        // Null counts as empty, and anything past ten characters is dropped: "123456789012"
        // becomes "1234567890".
        number = std::string(text != nullptr ? text : "").substr(0, 10);
    }
    // Needed although AddTypedNumber has checked: another command may have added the same number
    // while this one waited, and a pasted number is checked here for the first time.
    if (RefuseNumber(number)) {
        return;
    }
    SetStatus(Status::AddingAuction, 0, false);
    // The page is read into a local record, so a failed read leaves the list untouched and no
    // index has to stay valid across the wait.
    AuctionRecord record;
    InitAuctionRecord(record);
    CopyField(record.ItemNumber, number);
    switch (FetchAuction(record)) {
    case PageRead::Read:
        record.EndTime = ParseEndTime(record.EndsText);
        // The wait let other commands run: take the limits again before appending.
        if (AuctionCount >= MaxWatchedAuctions) {
            ShowMessage(this, QStringLiteral("You are at the maximum auction limit."));
        } else if (FindAuction(record.ItemNumber) < 0) {
            Auctions[AuctionCount] = record;
            ++AuctionCount;
            RefreshList();
        }
        break;
    case PageRead::NoSuchItem:
        ShowMessage(this, QStringLiteral("Invalid Auction Number"));
        break;
    case PageRead::TimedOut:
        ShowMessage(this, QStringLiteral("Timeout"));
        break;
    case PageRead::Stopped:
        // True ends the call at once, without touching the list or the status line again.
        if (QuitAfterStop()) {
            return;
        }
        RefreshList();
        break;
    default:
        ShowMessage(this, QStringLiteral("Can't connect to server"));
        break;
    }
    SetStatus(Status::Clear, 0, false);
}

void AuctionStats::PasteAuction() {
    // The clipboard as it is now, also when the number has to wait.
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* mime = clipboard != nullptr ? clipboard->mimeData() : nullptr;
    if (mime == nullptr || !mime->hasText()) {
        return;
    }
    const QByteArray text = mime->text().toLocal8Bit();
    // Longer text is ignored without a message. The limit counts bytes after the conversion: 20
    // pass, 21 do not, and the buffer has one more for the terminating zero.
    if (text.isEmpty() || text.size() > kPasteLimit) {
        return;
    }
    char number[kPasteLimit + 1] = {};
    CopyField(number, std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
    KeepLeadingChars(number, "0123456789");
    if (WaitForBusy(Command::PasteAuction, number)) {
        return;
    }
    AddNumber(number);
}

// Changes the records but not the rows on screen: the caller must delete the row or refresh the
// list. The group and the log are served first, because after RemoveAt the index means the next
// auction or none.
void AuctionStats::RemoveAuction(int index) {
    if (index < 0 || index >= AuctionCount) {
        return;
    }
    LeaveSnipeGroup(Auctions[index].ItemNumber);
    if (SecondsLeft(Auctions[index].EndTime, ClockOffset) <= 0) {
        LogEndedAuction(Auctions[index]);
    }
    m_watchList.RemoveAt(index);
    // A removal can only end this state, never begin it, so the search runs only while the flag is
    // set.
    if (EndingSoon) {
        EndingSoon = AnyAuctionEndsSoon();
    }
}

void AuctionStats::DeleteSelectedAuction() {
    if (Collapsed) {
        return;
    }
    const int index = SelectedAuction();
    if (index < 0) {
        return;
    }
    // The item number goes with the waiting command, not the index, which may mean another auction
    // by the time it runs.
    if (WaitForBusy(Command::DeleteAuction, Auctions[index].ItemNumber)) {
        return;
    }
    DeleteAuctionAt(index);
}

void AuctionStats::DeleteAuctionAt(int index) {
    if (Busy || index < 0 || index >= AuctionCount) {
        return;
    }
    RemoveAuction(index);
    List->DeleteRow(index);
    // AuctionCount is already one lower here. Of five auctions, deleting index 2 leaves four and
    // selects 2 again; deleting index 4 fails the test 4 < 4 and selects 3. With none left the
    // focus goes to the clock button.
    if (index < AuctionCount) {
        List->SetSelectedIndex(index); // the auction that moved up
    } else if (AuctionCount == 0) {
        if (TODButton* clock = Button(Command::SyncClock)) {
            clock->setFocus();
        }
    } else {
        List->SetSelectedIndex(index - 1);
    }
}

void AuctionStats::DeleteAllAuctions() {
    if (WaitForBusy(Command::DeleteAllAuctions)) {
        return;
    }
    // Taken before the question, so that commands which need Busy cannot change the list while it
    // is open.
    BusyScope busy(Busy, &m_busyReleased);
    if (!busy.Taken()) {
        return;
    }
    if (!AskYesNo(this, QStringLiteral("Delete all auctions?"))) {
        return;
    }
    // The records are reset directly, not through RemoveAuction, so ended auctions are not logged
    // here. The snipe groups and EndingSoon, which RemoveAuction would keep in step, must
    // therefore be reset by hand below.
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

void AuctionStats::ClearWatchList() {
    // Goes through RemoveAuction, unlike DeleteAllAuctions, so each ended auction is logged and
    // each one leaves its snipe group. The loop relies on RemoveAt lowering AuctionCount every
    // time.
    while (AuctionCount > 0) {
        RemoveAuction(0);
    }
    BidItemCount = 0;
    AuctionCount = 0;
    RefreshList();
}

void AuctionStats::SortByEndTime() {
    m_watchList.SortByEndTime();
}

int AuctionStats::SelectedAuction() const {
    // The auction the highlighted row shows, by its number: between a pass that takes
    // rows out and the next redraw, rows and records need not line up by position.
    const QString number = List->SelectedItemNumber();
    return number.isEmpty() ? -1 : FindAuction(number.toLatin1().constData());
}

// A negative result means not on the list. An index holds only until the list next changes, so
// look it up again after any wait.
int AuctionStats::FindAuction(const char* itemNumber) const {
    return m_watchList.Find(itemNumber);
}

bool AuctionStats::FindAuctionContaining(const char* number) const {
    return m_watchList.FindContaining(number);
}
