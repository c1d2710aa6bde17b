// Snipe groups in the session: a snipe put into a group (the window asks which), members
// leaving with their snipe or auction, and what a completed group or a member held back
// too long does (key dropped, snipe log, one notification). The rule itself is
// SnipeGroups (core), the words GroupTexts.
#include "GroupTexts.h"
#include "MonthlyLogs.h"
#include "SnipeLead.h"
#include "SnipeOutcomes.h"
#include "WatchSession.h"

#include <optional>

namespace {

// The bytes are taken as Latin-1, one character each, so UTF-8 text would come out garbled beyond
// ASCII. The length is passed along, so no terminating null is needed.
QString Text(const std::string& text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

// Group 0 takes the item out of its group; wanted 0 means no count was typed. Each refusal returns
// false before Join, so the groups are then unchanged.
bool WatchSession::SetSnipeGroup(const std::string& item, int group, int wanted) {
    // The list may have changed while the question was open.
    const int now = FindAuction(item.c_str());
    if (now < 0) {
        return false;
    }
    const GroupMember* member = m_groups.Member(item);
    if (group == 0) {
        LeaveSnipeGroup(item);
        RefreshRow(now);
        return true;
    }
    const bool sameGroup = member != nullptr && member->Group == group;
    // A member whose snipe is no longer prepared still passes when its own group is named again,
    // which lets the user change that group's wanted count.
    if (Auctions[now].SnipeScheduled != 1 && !sameGroup) {
        Tell(QStringLiteral("This snipe is no longer prepared: it can leave its "
                            "group but join no other."));
        return false;
    }
    const bool groupUsed = !m_groups.MembersOf(group).empty();
    // A typed count wins, then the count of a group in use, then 1. With wanted 0, a group that
    // wants 2 stays at 2 and an empty one starts at 1.
    const int want = wanted != 0 ? wanted : groupUsed ? m_groups.Wanted(group) : 1;
    // With 1 win and a count of 1 a newcomer is refused; typing 2 lets it in, as 1 >= 2 fails.
    // Present members skip this test, so they can lower the count to the wins already made.
    if (!sameGroup && groupUsed && m_groups.Wins(group) >= want) {
        Tell(QStringLiteral("Group %1 already has the %2 win(s) it wants. Type a "
                            "higher count after the group to add this snipe.")
                 .arg(group)
                 .arg(m_groups.Wins(group)));
        return false;
    }
    m_groups.Join(item, group, Auctions[now].EndTime);
    const std::vector<std::string> cancelled = m_groups.SetWanted(group, want);
    RefreshRow(now);
    if (!cancelled.empty()) {
        CancelForGroup(group, std::string(), cancelled);
    }
    WarnOfCloseEndings(item);
    return true;
}

// Runs after Join, since it reads the group and the snipe's state from m_groups. A member whose
// snipe is not Prepared gets no warning.
void WatchSession::WarnOfCloseEndings(const std::string& itemNumber) {
    const int group = m_groups.GroupOf(itemNumber);
    const GroupMember* self = m_groups.Member(itemNumber);
    if (self == nullptr || self->Snipe != GroupSnipe::Prepared) {
        return;
    }
    std::vector<AuctionRecord> close;
    const auto leadOf = [this](const std::string& item) {
        const int index = FindAuction(item.c_str());
        return index >= 0 ? LeadOf(Auctions[index], Settings.SnipeOffset) : Settings.SnipeOffset;
    };
    for (const std::string& other : m_groups.CloseEndings(itemNumber, leadOf)) {
        const int index = FindAuction(other.c_str());
        if (index >= 0) {
            close.push_back(Auctions[index]);
        }
    }
    if (!close.empty()) {
        Tell(Text(GroupTexts::CloseEndingsMessage(group, close, Settings.SnipeOffset)),
             QStringLiteral("lotsentry"), true);
    }
}

// Only the group's tally changes: a prepared snipe stays scheduled, and redrawing the row is left
// to the caller.
void WatchSession::LeaveSnipeGroup(const std::string& itemNumber) {
    m_groups.Leave(itemNumber);
}

void WatchSession::CancelForGroup(int group, const std::string& wonItem,
                                  const std::vector<std::string>& items) {
    const std::string logPath = SnipeLogPath();
    // Without a win just read, the wanted count was lowered to the wins: the first won.
    const std::string won = wonItem.empty() ? FirstWon(group) : wonItem;
    std::vector<AuctionRecord> cancelled;
    for (const std::string& item : items) {
        const int index = FindAuction(item.c_str());
        if (index < 0) {
            continue;
        }
        // Copied before the cancel changes the record, because the log entry and the notification
        // describe the snipe as it was.
        const AuctionRecord before = Auctions[index];
        // CancelSnipeCommand would not do here: it also takes the member out of the group and
        // records the outcome as Cancelled instead of GroupComplete.
        CancelSnipe(index); // the key is dropped: nothing can go out any more
        SetOutcome(item.c_str(), NotSentOutcome(OutcomeReason::GroupComplete));
        AppendToLogFile(logPath,
                        FormatSnipeEntry(before, GroupTexts::CancelledLogLine(
                                                     group, m_groups.Wanted(group), won.c_str())));
        cancelled.push_back(before);
    }
    if (cancelled.empty()) {
        return;
    }
    const AuctionRecord wonRecord = WatchedOrNamed(won);
    AnnounceGroup(wonRecord, GroupTexts::CompleteSummary(group, wonRecord),
                  GroupTexts::CompleteBody(cancelled));
}

// First in the order MembersOf gives, not by time of winning; empty when no member has won.
std::string WatchSession::FirstWon(int group) const {
    for (const GroupMember* member : m_groups.MembersOf(group)) {
        if (member->End == GroupEnd::Won) {
            return member->ItemNumber;
        }
    }
    return {};
}

// Returns a copy, so callers can word a message about an auction that has left the list: the
// record then carries just its number.
AuctionRecord WatchSession::WatchedOrNamed(const std::string& itemNumber) const {
    if (const int index = FindAuction(itemNumber.c_str()); index >= 0) {
        return Auctions[index];
    }
    AuctionRecord named;
    InitAuctionRecord(named);
    CopyField(named.ItemNumber, itemNumber);
    return named;
}

QString WatchSession::GroupLineOf(const char* itemNumber) const {
    return Text(GroupTexts::MemberText(m_groups, itemNumber));
}
