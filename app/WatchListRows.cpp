// The watch list's rows: the text of each auction's row and the list control kept in step.
#include "AuctionStats.h"
#include "ODListBox.h"
#include "TimeFormats.h"

#include <algorithm>
#include <string>

namespace {

constexpr std::time_t kLastHourSeconds = 3600;

} // namespace

std::string AuctionStats::BuildRowText(const AuctionRecord& record, std::time_t clockOffset,
                                       int group) {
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
    row += group >= 1 && group <= 9 ? static_cast<char>('0' + group) : '0';
    row += UserRoleCode(record.UserStatus);
    row += record.SnipeScheduled == 1 ? '1' : '0';
    row += secondsLeft < kLastHourSeconds ? '1' : '0';
    return row;
}

void AuctionStats::RefreshList() {
    // The selection follows its auction, wherever the sort puts it.
    const QString selected = List->SelectedItemNumber();
    SortByEndTime();
    List->setUpdatesEnabled(false);
    List->clear();
    EndingSoon = AnyAuctionEndsSoon();
    for (int i = 0; i < AuctionCount; ++i) {
        List->InsertRow(
            i, BuildRowText(Auctions[i], ClockOffset, m_groups.GroupOf(Auctions[i].ItemNumber))
                   .c_str());
    }
    List->SelectItemNumber(selected);
    List->setUpdatesEnabled(true);
    m_rowsOffset = ClockOffset;
}

void AuctionStats::RefreshRow(int index) {
    if (index < 0 || index >= AuctionCount) {
        return;
    }
    EndingSoon = AnyAuctionEndsSoon();
    const QString selected = List->SelectedItemNumber();
    if (index < List->count()) {
        List->DeleteRow(index);
    }
    List->InsertRow(
        std::min(index, List->count()),
        BuildRowText(Auctions[index], ClockOffset, m_groups.GroupOf(Auctions[index].ItemNumber))
            .c_str());
    // Back on the auction it was on: never on the neighbour that took the row's place.
    List->SelectItemNumber(selected);
}

void AuctionStats::RedrawCountdowns() {
    // A sync that moved the offset moves every row's time left, once.
    const bool offsetMoved = ClockOffset != m_rowsOffset;
    m_rowsOffset = ClockOffset;
    const int rows = std::min(AuctionCount, List->count());
    for (int i = 0; i < rows; ++i) {
        const AuctionRecord& auction = Auctions[i];
        if (offsetMoved ||
            (auction.EndTime > 0 && SecondsLeft(auction.EndTime, ClockOffset) < kLastHourSeconds)) {
            RedrawRowInPlace(i);
        } // further out the minute's text is close enough
    }
}

bool AuctionStats::RedrawRowInPlace(int index) {
    if (index < 0 || index >= AuctionCount || index >= List->count()) {
        return false;
    }
    // A pass that takes rows out redraws the list later: until then a row may show
    // another auction.
    const QString number = QString::fromLatin1(Auctions[index].ItemNumber) + QLatin1Char('\t');
    if (!List->RowTextAt(index).startsWith(number)) {
        return false;
    }
    List->SetRowText(index, BuildRowText(Auctions[index], ClockOffset,
                                         m_groups.GroupOf(Auctions[index].ItemNumber))
                                .c_str());
    return true;
}

// Recomputed at every redraw, so that an ended auction that stays listed does not keep
// the doorbell ringing and the tracking pass waiting for ever.
bool AuctionStats::AnyAuctionEndsSoon() const {
    return m_watchList.AnyEndsSoon(ClockOffset);
}
