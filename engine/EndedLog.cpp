// The completed-auction log: copies of removed auctions that had ended, appended to this
// month's file in batches (RemoveAuction writes at the 51st, the clean-up at exit).
#include "AuctionStats.h"
#include "MonthlyLogs.h"

#include <algorithm>

void AuctionStats::WriteEndedLog() {
    if (EndedCount <= 0) {
        return;
    }
    // A file that cannot be opened drops the batch silently; the caller resets the count.
    WriteEndedEntries("", EndedAuctions, std::min(EndedCount, EndedLogBatchSize));
}
