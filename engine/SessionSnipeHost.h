#pragma once

#include "SnipeEngine.h"
#include "SnipeRecords.h"

class WatchSession;

// The snipe engine's view of the session: its watch list, account and site clock, read
// through the session each time, so that a change anywhere is seen at once.
class SessionSnipeHost final : public SnipeRecords, public SnipeContext {
public:
    explicit SessionSnipeHost(WatchSession& session) : m_session(session) {}

    int Count() const override;
    AuctionRecord& At(int index) override;
    int Find(const char* itemNumber) const override;
    int StoreRead(const AuctionRecord& before, const AuctionRecord& page) override;
    void NoteBidOn(const char* itemNumber) override;

    const char* UserId() const override;
    const char* Password() const override;
    bool ClockSynced() const override;
    std::int64_t ClockOffsetMs() const override;
    std::int64_t RoundTripMs() const override;
    int SnipeOffsetSeconds() const override;

private:
    WatchSession& m_session;
};
