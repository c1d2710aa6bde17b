// The snipe group command: the question that puts the selected snipe into a group. The
// session applies the answer (SnipeGroupMembers.cpp); the rule is SnipeGroups (core).
#include "AuctionStats.h"
#include "Dialogs.h"

#include <QRegularExpression>
#include <optional>

namespace {

// Reads each byte as one Latin-1 character, with the length taken from the string itself.
QString Text(const std::string& text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// A parsed answer from the dialog. Zero is free to act as a marker in both fields because the
// typed form accepts only digits from 1 to 9.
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
    // The blank between the digits is required: "1 2" gives group 1 and count 2, while "12", "0"
    // and "1 2 3" do not match and make the caller ask again.
    static const QRegularExpression form(QStringLiteral("^([1-9])(?:\\s+([1-9]))?$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    GroupChoice choice;
    choice.group = match.captured(1).toInt();
    // For "3" alone the second capture is missing, and the 0 leaves the count for AssignSnipeGroup
    // to settle.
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
    const WatchSession& session = *m_session;
    const SnipeGroups& groups = session.Groups();
    const std::string item = session.Auctions[index].ItemNumber;
    const GroupMember* member = groups.Member(item);
    if (session.Auctions[index].SnipeScheduled != 1 && member == nullptr) {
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
                      .arg(groups.Wanted(member->Group))
                      .arg(groups.Wins(member->Group));
        current = QStringLiteral("%1 %2").arg(member->Group).arg(groups.Wanted(member->Group));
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
    m_session->SetSnipeGroup(item, choice->group, choice->wanted);
}
