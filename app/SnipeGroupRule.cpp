// Snipe groups at work: the gate a member's snipe passes just before it goes out, what its
// reply and its ended item page tell the group, and the members waiting at the gate asked
// again as soon as an outcome arrives. The rule is SnipeGroups (core).
#include "AuctionStats.h"
#include "TimeFormats.h"

bool AuctionStats::GroupLetsFire(int index) {
    const AuctionRecord& auction = Auctions[index];
    const std::string item = auction.ItemNumber;
    const GateDecision decision = m_groups.BeforeFiring(item, MsLeft(auction));
    switch (decision.Gate) {
    case GroupGate::Fire:
        m_groups.NoteSent(item);
        return true;
    case GroupGate::Wait:
        return false;
    case GroupGate::Drop:
        DropGroupSnipe(index, decision.WaitingFor);
        return false;
    case GroupGate::Cancel:
        CancelForGroup(m_groups.GroupOf(item), std::string(), {item});
        return false;
    }
    return true;
}

void AuctionStats::GroupSnipeSettled(const char* itemNumber, int outcome) {
    if (m_groups.GroupOf(itemNumber) == 0) {
        return;
    }
    // Outcome 7 leaves it open: only the ended page can tell.
    if (outcome >= 1 && outcome <= 6) {
        m_groups.NoteSnipeOutcome(itemNumber, outcome == 1);
        RetryHeldGroupSnipes();
    }
}

void AuctionStats::GroupMemberRead(const AuctionRecord& auction) {
    if (m_groups.GroupOf(auction.ItemNumber) == 0) {
        return;
    }
    const EndedRead read =
        m_groups.NoteRead(auction, SecondsLeft(auction.EndTime, ClockOffset), UserId);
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

void AuctionStats::RetryHeldGroupSnipes() {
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
