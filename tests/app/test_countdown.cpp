// The last hour's count-down: every clock tick the time-left cells of the auctions in
// their last hour move, from the end time and the clock offset alone.
#include "Clock.h"
#include "MainWindowFixture.h"
#include "ODListBox.h"
#include "ProgramIds.h"
#include "RowText.h"

#include <ctime>

namespace {

constexpr std::time_t Now = 1'800'000'000;
constexpr std::time_t Offset = 7;

class Countdown : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        for (int timer : {Timer::StartupCheck, Timer::Clock, Timer::Update, Timer::Tracking}) {
            window->Session().KillTimer(timer);
        }
        SetFakeTime(Now);
        window->Session().ClockOffset = Offset;
    }
    void TearDown() override {
        ClearFakeTime();
        MainWindowTest::TearDown();
    }

    // A read auction ending endsIn seconds from now on the site's clock.
    void Add(const char* item, std::time_t endsIn) {
        AuctionRecord& record = window->Session().Auctions[window->Session().AuctionCount++];
        InitAuctionRecord(record);
        CopyField(record.ItemNumber, item);
        CopyField(record.Title, "Lamp");
        CopyField(record.CurrentBid, "$5.00");
        CopyField(record.BidCount, "1");
        CopyField(record.TimeLeftText, "read");
        record.EndTime = Now + Offset + endsIn;
    }
    RowText Row(int row) const { return RowText::Split(window->List->RowTextAt(row)); }
    void Tick() {
        SetFakeTime(CurrentTime() + 1);
        window->Session().TimerTick(Timer::Clock);
    }
};

TEST_F(Countdown, LastHourCellsMoveEveryTickOtherRowsKeepTheirMinuteText) {
    Add("11111111", 62);
    Add("22222222", 3601);
    Add("33333333", 2 * 3600);
    window->Session().RefreshList();
    window->List->SetSelectedIndex(1);
    ASSERT_EQ(Row(0).TimeLeft, "1 mins, 2 secs");

    Tick();
    EXPECT_EQ(Row(0).TimeLeft, "1 mins, 1 secs");
    EXPECT_EQ(Row(1).TimeLeft, "1 hrs, 0 mins");
    EXPECT_FALSE(Row(1).LastHour);
    Tick();
    EXPECT_EQ(Row(0).TimeLeft, "1 mins, 0 secs");
    // Into its last hour: the row turns red and counts from now on.
    EXPECT_EQ(Row(1).TimeLeft, "59 mins, 59 secs");
    EXPECT_TRUE(Row(1).LastHour);
    Tick();
    EXPECT_EQ(Row(0).TimeLeft, "59 seconds");
    EXPECT_EQ(Row(1).TimeLeft, "59 mins, 58 secs");
    // Two hours away: the text of the last redraw stays until the minute update.
    EXPECT_EQ(Row(2).TimeLeft, "2 hrs, 0 mins");
    EXPECT_EQ(window->List->SelectedIndex(), 1);
    EXPECT_EQ(window->List->count(), 3);
}

TEST_F(Countdown, AuctionEndedFromTheSecondTheEndHasPassed) {
    Add("11111111", 2);
    Add("22222222", 600);
    window->Session().RefreshList();
    window->List->SetSelectedIndex(0);
    Tick();
    EXPECT_EQ(Row(0).TimeLeft, "1 seconds");
    Tick();
    EXPECT_EQ(Row(0).TimeLeft, "0 seconds");
    Tick();
    EXPECT_EQ(Row(0).TimeLeft, "Auction Ended");
    EXPECT_TRUE(Row(0).LastHour);
    Tick();
    EXPECT_EQ(Row(0).TimeLeft, "Auction Ended");
    EXPECT_EQ(Row(1).TimeLeft, "9 mins, 56 secs");
    EXPECT_EQ(window->List->SelectedIndex(), 0);
}

TEST_F(Countdown, ASyncThatMovesTheOffsetRedrawsEveryRowOnce) {
    Add("11111111", 2 * 3600);
    window->Session().ClockOffset = 0; // drawn before the first sync
    window->Session().RefreshList();
    ASSERT_EQ(Row(0).TimeLeft, "2 hrs, 0 mins");
    window->Session().ClockOffset = Offset - 3 * 3600; // the sync finds the site's zone
    Tick();
    EXPECT_EQ(Row(0).TimeLeft, "4 hrs, 59 mins");
    CopyField(window->Session().Auctions[0].Title, "Lamp, read meanwhile");
    Tick();
    EXPECT_EQ(Row(0).Title, "Lamp") << "once: then the row waits for the minute update again";
}

TEST_F(Countdown, ARowThatShowsAnotherAuctionIsLeftToTheNextRedraw) {
    Add("11111111", 30);
    Add("22222222", 40);
    window->Session().RefreshList();
    // A pass has taken row 0 out of the list and not redrawn it yet.
    window->List->DeleteRow(0);
    Tick();
    EXPECT_EQ(window->List->count(), 1);
    EXPECT_EQ(Row(0).ItemNumber, "22222222");
    EXPECT_EQ(Row(0).TimeLeft, "40 seconds");
}

} // namespace
