#pragma once

#include "AuctionRecord.h"
#include "BidReplies.h"
#include "SnipeOutcome.h"

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

// Where each outcome's reason comes from: only what the program saw (the AcceptBid reply,
// the moments it sent and heard, the page read after the end, a moment that passed).
// Plain rules: the caller gathers the facts and stores the reason in the record.

// What the snipe engine saw of one snipe's AcceptBid exchanges.
struct SendFacts {
    bool connected = false; // some send reached the site (the request was written)
    bool tooLong = false;   // the request would not fit: nothing was sent
    bool stopped = false;   // the program ended before the reply
    // The last send, on the site clock: the request written, and the reply's first byte.
    std::int64_t sentMs = 0;
    std::int64_t answeredMs = 0;
};

// The reason as the reply (or the item page settling it) leaves it. maximum is the
// snipe's or the bid's amount.
SnipeOutcome ReplyOutcome(AcceptOutcome outcome, const char* maximum, const SendFacts& facts);

// A snipe that never went out for reason (NoConnection, Missed, GroupComplete,
// EarlierOpen, Cancelled); earlier names the member waited for, asleep tells Missed's kind.
SnipeOutcome NotSentOutcome(OutcomeReason reason, const char* earlier = "", bool asleep = false);
SnipeOutcome UnknownOutcome(UnknownWhy why);

// The page read after the end (one that shows it): won, reserve not met, or outbid at the
// moment or later, for an auction the user took part in. Reasons of snipes that never
// went out stay, unless the page shows the user won all the same (by another bid).
SnipeOutcome EndedOutcome(const SnipeOutcome& before, const AuctionRecord& page, const char* userId,
                          bool tookPart);
// No page after the end could show it: a bid that led is unknown from now on.
SnipeOutcome EndNotReadOutcome(const SnipeOutcome& before);

// The prepared snipes whose end has passed unsent, at siteNow (seconds on the site
// clock, synchronised): the program started after the end (not running), the computer
// last woke after it (asleep), or the clock was first synchronised after it (NotSynced).
// Ends passed while this run was awake and synchronised are not missed: such a snipe is
// on its way or was held by its group. A snipe already marked as not sent is left out.
struct MissedSnipe {
    std::string itemNumber;
    SnipeOutcome outcome;
};
std::vector<MissedSnipe> MissedSnipes(const AuctionRecord* auctions, int count, std::time_t siteNow,
                                      std::time_t startedSite, std::time_t awakeSinceSite,
                                      std::time_t syncedSinceSite);

// The prepared snipes due (their moment, end less lead) within the next window seconds
// of siteNow, and the latest of those moments on the site clock.
struct DueSnipes {
    int count = 0;
    std::time_t lastMoment = 0;
};
constexpr std::time_t SleepWarningWindowSeconds = 12 * 3600;
DueSnipes SnipesDueWithin(const AuctionRecord* auctions, int count, std::time_t siteNow,
                          int snipeOffsetSeconds, std::time_t window = SleepWarningWindowSeconds);
// "2 snipes are due before 21:40 and will not be sent while this computer sleeps", the
// time being the last moment (this computer's clock) rounded up to the next minute.
std::string SleepWarningText(const DueSnipes& due, std::time_t lastMomentLocal);
// "Not sent: ... " for each missed snipe, in one notification: the summary and body.
std::string MissedSummary(std::size_t count);
std::string MissedBody(const std::vector<AuctionRecord>& missed);
