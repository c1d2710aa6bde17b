/*
 * Builds the wording about snipe groups as plain strings: a member's state line, snipe log lines,
 * and notification and message texts. MemberText looks its figures up in SnipeGroups, while the
 * other texts are put together from their arguments. Auctions in the notifications and the
 * close-endings message are named through NotificationTexts::AuctionLabel, so the same auction
 * reads alike in each.
 */
#include "GroupTexts.h"

#include "NotificationTexts.h"
#include "SnipeGroups.h"

namespace GroupTexts {

namespace {

std::string Plural(int count, const char* one, const char* many) {
    // The brackets are needed, as ?: binds weaker than +. 1 gives "1 win"; 0 and 2 give "0 wins"
    // and "2 wins".
    return std::to_string(count) + ' ' + (count == 1 ? one : many);
}

} // namespace

std::string MemberText(const SnipeGroups& groups, const std::string& itemNumber) {
    const GroupMember* member = groups.Member(itemNumber);
    // An item that is in no group gives an empty text, not an error.
    if (member == nullptr) {
        return {};
    }
    const std::string group = std::to_string(member->Group);
    const std::string wanted = std::to_string(groups.Wanted(member->Group));
    const std::string wins = std::to_string(groups.Wins(member->Group));
    // Both conditions count: a member whose auction has ended is reported by its result below,
    // even if its snipe still stands at Prepared.
    if (member->End == GroupEnd::Open && member->Snipe == GroupSnipe::Prepared) {
        return group + ", wants " + wanted + ", won " + wins;
    }
    // What remains when the auction is open and its snipe is neither prepared, cancelled nor
    // dropped. A known end is tested first and so outranks the snipe's state: a cancelled snipe in
    // a lost auction reads "lost".
    const char* state = "sent";
    if (member->End != GroupEnd::Open) {
        state = member->End == GroupEnd::Won ? "won" : "lost";
    } else if (member->Snipe == GroupSnipe::Cancelled) {
        state = "cancelled";
    } else if (member->Snipe == GroupSnipe::Dropped) {
        state = "not sent";
    }
    return group + ", won " + wins + "/" + wanted + ", " + state;
}

std::string CancelledLogLine(int group, int wanted, const char* wonItem) {
    return "\nSnipe cancelled: group " + std::to_string(group) + " has the " +
           Plural(wanted, "win", "wins") + " it wanted (won " + wonItem + "), nothing was sent.";
}

std::string NotSentLogLine(int group, const char* earlierItem) {
    return "\nSnipe not sent: outcome still unknown of " + std::string(earlierItem) +
           ", which ends earlier in group " + std::to_string(group) + ".";
}

std::string CompleteSummary(int group, const AuctionRecord& won) {
    return "Group " + std::to_string(group) + " complete: won " +
           NotificationTexts::AuctionLabel(won);
}

std::string CompleteBody(const std::vector<AuctionRecord>& cancelled) {
    if (cancelled.empty()) {
        return "No other snipe of the group was waiting.";
    }
    std::string body = "Snipes cancelled, nothing sent: ";
    for (std::size_t i = 0; i < cancelled.size(); ++i) {
        body += i > 0 ? ", " : "";
        body += NotificationTexts::AuctionLabel(cancelled[i]);
    }
    return body + ".";
}

std::string NotSentSummary(const AuctionRecord& auction) {
    return "Snipe not sent: " + NotificationTexts::AuctionLabel(auction);
}

std::string NotSentBody(int group, const AuctionRecord& earlier) {
    return "The outcome of " + NotificationTexts::AuctionLabel(earlier) +
           " was still unknown, and a win there would have completed group " +
           std::to_string(group) + ".";
}

std::string CloseEndingsMessage(int group, const std::vector<AuctionRecord>& close,
                                int snipeOffset) {
    // The sum comes first and its margin again in brackets, both from the same constant, so the
    // message keeps in step with it.
    std::string text =
        "This auction ends within " + std::to_string(snipeOffset + GroupCloseEndMarginSeconds) +
        " seconds (the snipe offset plus " + std::to_string(GroupCloseEndMarginSeconds) + ") of ";
    for (std::size_t i = 0; i < close.size(); ++i) {
        text += i > 0 ? ", " : "";
        text += NotificationTexts::AuctionLabel(close[i]);
    }
    text += " in group " + std::to_string(group) +
            ".\nThe later snipe waits for the earlier auction's outcome: it is sent only "
            "if that auction is lost in time, with 2 seconds or more left.";
    return text;
}

} // namespace GroupTexts
