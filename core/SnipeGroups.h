#pragma once

#include "AuctionRecord.h"
#include "NotificationRules.h"

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

// Snipe groups: "win N of these". A prepared snipe may belong to one of nine groups, each
// with a wanted count. The promise: never more wins than wanted, and no member given up
// while the group can still be won. Plain rules, no clock and no site: the caller tells
// what happened (a snipe sent, its reply, an item page read) and asks what to do.

constexpr int SnipeGroupCount = 9;   // groups 1 to 9
constexpr int MostWantedInGroup = 9; // a wanted count of 1 to 9
// A member held back for an earlier one is still sent while it reaches the site this
// long before its own end; later it is dropped.
constexpr std::int64_t GroupLatestArrivalMs = 2000;
// Members that end closer together than the snipe offset plus this cannot learn each
// other's outcome in time: the user is told when putting them together.
constexpr std::time_t GroupCloseEndMarginSeconds = 10;

// What became of a member's own snipe.
enum class GroupSnipe : char {
    Prepared,  // waiting for its moment
    Sent,      // its AcceptBid went out
    Cancelled, // the group was complete before its moment: nothing was sent
    Dropped,   // an earlier member's outcome was still unknown at its last moment
};

// What the member's ended item page said; Open until a page showing the end is read.
enum class GroupEnd : char { Open, Won, Lost };

struct GroupMember {
    std::string ItemNumber;
    int Group = 0;
    std::time_t EndTime = 0;
    GroupSnipe Snipe = GroupSnipe::Prepared;
    GroupEnd End = GroupEnd::Open;
    bool Leading = false;    // the user is its high bidder, as last heard
    bool ReplyKnown = false; // a sent snipe's reply (or its settling) told its outcome
};

// Before a member's snipe goes out.
enum class GroupGate {
    Fire,
    Wait,   // an earlier member may still complete the group: ask again soon
    Drop,   // it would still be waiting at its last moment: "outcome still unknown"
    Cancel, // the group is complete
};

struct GateDecision {
    GroupGate Gate = GroupGate::Fire;
    std::string WaitingFor; // Wait and Drop: the earlier member whose outcome is awaited
};

// What an ended read changed.
struct EndedRead {
    bool Counted = false; // the first page of this member that showed its end
    bool Won = false;
    int Group = 0;
    // The group is complete now: these members' snipes are cancelled (none sent).
    std::vector<std::string> Cancelled;
};

// The item page shows the auction as over (the "Time left" line of an ended auction).
bool PageShowsEnd(const AuctionRecord& auction);

class SnipeGroups {
public:
    static bool ValidGroup(int group) { return group >= 1 && group <= SnipeGroupCount; }
    static bool ValidWanted(int wanted) { return wanted >= 1 && wanted <= MostWantedInGroup; }

    // 0 when the auction is in no group.
    int GroupOf(const std::string& itemNumber) const;
    const GroupMember* Member(const std::string& itemNumber) const;
    int Wanted(int group) const;
    int Wins(int group) const;
    bool Complete(int group) const { return Wins(group) >= Wanted(group); }
    std::vector<const GroupMember*> MembersOf(int group) const;
    const std::vector<GroupMember>& Members() const { return m_members; }
    // Groups with at least one member, in ascending order.
    std::vector<int> UsedGroups() const;

    // Puts a prepared snipe into group (moving it out of any other) with its end time; a
    // member of the same group stays as it is, and a group without members starts afresh.
    // False for a group out of range.
    bool Join(const std::string& itemNumber, int group, std::time_t endTime);
    // Takes the auction out of its group; a group left without members starts afresh
    // (no wins, one wanted).
    void Leave(const std::string& itemNumber);
    // The wanted count; when the wins already reach it, the prepared members left are
    // cancelled and named. Nothing for values out of range.
    std::vector<std::string> SetWanted(int group, int wanted);
    void SetEndTime(const std::string& itemNumber, std::time_t endTime);

    // Before the member's snipe is sent, msLeftOnArrival being the site-clock time that
    // would be left before its end when the bid reaches the site. It waits while an
    // earlier open member of its group may still be won: the user leads there, or that
    // member's snipe has not told its outcome yet.
    GateDecision BeforeFiring(const std::string& itemNumber, std::int64_t msLeftOnArrival) const;
    void NoteSent(const std::string& itemNumber);
    // The reply (or the page that settled it): whether the user became the high bidder.
    void NoteSnipeOutcome(const std::string& itemNumber, bool highBidder);
    void NoteDropped(const std::string& itemNumber);
    // The group was complete when the member's moment came.
    void NoteCancelled(const std::string& itemNumber);
    // Any read of the member's item page. A page that shows the end counts once, as a win
    // when EndOf (the "Won:" notification's test) says so; a win that completes the group
    // cancels its prepared members.
    EndedRead NoteRead(const AuctionRecord& auction, std::time_t secondsLeft, const char* userId);

    // The other prepared, open members of the auction's group whose end lies within
    // offset + GroupCloseEndMarginSeconds of its end.
    std::vector<std::string> CloseEndings(const std::string& itemNumber,
                                          int snipeOffsetSeconds) const;
    // The same with each snipe's own lead: two members are close when the later one's
    // lead plus GroupCloseEndMarginSeconds exceeds the time between their ends.
    using LeadOfMember = std::function<int(const std::string& itemNumber)>;
    std::vector<std::string> CloseEndings(const std::string& itemNumber,
                                          const LeadOfMember& leadOf) const;

    // Restoring from ls.cfg: a member as it was stored, and the group's tally. Restore
    // refuses values out of range and an auction that is a member already; RestoreWins
    // refuses values out of range and never lowers a tally. False when refused.
    bool Restore(const GroupMember& member, int wanted);
    bool RestoreWins(int group, int wins);
    // Groups without members start afresh (no wins, one wanted).
    void ForgetEmptyGroups();

private:
    GroupMember* Find(const std::string& itemNumber);
    // Ends before other in the group's order (end time, then item number).
    static bool Earlier(const GroupMember& a, const GroupMember& b);
    std::vector<std::string> CancelPrepared(int group);

    std::vector<GroupMember> m_members;
    int m_wanted[SnipeGroupCount + 1] = {0, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    int m_wins[SnipeGroupCount + 1] = {};
};
