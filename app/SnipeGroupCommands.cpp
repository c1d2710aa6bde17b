// Snipe groups in the main window: the command that puts the selected snipe into a group,
// members leaving with their snipe or auction, and what a completed group or a member
// held back too long does (key dropped, snipe log, one notification). The rule itself is
// SnipeGroups (core), the words GroupTexts.
#include "AuctionStats.h"
#include "Dialogs.h"
#include "GroupTexts.h"
#include "MonthlyLogs.h"
#include "SnipeLead.h"

#include <QRegularExpression>
#include <optional>

namespace {

QString Text(const std::string& text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

struct GroupChoice {
    int group = 0;  // 0: out of its group
    int wanted = 0; // 0: as the group has it
};

// "" leaves the group, "G" joins group G, "G N" also sets its wanted count.
std::optional<GroupChoice> ReadGroupChoice(const QString& typed) {
    const QString text = typed.trimmed();
    if (text.isEmpty()) {
        return GroupChoice{};
    }
    static const QRegularExpression form(QStringLiteral("^([1-9])(?:\\s+([1-9]))?$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    GroupChoice choice;
    choice.group = match.captured(1).toInt();
    choice.wanted = match.hasCaptured(2) ? match.captured(2).toInt() : 0;
    return choice;
}

} // namespace

void AuctionStats::AssignSnipeGroup() {
    if (Collapsed) {
        return;
    }
    const int index = SelectedAuction();
    if (index < 0) {
        return;
    }
    const std::string item = Auctions[index].ItemNumber;
    const GroupMember* member = m_groups.Member(item);
    if (Auctions[index].SnipeScheduled != 1 && member == nullptr) {
        ShowMessage(this, QStringLiteral("Only a prepared snipe can join a group: set up a "
                                         "snipe on this auction first."));
        return;
    }
    QString prompt = QStringLiteral("Snipe group of auction %1: a group from 1 to 9, then how "
                                    "many of its auctions you want to win (1 to 9, 1 unless "
                                    "typed), e.g. \"1\" or \"1 2\". Empty takes the snipe out "
                                    "of its group.")
                         .arg(Text(item));
    // A member's dialog starts with what it has, so that a look and OK changes nothing.
    QString current;
    if (member != nullptr) {
        prompt += QStringLiteral("\nNow in group %1: wants %2, won %3.")
                      .arg(member->Group)
                      .arg(m_groups.Wanted(member->Group))
                      .arg(m_groups.Wins(member->Group));
        current = QStringLiteral("%1 %2").arg(member->Group).arg(m_groups.Wanted(member->Group));
    }
    std::optional<GroupChoice> choice;
    while (!choice) {
        const std::optional<QString> typed =
            AskText(this, QStringLiteral("lotsentry - snipe group"), prompt, 10, current);
        if (!typed) {
            return;
        }
        choice = ReadGroupChoice(*typed);
        if (!choice) {
            ShowMessage(this, QStringLiteral("Type a group from 1 to 9, and if you like a blank "
                                             "and the number of wins wanted from 1 to 9, such "
                                             "as \"1\" or \"1 2\"."));
        }
    }
    // The list may have changed while the dialog was open.
    const int now = FindAuction(item.c_str());
    if (now < 0) {
        return;
    }
    member = m_groups.Member(item);
    if (choice->group == 0) {
        LeaveSnipeGroup(item);
        RefreshRow(now);
        return;
    }
    const bool sameGroup = member != nullptr && member->Group == choice->group;
    if (Auctions[now].SnipeScheduled != 1 && !sameGroup) {
        ShowMessage(this, QStringLiteral("This snipe is no longer prepared: it can leave its "
                                         "group but join no other."));
        return;
    }
    const bool groupUsed = !m_groups.MembersOf(choice->group).empty();
    const int wanted = choice->wanted != 0 ? choice->wanted
                       : groupUsed         ? m_groups.Wanted(choice->group)
                                           : 1;
    if (!sameGroup && groupUsed && m_groups.Wins(choice->group) >= wanted) {
        ShowMessage(this, QStringLiteral("Group %1 already has the %2 win(s) it wants. Type a "
                                         "higher count after the group to add this snipe.")
                              .arg(choice->group)
                              .arg(m_groups.Wins(choice->group)));
        return;
    }
    m_groups.Join(item, choice->group, Auctions[now].EndTime);
    const std::vector<std::string> cancelled = m_groups.SetWanted(choice->group, wanted);
    RefreshRow(now);
    if (!cancelled.empty()) {
        CancelForGroup(choice->group, std::string(), cancelled);
    }
    WarnOfCloseEndings(item);
}

void AuctionStats::WarnOfCloseEndings(const std::string& itemNumber) {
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
        ShowMessage(this, Text(GroupTexts::CloseEndingsMessage(group, close, Settings.SnipeOffset)),
                    QStringLiteral("lotsentry"), true);
    }
}

void AuctionStats::LeaveSnipeGroup(const std::string& itemNumber) {
    m_groups.Leave(itemNumber);
}

void AuctionStats::CancelForGroup(int group, const std::string& wonItem,
                                  const std::vector<std::string>& items) {
    const std::string logPath = MonthlyLogPath("", "snipe", true);
    // Without a win just read, the wanted count was lowered to the wins: the first won.
    const std::string won = wonItem.empty() ? FirstWon(group) : wonItem;
    std::vector<AuctionRecord> cancelled;
    for (const std::string& item : items) {
        const int index = FindAuction(item.c_str());
        if (index < 0) {
            continue;
        }
        const AuctionRecord before = Auctions[index];
        CancelSnipe(index); // the key is dropped: nothing can go out any more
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

std::string AuctionStats::FirstWon(int group) const {
    for (const GroupMember* member : m_groups.MembersOf(group)) {
        if (member->End == GroupEnd::Won) {
            return member->ItemNumber;
        }
    }
    return {};
}

AuctionRecord AuctionStats::WatchedOrNamed(const std::string& itemNumber) const {
    if (const int index = FindAuction(itemNumber.c_str()); index >= 0) {
        return Auctions[index];
    }
    AuctionRecord named;
    InitAuctionRecord(named);
    CopyField(named.ItemNumber, itemNumber);
    return named;
}

QString AuctionStats::GroupLineOf(const char* itemNumber) const {
    return Text(GroupTexts::MemberText(m_groups, itemNumber));
}
