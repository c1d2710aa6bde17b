#include "SnipeGroups.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

constexpr std::time_t End = 1800000000;
const char* const User = "sniper";

// Three members of group 1 ending a minute apart: a, b, c.
class GroupRule : public ::testing::Test {
protected:
    // No wanted count is set, so it is one and a single win completes the group.
    void SetUp() override {
        groups.Join("a", 1, End);
        groups.Join("b", 1, End + 60);
        groups.Join("c", 1, End + 120);
    }

    // The member's item page after its end: the user as high bidder or someone else.
    static AuctionRecord EndedPage(const char* item, const char* highBidder, char reserve = 'x',
                                   std::time_t end = End) {
        // The reserve letters are 'x' for no reserve, 'y' for met and 'n' for not met; with 'n'
        // the high bidder has not won.
        AuctionRecord r;
        InitAuctionRecord(r);
        CopyField(r.ItemNumber, item);
        CopyField(r.HighBidder, highBidder);
        // Without this text a read does not count, even when the clock is already past the end.
        CopyField(r.TimeLeftText, "Auction has ended.");
        r.ReserveState = reserve;
        r.EndTime = end;
        return r;
    }

    // The default of 20 s is well before the latest arrival, so a member that has to hold back
    // answers Wait and not Drop.
    GroupGate Gate(const char* item, std::int64_t ms = 20000) const {
        return groups.BeforeFiring(item, ms).Gate;
    }

    SnipeGroups groups;
};

using Items = std::vector<std::string>;

} // namespace

TEST_F(GroupRule, AWinCompletesTheGroupAndCancelsThePreparedRestOnce) {
    groups.NoteSent("a");
    groups.NoteSnipeOutcome("a", false);
    EndedRead lost = groups.NoteRead(EndedPage("a", "bob"), -2, User);
    EXPECT_TRUE(lost.Counted);
    EXPECT_FALSE(lost.Won);
    EXPECT_TRUE(lost.Cancelled.empty());
    EXPECT_EQ(groups.Wins(1), 0);
    EXPECT_EQ(Gate("b"), GroupGate::Fire) << "a loss leaves the group as it was";

    groups.NoteSent("b");
    groups.NoteSnipeOutcome("b", true);
    const EndedRead won = groups.NoteRead(EndedPage("b", User, 'x', End + 60), -2, User);
    EXPECT_TRUE(won.Counted);
    EXPECT_TRUE(won.Won);
    // Only c is still prepared. The snipe of a has been sent already, so there is nothing left to
    // cancel there.
    EXPECT_EQ(won.Cancelled, Items{"c"});
    EXPECT_EQ(groups.Member("c")->Snipe, GroupSnipe::Cancelled);
    EXPECT_EQ(Gate("c"), GroupGate::Cancel);

    // The same page read again (the minute update) counts nothing more.
    const EndedRead again = groups.NoteRead(EndedPage("b", User, 'x', End + 60), -70, User);
    // Each member's end counts once. Without that, every later read of the won page would raise
    // the tally again.
    EXPECT_FALSE(again.Counted);
    EXPECT_EQ(groups.Wins(1), 1);
}

// The win test is the "Won:" notification's: high bidder of an ended auction whose
// reserve was not left unmet, read from a page that shows the end.
TEST_F(GroupRule, WhatCountsAsAWin) {
    struct Case {
        const char* name;
        const char* highBidder;
        char reserve;
        std::time_t secondsLeft;
        bool pageShowsEnd;
        bool counted;
        bool won;
    };
    const Case cases[] = {
        {"won, no reserve", User, 'x', -3, true, true, true},
        {"won, reserve met", User, 'y', -3, true, true, true},
        {"high bidder, reserve not met", User, 'n', -3, true, true, false},
        {"someone else", "bob", 'x', -3, true, true, false},
        {"still running", User, 'x', 5, false, false, false},
        {"our clock past the end, page not yet", User, 'x', -1, false, false, false},
    };
    for (const Case& c : cases) {
        // A new group for each case, because a win left over from the case before would spoil the
        // tally.
        SnipeGroups one;
        one.Join("a", 1, End);
        AuctionRecord page = EndedPage("a", c.highBidder, c.reserve);
        if (!c.pageShowsEnd) {
            CopyField(page.TimeLeftText, "5 secs");
        }
        const EndedRead read = one.NoteRead(page, c.secondsLeft, User);
        EXPECT_EQ(read.Counted, c.counted) << c.name;
        EXPECT_EQ(read.Won, c.won) << c.name;
        EXPECT_EQ(one.Wins(1), c.won ? 1 : 0) << c.name;
    }
}

// A later member at its moment, against the state of the earlier member a.
TEST_F(GroupRule, TheLaterMemberWaitsOnlyWhileAWinBeforeItIsPossible) {
    struct Case {
        const char* name;
        void (*earlier)(SnipeGroups&);
        GroupGate gate;
    };
    const Case cases[] = {
        {"a not yet sent", [](SnipeGroups&) {}, GroupGate::Wait},
        {"a sent, no reply yet", [](SnipeGroups& g) { g.NoteSent("a"); }, GroupGate::Wait},
        {"a's reply: high bidder",
         [](SnipeGroups& g) {
             g.NoteSent("a");
             g.NoteSnipeOutcome("a", true);
         },
         GroupGate::Wait},
        {"a's reply: outbid",
         [](SnipeGroups& g) {
             g.NoteSent("a");
             g.NoteSnipeOutcome("a", false);
         },
         GroupGate::Fire},
        {"a dropped, user not leading", [](SnipeGroups& g) { g.NoteDropped("a"); },
         GroupGate::Fire},
        {"a read as lost", [](SnipeGroups& g) { g.NoteRead(EndedPage("a", "bob"), -1, User); },
         GroupGate::Fire},
    };
    for (const Case& c : cases) {
        SnipeGroups g;
        g.Join("a", 1, End);
        // The ends are 3 s apart: when b has 5000 ms left, a still has 2 s to run, which is just
        // when waiting matters.
        g.Join("b", 1, End + 3);
        c.earlier(g);
        EXPECT_EQ(g.BeforeFiring("b", 5000).Gate, c.gate) << c.name;
        if (c.gate == GroupGate::Wait) {
            EXPECT_EQ(g.BeforeFiring("b", 5000).WaitingFor, "a") << c.name;
            // The wait ends where the bid could no longer reach the site 2 s before the end.
            EXPECT_EQ(g.BeforeFiring("b", GroupLatestArrivalMs).Gate, GroupGate::Wait) << c.name;
            // The limit itself is still in time; one millisecond less turns Wait into Drop.
            EXPECT_EQ(g.BeforeFiring("b", GroupLatestArrivalMs - 1).Gate, GroupGate::Drop)
                << c.name;
        }
        // The earlier member never waits for the later one.
        if (g.Member("a")->Snipe == GroupSnipe::Prepared) {
            EXPECT_EQ(g.BeforeFiring("a", 5000).Gate, GroupGate::Fire) << c.name;
        }
    }
}

// A member waits when the wins so far plus the undecided members before it could reach the wanted
// count. For b that is 0 + 1, less than 2, so it fires. For c it is 0 + 2 at first and 1 + 1 after
// a's win, so it waits; once b is outbid it is 1 + 0 and c fires.
TEST_F(GroupRule, AGroupThatWantsTwoWaitsOnlyWhenTheUndecidedCouldFillIt) {
    EXPECT_TRUE(groups.SetWanted(1, 2).empty());
    groups.NoteSent("a");
    groups.NoteSnipeOutcome("a", true);
    EXPECT_EQ(Gate("b"), GroupGate::Fire) << "one possible win cannot fill two";
    groups.NoteSent("b");
    EXPECT_EQ(Gate("c"), GroupGate::Wait) << "a and b could both be won";

    EXPECT_TRUE(groups.NoteRead(EndedPage("a", User), -1, User).Cancelled.empty());
    EXPECT_EQ(groups.Wins(1), 1);
    EXPECT_EQ(Gate("c"), GroupGate::Wait) << "b's win would complete the group";
    groups.NoteSnipeOutcome("b", false);
    EXPECT_EQ(Gate("c"), GroupGate::Fire);
    groups.NoteSent("c");
    const EndedRead second = groups.NoteRead(EndedPage("c", User, 'x', End + 120), -1, User);
    EXPECT_TRUE(second.Won);
    EXPECT_EQ(groups.Wins(1), 2);
}

TEST_F(GroupRule, LoweringTheWantedCountToTheWinsCancelsThePreparedMembers) {
    // With three wanted, a's win leaves b and c prepared, so there is something to cancel when the
    // count drops to 1.
    groups.SetWanted(1, 3);
    groups.NoteSent("a");
    groups.NoteRead(EndedPage("a", User), -1, User);
    EXPECT_EQ(groups.SetWanted(1, 1), (Items{"b", "c"}));
    EXPECT_EQ(Gate("b"), GroupGate::Cancel);
    // A refused count returns an empty list, just like an accepted one that cancels nothing.
    // Wanted tells the two apart.
    EXPECT_TRUE(groups.SetWanted(1, 0).empty()) << "out of range";
    EXPECT_TRUE(groups.SetWanted(1, 10).empty());
    EXPECT_EQ(groups.Wanted(1), 1);
}

// The win of a must go on counting after a has left, or the group would buy one too many. When the
// last member leaves, the tally returns to 0 and the wanted count to 1, so the number can be used
// afresh.
TEST_F(GroupRule, LeavingKeepsTheTallyUntilTheGroupIsEmpty) {
    groups.SetWanted(1, 2);
    groups.NoteRead(EndedPage("a", User), -1, User);
    groups.Leave("a"); // the won auction deleted from the list
    EXPECT_EQ(groups.Wins(1), 1);
    EXPECT_EQ(groups.GroupOf("a"), 0);
    groups.Leave("b");
    groups.Leave("c");
    EXPECT_EQ(groups.Wins(1), 0);
    EXPECT_EQ(groups.Wanted(1), 1);
    EXPECT_TRUE(groups.UsedGroups().empty());
}

TEST_F(GroupRule, JoiningMovesBetweenGroupsAndChecksTheNumber) {
    EXPECT_FALSE(groups.Join("d", 0, End));
    EXPECT_FALSE(groups.Join("d", 10, End));
    // Joining a second group takes b out of the first, where a and c remain.
    EXPECT_TRUE(groups.Join("b", 2, End + 60));
    EXPECT_EQ(groups.GroupOf("b"), 2);
    EXPECT_EQ(groups.MembersOf(1).size(), 2u);
    EXPECT_EQ(groups.UsedGroups(), (std::vector<int>{1, 2}));
    // Another group is not held back by a: b fires on its own.
    EXPECT_EQ(Gate("b"), GroupGate::Fire);
}

// x2 joined first and still has to wait, so joining early gives no precedence. If both waited for
// each other, neither would be sent in time.
TEST_F(GroupRule, EqualEndsWaitInOneOrderOnly) {
    SnipeGroups g;
    g.Join("x2", 3, End);
    g.Join("x1", 3, End);
    EXPECT_EQ(g.BeforeFiring("x1", 9000).Gate, GroupGate::Fire);
    EXPECT_EQ(g.BeforeFiring("x2", 9000).Gate, GroupGate::Wait);
}

TEST_F(GroupRule, CloseEndingsAreThoseWithinTheOffsetAndTenSeconds) {
    SnipeGroups g;
    g.Join("a", 1, End);
    g.Join("b", 1, End + 34);
    g.Join("c", 1, End + 35);
    g.Join("d", 2, End + 1);
    EXPECT_EQ(g.CloseEndings("a", 25), Items{"b"});
    EXPECT_EQ(g.CloseEndings("b", 25), (Items{"a", "c"}));
    EXPECT_TRUE(g.CloseEndings("d", 25).empty());
    EXPECT_TRUE(g.CloseEndings("none", 25).empty());
    // With leads of their own: b's 2 s leaves it apart from a; c's 30 s brings c close to
    // both, as the later member's lead counts.
    const auto leads = [](const std::string& item) { return item == "c" ? 30 : 2; };
    EXPECT_EQ(g.CloseEndings("a", leads), Items{"c"});
    EXPECT_EQ(g.CloseEndings("b", leads), Items{"c"});
}

TEST_F(GroupRule, RestoredMembersAndTallyDecideAsBefore) {
    SnipeGroups g;
    GroupMember won{"a", 4, End, GroupSnipe::Sent, GroupEnd::Won, true, true};
    GroupMember open{"b", 4, End + 60, GroupSnipe::Prepared, GroupEnd::Open, false, false};
    g.Restore(won, 2);
    g.Restore(open, 2);
    // Restoring a won member does not raise the tally, so it is set separately. One win of two
    // leaves b free to fire.
    g.RestoreWins(4, 1);
    EXPECT_EQ(g.Wanted(4), 2);
    EXPECT_EQ(g.BeforeFiring("b", 9000).Gate, GroupGate::Fire);
    // A win read after the restart completes the group.
    SnipeGroups h;
    // Saved after sending but before the end was read. The page still counts when it is read 600 s
    // late, and as one win is wanted, b is cancelled.
    h.Restore(GroupMember{"a", 4, End, GroupSnipe::Sent, GroupEnd::Open, true, true}, 1);
    h.Restore(open, 1);
    const EndedRead read = h.NoteRead(EndedPage("a", User), -600, User);
    EXPECT_EQ(read.Cancelled, Items{"b"});
}
