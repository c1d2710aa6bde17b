#include "OutcomeLine.h"
#include "OutcomeTexts.h"
#include "ScopedTimeZone.h"
#include "SettingsFileFormat.h"
#include "SnipeLead.h"
#include "SnipeOutcomes.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

SnipeOutcome Outcome(OutcomeReason reason) {
    SnipeOutcome o{};
    o.Reason = reason;
    return o;
}

SnipeOutcome Outbid(OutcomeReason reason, const char* price, const char* maximum) {
    SnipeOutcome o = Outcome(reason);
    CopyField(o.Price, price);
    CopyField(o.Maximum, maximum);
    return o;
}

SnipeOutcome Refused(SiteRefusal refusal) {
    SnipeOutcome o = Outcome(OutcomeReason::Refused);
    o.Refused = refusal;
    return o;
}

SnipeOutcome Late(std::int64_t sent, std::int64_t answered) {
    SnipeOutcome o = Outcome(OutcomeReason::ArrivedLate);
    o.SentMs = sent;
    o.AnsweredMs = answered;
    return o;
}

AuctionRecord Page(const char* highBidder, const char* price, char reserve = 'x') {
    AuctionRecord r;
    InitAuctionRecord(r);
    CopyField(r.ItemNumber, "123456789");
    CopyField(r.HighBidder, highBidder);
    CopyField(r.CurrentBid, price);
    r.ReserveState = reserve;
    r.EndTime = 1000;
    return r;
}

AuctionRecord Snipe(const char* item, std::time_t end, int lead = 0) {
    AuctionRecord r;
    InitAuctionRecord(r);
    CopyField(r.ItemNumber, item);
    CopyField(r.SnipeMaxBid, "30.00");
    CopyField(r.SnipeQuantity, "1");
    CopyField(r.BidKey, "KEY");
    r.SnipeScheduled = 1;
    r.SnipeLead = lead;
    r.EndTime = end;
    return r;
}

// ---- the buyer's words ----

struct WordCase {
    const char* name;
    SnipeOutcome outcome;
    std::string line;
};

class OutcomeWords : public ::testing::TestWithParam<WordCase> {};

TEST_P(OutcomeWords, TellEachReasonWithItsFacts) {
    EXPECT_EQ(OutcomeTexts::Line(GetParam().outcome), GetParam().line);
}

SnipeOutcome EarlierOpen() {
    return NotSentOutcome(OutcomeReason::EarlierOpen, "222222222");
}

INSTANTIATE_TEST_SUITE_P(
    Reasons, OutcomeWords,
    ::testing::Values(
        WordCase{"Won", Outbid(OutcomeReason::Won, "$31.00", ""), "Won at $31.00"},
        WordCase{"OutbidAtMoment", Outbid(OutcomeReason::OutbidAtMoment, "$31.00", "30.00"),
                 "Lost: outbid at $31.00; your maximum was $30.00 (a higher maximum was "
                 "already in place)"},
        WordCase{"OutbidLater", Outbid(OutcomeReason::OutbidLater, "$31.00", "30.00"),
                 "Lost: outbid at $31.00; your maximum was $30.00 (a later bid beat yours)"},
        WordCase{"OutbidNoMaximum", Outbid(OutcomeReason::OutbidLater, "$31.00", ""),
                 "Lost: outbid at $31.00 (a later bid beat yours)"},
        WordCase{"Reserve", Outcome(OutcomeReason::ReserveNotMet),
                 "Lost: the reserve price was not met"},
        WordCase{"Refused", Refused(SiteRefusal::Login),
                 "Refused by the site: invalid password or username"},
        WordCase{"RefusedAmount", Refused(SiteRefusal::Amount),
                 "Refused by the site: bid under the current asking price"},
        WordCase{"NoConnection", NotSentOutcome(OutcomeReason::NoConnection),
                 "Not sent: no connection to the site at the moment of the snipe"},
        WordCase{"NotRunning", NotSentOutcome(OutcomeReason::Missed, "", false),
                 "Not sent: lotsentry was not running at the moment of the snipe"},
        WordCase{"Asleep", NotSentOutcome(OutcomeReason::Missed, "", true),
                 "Not sent: this computer was asleep at the moment of the snipe"},
        WordCase{"GroupComplete", NotSentOutcome(OutcomeReason::GroupComplete),
                 "Not sent: its snipe group already had the wins it wanted"},
        WordCase{"EarlierOpen", EarlierOpen(),
                 "Not sent: the outcome of 222222222, earlier in its snipe group, was still "
                 "unknown"},
        WordCase{"Cancelled", NotSentOutcome(OutcomeReason::Cancelled),
                 "Not sent: you cancelled the snipe"},
        WordCase{"ReplyLost", UnknownOutcome(UnknownWhy::ReplyLost),
                 "Unknown: the site's reply was lost and the item page did not show your bid"},
        WordCase{"None", Outcome(OutcomeReason::None), ""}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(OutcomeWords, ArrivedLateGivesBothMomentsOnTheSiteClock) {
    ScopedTimeZone zone("UTC");
    // 2027-01-02 21:40:00 UTC is 1798580400.
    const std::string line = OutcomeTexts::Line(Late(1798580399950, 1798580400310));
    EXPECT_EQ(line, "Lost: the bid arrived after the end (sent 21:39:59.95, answered "
                    "21:40:00.31 on the site clock)");
}

TEST(OutcomeWords, NeverSentReasonsBeginNotSentAndOthersDoNot) {
    for (const SnipeOutcome& o :
         {NotSentOutcome(OutcomeReason::NoConnection), NotSentOutcome(OutcomeReason::Missed),
          NotSentOutcome(OutcomeReason::GroupComplete), EarlierOpen(),
          NotSentOutcome(OutcomeReason::Cancelled), UnknownOutcome(UnknownWhy::NotSynced),
          UnknownOutcome(UnknownWhy::TooLong)}) {
        EXPECT_TRUE(OutcomeTexts::NotSent(o));
        EXPECT_EQ(OutcomeTexts::Line(o).rfind("Not sent", 0), 0u) << OutcomeTexts::Line(o);
    }
    for (const SnipeOutcome& o :
         {Outbid(OutcomeReason::Won, "$1.00", ""), Refused(SiteRefusal::Amount),
          UnknownOutcome(UnknownWhy::Stopped), Late(1, 2)}) {
        EXPECT_FALSE(OutcomeTexts::NotSent(o));
        EXPECT_NE(OutcomeTexts::Line(o).rfind("Not sent", 0), 0u);
    }
}

// ---- ls.cfg ----

class OutcomeFieldsRoundTrip : public ::testing::TestWithParam<WordCase> {};

TEST_P(OutcomeFieldsRoundTrip, ReadsBackWhatItWrote) {
    const SnipeOutcome& written = GetParam().outcome;
    SnipeOutcome read{};
    const std::string fields = OutcomeFields(written);
    ASSERT_EQ(ReadOutcomeFields(fields, read), written.Reason != OutcomeReason::None) << fields;
    if (written.Reason != OutcomeReason::None) {
        EXPECT_TRUE(read == written) << fields;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Reasons, OutcomeFieldsRoundTrip,
    ::testing::Values(WordCase{"Won", Outbid(OutcomeReason::Won, "$31.00", ""), ""},
                      WordCase{"Leading", Outbid(OutcomeReason::Leading, "", "30.00"), ""},
                      WordCase{"Outbid",
                               Outbid(OutcomeReason::OutbidAtMoment, "GBP 31.00", "30.00"), ""},
                      WordCase{"OutbidLater", Outbid(OutcomeReason::OutbidLater, "", ""), ""},
                      WordCase{"Late", Late(1798580399950, 1798580400310), ""},
                      WordCase{"Refused", Refused(SiteRefusal::Quantity), ""},
                      WordCase{"Asleep", NotSentOutcome(OutcomeReason::Missed, "", true), ""},
                      WordCase{"EarlierOpen", EarlierOpen(), ""},
                      WordCase{"Cancelled", NotSentOutcome(OutcomeReason::Cancelled), ""},
                      WordCase{"Unknown", UnknownOutcome(UnknownWhy::EndNotRead), ""},
                      WordCase{"None", Outcome(OutcomeReason::None), ""}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(OutcomeFieldsRoundTrip, RefusesFieldsWithoutTheirFacts) {
    SnipeOutcome o = Refused(SiteRefusal::Amount);
    for (const char* fields : {"", "nonsense", "won", "outbid $1.00", "late 12", "late x 12",
                               "refused password", "missed", "unknown because", "earlieropen"}) {
        EXPECT_FALSE(ReadOutcomeFields(fields, o)) << fields;
    }
    EXPECT_TRUE(o == Refused(SiteRefusal::Amount));
}

TEST(SettingsFileOutcome, KeepsLeadAndOutcomeAmongTheAuctionsLines) {
    const std::string file = "1 12 1 1 1 0 1 10 0 0\r\n"
                             "5 111111111\tClock\r\n"
                             "6 3 1700000000 1\r\n"
                             "7 1\t30.00\tKEY\r\n"
                             "4 lead 2\r\n"
                             "5 222222222\tLamp\r\n"
                             "6 3 1700000100 0\r\n"
                             "4 outcome outbid $31.00 30.00\r\n";
    StoredSettings s = StartValues();
    ASSERT_TRUE(ReadSettingsText(file, s));
    ASSERT_EQ(s.AuctionCount, 2);
    EXPECT_EQ(s.Auctions[0].SnipeLead, 2);
    EXPECT_EQ(s.Auctions[0].Outcome.Reason, OutcomeReason::None);
    EXPECT_EQ(s.Auctions[1].SnipeLead, 0);
    EXPECT_EQ(OutcomeTexts::Line(s.Auctions[1].Outcome),
              "Lost: outbid at $31.00; your maximum was $30.00 (a higher maximum was already in "
              "place)");
    EXPECT_EQ(WriteSettingsText(s), file);
}

TEST(SettingsFileOutcome, LeadOutOfRangeOrWithoutSnipeIsSkipped) {
    for (const char* lead : {"0", "601", "4294967297", "-5", "x"}) {
        const std::string file = std::string("1 12 1 1 1 0 1 10 0\r\n5 111111111\tClock\r\n"
                                             "6 3 1700000000 1\r\n7 1\t30.00\tKEY\r\n4 lead ") +
                                 lead + "\r\n";
        StoredSettings s = StartValues();
        EXPECT_TRUE(ReadSettingsText(file, s));
        EXPECT_EQ(s.Auctions[0].SnipeLead, 0) << lead;
    }
    StoredSettings s = StartValues();
    ReadSettingsText("1 12 1 1 1 0 1 10 0\n5 111111111\tClock\n6 3 1700000000 0\n4 lead 5\n", s);
    EXPECT_EQ(s.Auctions[0].SnipeLead, 0);
}

TEST(SettingsFileOutcome, FileWithoutTheNewLinesIsWrittenBackUnchanged) {
    const std::string file = "1 12 1 1 1 0 1 25 1 -120\r\n"
                             "2 someuser\r\n"
                             "5 123456789\tVintage clock\r\n"
                             "6 3 1700000000 1\r\n"
                             "7 1\t$25.00\tKEY-abc\r\n"
                             "4 keytime 1699990000\r\n"
                             "5 987654321\tLamp\r\n"
                             "6 0 1700000500 0\r\n"
                             "4 endtold\r\n";
    StoredSettings s = StartValues();
    ASSERT_TRUE(ReadSettingsText(file, s));
    EXPECT_EQ(WriteSettingsText(s), file);
}

// ---- where the reasons come from ----

TEST(ReplyOutcome, EachReplyGivesItsReason) {
    SendFacts sent;
    sent.connected = true;
    sent.sentMs = 1000;
    sent.answeredMs = 1300;
    EXPECT_EQ(ReplyOutcome(AcceptOutcome::HighBidder, "30.00", sent).Reason,
              OutcomeReason::Leading);
    const SnipeOutcome outbid = ReplyOutcome(AcceptOutcome::Outbid, "30.00", sent);
    EXPECT_EQ(outbid.Reason, OutcomeReason::OutbidAtMoment);
    EXPECT_STREQ(outbid.Maximum, "30.00");
    EXPECT_TRUE(ReplyOutcome(AcceptOutcome::BadLogin, "30.00", sent) ==
                Refused(SiteRefusal::Login));
    EXPECT_TRUE(ReplyOutcome(AcceptOutcome::QuantityProblem, "30.00", sent) ==
                Refused(SiteRefusal::Quantity));
    EXPECT_TRUE(ReplyOutcome(AcceptOutcome::Ended, "30.00", sent) == Late(1000, 1300));
    EXPECT_EQ(ReplyOutcome(AcceptOutcome::Unknown, "30.00", sent).Why, UnknownWhy::ReplyLost);

    SendFacts never;
    EXPECT_EQ(ReplyOutcome(AcceptOutcome::Unknown, "30.00", never).Reason,
              OutcomeReason::NoConnection);
    never.stopped = true;
    EXPECT_EQ(ReplyOutcome(AcceptOutcome::Unknown, "30.00", never).Why, UnknownWhy::Stopped);
    never.tooLong = true;
    EXPECT_EQ(ReplyOutcome(AcceptOutcome::Unknown, "30.00", never).Why, UnknownWhy::TooLong);
}

TEST(EndedOutcome, ThePageAfterTheEndDecides) {
    const SnipeOutcome leading = Outbid(OutcomeReason::Leading, "", "30.00");
    const SnipeOutcome won = EndedOutcome(leading, Page("sniper", "$29.00"), "sniper", true);
    EXPECT_TRUE(won == Outbid(OutcomeReason::Won, "$29.00", ""));
    EXPECT_TRUE(EndedOutcome(leading, Page("rival", "$31.00"), "sniper", true) ==
                Outbid(OutcomeReason::OutbidLater, "$31.00", "30.00"));
    EXPECT_EQ(EndedOutcome(leading, Page("sniper", "$29.00", 'n'), "sniper", true).Reason,
              OutcomeReason::ReserveNotMet);
    const SnipeOutcome atMoment = Outbid(OutcomeReason::OutbidAtMoment, "", "30.00");
    EXPECT_TRUE(EndedOutcome(atMoment, Page("rival", "$31.00"), "sniper", true) ==
                Outbid(OutcomeReason::OutbidAtMoment, "$31.00", "30.00"));
    // A bid made elsewhere: outbid, no maximum known; not taking part leaves no reason.
    EXPECT_TRUE(EndedOutcome(Outcome(OutcomeReason::None), Page("rival", "$31.00"), "sniper",
                             true) == Outbid(OutcomeReason::OutbidLater, "$31.00", ""));
    EXPECT_EQ(
        EndedOutcome(Outcome(OutcomeReason::None), Page("rival", "$31.00"), "sniper", false).Reason,
        OutcomeReason::None);
    // What the snipe's own exchange settled stays, unless the user won by another bid.
    for (const SnipeOutcome& kept :
         {Refused(SiteRefusal::Login), NotSentOutcome(OutcomeReason::Missed), Late(1, 2),
          UnknownOutcome(UnknownWhy::ReplyLost)}) {
        EXPECT_TRUE(EndedOutcome(kept, Page("rival", "$31.00"), "sniper", true) == kept);
        EXPECT_EQ(EndedOutcome(kept, Page("sniper", "$31.00"), "sniper", true).Reason,
                  OutcomeReason::Won);
    }
    const SnipeOutcome unread = EndNotReadOutcome(leading);
    EXPECT_EQ(unread.Why, UnknownWhy::EndNotRead);
    EXPECT_TRUE(EndedOutcome(unread, Page("rival", "$31.00"), "sniper", true) ==
                Outbid(OutcomeReason::OutbidLater, "$31.00", "30.00"))
        << "a later read that shows the end settles it";
    EXPECT_TRUE(EndNotReadOutcome(atMoment) == atMoment);
}

TEST(MissedSnipes, TellNotRunningFromAsleep) {
    // Started at 1000, asleep from 1500 to 2000 (awake since 2000); now 2500.
    const AuctionRecord auctions[] = {Snipe("1", 900), Snipe("2", 1800), Snipe("3", 2200),
                                      Snipe("4", 2600), Snipe("5", 950)};
    AuctionRecord unsniped = Snipe("6", 900);
    unsniped.SnipeScheduled = 0;
    std::vector<AuctionRecord> all(std::begin(auctions), std::end(auctions));
    all.push_back(unsniped);
    const auto missed =
        MissedSnipes(all.data(), static_cast<int>(all.size()), 2500, 1000, 2000, 1000);
    ASSERT_EQ(missed.size(), 3u);
    EXPECT_EQ(missed[0].itemNumber, "1");
    EXPECT_FALSE(missed[0].outcome.Asleep);
    EXPECT_EQ(missed[1].itemNumber, "2");
    EXPECT_TRUE(missed[1].outcome.Asleep);
    EXPECT_EQ(missed[2].itemNumber, "5");
    // Passed while awake but before the first sync: it never fired, for want of the clock.
    const auto unsynced = MissedSnipes(auctions, 4, 2500, 1000, 2000, 2300);
    ASSERT_EQ(unsynced.size(), 3u);
    EXPECT_EQ(unsynced[2].outcome.Why, UnknownWhy::NotSynced);
    // Told once: a snipe already marked as missed is not found again.
    all[0].Outcome = missed[0].outcome;
    EXPECT_EQ(MissedSnipes(all.data(), static_cast<int>(all.size()), 2500, 1000, 2000, 1000).size(),
              2u);
    // Told once: a snipe already marked as missed is not found again.
    all[0].Outcome = missed[0].outcome;
    EXPECT_EQ(MissedSnipes(all.data(), static_cast<int>(all.size()), 2500, 1000, 2000, 1000).size(),
              2u);
}

TEST(SleepWarning, CountsSnipesDueWithinTwelveHoursAndNamesTheLastMoment) {
    ScopedTimeZone zone("UTC");
    const std::time_t now = 1798560000; // 16:00 UTC
    const AuctionRecord auctions[] = {
        Snipe("1", now + 3600, 2),             // due 16:59:58
        Snipe("2", now + 5 * 3600 + 2410, 10), // due 21:40:00 - 0:00:10 = 21:39:50
        Snipe("3", now + 13 * 3600),           // beyond the window
        Snipe("4", now - 10),                  // over
    };
    const DueSnipes due = SnipesDueWithin(auctions, 4, now, 25);
    EXPECT_EQ(due.count, 2);
    EXPECT_EQ(due.lastMoment, now + 5 * 3600 + 2400);
    EXPECT_EQ(SleepWarningText(due, due.lastMoment),
              "2 snipes are due before 21:41 and will not be sent while this computer sleeps");
    EXPECT_EQ(SleepWarningText({1, 0}, now + 5 * 3600 + 2399),
              "1 snipe is due before 21:40 and will not be sent while this computer sleeps");
}

TEST(SnipeLead, TypedLeadsInRangeOnly) {
    EXPECT_EQ(ReadLead("1"), 1);
    EXPECT_EQ(ReadLead(" 600 "), 600);
    for (const char* bad : {"", "0", "601", "-3", "2.5", "ten", "99999999"}) {
        EXPECT_FALSE(ReadLead(bad)) << bad;
    }
    AuctionRecord own = Snipe("1", 100, 2);
    EXPECT_EQ(LeadOf(own, 10), 2);
    own.SnipeLead = 0;
    EXPECT_EQ(LeadOf(own, 10), 10);
}

} // namespace
