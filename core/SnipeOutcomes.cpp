#include "SnipeOutcomes.h"

#include "NotificationRules.h"
#include "NotificationTexts.h"
#include "OutcomeTexts.h"
#include "SnipeLead.h"

#include <cstdio>
#include <cstring>

SnipeOutcome ReplyOutcome(AcceptOutcome outcome, const char* maximum, const SendFacts& facts) {
    SnipeOutcome o{};
    switch (outcome) {
    case AcceptOutcome::HighBidder:
        o.Reason = OutcomeReason::Leading;
        break;
    case AcceptOutcome::Outbid:
        o.Reason = OutcomeReason::OutbidAtMoment;
        break;
    case AcceptOutcome::AmountProblem:
        o.Reason = OutcomeReason::Refused;
        o.Refused = SiteRefusal::Amount;
        break;
    case AcceptOutcome::QuantityProblem:
        o.Reason = OutcomeReason::Refused;
        o.Refused = SiteRefusal::Quantity;
        break;
    case AcceptOutcome::BadLogin:
        o.Reason = OutcomeReason::Refused;
        o.Refused = SiteRefusal::Login;
        break;
    case AcceptOutcome::Ended:
        o.Reason = OutcomeReason::ArrivedLate;
        o.SentMs = facts.sentMs;
        o.AnsweredMs = facts.answeredMs;
        break;
    case AcceptOutcome::Unknown:
        if (facts.tooLong) {
            return UnknownOutcome(UnknownWhy::TooLong);
        }
        if (!facts.connected && !facts.stopped) {
            return NotSentOutcome(OutcomeReason::NoConnection);
        }
        return UnknownOutcome(facts.stopped ? UnknownWhy::Stopped : UnknownWhy::ReplyLost);
    }
    if (o.Reason == OutcomeReason::Leading || o.Reason == OutcomeReason::OutbidAtMoment) {
        CopyField(o.Maximum, maximum != nullptr ? maximum : "");
    }
    return o;
}

SnipeOutcome NotSentOutcome(OutcomeReason reason, const char* earlier, bool asleep) {
    SnipeOutcome o{};
    o.Reason = reason;
    o.Asleep = reason == OutcomeReason::Missed && asleep;
    if (reason == OutcomeReason::EarlierOpen) {
        CopyField(o.Earlier, earlier != nullptr ? earlier : "");
    }
    return o;
}

SnipeOutcome UnknownOutcome(UnknownWhy why) {
    SnipeOutcome o{};
    o.Reason = OutcomeReason::Unknown;
    o.Why = why;
    return o;
}

SnipeOutcome EndedOutcome(const SnipeOutcome& before, const AuctionRecord& page, const char* userId,
                          bool tookPart) {
    const bool highBidder =
        userId != nullptr && userId[0] != '\0' && std::strcmp(page.HighBidder, userId) == 0;
    SnipeOutcome o = before;
    if (highBidder && page.ReserveState != 'n') {
        o = SnipeOutcome{};
        o.Reason = OutcomeReason::Won;
        CopyField(o.Price, page.CurrentBid);
        return o;
    }
    // A later read that shows the end settles what an unread end left open.
    const bool endUnread =
        before.Reason == OutcomeReason::Unknown && before.Why == UnknownWhy::EndNotRead;
    switch (endUnread ? OutcomeReason::Leading : before.Reason) {
    case OutcomeReason::None:
        if (!tookPart) {
            return before;
        }
        [[fallthrough]];
    case OutcomeReason::Leading:
    case OutcomeReason::OutbidAtMoment:
    case OutcomeReason::OutbidLater:
    case OutcomeReason::Won:
        if (highBidder) {
            o = SnipeOutcome{};
            o.Reason = OutcomeReason::ReserveNotMet;
            return o;
        }
        // The user's bid was taken at the moment (leading) or was never in the lead.
        if (endUnread || before.Reason == OutcomeReason::Leading ||
            before.Reason == OutcomeReason::None || before.Reason == OutcomeReason::Won) {
            o.Reason = OutcomeReason::OutbidLater;
            o.Why = UnknownWhy{};
        }
        CopyField(o.Price, page.CurrentBid);
        return o;
    default:
        return before; // refused, late, not sent or unknown: the page does not change it
    }
}

SnipeOutcome EndNotReadOutcome(const SnipeOutcome& before) {
    if (before.Reason != OutcomeReason::Leading) {
        return before;
    }
    SnipeOutcome o = before; // the maximum stays for a later read that shows the end
    o.Reason = OutcomeReason::Unknown;
    o.Why = UnknownWhy::EndNotRead;
    return o;
}

std::vector<MissedSnipe> MissedSnipes(const AuctionRecord* auctions, int count, std::time_t siteNow,
                                      std::time_t startedSite, std::time_t awakeSinceSite,
                                      std::time_t syncedSinceSite) {
    std::vector<MissedSnipe> missed;
    for (int i = 0; i < count; ++i) {
        const AuctionRecord& a = auctions[i];
        // Told once: a snipe marked missed keeps its reason.
        if (a.SnipeScheduled != 1 || a.EndTime <= 0 || a.EndTime > siteNow ||
            OutcomeTexts::NotSent(a.Outcome)) {
            continue;
        }
        SnipeOutcome outcome;
        if (a.EndTime <= startedSite) {
            outcome = NotSentOutcome(OutcomeReason::Missed, "", false);
        } else if (a.EndTime <= awakeSinceSite) {
            outcome = NotSentOutcome(OutcomeReason::Missed, "", true);
        } else if (a.EndTime <= syncedSinceSite) {
            outcome = UnknownOutcome(UnknownWhy::NotSynced);
        } else {
            continue;
        }
        missed.push_back({a.ItemNumber, outcome});
    }
    return missed;
}

DueSnipes SnipesDueWithin(const AuctionRecord* auctions, int count, std::time_t siteNow,
                          int snipeOffsetSeconds, std::time_t window) {
    DueSnipes due;
    for (int i = 0; i < count; ++i) {
        const AuctionRecord& a = auctions[i];
        if (a.SnipeScheduled != 1 || a.EndTime <= 0) {
            continue;
        }
        const std::time_t moment = a.EndTime - LeadOf(a, snipeOffsetSeconds);
        if (a.EndTime <= siteNow || moment > siteNow + window) {
            continue;
        }
        ++due.count;
        due.lastMoment = due.count == 1 || moment > due.lastMoment ? moment : due.lastMoment;
    }
    return due;
}

std::string SleepWarningText(const DueSnipes& due, std::time_t lastMomentLocal) {
    const std::time_t before = (lastMomentLocal / 60 + 1) * 60;
    std::tm local{};
    localtime_r(&before, &local);
    char clock[8];
    std::snprintf(clock, sizeof clock, "%02d:%02d", local.tm_hour % 24, local.tm_min % 60);
    return std::to_string(due.count) + (due.count == 1 ? " snipe is" : " snipes are") +
           " due before " + clock + " and will not be sent while this computer sleeps";
}

std::string MissedSummary(std::size_t count) {
    return count == 1 ? "1 snipe was not sent" : std::to_string(count) + " snipes were not sent";
}

std::string MissedBody(const std::vector<AuctionRecord>& missed) {
    std::string body;
    for (const AuctionRecord& a : missed) {
        if (!body.empty()) {
            body += '\n';
        }
        body += NotificationTexts::AuctionLabel(a) + ": " + OutcomeTexts::Line(a.Outcome) + ".";
    }
    return body;
}
