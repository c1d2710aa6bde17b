// Bid Now on a QCoreApplication against lotsentry-site: every way it can end, in the bid
// dialog's words, with the requests each way sends, and a bid abandoned mid-way.
#include "BidDialogTexts.h"
#include "BidNow.h"
#include "SiteConfig.h"
#include "SiteProcess.h"

#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace {

// Runs BidNow against a local site process and compares what the callback reports with the
// requests the site counted, so both the words shown and the traffic sent are covered. The fixture
// builds a new site for each test, points the site configuration at it and opens one auction. A
// test then sets up rival bids or faults in the site, runs the bid and lets the event loop turn
// until the result arrives.
constexpr const char* Item = "100000001";

class BidNowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here keeps the test body from running, so no bid is made without a site
        // behind it.
        ASSERT_TRUE(site.Started());
        site.UseAsSite();
        // The times are offsets in seconds from now: the auction opened ten minutes ago and has
        // thirty left, so it takes bids throughout a test.
        site.CreateItem({{"item", Item},
                         {"title", "Brass compass"},
                         {"seller", "alice"},
                         {"first_bid", "5.00"},
                         {"starts_in", -600},
                         {"ends_in", 1800}});
    }
    void TearDown() override { SetSiteConfig(SiteConfig{}); }

    static BidValues Values(const char* amount, const char* quantity = "1") {
        return BidValues{Item, amount, quantity, "sniper", "s3cret&pw"};
    }
    // Run answers through the callback, so the event loop is turned here for up to 20 s. On a
    // timeout the failure is recorded and an empty optional returned, which callers must check
    // before they read it.
    std::optional<BidNow::Result> Bid(BidNow& bid) {
        std::optional<BidNow::Result> result;
        bid.Run([&](const BidNow::Result& r) { result = r; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 20000));
        return result;
    }

    SiteProcess site{R"({"users": [{"id": "sniper", "password": "s3cret&pw"},
                                   {"id": "alice", "password": "pw"},
                                   {"id": "bob", "password": "pw"}]})"};
};

TEST_F(BidNowTest, EndsAsTheSiteDecidesWithTheRequestsThatTakes) {
    using End = BidNow::End;
    // The rows share one site and build on each other, so their order matters. The sniper leads at
    // 12.00, bob's 40.00 then beats the 20.00, and 60.00 tops bob, which is why the item page can
    // still show a win after the reply is lost. Only that row reads the page.
    const struct {
        const char* name;
        std::function<void(SiteProcess&)> arrange;
        const char* amount;
        End end;
        AcceptOutcome outcome;
        // Not simply opposites: one of the two holds in each row here, but a bid that stays
        // unconfirmed has neither.
        bool taken;
        bool refused;
        const char* words;
        int acceptBids;
        int itemPages;
    } cases[] = {
        {"high bidder", [](SiteProcess&) {}, "12.00", End::Settled, AcceptOutcome::HighBidder, true,
         false, "Bid transaction complete: you are the high bidder!", 1, 0},
        {"outbid", [](SiteProcess& s) { s.PlaceBid("bob", Item, "40.00"); }, "20.00", End::Settled,
         AcceptOutcome::Outbid, true, false, "Bid transaction complete: someone has outbid you.", 1,
         0},
        {"taken, reply lost", [](SiteProcess& s) { s.AddFault("close", "AcceptBid"); }, "60.00",
         End::PageChecked, AcceptOutcome::HighBidder, true, false,
         "Bid transaction complete: you are the high bidder!", 1, 1},
        {"key refused", [](SiteProcess&) {}, "1.00", End::KeyRefused, AcceptOutcome::Unknown, false,
         true, "Problem with bid amount: bid too low", 0, 0},
        {"no connection", [](SiteProcess& s) { s.AddFault("refuse", "MakeBid"); }, "90.00",
         End::NoConnection, AcceptOutcome::Unknown, false, true,
         "Bid failed - unable to connect to server", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange(site);
        // The site's counts run on across rows, so differences are compared. They start after
        // arrange, which keeps its own requests out of them.
        const int acceptBefore = site.Requests("AcceptBid");
        const int pagesBefore = site.Requests("ViewItem");
        BidNow bid(Values(c.amount));
        const std::optional<BidNow::Result> result = Bid(bid);
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(result->end, c.end);
        EXPECT_EQ(result->outcome, c.outcome);
        EXPECT_EQ(result->taken, c.taken);
        EXPECT_EQ(result->refused, c.refused);
        EXPECT_EQ(result->message, c.words);
        EXPECT_EQ(site.Requests("AcceptBid") - acceptBefore, c.acceptBids);
        EXPECT_EQ(site.Requests("ViewItem") - pagesBefore, c.itemPages);
        EXPECT_EQ(bid.NextStep(), BidNow::Step::Done);
    }
}

// The reply is lost and the item page cannot be read: the bid may or may not stand.
TEST_F(BidNowTest, AnUnclearReplyTheItemPageCannotSettleIsToldAsUnconfirmed) {
    site.AddFault("close", "AcceptBid");
    site.AddFault("truncate", "ViewItem");
    BidNow bid(Values(" 9.00 "));
    ASSERT_FALSE(bid.Check());
    EXPECT_EQ(bid.Amount(), "9.00") << "in the form the site takes";
    const std::optional<BidNow::Result> result = Bid(bid);
    ASSERT_TRUE(result.has_value());
    // PageChecked tells which step came last, not that the page gave an answer; the outcome stays
    // Unknown.
    EXPECT_EQ(result->end, BidNow::End::PageChecked);
    EXPECT_FALSE(result->taken);
    EXPECT_FALSE(result->refused) << "the request went out";
    EXPECT_EQ(result->outcome, AcceptOutcome::Unknown);
    EXPECT_EQ(result->message, BidDialogTexts::UnconfirmedBidText().toStdString());
    EXPECT_EQ(site.Requests("ViewItem"), 1);
}

TEST_F(BidNowTest, ValuesThatCannotGoEndTheBidBeforeAnythingIsSent) {
    BidNow bid(Values("12."));
    bool answered = false;
    bid.Run([&](const BidNow::Result& result) {
        answered = true;
        EXPECT_EQ(result.end, BidNow::End::Refused);
        EXPECT_TRUE(result.refused);
        EXPECT_EQ(result.message, "The amount ends in a decimal point: give the cents after it, "
                                  "or leave the point out.");
    });
    // No event loop has turned since Run, so the callback must have been called inside it.
    EXPECT_TRUE(answered) << "told at once, from the call";
    EXPECT_EQ(site.Requests("MakeBid"), 0);
}

TEST_F(BidNowTest, DestroyedWhileTheSiteHoldsTheReplyItNeverAnswers) {
    site.AddFault("silent", "MakeBid", 1, {{"hold_ms", 300}});
    bool answered = false;
    {
        BidNow bid(Values("9.00"));
        bid.Run([&](const BidNow::Result&) { answered = true; });
    }
    // The second bid keeps the event loop turning, which gives a late answer to the destroyed bid
    // its chance to set the flag.
    BidNow next(Values("9.00"));
    ASSERT_TRUE(Bid(next).has_value());
    EXPECT_FALSE(answered);
}

} // namespace
