// Updating, removing and showing watched auctions, against lotsentry-site.
#include "Clock.h"
#include "FaultModeMessages.h"
#include "MonthlyLogs.h"
#include "ProgramIds.h"
#include "ScopedFakeTime.h"
#include "SiteWindowSuites.h"
#include "TODButton.h"
#include "TViewEnded.h"
#include "TimeFormats.h"
#include "WhileReplyHeld.h"

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <cstring>

namespace {

// A record as ls.cfg leaves it: number, title, end time, never read in this run.
AuctionRecord Stored(const std::string& number, std::time_t endTime, const char* title = "") {
    AuctionRecord r;
    // The fields not set below keep what InitAuctionRecord gives them. TimeLeftText stays empty
    // that way, and the tests take an empty one as the sign that no page of the auction has been
    // read.
    InitAuctionRecord(r);
    CopyField(r.ItemNumber, number);
    CopyField(r.Title, title);
    r.EndTime = endTime;
    return r;
}

class WatchListUpdateTest : public WatchListTest {
protected:
    void Watch(const AuctionRecord& r) {
        window->Session().Auctions[window->Session().AuctionCount++] = r;
    }
    // Added through the add command, so that its page has been read.
    std::string AddRead(std::int64_t endsIn) {
        const std::string number = CreateItem(endsIn);
        AddByPrompt(number);
        EXPECT_GE(Index(number), 0);
        return number;
    }
    bool StopShown() const { return !window->Button(Command::Stop)->isHidden(); }
    static QString LogPath() { return QString::fromStdString(MonthlyLogPath("", "log", true)); }
    // The file's whole text; empty when it is missing.
    static std::string LogText(const QString& path = LogPath()) {
        return FileText(path.toStdString());
    }
};

TEST_F(WatchListUpdateTest, UpdatingTheSelectedAuctionKeepsItsSnipeAndPlace) {
    const std::string first = AddRead(3000);
    const std::string second = AddRead(7200);
    const int index = Index(second);
    AuctionRecord& r = window->Session().Auctions[index];
    r.SnipeScheduled = 1;
    CopyField(r.SnipeMaxBid, "$30.00");
    CopyField(r.BidKey, "key-1");
    site->PlaceBid("bob", second, "12.00");

    window->List->SetSelectedIndex(index);
    window->DispatchCommand(Control::AuctionList, Control::DoubleClick); // the double-click
    EXPECT_EQ(Index(second), index);
    EXPECT_STREQ(Record(second).HighBidder, "bob");
    EXPECT_EQ(Record(second).SnipeScheduled, 1);
    EXPECT_STREQ(Record(second).BidKey, "key-1");
    EXPECT_TRUE(window->List->RowTextAt(index).contains(QStringLiteral("(1)")));
    EXPECT_TRUE(dialogs.texts().filter(QStringLiteral("connect")).isEmpty());
    EXPECT_EQ(Index(first), 0);
    EXPECT_FALSE(window->Session().Busy);
}

TEST_F(WatchListUpdateTest, AFailedUpdateChangesNoRecordAndSaysWhy) {
    TGetHtml::SetReceiveTimeoutMs(800);
    const std::string number = AddRead(7200);
    window->List->SetSelectedIndex(0);
    const AuctionRecord before = Record(number);
    const struct {
        const char* mode;
        nlohmann::json extra;
    } cases[] = {
        {"refuse", nlohmann::json::object()},     {"silent", {{"hold_ms", 60000}}},
        {"truncate", {{"bytes", 100}}},           {"garble", {{"bytes", 6000}}},
        {"overloaded", nlohmann::json::object()},
    };
    site->PlaceBid("bob", number, "15.00"); // what a successful read would bring in
    for (const auto& c : cases) {
        dialogs.shown.clear();
        site->AddFault(c.mode, "ViewItem", 1, c.extra);
        window->DispatchCommand(Command::UpdateAuction);
        EXPECT_EQ(dialogs.texts(), QStringList{FaultModeMessages::UpdatingOne.at(c.mode)})
            << c.mode;
        ASSERT_EQ(window->Session().AuctionCount, 1);
        EXPECT_EQ(window->Session().Auctions[0], before) << c.mode;
    }
}

TEST_F(WatchListUpdateTest, AnItemGoneFromTheSiteIsRemovedOnUpdate) {
    Watch(Stored("99999999", CurrentTime() + 600));
    window->Session().RefreshList();
    window->List->SetSelectedIndex(0);
    window->DispatchCommand(Command::UpdateAuction);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Invalid Auction Number")});
    EXPECT_EQ(window->Session().AuctionCount, 0);
    EXPECT_EQ(window->List->count(), 0);
}

TEST_F(WatchListUpdateTest, AnUpdatedRowKeepsTheSelectionOnItsOwnAuction) {
    // The row below must not inherit the selection: the next menu command would hit it.
    const std::string first = AddRead(3000);
    const std::string second = AddRead(7200);
    auto& later = window->Session().Auctions[Index(second)];
    later.SnipeScheduled = 1;
    CopyField(later.BidKey, "key-2");
    window->List->SetSelectedIndex(Index(first));
    window->DispatchCommand(Control::AuctionList,
                            Control::DoubleClick); // update the selected auction
    EXPECT_EQ(window->List->SelectedItemNumber().toStdString(), first);
    window->DispatchCommand(Command::CancelSnipe); // the selected auction has no snipe
    EXPECT_EQ(Record(second).SnipeScheduled, 1);
    window->List->SetSelectedIndex(Index(second));
    window->Session().RefreshRow(Index(first));
    EXPECT_EQ(window->List->SelectedItemNumber().toStdString(), second);
}

TEST_F(WatchListUpdateTest, ARefillKeepsTheSelectionOnItsAuctionOrClearsIt) {
    for (int i = 0; i < 3; ++i) {
        Watch(Stored(std::to_string(200000001 + i), CurrentTime() + 3600 * (i + 1)));
    }
    window->Session().RefreshList();
    const auto selected = [this] { return window->List->SelectedItemNumber().toStdString(); };
    window->List->SetSelectedIndex(0);
    // Re-sorted to the bottom: the selection goes with it.
    Record("200000001").EndTime = CurrentTime() + 4 * 3600;
    window->Session().RefreshList();
    EXPECT_EQ(selected(), "200000001");
    EXPECT_EQ(window->List->SelectedIndex(), 2);
    // A row taken out above it, as the passes do, leaves it where it is.
    window->Session().RemoveAuction(0);
    window->List->DeleteRow(0);
    EXPECT_EQ(selected(), "200000001");
    // Its own row taken out by a pass: nothing selected, not the neighbour.
    window->Session().RemoveAuction(Index("200000001"));
    window->List->DeleteRow(1);
    EXPECT_EQ(window->List->SelectedIndex(), -1);
    // Gone from the records before a redraw: no command acts on what the row still shows.
    window->List->SetSelectedIndex(0);
    window->Session().RemoveAuction(0);
    EXPECT_EQ(window->SelectedAuction(), -1);
    window->Session().RefreshList();
    EXPECT_EQ(window->List->SelectedIndex(), -1);
    EXPECT_EQ(window->List->count(), 0);
}

TEST_F(WatchListUpdateTest, BothPassesReadEveryAuctionAndDropUnknownOnes) {
    // Never read and without an end time, as a hand-made ls.cfg leaves them: every read
    // moves its auction down the list, and every auction is still read once.
    for (const bool full : {true, false}) {
        window->Session().AuctionCount = 0;
        std::vector<std::string> numbers;
        for (int i = 0; i < 7; ++i) {
            numbers.push_back(CreateItem(2000 + 600 * i));
            Watch(Stored(numbers.back(), 0));
        }
        Watch(Stored("99999998", 0));
        window->Session().RefreshList();
        window->Session().Busy = true; // as their callers hold it
        if (full) {
            window->Session().UpdateAllAuctions(true);
        } else {
            window->Session().UpdateDueAuctions();
        }
        window->Session().Busy = false;
        EXPECT_TRUE(dialogs.shown.isEmpty());
        ASSERT_EQ(window->Session().AuctionCount, 7) << full;
        EXPECT_EQ(window->List->count(), 7);
        for (int i = 0; i < 7; ++i) {
            EXPECT_STREQ(window->Session().Auctions[i].ItemNumber, numbers[i].c_str()) << full;
            EXPECT_STRNE(window->Session().Auctions[i].TimeLeftText, "") << full;
        }
        EXPECT_FALSE(StopShown());
    }
}

TEST_F(WatchListUpdateTest, FinishedAuctionsLeaveTheListAndReachTheLogAtOnce) {
    window->Session().Settings.DeleteWhenOver = true;
    AuctionRecord ended = Stored("123456789", CurrentTime() - 3660, "Old lamp");
    CopyField(ended.TimeLeftText, "Auction has ended");
    CopyField(ended.EndsText, "06/01/25 10:00:00 PDT");
    CopyField(ended.CurrentBid, "$12.50");
    CopyField(ended.HighBidder, "bob");
    Watch(ended);
    // Ended only half an hour ago: read again, and kept.
    const std::string recent = CreateItem(20000);
    AuctionRecord halfHour = Stored(recent, CurrentTime() - 1800);
    CopyField(halfHour.TimeLeftText, "Auction has ended");
    Watch(halfHour);
    window->Session().RefreshList();

    window->Session().UpdateAllAuctions(false);
    EXPECT_EQ(Index("123456789"), -1);
    EXPECT_EQ(Index(recent), 0);
    EXPECT_EQ(LogText(), FormatEndedEntry(ended)) << "written before the program exits";
    EXPECT_EQ(window->Session().EndedCount, 0);

    // This session's entry is in the viewer, and the exit has nothing left to write.
    window->DispatchCommand(Command::ViewEndedAuctions);
    ASSERT_TRUE(ActiveAuctionViewer);
    const auto* box = ActiveAuctionViewer->findChild<QPlainTextEdit*>();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->toPlainText().contains(QStringLiteral("123456789 - Old lamp")));
    ActiveAuctionViewer->close();
    window->CleanupWindow();
    EXPECT_EQ(LogText(), FormatEndedEntry(ended));
}

TEST_F(WatchListUpdateTest, DeletingARowSelectsItsNeighbour) {
    for (int i = 0; i < 3; ++i) {
        Watch(Stored(std::to_string(200000001 + i), CurrentTime() + 3600 * (i + 1)));
    }
    window->Session().RefreshList();
    window->List->SetSelectedIndex(1);
    window->DispatchCommand(Command::DeleteAuction);
    EXPECT_EQ(window->List->SelectedIndex(), 1);
    EXPECT_EQ(window->List->RowTextAt(1).left(9), QStringLiteral("200000003"));
    window->DispatchCommand(Command::DeleteAuction); // the last row
    EXPECT_EQ(window->List->SelectedIndex(), 0);
    window->Collapsed = true; // ignored while rolled up
    window->DispatchCommand(Command::DeleteAuction);
    EXPECT_EQ(window->Session().AuctionCount, 1);
    window->Collapsed = false;
    window->DispatchCommand(Command::DeleteAuction);
    EXPECT_EQ(window->Session().AuctionCount, 0);
    EXPECT_EQ(window->focusWidget(), window->Button(Command::SyncClock));
    EXPECT_EQ(window->Session().EndedCount, 0);
}

TEST_F(WatchListUpdateTest, DeleteAllAsksAndQueuesNothing) {
    Watch(Stored("200000001", CurrentTime() - 600));
    Watch(Stored("200000002", CurrentTime() + 600));
    window->Session().BidItemCount = 1;
    window->Session().SnipePending = true;
    window->Session().RefreshList();
    dialogs.answers = {false};
    window->DispatchCommand(Command::DeleteAllAuctions);
    EXPECT_EQ(window->Session().AuctionCount, 2);
    dialogs.answers = {true};
    window->DispatchCommand(Command::DeleteAllAuctions);
    EXPECT_EQ(dialogs.texts(), QStringList(2, QStringLiteral("Delete all auctions?")));
    EXPECT_EQ(window->Session().AuctionCount, 0);
    EXPECT_EQ(window->Session().BidItemCount, 0);
    EXPECT_EQ(window->List->count(), 0);
    EXPECT_FALSE(window->Session().SnipePending);
    EXPECT_FALSE(window->Session().EndingSoon);
    EXPECT_EQ(window->Session().EndedCount, 0);
    EXPECT_FALSE(window->Session().Busy);
}

TEST_F(WatchListUpdateTest, TheListIsSortedByEndTimeAndKeepsTies) {
    const std::time_t ten = CurrentTime() + 3600;
    Watch(Stored("200000011", ten + 3600, "eleven"));
    Watch(Stored("200000001", ten, "ten a"));
    Watch(Stored("200000002", ten, "ten b"));
    Watch(Stored("200000003", ten, "ten c"));
    window->Session().RefreshList();
    const char* expected[] = {"200000001", "200000002", "200000003", "200000011"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_STREQ(window->Session().Auctions[i].ItemNumber, expected[i]);
        EXPECT_TRUE(window->List->RowTextAt(i).startsWith(QLatin1String(expected[i])));
    }
}

TEST(WatchListRowText, ColumnsAndCodes) {
    // With the time fixed the countdown comes out exact, to the second. BuildRowText is static, so
    // no window or site is needed.
    const ScopedFakeTime now(1'750'000'000);
    AuctionRecord r;
    InitAuctionRecord(r);
    CopyField(r.ItemNumber, "123456789");
    CopyField(r.Title, "Vintage clock");
    r.EndTime = 1'750'000'000 + 600;
    EXPECT_EQ(AuctionStats::BuildRowText(r, 0), "123456789\t-\t10 mins, 0 secs\tVintage clock0001");
    // The offset is subtracted from the time left: 600 - (-30) = 630 s, or 10 mins, 30 secs.
    EXPECT_EQ(AuctionStats::BuildRowText(r, -30), // the site's clock half a minute behind
              "123456789\t-\t10 mins, 30 secs\tVintage clock0001");
    CopyField(r.CurrentBid, "$12.50"); // from a list page: no bid count
    r.UserStatus = UserRole::Outbid;
    r.SnipeScheduled = 1;
    EXPECT_EQ(AuctionStats::BuildRowText(r, 0),
              "123456789\t$12.50\t10 mins, 0 secs\tVintage clock0311");
    CopyField(r.TimeLeftText, "10 mins");
    CopyField(r.BidCount, "3");
    // 600 + 7200 = 7800 s, which is 2 hrs, 10 mins. The stored text "10 mins" does not appear,
    // since the row counts from EndTime. The last digit of the code goes from 1 to 0.
    r.EndTime += 7200; // out of its last hour
    EXPECT_EQ(AuctionStats::BuildRowText(r, 0),
              "123456789\t$12.50 (3)\t2 hrs, 10 mins\tVintage clock0310");
}

TEST_F(WatchListUpdateTest, AReadWaitingForItsPageLandsOnItsOwnAuction) {
    // While the page of the auction at index 1 is awaited, a snipe is stored on it and
    // the list is re-sorted so that it moves to index 0.
    const std::string early = AddRead(3000);
    const std::string late = AddRead(6000);
    site->PlaceBid("bob", late, "11.00");
    window->List->SetSelectedIndex(Index(late));
    const WhileReplyHeld store(*site, "ViewItem", [this, late] {
        const int i = Index(late);
        window->Session().Auctions[i].SnipeScheduled = 1;
        CopyField(window->Session().Auctions[i].BidKey, "stored-during-wait");
        window->Session().Auctions[i].EndTime = CurrentTime() + 100; // sorts it first
        window->Session().RefreshList();
    });
    window->DispatchCommand(Command::UpdateAuction);
    ASSERT_TRUE(store.Ran());
    ASSERT_EQ(window->Session().AuctionCount, 2);
    EXPECT_STREQ(Record(late).HighBidder, "bob");
    EXPECT_EQ(Record(late).SnipeScheduled, 1);
    EXPECT_STREQ(Record(late).BidKey, "stored-during-wait");
    EXPECT_STREQ(Record(early).HighBidder, "--");
    EXPECT_NE(std::strcmp(window->Session().Auctions[0].ItemNumber,
                          window->Session().Auctions[1].ItemNumber),
              0);
}

} // namespace
