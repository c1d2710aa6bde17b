// The completed-auction log: a copy of each removed auction that had ended, appended to
// this month's file as it leaves the list, so that the viewer shows it at once and a
// crash loses nothing. Copies wait in EndedAuctions only while the file refuses them.
#include "MonthlyLogs.h"
#include "WatchSession.h"

#include <algorithm>

void WatchSession::LogEndedAuction(const AuctionRecord& record) {
    if (EndedCount >= EndedLogBatchSize) {
        // The log has refused every write for a while: the oldest entry gives way.
        std::move(EndedAuctions + 1, EndedAuctions + EndedLogBatchSize, EndedAuctions);
        EndedCount = EndedLogBatchSize - 1;
    }
    EndedAuctions[EndedCount] = record;
    ++EndedCount;
    WriteEndedLog();
}

void WatchSession::WriteEndedLog() {
    if (EndedCount <= 0) {
        return;
    }
    // Oldest first and in one write, so that the file keeps the order of removal.
    if (WriteEndedEntries(m_dataFolder, EndedAuctions, std::min(EndedCount, EndedLogBatchSize))) {
        EndedCount = 0;
    }
}
