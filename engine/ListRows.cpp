// The watch list's order and the news that its rows changed: the session sorts and says
// which rows to draw; how a row looks is the program's (the window's list).
#include "WatchSession.h"

void WatchSession::RefreshList() {
    SortByEndTime();
    EndingSoon = AnyAuctionEndsSoon();
    emit ListChanged();
}

void WatchSession::RefreshRow(int index) {
    if (index < 0 || index >= AuctionCount) {
        return;
    }
    EndingSoon = AnyAuctionEndsSoon();
    emit RowChanged(index);
}

void WatchSession::RedrawRowInPlace(int index) {
    if (index >= 0 && index < AuctionCount) {
        emit RowRedrawDue(index);
    }
}

// Recomputed at every redraw, so that an ended auction that stays listed does not keep
// the doorbell ringing and the tracking pass waiting for ever.
bool WatchSession::AnyAuctionEndsSoon() const {
    return m_watchList.AnyEndsSoon(ClockOffset);
}
