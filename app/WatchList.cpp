// The watch list: adding auctions, reading their item pages, removing them, and the
// list rows that show them. The two update passes are in UpdatePasses.cpp.
#include "AuctionStats.h"
#include "BusyScope.h"
#include "Dialogs.h"
#include "EventWait.h"
#include "ItemPage.h"
#include "ODListBox.h"
#include "PageFetch.h"
#include "ReplyChecks.h"
#include "SiteRequests.h"
#include "TODButton.h"
#include "TimeFormats.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMimeData>
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr int kMaxAuctions = 100;
constexpr std::time_t kEndingSoonSeconds = 1800;
constexpr std::time_t kLastHourSeconds = 3600;
constexpr int kPromptLength = 64;
constexpr int kPasteLimit = 20;

bool EndsSoon(std::time_t secondsLeft) {
    return secondsLeft > 0 && secondsLeft < kEndingSoonSeconds;
}

// Recomputed at every redraw, so that an ended auction that stays listed does not keep
// the doorbell ringing and the tracking pass waiting for ever.
bool AnyEndsSoon(const AuctionRecord* auctions, int count, std::time_t clockOffset) {
    for (int i = 0; i < count; ++i) {
        if (EndsSoon(SecondsLeft(auctions[i].EndTime, clockOffset))) {
            return true;
        }
    }
    return false;
}

} // namespace

void AuctionStats::AddAuctionCommand() {
    if (Busy) {
        return;
    }
    if (TODButton* button = Button(Command::AddAuction)) {
        button->RestoreUp();
    }
    BusyScope busy(Busy);
    AddAuction("", true);
}

void AuctionStats::AddAuction(const char* text, bool prompt) {
    if (AuctionCount >= kMaxAuctions) {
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
        number = std::string(text != nullptr ? text : "").substr(0, 10);
    }
    if (!ValidItemNumber(number)) {
        ShowMessage(this, QStringLiteral("Invalid Auction Number"));
        return;
    }
    if (FindAuctionContaining(number.c_str())) {
        ShowMessage(this, QStringLiteral("This number is already on your list."));
        return;
    }
    SetStatus(Status::AddingAuction, 0, false);
    AuctionRecord record;
    InitAuctionRecord(record);
    CopyField(record.ItemNumber, number);
    switch (FetchAuction(record)) {
    case 1:
        record.EndTime = ParseEndTime(record.EndsText);
        // The wait let other commands run: take the limits again before appending.
        if (AuctionCount >= kMaxAuctions) {
            ShowMessage(this, QStringLiteral("You are at the maximum auction limit."));
        } else if (FindAuction(record.ItemNumber) < 0) {
            Auctions[AuctionCount] = record;
            ++AuctionCount;
            RefreshList();
        }
        break;
    case 3:
        ShowMessage(this, QStringLiteral("Invalid Auction Number"));
        break;
    case 4:
        ShowMessage(this, QStringLiteral("Timeout"));
        break;
    case 7:
        if (AskYesNo(this, QStringLiteral("Quit lotsentry?"))) {
            PostCloseMessage();
            return;
        }
        CancelRequested = false;
        RefreshList();
        break;
    default:
        ShowMessage(this, QStringLiteral("Can't connect to server"));
        break;
    }
    SetStatus(Status::Clear, 0, false);
}

void AuctionStats::PasteAuction() {
    BusyScope busy(Busy);
    if (!busy.Taken()) {
        return;
    }
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* mime = clipboard != nullptr ? clipboard->mimeData() : nullptr;
    if (mime == nullptr || !mime->hasText()) {
        return;
    }
    const QByteArray text = mime->text().toLocal8Bit();
    if (text.isEmpty() || text.size() > kPasteLimit) {
        return;
    }
    char number[kPasteLimit + 1] = {};
    CopyField(number, std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
    KeepLeadingChars(number, "0123456789");
    SetStatus(Status::AddingAuction, 0, false);
    AddAuction(number, false);
    busy.Release();
    SetStatus(Status::Clear, 0, false);
}

int AuctionStats::FetchAuction(AuctionRecord& record) {
    const int result = ReadItemPage(record);
    NoteItemPageResult(record.ItemNumber, result); // desktop notification: failed reads
    return result;
}

int AuctionStats::ReadItemPage(AuctionRecord& record) {
    CancelRequested = false;
    WaitOptions options;
    options.tickMs = 50;
    options.activity = [this](bool on) { ShowActivity(on); };
    options.abortFlag = &CancelRequested;
    std::optional<FetchedPage> fetch =
        FetchPage(ViewItemPath(record.ItemNumber), PrimaryServer, options);
    const int status = fetch->Status();
    const int bytes = fetch->Bytes();
    if (status == FetchAborted) {
        return 7;
    }
    if (status == FetchTimedOut) {
        return 4;
    }
    if (status != FetchDone || bytes < 1000) {
        return 2;
    }
    if (bytes < 5000) {
        // Only the site's own short page says "no such item"; a 503 or any other
        // status is a failed read that keeps the auction and its snipe.
        const bool noSuchItem =
            ReplyStatus(fetch->Reply()) == 200 && !CutShort(fetch->Reply(), bytes);
        return noSuchItem ? 3 : 2;
    }
    std::vector<char> text(ReplySize);
    StripTags(fetch->Reply(), text.data(), text.size());
    fetch.reset();
    if (!ParseItemPage(text.data(), record)) {
        return 6;
    }
    ApplyUserStatus(record);
    m_readThisSession.insert(record.ItemNumber);
    return 1;
}

void AuctionStats::ApplyUserStatus(AuctionRecord& record) const {
    if (record.UserStatus == '2' && std::strcmp(record.Seller, UserId) != 0) {
        record.UserStatus = '3';
    }
    if (std::strcmp(record.Seller, UserId) == 0) {
        record.UserStatus = '1';
    } else if (std::strcmp(record.HighBidder, UserId) == 0) {
        record.UserStatus = '2';
    } else {
        for (int i = 0; i < BidItemCount && i < 101; ++i) {
            if (std::strcmp(record.ItemNumber, BidItems[i]) == 0) {
                record.UserStatus = '3';
                break;
            }
        }
    }
}

int AuctionStats::StoreFetchedRecord(const AuctionRecord& before, const AuctionRecord& fetched) {
    const int index = FindAuction(fetched.ItemNumber);
    if (index < 0) {
        return -1; // removed while its page was awaited
    }
    AuctionRecord& current = Auctions[index];
    AuctionRecord merged = fetched;
    // A snipe stored, fired or cancelled during the wait is newer than the copy.
    CopyField(merged.SnipeMaxBid, current.SnipeMaxBid);
    CopyField(merged.SnipeQuantity, current.SnipeQuantity);
    CopyField(merged.BidKey, current.BidKey);
    merged.SnipeScheduled = current.SnipeScheduled;
    if (current.UserStatus != before.UserStatus) {
        merged.UserStatus = current.UserStatus; // a bid noted during the wait
    }
    // The end time follows the page once it is readable, so that a list-page guess or an
    // end time saved under another time zone does not stay.
    const std::time_t end = ParseEndTime(merged.EndsText);
    merged.EndTime = end != -1 ? end : current.EndTime;
    current = merged;
    NoteAuctionRead(current); // desktop notification: won or lost
    ArmSnipeTimers();         // the end time may have moved
    return index;
}

void AuctionStats::UpdateSelectedAuction() {
    BusyScope busy(Busy);
    if (!busy.Taken()) {
        return;
    }
    const int index = List->SelectedIndex();
    if (index < 0 || index >= AuctionCount) {
        return;
    }
    SetStatus(Status::UpdatingAuction, 0, false);
    const AuctionRecord before = Auctions[index];
    AuctionRecord copy = before;
    const int result = FetchAuction(copy);
    SetStatus(Status::Clear, 0, false);
    switch (result) {
    case 1: {
        const int now = StoreFetchedRecord(before, copy);
        if (now >= 0) {
            RefreshRow(now);
        }
        break;
    }
    case 3: {
        ShowMessage(this, QStringLiteral("Invalid Auction Number"));
        const int now = FindAuction(before.ItemNumber);
        if (now >= 0) {
            RemoveAuction(now);
        }
        RefreshList();
        break;
    }
    case 4:
        ShowMessage(this, QStringLiteral("Request Timeout"));
        break;
    case 7:
        if (AskYesNo(this, QStringLiteral("Quit lotsentry?"))) {
            PostCloseMessage();
        } else {
            CancelRequested = false;
        }
        break;
    default:
        ShowMessage(this, QStringLiteral("Can't connect to server"));
        break;
    }
}

void AuctionStats::RemoveAuction(int index) {
    if (index < 0 || index >= AuctionCount) {
        return;
    }
    if (SecondsLeft(Auctions[index].EndTime, ClockOffset) <= 0) {
        LogEndedAuction(Auctions[index]);
    }
    for (int i = index; i + 1 < AuctionCount; ++i) {
        Auctions[i] = Auctions[i + 1];
    }
    --AuctionCount;
    InitAuctionRecord(Auctions[AuctionCount]);
    if (EndingSoon) {
        EndingSoon = AnyEndsSoon(Auctions, AuctionCount, ClockOffset);
    }
}

void AuctionStats::DeleteSelectedAuction() {
    if (Busy || Collapsed) {
        return;
    }
    const int index = List->SelectedIndex();
    if (index < 0 || index >= AuctionCount) {
        return;
    }
    RemoveAuction(index);
    List->DeleteRow(index);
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
    BusyScope busy(Busy);
    if (!busy.Taken()) {
        return;
    }
    if (!AskYesNo(this, QStringLiteral("Delete all auctions?"))) {
        return;
    }
    for (int i = 0; i < AuctionCount; ++i) {
        InitAuctionRecord(Auctions[i]);
    }
    AuctionCount = 0;
    BidItemCount = 0;
    RefreshList();
    EndingSoon = false;
    SnipePending = false;
}

void AuctionStats::SortByEndTime() {
    std::stable_sort(
        Auctions, Auctions + AuctionCount,
        [](const AuctionRecord& a, const AuctionRecord& b) { return a.EndTime < b.EndTime; });
}

std::string AuctionStats::BuildRowText(const AuctionRecord& record, std::time_t clockOffset) {
    char timeLeft[64] = {};
    const std::time_t secondsLeft =
        FormatTimeLeft(record.EndTime, clockOffset, timeLeft, sizeof timeLeft);
    std::string row = record.ItemNumber;
    row += '\t';
    if (record.CurrentBid[0] == '\0') {
        row += '-';
    } else if (record.TimeLeftText[0] == '\0') {
        row += record.CurrentBid;
    } else {
        row += record.CurrentBid;
        row += " (";
        row += record.BidCount;
        row += ')';
    }
    row += '\t';
    row += timeLeft;
    row += '\t';
    row += record.Title;
    row += '0';
    row += record.UserStatus;
    row += record.SnipeScheduled == 1 ? '1' : '0';
    row += secondsLeft < kLastHourSeconds ? '1' : '0';
    return row;
}

void AuctionStats::RefreshList() {
    const int selected = List->SelectedIndex();
    SortByEndTime();
    List->setUpdatesEnabled(false);
    List->clear();
    EndingSoon = AnyEndsSoon(Auctions, AuctionCount, ClockOffset);
    for (int i = 0; i < AuctionCount; ++i) {
        List->InsertRow(i, BuildRowText(Auctions[i], ClockOffset).c_str());
    }
    List->SetSelectedIndex(selected);
    List->setUpdatesEnabled(true);
}

void AuctionStats::RefreshRow(int index) {
    if (index < 0 || index >= AuctionCount) {
        return;
    }
    EndingSoon = AnyEndsSoon(Auctions, AuctionCount, ClockOffset);
    if (index < List->count()) {
        List->DeleteRow(index);
    }
    List->InsertRow(std::min(index, List->count()),
                    BuildRowText(Auctions[index], ClockOffset).c_str());
    // Taking the row out moves the selection to its neighbour; a later menu command
    // must not hit that other auction.
    List->SetSelectedIndex(-1);
}

int AuctionStats::FindAuction(const char* itemNumber) const {
    if (itemNumber == nullptr || itemNumber[0] == '\0') {
        return -1;
    }
    for (int i = 0; i < AuctionCount; ++i) {
        if (std::strcmp(Auctions[i].ItemNumber, itemNumber) == 0) {
            return i;
        }
    }
    return -1;
}

bool AuctionStats::FindAuctionContaining(const char* number) const {
    for (int i = 0; i < AuctionCount; ++i) {
        if (std::strstr(Auctions[i].ItemNumber, number) != nullptr) {
            return true;
        }
    }
    return false;
}

void AuctionStats::ClearWatchList() {
    while (AuctionCount > 0) {
        RemoveAuction(0);
    }
    BidItemCount = 0;
    AuctionCount = 0;
    RefreshList();
}
