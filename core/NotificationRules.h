#pragma once

#include "AuctionRecord.h"

#include <ctime>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// When the desktop is told something: the plain rules behind the desktop notifications,
// kept apart from D-Bus so that each can be checked on its own.

// Why a prepared snipe is going to fail, while there is still time to fix it.
enum class SnipeRisk {
    NoPassword,
    NoUserId,
    ClockNotSynced,
    PageUnreadable,
    StaleBidKey,
    MomentMissed,
};

// The warnings cover snipes due within this many seconds.
constexpr std::time_t RiskWindowSeconds = 3600;
// A bid key older than this may no longer be accepted.
constexpr std::time_t StaleKeySeconds = 24 * 3600;
// Item page reads that fail in a row before the snipe is at risk.
constexpr int UnreadablePageReads = 2;
// Right after the start the password, the user ID and the clock may still be on their
// way (the keyring, the first sync): their absence is news only after this.
constexpr std::time_t StartGraceSeconds = 20;

// What is known about one scheduled snipe at a moment.
struct SnipeFacts {
    std::time_t secondsLeft = 0; // on the site's clock
    std::time_t secondsSinceStart = StartGraceSeconds;
    bool passwordSet = false;
    bool userIdSet = false;
    bool clockSynced = false;
    int failedReads = 0;           // item page reads that failed in a row
    std::time_t keyAge = -1;       // seconds since the bid key was obtained; -1 unknown
    bool endedBeforeAwake = false; // ended before the program started or last woke
};

// Every risk that holds now, in the order the causes are listed above.
std::vector<SnipeRisk> SnipeRisks(const SnipeFacts& facts);

// How an auction the user took part in ended, read from its ended page.
enum class AuctionEnd { Running, Won, Lost };

// Running while seconds are left; otherwise won when the user is the high bidder and the
// reserve was not missed.
AuctionEnd EndOf(const AuctionRecord& auction, std::time_t secondsLeft, const char* userId);

// The auction's outcome concerns the user: the program bid on it or sniped it, or the
// item page shows the user among its bidders.
bool TookPart(const AuctionRecord& auction, bool programBid);

// Whole minutes left, rounded down, for "Ends in N minutes.": a warning may say less
// time than is left, never more.
int MinutesLeft(std::time_t secondsLeft);

// Which notices have been given: each once per auction and kind.
class NoticeLedger {
public:
    enum class Kind : int { Over = 100, AlmostOver = 101 };
    // True the first time for this auction and kind (a risk counts as a kind of its own).
    bool FirstTime(std::string_view itemNumber, Kind kind);
    bool FirstTime(std::string_view itemNumber, SnipeRisk risk);
    bool Given(std::string_view itemNumber, Kind kind) const;

private:
    bool First(std::string_view itemNumber, int kind);
    std::set<std::pair<std::string, int>> m_given;
};
