// The bid dialog seen from the main window: opening it (608) and the two commands it
// posts back (901, 902), against the sandbox site.
#include "ProgramIds.h"
#include "SiteWindowSuites.h"

#include <functional>

namespace {

// Both helpers go through ActiveBidDialog, which tests false while no dialog is open. A test
// therefore sees the same dialog the window sees, including the moment it closes by itself after a
// command.
class BidCommands : public SnipeSiteTest {
protected:
    // Opens the dialog on the auction through the list's selection and command 608.
    TMakeBid* OpenOn(const char* item) {
        // The position FindAuction returns among the session's auctions is used directly as the
        // row in the list. The list must therefore be redrawn after an auction is added by number,
        // which is why the tests call RefreshList after WatchUnread.
        window->List->SetSelectedIndex(window->Session().FindAuction(item));
        window->DispatchCommand(Command::OpenBidDialog);
        // This is whatever dialog is open after the command, not necessarily a new one: null when
        // the command opened none, the earlier dialog when one was still open.
        return ActiveBidDialog;
    }

    // A null amount leaves the field as it is, while "" empties it. The ASSERT leaves only this
    // helper, so the calling test carries on after a failure here.
    void Press(const char* button, const char* amount = nullptr) {
        ASSERT_TRUE(ActiveBidDialog);
        if (amount != nullptr) {
            ActiveBidDialog->findChild<QLineEdit*>(QStringLiteral("amount"))
                ->setText(QString::fromLatin1(amount));
        }
        QTest::mouseClick(ActiveBidDialog->findChild<QPushButton*>(QString::fromLatin1(button)),
                          Qt::LeftButton);
        // The dialog posts its commands instead of calling the window, so nothing has happened yet
        // when the click returns. The window is served first and the session second, so that
        // anything the window's handler posts on to the session is delivered too.
        QCoreApplication::sendPostedEvents(window.get());
        QCoreApplication::sendPostedEvents(&window->Session());
    }
};

TEST_F(BidCommands, AnAuctionWithoutAnEndIsUpdatedBeforeTheDialogOpens) {
    WatchUnread(Box); // known by its number only, as the tracking passes add them
    window->Session().RefreshList();
    ASSERT_NE(OpenOn(Box), nullptr);
    EXPECT_STRNE(ActiveBidDialog->Auction().EndsText, "");
    EXPECT_STREQ(ActiveBidDialog->Auction().Title, "Oak box");
    EXPECT_STRNE(Record(Box).EndsText, "");
    // An open dialog would be raised again by the next OpenOn instead of giving way to a new one,
    // and the null check below would fail.
    ActiveBidDialog->CloseDialog();

    // No such item on the site: the update removes it, and no dialog opens.
    WatchUnread("100000099");
    window->Session().RefreshList();
    EXPECT_EQ(OpenOn("100000099"), nullptr);
    EXPECT_LT(window->Session().FindAuction("100000099"), 0);
    // The list is compared as a whole, so this also shows that opening the dialog on Box brought
    // up no message.
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Invalid Auction Number")});

    // With no row selected the command has no auction to work on and must open nothing.
    window->List->SetSelectedIndex(-1);
    window->DispatchCommand(Command::OpenBidDialog);
    EXPECT_FALSE(ActiveBidDialog);
}

TEST_F(BidCommands, ASecondOpenRaisesTheOpenDialogOnItsOwnAuction) {
    Watch(Compass);
    Watch(Box);
    TMakeBid* first = OpenOn(Box);
    ASSERT_NE(first, nullptr);
    // Command 608 now finds Compass selected, yet the same dialog comes back and still holds Box.
    // If it followed the selection, an amount typed for one auction could be bid on another.
    EXPECT_EQ(OpenOn(Compass), first);
    EXPECT_STREQ(ActiveBidDialog->Auction().ItemNumber, Box);
}

// The dialog was opened on an auction at one position; by the time its 901 arrives the
// list has changed. The snipe goes to that auction wherever it is now, or nowhere.
TEST_F(BidCommands, SnipeIsStoredOnTheDialogsAuctionByItemNumber) {
    struct Case {
        const char* name;
        // Runs between opening the dialog and pressing its button, which is the time in which a
        // remembered list position goes stale.
        std::function<void()> change;
        bool boxStays;
    };
    const Case cases[] = {
        {"an earlier auction joined the list",
         [this] {
             Watch(Compass);
             // Box was at position 0 when the dialog opened. Compass now takes 0 and Box moves to
             // 1, so a snipe stored by the old position would land on Compass.
             ASSERT_EQ(window->Session().FindAuction(Compass), 0);
         },
         true},
        {"the auction was deleted",
         [this] {
             Watch(Compass);
             // Compass is added before Box goes, so position 0, where Box stood when the dialog
             // opened, now holds a different auction and is not merely empty.
             window->Session().RemoveAuction(window->Session().FindAuction(Box));
             window->Session().RefreshList();
         },
         false},
        {"the list was cleared",
         [this] {
             // DeleteAllAuctions asks before it deletes; this is the scripted Yes.
             dialogs.answers = {true};
             window->Session().DeleteAllAuctions();
             Watch(Compass);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty list, so Box is alone at position 0 when its dialog
        // opens. The question this asks is then dropped from the record of shown messages.
        dialogs.answers = {true};
        window->Session().DeleteAllAuctions();
        dialogs.shown.clear();
        Watch(Box);
        ASSERT_NE(OpenOn(Box), nullptr);
        c.change();
        // The change may have asked a question of its own. Clearing here leaves only what the
        // snipe itself shows for the checks below.
        dialogs.shown.clear();
        Press("snipe", "9.00");
        ASSERT_FALSE(ActiveBidDialog);
        // Compass must stay untouched in every case, whether or not Box is still there to take the
        // snipe.
        EXPECT_EQ(Record(Compass).SnipeScheduled, 0);
        EXPECT_STREQ(Record(Compass).BidKey, "");
        if (c.boxStays) {
            EXPECT_TRUE(dialogs.shown.isEmpty());
            EXPECT_EQ(Record(Box).SnipeScheduled, 1);
            EXPECT_STREQ(Record(Box).SnipeMaxBid, "9.00");
            EXPECT_STRNE(Record(Box).BidKey, "");
            EXPECT_TRUE(window->Session().SnipePending);
        } else {
            EXPECT_EQ(dialogs.shown,
                      QStringList{QStringLiteral("lotsentry|The auction is no longer watched: the "
                                                 "snipe was not scheduled.")});
            EXPECT_LT(window->Session().FindAuction(Box), 0);
            EXPECT_FALSE(window->Session().SnipePending);
        }
    }
    EXPECT_FALSE(QFile::exists(QString::fromStdString(MonthlyLogPath("", "snipe", true))));
}

TEST_F(BidCommands, ASnipeTooLongToSendIsNotStored) {
    Watch(Box);
    // The snipe is built by hand and given straight to StoreSnipe, so the dialog's own measuring
    // is bypassed and only the check at storing time can refuse it.
    PreparedSnipe snipe;
    snipe.itemNumber = Box;
    snipe.amount = "9.00";
    snipe.quantity = "1";
    // Percent-encoding triples each of these: 297 characters of key and 87 of password,
    // which was changed after the dialog had measured the request.
    snipe.key = std::string(99, '%');
    // Unencoded, key and password are 99 + 29 = 128 characters and would fit easily. Encoded they
    // take 297 + 87 = 384, which leaves 15 of the 399 for the rest of the request, so the refusal
    // shows that the encoded length is what counts.
    CopyField(window->Session().Password, std::string(29, '&'));
    window->Session().StoreSnipe(snipe);
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_TRUE(dialogs.shown[0].startsWith(
        QStringLiteral("lotsentry|The snipe was not scheduled: its bid request would be longer "
                       "than the 399 characters")))
        << dialogs.shown[0].toStdString();
    EXPECT_EQ(Record(Box).SnipeScheduled, 0);
    EXPECT_STREQ(Record(Box).BidKey, "");
    EXPECT_FALSE(window->Session().SnipePending);
}

TEST_F(BidCommands, AnAmountNotInTheSitesFormIsRefusedBeforeMakeBid) {
    Watch(Compass);
    // Both buttons share the same rules for the amount. "12,50" shows why a misplaced comma is
    // refused and not dropped: without it the text would read 1250, a hundred times 12.50.
    const struct {
        const char* button;
        const char* amount;
        const char* problem;
    } cases[] = {
        {"bidNow", "1,250.505", "The amount has more than two decimals: bids are in whole cents."},
        {"snipe", "1,250.505", "The amount has more than two decimals: bids are in whole cents."},
        {"snipe", "12,50", "A comma in the amount may only separate thousands, as in 1,250.50."},
        {"bidNow", "12.5.0", "The amount has more than one decimal point."},
        {"bidNow", "US$12",
         "The amount may hold only digits, thousands commas and one decimal "
         "point, not \"U\"."},
        {"snipe", "", "Enter your maximum bid, for example 12.50."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " " + c.amount);
        ASSERT_NE(OpenOn(Compass), nullptr);
        // Anything sent would meet this fault and say "unable to connect".
        site->AddFault("refuse", "any");
        dialogs.shown.clear();
        Press(c.button, c.amount);
        EXPECT_EQ(dialogs.shown, QStringList{QStringLiteral("lotsentry - bid error|") +
                                             QString::fromLatin1(c.problem)});
        ASSERT_TRUE(ActiveBidDialog) << "the user may correct the amount";
        EXPECT_TRUE(ActiveBidDialog->findChild<QPushButton*>(QStringLiteral("snipe"))->isEnabled());
        ActiveBidDialog->CloseDialog();
        // The fault is set after OpenOn and removed before the next round, because opening the
        // dialog may itself need to read the site.
        site->ClearFaults();
    }
    EXPECT_EQ(Record(Compass).SnipeScheduled, 0);
    EXPECT_TRUE(site->Bids(Compass).empty());

    // Thousands commas are only removed: the site takes the amount as typed.
    ASSERT_NE(OpenOn(Compass), nullptr);
    dialogs.shown.clear();
    Press("bidNow", "1,000.00");
    EXPECT_EQ(dialogs.shown, QStringList{QStringLiteral(
                                 "lotsentry|Bid transaction complete: you are the high bidder!")});
    const nlohmann::json bids = site->Bids(Compass);
    ASSERT_EQ(bids.size(), 1u);
    EXPECT_EQ(bids[0]["max_bid"], "1000.00");
}

// The cases build on each other and cannot be reordered: the wrong password stays until the next
// case restores it, bob's 40.00 is what outbids the 20.00, and the clock moved past the end stays
// there for the last one.
TEST_F(BidCommands, BidNowReportsTheSitesAnswerAndNotesPlacedBids) {
    Watch(Compass);
    struct Case {
        const char* name;
        std::function<void()> before;
        const char* amount;
        const char* shown;
        // True whenever the site took the bid, even if the reply was lost or someone else is
        // ahead, so it is not the same as being the high bidder.
        bool placed;
        bool staysOpen;
    };
    const Case cases[] = {
        {"too low", [] {}, "1.00", "lotsentry - bid error|Problem with bid amount: bid too low",
         false, true},
        {"no connection for MakeBid", [this] { site->AddFault("refuse", "MakeBid"); }, "8.00",
         "lotsentry|Bid failed - unable to connect to server", false, false},
        // The site took the bid and closed without a reply: the item page settles it.
        {"AcceptBid reply lost", [this] { site->AddFault("close", "AcceptBid"); }, "8.00",
         "lotsentry|Bid transaction complete: you are the high bidder!", true, false},
        {"bad password", [this] { CopyField(window->Session().Password, "wrong"); }, "8.00",
         "lotsentry|Bid failed: invalid password or username", false, false},
        {"high bidder", [this] { CopyField(window->Session().Password, UserPassword); }, "12.00",
         "lotsentry|Bid transaction complete: you are the high bidder!", true, false},
        {"outbid", [this] { site->PlaceBid("bob", Compass, "40.00"); }, "20.00",
         "lotsentry|Bid transaction complete: someone has outbid you.", true, false},
        {"ended", [this] { site->MoveClock(3600); }, "60.00",
         "lotsentry - bid error|Bid submission failed: unknown reason", false, true},
    };
    int placed = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.shown.clear();
        c.before();
        ASSERT_NE(OpenOn(Compass), nullptr);
        Press("bidNow", c.amount);
        // The site's answer may come after Press has returned, so the test waits up to ten seconds
        // for the message. The posted events are then delivered once more, before it checks
        // whether the dialog closed and the bid was noted.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !dialogs.shown.isEmpty(); }, 10000));
        QCoreApplication::sendPostedEvents(window.get());
        QCoreApplication::sendPostedEvents(&window->Session());
        EXPECT_EQ(dialogs.shown, QStringList{QString::fromLatin1(c.shown)});
        EXPECT_EQ(bool(ActiveBidDialog), c.staysOpen);
        if (ActiveBidDialog) {
            ActiveBidDialog->CloseDialog();
        }
        placed += c.placed ? 1 : 0;
        // An ASSERT because the index placed - 1 below relies on it. Repeated bids on one auction
        // are not merged: Compass is entered three times, and the count goes 1, 2, 3.
        ASSERT_EQ(window->Session().BidItemCount, placed);
        if (c.placed) {
            EXPECT_STREQ(window->Session().BidItems[placed - 1], Compass);
            // The page read before the bid names another high bidder (or none).
            EXPECT_EQ(Record(Compass).UserStatus, UserRole::Outbid);
        }
    }
    // The bid with the lost reply, then high bidder, bob's, outbid.
    EXPECT_EQ(site->Bids(Compass).size(), 4u);
}

TEST_F(BidCommands, PlacedBidFindsItsAuctionByNumberAndRespectsTheFullList) {
    Watch(Compass);
    Watch(Box);
    // The status comes from comparing the record's high bidder with the user, so setting the name
    // here is what makes Box HighBidder and not Outbid.
    CopyField(Record(Box).HighBidder, User);

    window->Session().NoteBidPlaced(Box);
    EXPECT_EQ(Record(Box).UserStatus, UserRole::HighBidder);
    EXPECT_EQ(Record(Compass).UserStatus, UserRole::NotInvolved);
    ASSERT_EQ(window->Session().BidItemCount, 1);
    EXPECT_STREQ(window->Session().BidItems[0], Box);

    // A number that is not on the list adds no entry, so the count stays at 1.
    window->Session().NoteBidPlaced("100000099"); // no longer watched
    EXPECT_EQ(window->Session().BidItemCount, 1);

    // A count of 101 stands for a full list. The next bid must neither raise it nor change the
    // auction's status: the two are updated together or not at all.
    window->Session().BidItemCount = 101;
    window->Session().NoteBidPlaced(Compass);
    EXPECT_EQ(window->Session().BidItemCount, 101);
    EXPECT_EQ(Record(Compass).UserStatus, UserRole::NotInvolved);
}

} // namespace
