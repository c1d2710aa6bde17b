// A snipe prepared without the bid dialog, on a QCoreApplication against lotsentry-site:
// the key MakeBid gives, the site's refusals in the dialog's words, the checks that send
// nothing, and a request that is abandoned or never answered.
#include "AcceptBidResult.h"
#include "EventWait.h"
#include "SiteConfig.h"
#include "SiteProcess.h"
#include "SiteRequests.h"
#include "SnipePreparation.h"
#include "UnusedPort.h"

#include <QTest>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace {

// One fixed number is enough: the fixture starts a site of its own for each test, so it cannot
// clash with an earlier item.
constexpr const char* Item = "100000001";

class SnipePreparationTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(site.Started());
        site.UseAsSite();
        site.CreateItem({{"item", Item},
                         {"title", "Brass compass"},
                         {"seller", "alice"},
                         {"first_bid", "5.00"},
                         {"starts_in", -600},
                         {"ends_in", 1800}});
    }
    // The configuration is global and would go on pointing at this test's site after that has
    // stopped.
    void TearDown() override { SetSiteConfig(SiteConfig{}); }

    // The defaults make a bid that can go out as far as login and quantity are concerned, so a
    // test names only what it wants to be wrong.
    static BidValues Values(const char* amount, const char* quantity = "1",
                            std::string userId = "sniper", std::string password = "s3cret&pw") {
        return BidValues{Item, amount, quantity, std::move(userId), std::move(password)};
    }
    // Starts the preparation and waits for its result; nullopt when it was refused at once.
    std::optional<SnipePreparation::Result> Prepare(SnipePreparation& preparation) {
        std::optional<SnipePreparation::Result> result;
        refusedAtOnce = preparation.Start([&](const SnipePreparation::Result& r) { result = r; });
        if (refusedAtOnce) {
            return std::nullopt;
        }
        EXPECT_TRUE(preparation.Pending()) << "Start returns before the site answers";
        EXPECT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 20000));
        EXPECT_FALSE(preparation.Pending());
        return result;
    }
    // Gives a fixed word for a prepared snipe instead of throwing as std::get would, so a failed
    // check can still print what came back.
    static std::string Words(const SnipePreparation::Result& result) {
        const auto* refusal = std::get_if<SnipeRefusal>(&result);
        return refusal != nullptr ? refusal->text.toStdString() : "<prepared>";
    }

    SiteProcess site{R"({"users": [{"id": "sniper", "password": "s3cret&pw"},
                                   {"id": "alice", "password": "pw"}]})"};
    std::optional<SnipeRefusal> refusedAtOnce;
};

TEST_F(SnipePreparationTest, GivesTheSnipeWithTheKeyThatTheSiteAcceptsForIt) {
    // The blanks, the dollar sign and the thousands comma must all go: " $1,012.50 " becomes
    // "1012.50".
    SnipePreparation preparation(Values(" $1,012.50 "));
    const std::optional<SnipePreparation::Result> result = Prepare(preparation);
    ASSERT_TRUE(result.has_value());
    const auto* snipe = std::get_if<PreparedSnipe>(&*result);
    ASSERT_NE(snipe, nullptr) << Words(*result);
    EXPECT_EQ(snipe->itemNumber, Item);
    EXPECT_EQ(snipe->amount, "1012.50") << "in the form the site takes";
    EXPECT_EQ(snipe->quantity, "1");
    ASSERT_FALSE(snipe->key.empty());
    EXPECT_EQ(site.Requests("MakeBid"), 1);
    EXPECT_EQ(site.Requests("AcceptBid"), 0) << "preparing never bids";

    // The key is the one the site bound to this amount: AcceptBid takes it.
    TGetHtml accept(
        AcceptBidPath(Item, snipe->key, "sniper", "s3cret&pw", snipe->amount, "1").c_str(),
        PrimaryServer);
    accept.Start();
    WaitHandlingEvents(accept, WaitOptions{});
    const AcceptBidResult read = ReadAcceptBidResult(accept.FetchStatus, accept.Reply);
    EXPECT_EQ(read.reading, AcceptBidReading::Settled);
    EXPECT_EQ(read.outcome, AcceptOutcome::HighBidder);
}

TEST_F(SnipePreparationTest, TheSitesRefusalComesBackInTheBidDialogsWords) {
    // 1.00 is below the first bid of 5.00. In the second case 9.00 clears it, so the quantity is
    // all that can be refused.
    const struct {
        const char* amount;
        const char* quantity;
        const char* words;
    } cases[] = {
        {"1.00", "1", "Problem with bid amount: bid too low"},
        {"9.00", "4", "Problem with quantity amount"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words);
        SnipePreparation preparation(Values(c.amount, c.quantity));
        const std::optional<SnipePreparation::Result> result = Prepare(preparation);
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(Words(*result), c.words);
        // The kind tells a refusal by the site from one by the local checks, which the words alone
        // do not.
        EXPECT_EQ(std::get<SnipeRefusal>(*result).kind, SnipeRefusal::Kind::Site);
    }
}

TEST_F(SnipePreparationTest, ValuesThatCannotGoAreRefusedBeforeAnythingIsSent) {
    // A percent sign takes three characters once escaped, so 75 of them make 225. User ID and
    // password together come to 450, over the limit of 399 before the rest of the path is counted.
    const std::string percents(75, '%');
    const struct {
        BidValues values;
        SnipeRefusal::Kind kind;
        const char* words;
    } cases[] = {
        {Values("12."), SnipeRefusal::Kind::Amount,
         "The amount ends in a decimal point: give the cents after it, or leave the point out."},
        {Values(""), SnipeRefusal::Kind::Amount, "Enter your maximum bid, for example 12.50."},
        {Values("9.00", "1", percents, percents), SnipeRefusal::Kind::TooLong,
         "The snipe was not scheduled: its bid request would be longer than the 399 characters "
         "that can be sent. Each special character of the user ID and the password counts three "
         "times; a shorter user ID or password would fit."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words);
        SnipePreparation preparation(BidValues(c.values));
        EXPECT_FALSE(Prepare(preparation).has_value());
        ASSERT_TRUE(refusedAtOnce.has_value());
        EXPECT_EQ(refusedAtOnce->kind, c.kind);
        EXPECT_EQ(refusedAtOnce->text.toStdString(), c.words);
        EXPECT_FALSE(preparation.Pending());
    }
    // Counted after all the cases, so a request from any one of them would show.
    EXPECT_EQ(site.Requests("MakeBid"), 0);
}

TEST_F(SnipePreparationTest, ASiteThatCannotBeReachedIsToldAsTheDialogTellsIt) {
    site.AddFault("refuse", "MakeBid");
    SnipePreparation refused(Values("9.00"));
    std::optional<SnipePreparation::Result> result = Prepare(refused);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(Words(*result), "Bid failed - unable to connect to server");
    EXPECT_EQ(std::get<SnipeRefusal>(*result).kind, SnipeRefusal::Kind::NoConnection);

    // The second way to be unreachable: instead of a fault on a running site, a port where nothing
    // listens. Both must end in the same kind of refusal.
    const UnusedPort nobody;
    SiteConfig config;
    config.primary.port = nobody.Port();
    SetSiteConfig(config);
    SnipePreparation unreachable(Values("9.00"));
    result = Prepare(unreachable);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(std::get<SnipeRefusal>(*result).kind, SnipeRefusal::Kind::NoConnection);
}

TEST_F(SnipePreparationTest, DestroyedWhileTheSiteHoldsTheReplyItNeverAnswers) {
    // One MakeBid is held for 300 ms, long enough for the preparation to be destroyed while it
    // still waits.
    site.AddFault("silent", "MakeBid", 1, {{"hold_ms", 300}});
    bool answered = false;
    {
        // Destroyed at the end of this block with its request under way. answered is declared
        // outside, so a late callback would still have a valid variable to set and the test would
        // see it.
        SnipePreparation preparation(Values("9.00"));
        ASSERT_FALSE(preparation.Start([&](const SnipePreparation::Result&) { answered = true; }));
    }
    // A later preparation's answer arrives after the abandoned one would have.
    SnipePreparation next(Values("9.00"));
    // Waiting for this one runs the event loop, which gives a leftover callback of the first
    // preparation its chance to arrive.
    ASSERT_TRUE(Prepare(next).has_value());
    EXPECT_FALSE(answered);
}

} // namespace
