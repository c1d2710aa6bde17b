/*
 * Decides which warnings and results are due, from plain values and without sending anything.
 * SnipeRisks, EndOf, TookPart and MinutesLeft keep no state; only NoticeLedger remembers, so that
 * a repeated check need not repeat a notice. Its entries are never removed, so a notice stays
 * given for as long as the ledger lives.
 */
#include "NotificationRules.h"

#include <cstring>

std::vector<SnipeRisk> SnipeRisks(const SnipeFacts& facts) {
    std::vector<SnipeRisk> risks;
    if (facts.secondsLeft <= 0) {
        // Only a moment missed while away is news: one missed while running had its
        // warnings while there was time. An unsynchronised clock cannot tell.
        if (facts.clockSynced && facts.endedBeforeAwake) {
            risks.push_back(SnipeRisk::MomentMissed);
        }
        return risks;
    }
    if (facts.secondsLeft > RiskWindowSeconds) {
        return risks;
    }
    const bool settled = facts.secondsSinceStart >= StartGraceSeconds;
    if (settled && !facts.passwordSet) {
        risks.push_back(SnipeRisk::NoPassword);
    }
    if (settled && !facts.userIdSet) {
        risks.push_back(SnipeRisk::NoUserId);
    }
    if (settled && !facts.clockSynced) {
        risks.push_back(SnipeRisk::ClockNotSynced);
    }
    if (facts.failedReads >= UnreadablePageReads) {
        risks.push_back(SnipeRisk::PageUnreadable);
    }
    // The unknown age of -1 never passes this test, and a key exactly 24 hours old is not yet
    // stale.
    if (facts.keyAge > StaleKeySeconds) {
        risks.push_back(SnipeRisk::StaleBidKey);
    }
    return risks;
}

AuctionEnd EndOf(const AuctionRecord& auction, std::time_t secondsLeft, const char* userId) {
    if (secondsLeft > 0 || auction.EndTime < 0) {
        return AuctionEnd::Running;
    }
    // An empty user ID must not match: it would equal an empty HighBidder and could turn an
    // auction without a bidder into a win.
    const bool highBidder =
        userId != nullptr && userId[0] != '\0' && std::strcmp(auction.HighBidder, userId) == 0;
    return highBidder && auction.ReserveState != 'n' ? AuctionEnd::Won : AuctionEnd::Lost;
}

bool TookPart(const AuctionRecord& auction, bool programBid) {
    return programBid || HasBid(auction.UserStatus);
}

int MinutesLeft(std::time_t secondsLeft) {
    if (secondsLeft <= 0) {
        return 0;
    }
    return static_cast<int>(secondsLeft / 60);
}

bool NoticeLedger::FirstTime(std::string_view itemNumber, Kind kind) {
    return First(itemNumber, static_cast<int>(kind));
}

bool NoticeLedger::FirstTime(std::string_view itemNumber, SnipeRisk risk) {
    return First(itemNumber, static_cast<int>(risk));
}

bool NoticeLedger::Given(std::string_view itemNumber, Kind kind) const {
    return m_given.count({std::string(itemNumber), static_cast<int>(kind)}) != 0;
}

// Risks and Kinds share this one int: risks run from 0 to 5 and Kinds start at 100, so they cannot
// collide. The second member of emplace's result is false when the pair was already there.
bool NoticeLedger::First(std::string_view itemNumber, int kind) {
    return m_given.emplace(std::string(itemNumber), kind).second;
}
