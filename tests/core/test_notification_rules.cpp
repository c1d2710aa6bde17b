#include "NotificationRules.h"
#include "NotificationTexts.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

AuctionRecord Auction(const char* title = "Brass compass") {
    AuctionRecord r;
    InitAuctionRecord(r);
    CopyField(r.ItemNumber, "100000001");
    CopyField(r.Title, title);
    r.EndTime = 1800000000;
    return r;
}

// A snipe in good order, 30 minutes before its end.
SnipeFacts Sound() {
    SnipeFacts f;
    f.secondsLeft = 1800;
    f.passwordSet = true;
    f.userIdSet = true;
    f.clockSynced = true;
    f.keyAge = 3600;
    return f;
}

using Risks = std::vector<SnipeRisk>;

} // namespace

TEST(SnipeRisks, EachCauseWhileThereIsTimeToAct) {
    struct Case {
        const char* name;
        void (*change)(SnipeFacts&);
        Risks expected;
    };
    const Case cases[] = {
        {"sound", [](SnipeFacts&) {}, {}},
        {"no password", [](SnipeFacts& f) { f.passwordSet = false; }, {SnipeRisk::NoPassword}},
        {"no user ID", [](SnipeFacts& f) { f.userIdSet = false; }, {SnipeRisk::NoUserId}},
        {"no sync", [](SnipeFacts& f) { f.clockSynced = false; }, {SnipeRisk::ClockNotSynced}},
        {"one failed read", [](SnipeFacts& f) { f.failedReads = 1; }, {}},
        {"two failed reads", [](SnipeFacts& f) { f.failedReads = 2; }, {SnipeRisk::PageUnreadable}},
        {"key a day old", [](SnipeFacts& f) { f.keyAge = 24 * 3600; }, {}},
        {"key older", [](SnipeFacts& f) { f.keyAge = 24 * 3600 + 1; }, {SnipeRisk::StaleBidKey}},
        {"key age unknown", [](SnipeFacts& f) { f.keyAge = -1; }, {}},
        {"exactly an hour",
         [](SnipeFacts& f) { f.secondsLeft = 3600, f.passwordSet = false; },
         {SnipeRisk::NoPassword}},
        {"more than an hour",
         [](SnipeFacts& f) { f.secondsLeft = 3601, f.passwordSet = false; },
         {}},
        {"right after the start",
         [](SnipeFacts& f) {
             f.secondsSinceStart = 5;
             f.passwordSet = f.userIdSet = f.clockSynced = false;
             f.failedReads = 2;
         },
         {SnipeRisk::PageUnreadable}},
        {"all at once",
         [](SnipeFacts& f) {
             f.passwordSet = f.userIdSet = f.clockSynced = false;
             f.failedReads = 3;
             f.keyAge = 90000;
         },
         {SnipeRisk::NoPassword, SnipeRisk::NoUserId, SnipeRisk::ClockNotSynced,
          SnipeRisk::PageUnreadable, SnipeRisk::StaleBidKey}},
        // Once the auction is over only a moment missed while away is news.
        {"ended while away",
         [](SnipeFacts& f) {
             f.secondsLeft = -30, f.endedBeforeAwake = true, f.passwordSet = false;
         },
         {SnipeRisk::MomentMissed}},
        {"ended while running", [](SnipeFacts& f) { f.secondsLeft = -30; }, {}},
        {"ended, clock unknown",
         [](SnipeFacts& f) {
             f.secondsLeft = -30, f.endedBeforeAwake = true, f.clockSynced = false;
         },
         {}},
    };
    for (const Case& c : cases) {
        SnipeFacts facts = Sound();
        c.change(facts);
        EXPECT_EQ(SnipeRisks(facts), c.expected) << c.name;
    }
}

TEST(AuctionEnd, WonOnlyAsHighBidderWithTheReserveMet) {
    AuctionRecord r = Auction();
    CopyField(r.HighBidder, "sniper");
    EXPECT_EQ(EndOf(r, 5, "sniper"), AuctionEnd::Running);
    EXPECT_EQ(EndOf(r, 0, "sniper"), AuctionEnd::Won);
    EXPECT_EQ(EndOf(r, -600, "someone"), AuctionEnd::Lost);
    r.ReserveState = 'n';
    EXPECT_EQ(EndOf(r, -600, "sniper"), AuctionEnd::Lost);
    r.ReserveState = 'y';
    CopyField(r.HighBidder, "");
    EXPECT_EQ(EndOf(r, -600, ""), AuctionEnd::Lost); // no user ID never wins an empty name
    r.EndTime = -1;
    EXPECT_EQ(EndOf(r, -600, "sniper"), AuctionEnd::Running); // end unknown
}

TEST(AuctionEnd, OnlyAuctionsTheUserTookPartIn) {
    AuctionRecord r = Auction();
    for (const UserRole status : {UserRole::NotInvolved, UserRole::Seller}) {
        r.UserStatus = status;
        EXPECT_FALSE(TookPart(r, false)) << status;
        EXPECT_TRUE(TookPart(r, true)) << status;
    }
    for (const UserRole status : {UserRole::HighBidder, UserRole::Outbid}) {
        r.UserStatus = status;
        EXPECT_TRUE(TookPart(r, false)) << status;
    }
}

TEST(NoticeLedger, OncePerAuctionAndKind) {
    NoticeLedger ledger;
    EXPECT_TRUE(ledger.FirstTime("100000001", SnipeRisk::NoPassword));
    EXPECT_FALSE(ledger.FirstTime("100000001", SnipeRisk::NoPassword));
    EXPECT_TRUE(ledger.FirstTime("100000001", SnipeRisk::ClockNotSynced));
    EXPECT_TRUE(ledger.FirstTime("100000002", SnipeRisk::NoPassword));
    EXPECT_TRUE(ledger.FirstTime("100000001", NoticeLedger::Kind::Over));
    EXPECT_FALSE(ledger.FirstTime("100000001", NoticeLedger::Kind::Over));
    EXPECT_TRUE(ledger.FirstTime("100000001", NoticeLedger::Kind::AlmostOver));
}

TEST(NotificationTexts, SummariesAndBodies) {
    using namespace NotificationTexts;
    const AuctionRecord r = Auction();
    const std::pair<std::string, std::string> cases[] = {
        {SnipeSentSummary(r), "Snipe sent: Brass compass (100000001)"},
        {BidPlacedSummary(r), "Bid placed: Brass compass (100000001)"},
        {OverSummary(AuctionEnd::Won, r), "Won: Brass compass (100000001)"},
        {OverSummary(AuctionEnd::Lost, r), "Lost: Brass compass (100000001)"},
        {AtRiskSummary(r), "Snipe at risk: Brass compass (100000001)"},
        {AlmostOverSummary(r), "Almost over: Brass compass (100000001)"},
        {AuctionLabel(Auction("")), "100000001"},
        // The maximum is never written as if it were the price.
        {OutcomeBody(AcceptOutcome::HighBidder, "12.00", "$3.00"),
         "You are the high bidder, with a maximum bid of $12.00. Current price $3.00 when last "
         "read."},
        {OutcomeBody(AcceptOutcome::HighBidder, "$12.00", "no bids"),
         "You are the high bidder, with a maximum bid of $12.00. No bids when last read."},
        {OutcomeBody(AcceptOutcome::HighBidder, "$12.00", ""),
         "You are the high bidder, with a maximum bid of $12.00."},
        {OutcomeBody(AcceptOutcome::Outbid, "$7.25", "$3.00"),
         "Outbid: your maximum bid of $7.25 was not enough."},
        {OutcomeBody(AcceptOutcome::AmountProblem, "7.25", "$8.00"),
         "Your maximum bid of $7.25 was refused: bid under the current asking price. Current "
         "price $8.00 when last read."},
        {OutcomeBody(AcceptOutcome::QuantityProblem, "7.25", ""),
         "Your maximum bid of $7.25 was refused: problem with bid quantity."},
        {OutcomeBody(AcceptOutcome::Ended, "7.25", ""),
         "Your maximum bid of $7.25 was refused: auction ended before bid submitted."},
        {OutcomeBody(AcceptOutcome::BadLogin, "7.25", ""),
         "Your maximum bid of $7.25 was refused: invalid password or username."},
        {OutcomeBody(AcceptOutcome::Unknown, "7.25", ""),
         "Your maximum bid of $7.25 was refused: unknown reason."},
        {ReplyLostBody("7.25"),
         "Your maximum bid of $7.25 was sent; the reply was lost, checking the item page."},
        {FinalPriceBody("$12.50"), "Final price $12.50."},
        {FinalPriceBody("no bids"), "No bids were placed."},
        // Never more time than is left: whole minutes, rounded down.
        {AlmostOverBody(1799), "Ends in 29 minutes."},
        {AlmostOverBody(146), "Ends in 2 minutes."},
        {AlmostOverBody(120), "Ends in 2 minutes."},
        {AlmostOverBody(119), "Ends in 1 minute."},
        {AlmostOverBody(60), "Ends in 1 minute."},
        {AlmostOverBody(59), "Ends in less than a minute."},
        {AlmostOverBody(1), "Ends in less than a minute."},
        {RiskBody({SnipeRisk::NoPassword, SnipeRisk::ClockNotSynced}),
         "No password is set. The site clock has not been synchronised."},
        {RiskBody(SnipeRisk::MomentMissed),
         "Its moment passed while the program was not running or the computer slept."},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(text, expected);
    }
}
