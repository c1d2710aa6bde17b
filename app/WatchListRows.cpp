// The watch list's rows: the text of each auction's row and the list control kept in step
// with what the session reports.
#include "AuctionStats.h"
#include "ODListBox.h"
#include "OutcomeTexts.h"
#include "TODButton.h"
#include "TimeFormats.h"

#include <algorithm>
#include <string>

namespace {

constexpr std::time_t kLastHourSeconds = 3600;

// The row's tooltip and the end of its spoken text.
QString OutcomeOf(const AuctionRecord& auction) {
    return QString::fromStdString(OutcomeTexts::Line(auction.Outcome));
}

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

void AuctionStats::DrawRows() {
    const WatchSession& session = *m_session;
    // The selection follows its auction, wherever the session's sort has put it.
    const QString selected = List->SelectedItemNumber();
    List->setUpdatesEnabled(false);
    List->clear();
    for (int i = 0; i < session.AuctionCount; ++i) {
        const AuctionRecord& auction = session.Auctions[i];
        List->InsertRow(i, BuildRowText(auction, session.ClockOffset,
                                        session.Groups().GroupOf(auction.ItemNumber))
                               .c_str());
        List->SetRowOutcome(i, OutcomeOf(auction));
    }
    List->SelectItemNumber(selected);
    List->setUpdatesEnabled(true);
    m_rowsOffset = session.ClockOffset;
}

void AuctionStats::DrawRow(int index) {
    const WatchSession& session = *m_session;
    if (index < 0 || index >= session.AuctionCount) {
        return;
    }
    const QString selected = List->SelectedItemNumber();
    if (index < List->count()) {
        List->DeleteRow(index);
    }
    const AuctionRecord& auction = session.Auctions[index];
    const int row = std::min(index, List->count());
    List->InsertRow(row, BuildRowText(auction, session.ClockOffset,
                                      session.Groups().GroupOf(auction.ItemNumber))
                             .c_str());
    List->SetRowOutcome(row, OutcomeOf(auction));
    // Back on the auction it was on: never on the neighbour that took the row's place.
    List->SelectItemNumber(selected);
}

void AuctionStats::SelectAfterDelete(int index) {
    if (index < m_session->AuctionCount) {
        List->SetSelectedIndex(index); // the auction that moved up
    } else if (m_session->AuctionCount == 0) {
        if (TODButton* clock = Button(Command::SyncClock)) {
            clock->setFocus();
        }
    } else {
        List->SetSelectedIndex(index - 1);
    }
}

void AuctionStats::RedrawCountdowns() {
    const WatchSession& session = *m_session;
    // A sync that moved the offset moves every row's time left, once.
    const bool offsetMoved = session.ClockOffset != m_rowsOffset;
    m_rowsOffset = session.ClockOffset;
    const int rows = std::min(session.AuctionCount, List->count());
    for (int i = 0; i < rows; ++i) {
        const AuctionRecord& auction = session.Auctions[i];
        if (offsetMoved || (auction.EndTime > 0 &&
                            SecondsLeft(auction.EndTime, session.ClockOffset) < kLastHourSeconds)) {
            RedrawRowInPlace(i);
        } // further out the minute's text is close enough
    }
}

bool AuctionStats::RedrawRowInPlace(int index) {
    const WatchSession& session = *m_session;
    if (index < 0 || index >= session.AuctionCount || index >= List->count()) {
        return false;
    }
    // A pass that takes rows out redraws the list later: until then a row may show
    // another auction.
    const AuctionRecord& auction = session.Auctions[index];
    const QString number = QString::fromLatin1(auction.ItemNumber) + QLatin1Char('\t');
    if (!List->RowTextAt(index).startsWith(number)) {
        return false;
    }
    List->SetRowText(index, BuildRowText(auction, session.ClockOffset,
                                         session.Groups().GroupOf(auction.ItemNumber))
                                .c_str());
    List->SetRowOutcome(index, OutcomeOf(auction));
    return true;
}
