// Snipe groups at work: the gate a member's snipe passes just before it goes out, what its
// reply and its ended item page tell the group, and the members waiting at the gate asked
// again as soon as an outcome arrives. The rule is SnipeGroups (core).
#include "AsyncFetch.h"
#include "BidOutcomeCheck.h"
#include "GroupTexts.h"
#include "MonthlyLogs.h"
#include "SiteRequests.h"
#include "SnipeOutcomes.h"
#include "TGetHtml.h"
#include "TimeFormats.h"
#include "WatchSession.h"

SnipeGateAnswer WatchSession::GroupGateFor(const AuctionRecord& snipe) {
    const std::string item = snipe.ItemNumber;
    const int group = m_groups.GroupOf(item);
    const GateDecision decision = m_groups.BeforeFiring(item, MsLeft(snipe));
    if (!decision.WaitingFor.empty()) {
        // Its outcome is what this member waits for: read right after its end, also
        // when it was sent before a restart.
        FollowEnd(decision.WaitingFor.c_str());
        ReadEndPromptly(decision.WaitingFor);
    }
    switch (decision.Gate) {
    case GroupGate::Fire:
        if (group != 0) {
            m_groups.NoteSent(item);
        }
        return SnipeGateAnswer::Fire();
    case GroupGate::Wait:
        // Asked again until less than 2 s are left; then dropped with this reason.
        return SnipeGateAnswer::Wait(
            GroupLatestArrivalMs - 1,
            GroupTexts::NotSentLogLine(group, decision.WaitingFor.c_str()));
    case GroupGate::Drop:
        return SnipeGateAnswer::Drop(
            GroupTexts::NotSentLogLine(group, decision.WaitingFor.c_str()));
    case GroupGate::Cancel:
        break;
    }
    m_groups.NoteCancelled(item);
    return SnipeGateAnswer::Drop(
        GroupTexts::CancelledLogLine(group, m_groups.Wanted(group), FirstWon(group).c_str()));
}

void WatchSession::GroupSnipeDropped(const AuctionRecord& snipe, const std::string& reason) {
    const int group = m_groups.GroupOf(snipe.ItemNumber);
    if (group == 0) {
        return;
    }
    m_groups.NoteDropped(snipe.ItemNumber);
    AppendToLogFile(SnipeLogPath(), FormatSnipeEntry(snipe, reason));
    const GroupMember* member = m_groups.Member(snipe.ItemNumber);
    if (member != nullptr && member->Snipe == GroupSnipe::Cancelled) {
        SetOutcome(snipe.ItemNumber, NotSentOutcome(OutcomeReason::GroupComplete));
        const AuctionRecord won = WatchedOrNamed(FirstWon(group));
        AnnounceGroup(won, GroupTexts::CompleteSummary(group, won),
                      GroupTexts::CompleteBody({snipe}));
        return;
    }
    // The earlier member named in the reason.
    AuctionRecord earlier = WatchedOrNamed(std::string());
    for (const GroupMember* other : m_groups.MembersOf(group)) {
        if (other->ItemNumber != snipe.ItemNumber &&
            reason.find(other->ItemNumber) != std::string::npos) {
            earlier = WatchedOrNamed(other->ItemNumber);
        }
    }
    SetOutcome(snipe.ItemNumber, NotSentOutcome(OutcomeReason::EarlierOpen, earlier.ItemNumber));
    Announce(snipe, false, GroupTexts::NotSentSummary(snipe),
             GroupTexts::NotSentBody(group, earlier), true);
}

void WatchSession::GroupSnipeSettled(const char* itemNumber, int outcome) {
    if (m_groups.GroupOf(itemNumber) == 0) {
        return;
    }
    // Outcome 7 leaves it open: only the ended page can tell.
    if (outcome >= 1 && outcome <= 6) {
        m_groups.NoteSnipeOutcome(itemNumber, outcome == 1);
        RetryHeldGroupSnipes();
    }
}

void WatchSession::GroupMemberRead(const AuctionRecord& auction, bool pageShowsEnd) {
    if (m_groups.GroupOf(auction.ItemNumber) == 0) {
        return;
    }
    const std::time_t left = pageShowsEnd ? 0 : m_siteTime.SecondsLeft(auction.EndTime);
    const EndedRead read = m_groups.NoteRead(auction, left, UserId);
    if (!read.Counted) {
        return;
    }
    if (!read.Cancelled.empty()) {
        CancelForGroup(read.Group, auction.ItemNumber, read.Cancelled);
    }
    if (const int index = FindAuction(auction.ItemNumber); index >= 0) {
        RefreshRow(index);
    }
    RetryHeldGroupSnipes();
}

void WatchSession::RetryHeldGroupSnipes() {
    if (!ClockSynced) {
        return;
    }
    // Copied first: firing or dropping one changes the list's records.
    std::vector<std::string> held;
    const std::int64_t fireAt = SnipeFireMsLeft();
    for (int i = 0; i < AuctionCount && i < 100; ++i) {
        const AuctionRecord& auction = Auctions[i];
        const std::int64_t left = MsLeft(auction);
        if (auction.SnipeScheduled == 1 && m_groups.GroupOf(auction.ItemNumber) != 0 &&
            !SnipeInFlight(auction.ItemNumber) && left > 0 && left <= fireAt) {
            held.push_back(auction.ItemNumber);
        }
    }
    for (const std::string& item : held) {
        const int index = FindAuction(item.c_str());
        if (index >= 0 && Auctions[index].SnipeScheduled == 1) {
            ExecuteSnipe(index);
        }
    }
}

void WatchSession::FollowOpenGroupMembers() {
    for (const GroupMember& member : m_groups.Members()) {
        if (member.End == GroupEnd::Open && member.Snipe == GroupSnipe::Sent) {
            FollowEnd(member.ItemNumber.c_str());
        }
    }
}

void WatchSession::ReadEndPromptly(const std::string& itemNumber) {
    const int index = FindAuction(itemNumber.c_str());
    // Once, a moment after the end on the site clock: the engine asks the held member's
    // gate every few milliseconds, so this goes out as soon as it is due. A page that
    // does not show the end yet is left to the end watch, which reads again.
    if (index < 0 || MsLeft(Auctions[index]) > -GroupEndReadAfterMs ||
        !m_groupEndReadsTried.insert(itemNumber).second) {
        return;
    }
    const AuctionRecord before = Auctions[index];
    auto fetch = std::make_shared<AsyncFetch>(
        ViewItemPath(itemNumber), PrimaryServer, [this, itemNumber, before](TGetHtml& done) {
            AuctionRecord page = before;
            const bool readable =
                BidOutcomeCheck::Judge(done, UserId, page) != BidOutcomeCheck::Verdict::Unreadable;
            // Kept alive until the end of this call: it is the caller.
            const std::shared_ptr<AsyncFetch> self = m_groupEndReads[itemNumber];
            m_groupEndReads.erase(itemNumber);
            if (readable && PageShowsEnd(page)) {
                GroupMemberRead(page, true);
            }
        });
    m_groupEndReads[itemNumber] = fetch;
    fetch->Start();
}
