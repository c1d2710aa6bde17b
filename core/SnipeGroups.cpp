/*
 * Holds the members of all groups in one flat list, with wanted counts and wins in arrays indexed
 * by group number, and decides from them whether a member's snipe may go out. BeforeFiring only
 * answers; the caller reports what then happened through the Note methods, and later answers
 * depend on those reports. NoteRead is where wins are counted, and a win that fills the group
 * cancels its prepared members. Join and Leave reset the counts of a group without members, while
 * Restore and RestoreWins put stored state back without such resets.
 */
#include "SnipeGroups.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

bool PageShowsEnd(const AuctionRecord& auction) {
    return std::strstr(auction.TimeLeftText, "ended") != nullptr ||
           std::strstr(auction.TimeLeftText, "Ended") != nullptr;
}

int SnipeGroups::GroupOf(const std::string& itemNumber) const {
    const GroupMember* member = Member(itemNumber);
    return member != nullptr ? member->Group : 0;
}

// The pointer goes into m_members, so it must not be kept across Join, Leave or Restore, which add
// or erase elements.
const GroupMember* SnipeGroups::Member(const std::string& itemNumber) const {
    for (const GroupMember& member : m_members) {
        if (member.ItemNumber == itemNumber) {
            return &member;
        }
    }
    return nullptr;
}

GroupMember* SnipeGroups::Find(const std::string& itemNumber) {
    // Casting const away is sound because Find itself is not const, so the member it reaches is
    // not a const object.
    return const_cast<GroupMember*>(std::as_const(*this).Member(itemNumber));
}

int SnipeGroups::Wanted(int group) const {
    // Out of range gives 1 wanted here and 0 wins in Wins, so Complete is false for group 0, the
    // answer GroupOf gives for a non-member.
    return ValidGroup(group) ? m_wanted[group] : 1;
}

int SnipeGroups::Wins(int group) const {
    return ValidGroup(group) ? m_wins[group] : 0;
}

std::vector<const GroupMember*> SnipeGroups::MembersOf(int group) const {
    std::vector<const GroupMember*> members;
    for (const GroupMember& member : m_members) {
        if (member.Group == group) {
            members.push_back(&member);
        }
    }
    std::stable_sort(members.begin(), members.end(),
                     [](const GroupMember* a, const GroupMember* b) { return Earlier(*a, *b); });
    return members;
}

std::vector<int> SnipeGroups::UsedGroups() const {
    std::vector<int> groups;
    for (int group = 1; group <= SnipeGroupCount; ++group) {
        if (!MembersOf(group).empty()) {
            groups.push_back(group);
        }
    }
    return groups;
}

bool SnipeGroups::Join(const std::string& itemNumber, int group, std::time_t endTime) {
    if (!ValidGroup(group)) {
        return false;
    }
    if (GroupMember* member = Find(itemNumber); member != nullptr && member->Group == group) {
        // Only the end time changes: a snipe already sent or cancelled does not become prepared
        // again by joining the same group twice.
        member->EndTime = endTime;
        return true;
    }
    Leave(itemNumber);
    // Checked before the new member is added, since afterwards the group would never look empty. A
    // wanted count set on a group without members is lost here, so SetWanted belongs after Join.
    if (MembersOf(group).empty()) {
        m_wins[group] = 0;
        m_wanted[group] = 1;
    }
    GroupMember member;
    member.ItemNumber = itemNumber;
    member.Group = group;
    member.EndTime = endTime;
    m_members.push_back(member);
    return true;
}

void SnipeGroups::Leave(const std::string& itemNumber) {
    const auto found = std::find_if(m_members.begin(), m_members.end(), [&](const GroupMember& m) {
        return m.ItemNumber == itemNumber;
    });
    if (found == m_members.end()) {
        return;
    }
    // Copied first, because erasing invalidates found.
    const int group = found->Group;
    m_members.erase(found);
    // The tally stays while members remain: a won auction deleted from the list still
    // counts against the rest.
    if (MembersOf(group).empty()) {
        m_wins[group] = 0;
        m_wanted[group] = 1;
    }
}

std::vector<std::string> SnipeGroups::SetWanted(int group, int wanted) {
    if (!ValidGroup(group) || !ValidWanted(wanted)) {
        return {};
    }
    m_wanted[group] = wanted;
    // Lowering 3 wanted to 2 with 2 wins completes the group at once. Raising the count later does
    // not bring cancelled snipes back.
    return Complete(group) ? CancelPrepared(group) : std::vector<std::string>{};
}

void SnipeGroups::SetEndTime(const std::string& itemNumber, std::time_t endTime) {
    if (GroupMember* member = Find(itemNumber)) {
        member->EndTime = endTime;
    }
}

bool SnipeGroups::Earlier(const GroupMember& a, const GroupMember& b) {
    if (a.EndTime != b.EndTime) {
        return a.EndTime < b.EndTime;
    }
    // Item numbers are unique among members, so two with the same end still have a fixed order.
    // Without the tie-break neither would wait for the other and both could win. The comparison is
    // by text: "10" comes before "9".
    return a.ItemNumber < b.ItemNumber;
}

GateDecision SnipeGroups::BeforeFiring(const std::string& itemNumber,
                                       std::int64_t msLeftOnArrival) const {
    GateDecision decision;
    const GroupMember* self = Member(itemNumber);
    if (self == nullptr) {
        return decision;
    }
    const int group = self->Group;
    if (Complete(group)) {
        decision.Gate = GroupGate::Cancel;
        return decision;
    }
    // The members whose win is still possible and not yet known. A prepared member that
    // ends later waits for this one instead.
    std::vector<const GroupMember*> undecided;
    for (const GroupMember* other : MembersOf(group)) {
        // Members with a known end are passed over: a win is already in the tally and a loss can
        // no longer fill the group.
        if (other == self || other->End != GroupEnd::Open) {
            continue;
        }
        const bool unknownReply = other->Snipe == GroupSnipe::Sent && !other->ReplyKnown;
        const bool notYetSent = other->Snipe == GroupSnipe::Prepared && Earlier(*other, *self);
        // Leading counts whatever the order of the ends, so a member that ends later can hold this
        // one back too. A sent snipe whose reply said outbid no longer counts.
        if (other->Leading || unknownReply || notYetSent) {
            undecided.push_back(other);
        }
    }
    // This member is needed unless the undecided ones could fill the group by themselves.
    const int stillWanted = Wanted(group) - Wins(group);
    // With 2 wanted and no wins, one undecided member leaves a place free (1 < 2) and this snipe
    // fires; two undecided ones hold it back. As the group is not complete, stillWanted is at
    // least 1, so undecided is not empty below.
    if (static_cast<int>(undecided.size()) < stillWanted) {
        return decision;
    }
    decision.WaitingFor = undecided.front()->ItemNumber; // the first to end decides first
    // 2000 ms left on arrival still waits, 1999 drops.
    decision.Gate = msLeftOnArrival >= GroupLatestArrivalMs ? GroupGate::Wait : GroupGate::Drop;
    return decision;
}

void SnipeGroups::NoteSent(const std::string& itemNumber) {
    if (GroupMember* member = Find(itemNumber)) {
        member->Snipe = GroupSnipe::Sent;
        // Until the outcome is noted, BeforeFiring counts this member as one that may still win.
        member->ReplyKnown = false;
    }
}

void SnipeGroups::NoteSnipeOutcome(const std::string& itemNumber, bool highBidder) {
    if (GroupMember* member = Find(itemNumber)) {
        member->ReplyKnown = true;
        member->Leading = highBidder;
    }
}

void SnipeGroups::NoteDropped(const std::string& itemNumber) {
    // Only a prepared snipe changes: a late call must not overwrite Sent, or BeforeFiring would
    // stop waiting for its reply.
    if (GroupMember* member = Find(itemNumber);
        member != nullptr && member->Snipe == GroupSnipe::Prepared) {
        member->Snipe = GroupSnipe::Dropped;
    }
}

void SnipeGroups::NoteCancelled(const std::string& itemNumber) {
    if (GroupMember* member = Find(itemNumber);
        member != nullptr && member->Snipe == GroupSnipe::Prepared) {
        member->Snipe = GroupSnipe::Cancelled;
    }
}

EndedRead SnipeGroups::NoteRead(const AuctionRecord& auction, std::time_t secondsLeft,
                                const char* userId) {
    EndedRead read;
    GroupMember* member = Find(auction.ItemNumber);
    if (member == nullptr) {
        return read;
    }
    read.Group = member->Group;
    // A negative end time leaves the one known before, which the group's order relies on.
    if (auction.EndTime >= 0) {
        member->EndTime = auction.EndTime;
    }
    const bool shownHigh =
        userId != nullptr && userId[0] != '\0' && std::strcmp(auction.HighBidder, userId) == 0;
    // End leaves Open only once, so reading the same ended page again cannot add a second win.
    if (member->End != GroupEnd::Open) {
        return read;
    }
    const AuctionEnd end = EndOf(auction, secondsLeft, userId);
    // Both must agree: when the time has run out but the page does not yet say so, the member
    // stays open and a later read settles it.
    if (end == AuctionEnd::Running || !PageShowsEnd(auction)) {
        // A running page says who leads now; the end is only what an ended page says.
        member->Leading = shownHigh || auction.UserStatus == UserRole::HighBidder;
        return read;
    }
    member->Leading = shownHigh;
    read.Counted = true;
    read.Won = end == AuctionEnd::Won;
    // Set before CancelPrepared, which passes over members that are no longer open, so the winner
    // is not cancelled with the rest.
    member->End = read.Won ? GroupEnd::Won : GroupEnd::Lost;
    if (read.Won) {
        ++m_wins[member->Group];
        if (Complete(member->Group)) {
            read.Cancelled = CancelPrepared(member->Group);
        }
    }
    return read;
}

std::vector<std::string> SnipeGroups::CancelPrepared(int group) {
    std::vector<std::string> cancelled;
    for (const GroupMember* member : MembersOf(group)) {
        if (member->Snipe == GroupSnipe::Prepared && member->End == GroupEnd::Open) {
            cancelled.push_back(member->ItemNumber);
        }
    }
    for (const std::string& item : cancelled) {
        // MembersOf gives read-only pointers, hence the second lookup to change the state.
        Find(item)->Snipe = GroupSnipe::Cancelled;
    }
    return cancelled;
}

std::vector<std::string> SnipeGroups::CloseEndings(const std::string& itemNumber,
                                                   int snipeOffsetSeconds) const {
    return CloseEndings(itemNumber,
                        [snipeOffsetSeconds](const std::string&) { return snipeOffsetSeconds; });
}

std::vector<std::string> SnipeGroups::CloseEndings(const std::string& itemNumber,
                                                   const LeadOfMember& leadOf) const {
    std::vector<std::string> close;
    const GroupMember* self = Member(itemNumber);
    if (self == nullptr) {
        return close;
    }
    for (const GroupMember* other : MembersOf(self->Group)) {
        // The later one waits for the earlier: its lead counts.
        const GroupMember* later = Earlier(*self, *other) ? other : self;
        // A later member with a lead of 5 gives a margin of 15: ends 14 seconds apart are close,
        // 15 are not. A negative lead counts as 0.
        const std::time_t margin =
            static_cast<std::time_t>(std::max(leadOf(later->ItemNumber), 0)) +
            GroupCloseEndMarginSeconds;
        if (other != self && other->Snipe == GroupSnipe::Prepared && other->End == GroupEnd::Open &&
            std::llabs(other->EndTime - self->EndTime) < margin) {
            close.push_back(other->ItemNumber);
        }
    }
    return close;
}

bool SnipeGroups::Restore(const GroupMember& member, int wanted) {
    if (!ValidGroup(member.Group) || !ValidWanted(wanted) || member.ItemNumber.empty() ||
        Member(member.ItemNumber) != nullptr) {
        return false;
    }
    // Never through Leave: a group left empty on the way would lose its tally.
    m_members.push_back(member);
    // The count given with the last restored member stands for the whole group, and nothing is
    // cancelled here even if the wins already reach it.
    m_wanted[member.Group] = wanted;
    return true;
}

bool SnipeGroups::RestoreWins(int group, int wins) {
    if (!ValidGroup(group) || wins < 0 || wins > MostWantedInGroup) {
        return false;
    }
    // With 2 wins held, a restored 1 leaves 2. The group may still be without members at this
    // point.
    m_wins[group] = std::max(m_wins[group], wins);
    return true;
}

// Belongs after all members are restored; run earlier, it would clear a tally whose members are
// still to come.
void SnipeGroups::ForgetEmptyGroups() {
    for (int group = 1; group <= SnipeGroupCount; ++group) {
        if (MembersOf(group).empty()) {
            m_wins[group] = 0;
            m_wanted[group] = 1;
        }
    }
}
