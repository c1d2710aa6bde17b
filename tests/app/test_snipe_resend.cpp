// A snipe whose reply is lost is sent again with the same key while time allows, and the
// item page decides what a lost or unreadable reply left open; Bid Now asks the same page.
// Everything runs against the real sandbox site, which refuses a used key.
#include "ProgramIds.h"
#include "SiteWindowSuites.h"
#include "TGetHtml.h"

#include <QLabel>

namespace {

class SnipeResendTest : public SnipeSiteTest {
protected:
    void TearDown() override {
        TGetHtml::SetReceiveTimeoutMs(30000);
        SnipeSiteTest::TearDown();
    }

    std::string FreshItem() {
        const std::string item = std::to_string(200000000 + ++m_items);
        CreateItem(1800, "alice", {{"item", item}, {"title", "Lot " + item}});
        Watch(item);
        return item;
    }

    std::string LastOutcome() const {
        const std::vector<std::string> lines = LogLines();
        return lines.size() >= 2 ? lines[lines.size() - 2] : std::string();
    }

private:
    int m_items = 0;
};

const std::string Success = "Snipe was a success, you were the high bidder";

TEST_F(SnipeResendTest, ALostReplyIsSentAgainWithTheSameKeyAndTheSiteHoldsOneBid) {
    Sync();
    TGetHtml::SetReceiveTimeoutMs(1000);
    struct Case {
        const char* mode;
        int count;
        nlohmann::json extra;
        std::int64_t msLeft;
        int faultsLeft; // unused faults: sends that never happened
    } cases[] = {
        // The site takes the first, then the reply is lost; the resend's key is used.
        {"refuse", 1, nlohmann::json::object(), 20000, 0},
        {"close", 1, nlohmann::json::object(), 20000, 0},
        {"silent", 1, {{"hold_ms", 2500}}, 20000, 0},
        {"garble", 1, {{"bytes", 40}}, 20000, 0},
        // The first send never reached the site: the resend is the one that bids, and
        // its reply settles the snipe.
        {"drop", 1, nlohmann::json::object(), 20000, 0},
        {"drop", 2, nlohmann::json::object(), 20000, 0},
        // Three sends at most; the page then names the sniper.
        {"refuse", 4, nlohmann::json::object(), 20000, 1},
        // Under 2 s left: no resend.
        {"refuse", 3, nlohmann::json::object(), 1900, 2},
        // The site answered but cut short: it had the request, so it is not sent again.
        {"truncate", 2, {{"bytes", 300}}, 20000, 1},
    };
    for (const Case& c : cases) {
        const std::string item = FreshItem();
        PrepareSnipe(item.c_str(), "9.00");
        site->AddFault(c.mode, "AcceptBid", c.count, c.extra);
        SetMsLeft(item.c_str(), c.msLeft);
        window->Session().TimerTick(Timer::Clock);
        EXPECT_TRUE(window->Session().SnipeInFlight(item.c_str())) << c.mode;
        SettleSnipes();
        EXPECT_EQ(PendingFaults(), c.faultsLeft) << c.mode << " x" << c.count;
        site->ClearFaults();
        EXPECT_EQ(BiddersOf(item.c_str()), std::vector<std::string>{User}) << c.mode;
        EXPECT_EQ(LastOutcome(), Success) << c.mode << " x" << c.count;
        EXPECT_EQ(Record(item.c_str()).UserStatus, UserRole::HighBidder);
    }
    EXPECT_EQ(window->Session().BidItemCount, static_cast<int>(std::size(cases)));
    EXPECT_FALSE(window->Session().SnipePending);
}

TEST_F(SnipeResendTest, ARefusedResendIsNotTakenAtItsWordWhenAnEarlierSendWasLost) {
    Sync();
    const std::string item = FreshItem();
    PrepareSnipe(item.c_str(), "9.00");
    site->AddFault("close", "AcceptBid"); // the site takes the first send; its reply is lost
    SetSecondsLeft(item.c_str(), 20);
    window->Session().TimerTick(Timer::Clock);
    ASSERT_TRUE(window->Session().SnipeInFlight(item.c_str()));
    // The resend is refused for its login, a clear answer; the first send still stands.
    CopyField(window->Session().Password, "no-longer-right");
    SettleSnipes();
    CopyField(window->Session().Password, UserPassword);
    EXPECT_EQ(PendingFaults(), 0);
    EXPECT_EQ(BiddersOf(item), std::vector<std::string>{User});
    EXPECT_EQ(LastOutcome(), Success);
    EXPECT_EQ(window->Session().BidItemCount, 1);
}

TEST_F(SnipeResendTest, TheItemPageDecidesAndIsReadAgainAfterTheEndWhenItCouldNotBe) {
    Sync();
    // Someone bids more: the lost snipe reached the site but is not the high bid.
    const std::string outbid = FreshItem();
    PrepareSnipe(outbid.c_str(), "9.00");
    site->PlaceBid("bob", outbid, "30.00");
    site->AddFault("close", "AcceptBid");
    SetSecondsLeft(outbid.c_str(), 20);
    window->Session().TimerTick(Timer::Clock);
    SetSecondsLeft(outbid.c_str(), -10); // the reply comes back after our end
    SettleSnipes();
    EXPECT_EQ(LastOutcome(), "Snipe failed: unknown reason.");
    EXPECT_EQ(window->Session().BidItemCount, 0);

    // The page cannot be read right after the lost reply, but can after the end.
    const std::string unread = FreshItem();
    PrepareSnipe(unread.c_str(), "9.00");
    site->AddFault("close", "AcceptBid");
    site->AddFault("refuse", "ViewItem");
    SetMsLeft(unread.c_str(), 1500);
    window->Session().TimerTick(Timer::Clock);
    SetMsLeft(unread.c_str(), -1000);
    SettleSnipes();
    EXPECT_EQ(PendingFaults(), 0);
    EXPECT_EQ(LastOutcome(), Success);
    EXPECT_EQ(LogLines().size(), 8u);
}

TEST_F(SnipeResendTest, BidNowWithAnUnclearReplySaysItIsCheckingAndTheItemPageDecides) {
    struct Case {
        const char* what;
        bool outbidFirst;
        QString told;
        int bidItems;
    } cases[] = {
        {"taken", false, QStringLiteral("Bid transaction complete: you are the high bidder!"), 1},
        {"not shown as high bidder", true,
         QStringLiteral("The site's reply was lost or unreadable, and the item page does not "
                        "show you as the high bidder. Check the auction on the site."),
         1},
    };
    for (const Case& c : cases) {
        const std::string item = FreshItem();
        if (c.outbidFirst) {
            site->PlaceBid("bob", item, "30.00");
        }
        window->List->SetSelectedIndex(window->Session().FindAuction(item.c_str()));
        window->DispatchCommand(Command::OpenBidDialog);
        ASSERT_TRUE(ActiveBidDialog);
        const QPointer<TMakeBid> dialog = ActiveBidDialog;
        dialog->findChild<QLineEdit*>(QStringLiteral("amount"))->setText(QStringLiteral("9.00"));
        site->AddFault("truncate", "AcceptBid", 1, {{"bytes", 300}});
        dialogs.shown.clear();
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("bidNow")),
                          Qt::LeftButton);
        // The page is read without a wait on the stack: the dialog says so meanwhile.
        if (dialog) {
            EXPECT_TRUE(dialog->findChild<QLabel*>(QStringLiteral("currentBid"))
                            ->text()
                            .contains(QStringLiteral("Checking the outcome")))
                << c.what;
        }
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return dialog.isNull() || !dialog->isVisible(); }, 20000));
        QCoreApplication::sendPostedEvents(window.get());
        QCoreApplication::sendPostedEvents(&window->Session());
        EXPECT_EQ(dialogs.texts(), QStringList{c.told}) << c.what;
        EXPECT_EQ(window->Session().BidItemCount, c.bidItems) << c.what;
        EXPECT_EQ(BiddersOf(item.c_str()).size(), c.outbidFirst ? 2u : 1u) << c.what;
    }
}

} // namespace
