// Desktop notifications: what the session tells the desktop, and when. The rules are in
// NotificationRules, the words in NotificationTexts; NotificationDue hands each to the
// program, whose notifier (the window's DesktopNotifier) shows it.
#include "Clock.h"
#include "NotificationTexts.h"
#include "OutcomeTexts.h"
#include "SnipeOutcomes.h"
#include "TimeFormats.h"
#include "WatchSession.h"

namespace {

// Latin-1 maps each byte to the character of the same number (0xA3 gives U+00A3), so no byte fails
// to decode.
QString Text(const std::string& text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// The record of a watched auction, or a stand-in with the dialog's number and title
// when it has left the list meanwhile.
AuctionRecord AuctionNamed(const WatchSession& session, const AuctionRecord& dialogs) {
    // The list's record is preferred to the dialog's, and returned by value, so what the list does
    // later leaves the caller's copy as it was.
    const int index = session.FindAuction(dialogs.ItemNumber);
    if (index >= 0) {
        return session.Auctions[index];
    }
    AuctionRecord standIn;
    InitAuctionRecord(standIn);
    CopyField(standIn.ItemNumber, dialogs.ItemNumber);
    CopyField(standIn.Title, dialogs.Title);
    CopyField(standIn.CurrentBid, dialogs.CurrentBid);
    return standIn;
}

} // namespace

// The setting is tested here, after the callers have done their bookkeeping. A notice that came
// due while notifications were off is therefore already marked as given, and is not made up for
// when they are switched on.
void WatchSession::Announce(const AuctionRecord& auction, bool almostOverSlot,
                            const std::string& summary, const std::string& body, bool urgent) {
    if (!Settings.DesktopNotifications) {
        return;
    }
    emit NotificationDue(SessionNotice{QString::fromLatin1(auction.ItemNumber),
                                       almostOverSlot ? SessionNotice::Slot::AlmostOver
                                                      : SessionNotice::Slot::Auction,
                                       Text(summary), Text(body), urgent});
}

// The notice carries the won auction's number but takes the Group slot, so it is told apart from
// that auction's own notice.
void WatchSession::AnnounceGroup(const AuctionRecord& won, const std::string& summary,
                                 const std::string& body) {
    if (Settings.DesktopNotifications) {
        emit NotificationDue(SessionNotice{QString::fromLatin1(won.ItemNumber),
                                           SessionNotice::Slot::Group, Text(summary), Text(body),
                                           false});
    }
}

void WatchSession::NotifySnipeSent(const AuctionRecord& snipe, AcceptOutcome outcome) {
    // Entered before the test for an unsent snipe, so that NoteAuctionRead counts this auction as
    // the program's own whichever way the sending went.
    m_notificationMemory.programBids.insert(snipe.ItemNumber);
    const ::SnipeOutcome& reason = snipe.Outcome;
    if (OutcomeTexts::NotSent(reason)) {
        Announce(snipe, false, "Not sent: " + NotificationTexts::AuctionLabel(snipe),
                 OutcomeTexts::Line(reason) + ".", true);
        return;
    }
    // The site's answer in its words; a late or unclear one by the reason that tells it.
    const bool told = outcome != AcceptOutcome::Ended && outcome != AcceptOutcome::Unknown;
    // An Ended outcome with a stored reason gives the reason's line; the same outcome with no
    // reason falls back to OutcomeBody, so the body does not rest on an empty reason.
    Announce(snipe, false, NotificationTexts::SnipeSentSummary(snipe),
             told || reason.Reason == OutcomeReason::None
                 ? NotificationTexts::OutcomeBody(outcome, snipe.SnipeMaxBid, snipe.CurrentBid)
                 : OutcomeTexts::Line(reason) + ".");
}

// No outcome is stored, because no reply came to take one from. The entry in programBids lets the
// page read after the end still report the result.
void WatchSession::NotifySnipeReplyLost(const AuctionRecord& snipe) {
    m_notificationMemory.programBids.insert(snipe.ItemNumber);
    Announce(snipe, false, NotificationTexts::SnipeSentSummary(snipe),
             NotificationTexts::ReplyLostBody(snipe.SnipeMaxBid));
}

void WatchSession::NotifyBidOutcome(const AuctionRecord& dialogs, const std::string& amount,
                                    AcceptOutcome outcome) {
    const AuctionRecord auction = AuctionNamed(*this, dialogs);
    m_notificationMemory.programBids.insert(auction.ItemNumber);
    if (outcome != AcceptOutcome::Ended && outcome != AcceptOutcome::Unknown) {
        // What the bid's reply settled; the page after the end decides the rest.
        SendFacts facts;
        facts.connected = true;
        // The auction is looked up again by number, and nothing is stored if it has left the list.
        // The notice below uses the copy taken before this call.
        SetOutcome(auction.ItemNumber, ReplyOutcome(outcome, amount.c_str(), facts));
    }
    Announce(auction, false, NotificationTexts::BidPlacedSummary(auction),
             NotificationTexts::OutcomeBody(outcome, amount, auction.CurrentBid));
}

void WatchSession::NotifyBidReplyLost(const AuctionRecord& dialogs, const std::string& amount) {
    const AuctionRecord auction = AuctionNamed(*this, dialogs);
    m_notificationMemory.programBids.insert(auction.ItemNumber);
    Announce(auction, false, NotificationTexts::BidPlacedSummary(auction),
             NotificationTexts::ReplyLostBody(amount));
}

// Keeps the count of failures in a row that WarnOfSnipeRisks reads. Two failures, a stopped read
// and another failure make 3; a successful read removes the entry, which then counts as 0.
void WatchSession::NoteItemPageResult(const char* itemNumber, PageRead result) {
    if (result == PageRead::Read || result == PageRead::NoSuchItem) {
        m_notificationMemory.failedReads.erase(itemNumber); // read, or gone from the site
    } else if (result != PageRead::Stopped) { // a quit request is no failure of the page
        ++m_notificationMemory.failedReads[itemNumber];
    }
}

void WatchSession::NoteAuctionRead(const AuctionRecord& auction, bool pageShowsEnd) {
    GroupMemberRead(auction, pageShowsEnd); // snipe groups: the tally
    // A page that shows the end settles the matter: the time left is 0 whatever EndTime and the
    // clock say.
    const std::time_t left = pageShowsEnd ? 0 : m_siteTime.SecondsLeft(auction.EndTime);
    const AuctionEnd end = EndOf(auction, left, UserId);
    // A stored outcome counts as well as programBids, which remembers this run alone.
    const bool programBid = m_notificationMemory.programBids.count(auction.ItemNumber) != 0 ||
                            auction.Outcome.Reason != OutcomeReason::None;
    // FirstTime must stay last: it marks the notice as given. Asked while the auction still runs,
    // it would use up the notice and the end would never be told.
    if (end == AuctionEnd::Running || !TookPart(auction, programBid) ||
        !m_notificationMemory.notices.FirstTime(auction.ItemNumber, NoticeLedger::Kind::Over)) {
        return;
    }
    // The page that shows the end gives the reason its last facts. Without a reason of its
    // own, "outbid" needs the page to have shown the user's bid.
    const ::SnipeOutcome reason =
        EndedOutcome(auction.Outcome, auction, UserId, HasBid(auction.UserStatus));
    // Storing and logging need the listed record, but the notice below goes out even when the
    // auction is no longer there. It takes its words from reason, since the auction passed in may
    // still hold the older outcome.
    if (const int index = FindAuction(auction.ItemNumber); index >= 0) {
        Auctions[index].Outcome = reason;
        LogOutcome(Auctions[index]);
    }
    Announce(auction, false, NotificationTexts::OverSummary(end, auction),
             reason.Reason != OutcomeReason::None
                 ? OutcomeTexts::Line(reason) + "."
                 : NotificationTexts::FinalPriceBody(auction.CurrentBid));
}

// The key counts as obtained now, replacing the time of any earlier key for this auction.
void WatchSession::NoteSnipeStored(const char* itemNumber) {
    m_notificationMemory.keyObtained[itemNumber] = CurrentTime();
}

// A time of 0 or less means unknown and leaves an earlier entry as it is. KeyObtained returns 0
// for the same case, so its result can be handed back here.
void WatchSession::NoteKeyObtained(const char* itemNumber, std::time_t obtained) {
    if (obtained > 0) {
        m_notificationMemory.keyObtained[itemNumber] = obtained;
    }
}

std::time_t WatchSession::KeyObtained(const AuctionRecord& auction) const {
    if (auction.SnipeScheduled != 1) {
        return 0;
    }
    const auto found = m_notificationMemory.keyObtained.find(auction.ItemNumber);
    return found == m_notificationMemory.keyObtained.end() ? 0 : found->second;
}

// Marks the end as told without showing anything, so that NoteAuctionRead stays silent about it.
// With told false nothing is undone: a mark already set remains.
void WatchSession::NoteEndTold(const char* itemNumber, bool told) {
    if (told) {
        m_notificationMemory.notices.FirstTime(itemNumber, NoticeLedger::Kind::Over);
    }
}

bool WatchSession::EndTold(const AuctionRecord& auction) const {
    return m_notificationMemory.notices.Given(auction.ItemNumber, NoticeLedger::Kind::Over);
}

// WarnOfSnipeRisks and TellMissedSnipes measure end times against this moment.
void WatchSession::NoteAwake() {
    m_notificationMemory.awakeSince = CurrentTime();
}

void WatchSession::WarnOfSnipeRisks() {
    const std::time_t now = CurrentTime();
    // TellMissedSnipes makes the same first-tick entry, so either may run first.
    if (m_notificationMemory.startedAt < 0) {
        m_notificationMemory.startedAt = now; // the first tick after the start
        m_notificationMemory.awakeSince = now;
    }
    for (int i = 0; i < AuctionCount && i < MaxWatchedAuctions; ++i) {
        const AuctionRecord& auction = Auctions[i];
        // A snipe already told as not sent (missed) needs no warning besides.
        if (auction.SnipeScheduled == 0 || auction.EndTime < 0 ||
            OutcomeTexts::NotSent(auction.Outcome)) {
            continue;
        }
        SnipeFacts facts;
        facts.secondsLeft = m_siteTime.SecondsLeft(auction.EndTime);
        facts.secondsSinceStart = now - m_notificationMemory.startedAt;
        facts.passwordSet = Password[0] != '\0';
        facts.userIdSet = UserId[0] != '\0';
        facts.clockSynced = ClockSynced;
        const auto failed = m_notificationMemory.failedReads.find(auction.ItemNumber);
        facts.failedReads = failed == m_notificationMemory.failedReads.end() ? 0 : failed->second;
        const auto obtained = m_notificationMemory.keyObtained.find(auction.ItemNumber);
        // -1 means that no time is known, which keeps it apart from 0, a key obtained this very
        // second.
        facts.keyAge =
            obtained == m_notificationMemory.keyObtained.end() ? -1 : now - obtained->second;
        // awakeSince is in the computer's time and EndTime in the site's, so the offset is added
        // before comparing. Awake since 1000 with an offset of 5, an end at 1005 counts as before
        // waking, one at 1006 does not.
        facts.endedBeforeAwake = auction.EndTime <= m_notificationMemory.awakeSince + ClockOffset;
        const std::vector<SnipeRisk> risks = SnipeRisks(facts);
        bool fresh = false;
        for (const SnipeRisk risk : risks) {
            // FirstTime stands on the left so that it runs for each risk. With fresh first, two
            // new risks would leave the second unmarked, and it would raise another notice at the
            // next pass.
            fresh = m_notificationMemory.notices.FirstTime(auction.ItemNumber, risk) || fresh;
        }
        if (fresh) {
            // One new risk is enough for a notice, but the body names the known ones too, so the
            // latest notice gives the whole state.
            Announce(auction, false, NotificationTexts::AtRiskSummary(auction),
                     NotificationTexts::RiskBody(risks), true);
        }
    }
}

void WatchSession::NotifyAlmostOver() {
    for (int i = 0; i < AuctionCount && i < MaxWatchedAuctions; ++i) {
        const AuctionRecord& auction = Auctions[i];
        const std::time_t left = m_siteTime.SecondsLeft(auction.EndTime);
        // Notices go out from 1799 seconds down to 1; at 1800 it is too early and at 0 the auction
        // is over. FirstTime comes last, so an auction outside that range does not use up its
        // notice.
        if (auction.EndTime < 0 || left <= 0 || left >= 1800 ||
            !m_notificationMemory.notices.FirstTime(auction.ItemNumber,
                                                    NoticeLedger::Kind::AlmostOver)) {
            continue;
        }
        Announce(auction, true, NotificationTexts::AlmostOverSummary(auction),
                 NotificationTexts::AlmostOverBody(left));
    }
}
