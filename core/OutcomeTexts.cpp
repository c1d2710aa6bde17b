/*
 * Puts a snipe outcome into one sentence for the user and sorts outcomes into sent or not, final
 * or not. Line picks the sentence by reason and hands the longer cases to Outbid, RefusalWords and
 * UnknownLine; amounts go through NotificationTexts::SiteAmount and times through SiteMoment.
 * NotSent and Final judge the reason itself and not the sentence, so a new reason has to be
 * considered in all three.
 */
#include "OutcomeTexts.h"

#include "NotificationTexts.h"

#include <cstdio>
#include <cstring>
#include <ctime>

namespace OutcomeTexts {

namespace {

template <std::size_t N> std::string Field(const char (&text)[N]) {
    return std::string(text, strnlen(text, N));
}

// Either amount may be empty, and its part is then left out. With price "31.00" and maximum
// "30.00" the line reads "Lost: outbid at $31.00; your maximum was $30.00 (a later bid beat
// yours)".
std::string Outbid(const SnipeOutcome& o, const char* how) {
    std::string line = "Lost: outbid";
    const std::string price = Field(o.Price);
    if (!price.empty()) {
        line += " at " + NotificationTexts::SiteAmount(price);
    }
    const std::string maximum = Field(o.Maximum);
    if (!maximum.empty()) {
        line += "; your maximum was " + NotificationTexts::SiteAmount(maximum);
    }
    return line + " (" + how + ")";
}

// The three reasons are worded as in SnipeOutcomeText, without its prefix, so the log and this
// line agree.
const char* RefusalWords(SiteRefusal refusal) {
    switch (refusal) {
    case SiteRefusal::Amount:
        return "bid under the current asking price";
    case SiteRefusal::Quantity:
        return "problem with bid quantity";
    case SiteRefusal::Login:
        return "invalid password or username";
    }
    return "refused";
}

// TooLong and NotSynced begin with "Not sent" although their reason is Unknown, because no bid
// left the program; NotSent names the same two and has to stay in step with this wording.
std::string UnknownLine(const SnipeOutcome& o) {
    switch (o.Why) {
    case UnknownWhy::ReplyLost:
        return "Unknown: the site's reply was lost and the item page did not show your bid";
    case UnknownWhy::EndNotRead:
        return "Unknown: your bid was taken, but the item page could not be read after the end";
    case UnknownWhy::Stopped:
        return "Unknown: lotsentry ended before the site replied to the bid";
    case UnknownWhy::TooLong:
        return "Not sent: the bid request was too long to send";
    case UnknownWhy::NotSynced:
        return "Not sent: the site clock was not synchronised when the moment came";
    }
    return "Unknown";
}

} // namespace

std::string SiteMoment(std::int64_t siteMs) {
    // Rounds down for negative times too, where plain division would round towards zero: -1 gives
    // second -1, not 0. The remainder below therefore stays between 0 and 999.
    const std::time_t seconds =
        static_cast<std::time_t>(siteMs >= 0 ? siteMs / 1000 : (siteMs - 999) / 1000);
    // Milliseconds are cut, not rounded, to hundredths: 1767389999950 leaves 950 ms and shows
    // ".95". Rounding could give 100, which does not fit two digits.
    const int hundredths =
        static_cast<int>((siteMs - static_cast<std::int64_t>(seconds) * 1000) / 10);
    // The time of day is shown in this computer's time zone, though the moment itself was taken on
    // the site's clock. localtime_r fills the caller's own struct and so shares no static buffer
    // with other threads.
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d.%02d", local.tm_hour, local.tm_min,
                  local.tm_sec, hundredths);
    return text;
}

std::string Line(const SnipeOutcome& o) {
    switch (o.Reason) {
    // The empty text means that there is nothing to tell; FormatEndedEntry then leaves out its
    // "Outcome" line.
    case OutcomeReason::None:
        return {};
    case OutcomeReason::Leading: {
        const std::string maximum = Field(o.Maximum);
        return maximum.empty() ? "Leading: your bid was taken; the end decides"
                               : "Leading: your bid of " + NotificationTexts::SiteAmount(maximum) +
                                     " was taken; the end decides";
    }
    case OutcomeReason::Won: {
        const std::string price = Field(o.Price);
        return price.empty() ? "Won" : "Won at " + NotificationTexts::SiteAmount(price);
    }
    case OutcomeReason::OutbidAtMoment:
        return Outbid(o, "a higher maximum was already in place");
    case OutcomeReason::OutbidLater:
        return Outbid(o, "a later bid beat yours");
    case OutcomeReason::ReserveNotMet:
        return "Lost: the reserve price was not met";
    case OutcomeReason::ArrivedLate:
        return "Lost: the bid arrived after the end (sent " + SiteMoment(o.SentMs) + ", answered " +
               SiteMoment(o.AnsweredMs) + " on the site clock)";
    case OutcomeReason::Refused:
        return std::string("Refused by the site: ") + RefusalWords(o.Refused);
    case OutcomeReason::NoConnection:
        return "Not sent: no connection to the site at the moment of the snipe";
    case OutcomeReason::Missed:
        return o.Asleep ? "Not sent: this computer was asleep at the moment of the snipe"
                        : "Not sent: lotsentry was not running at the moment of the snipe";
    case OutcomeReason::GroupComplete:
        return "Not sent: its snipe group already had the wins it wanted";
    case OutcomeReason::EarlierOpen: {
        const std::string earlier = Field(o.Earlier);
        return "Not sent: the outcome of " +
               (earlier.empty() ? std::string("an earlier member") : earlier) +
               ", earlier in its snipe group, was still unknown";
    }
    case OutcomeReason::Cancelled:
        return "Not sent: you cancelled the snipe";
    case OutcomeReason::Unknown:
        return UnknownLine(o);
    }
    return {};
}

bool NotSent(const SnipeOutcome& o) {
    switch (o.Reason) {
    case OutcomeReason::NoConnection:
    case OutcomeReason::Missed:
    case OutcomeReason::GroupComplete:
    case OutcomeReason::EarlierOpen:
    case OutcomeReason::Cancelled:
        return true;
    // Unknown covers both kinds: with a lost reply, an unread end or a stopped program the bid may
    // have reached the site, so only the two causes that held it back count as not sent.
    case OutcomeReason::Unknown:
        return o.Why == UnknownWhy::TooLong || o.Why == UnknownWhy::NotSynced;
    default:
        return false;
    }
}

bool Final(const SnipeOutcome& o) {
    // Leading is provisional, since a later bid can still win before the end, and None is no
    // outcome yet. Every other reason counts as final, Unknown included.
    return o.Reason != OutcomeReason::None && o.Reason != OutcomeReason::Leading;
}

} // namespace OutcomeTexts
