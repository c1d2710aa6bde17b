// The snipe group command of the list's menu: what is typed is checked, the row shows the
// group, the details window names it, and cancelling or removing takes a snipe out.
#include "Clock.h"
#include "MainWindowFixture.h"
#include "ODListBox.h"
#include "ProgramIds.h"
#include "RowText.h"
#include "TDetails.h"

#include <QDir>
#include <QLabel>
#include <QTemporaryDir>

namespace {

constexpr std::time_t Now = 1'800'000'000;

class SnipeGroupCommandTest : public MainWindowTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_oldDir = QDir::currentPath();
        QDir::setCurrent(m_dir.path());
        SetFakeTime(Now);
        MainWindowTest::SetUp();
        window->Session().ClockSynced = true;
    }
    void TearDown() override {
        if (ActiveDetailsWindow) {
            ActiveDetailsWindow->close();
        }
        MainWindowTest::TearDown();
        ClearFakeTime();
        QDir::setCurrent(m_oldDir);
    }

    // A watched auction ending endsIn seconds from now, with a prepared snipe when sniped.
    void Add(const char* item, std::time_t endsIn, bool sniped = true) {
        AuctionRecord& r = window->Session().Auctions[window->Session().AuctionCount++];
        InitAuctionRecord(r);
        CopyField(r.ItemNumber, item);
        CopyField(r.Title, "Camera");
        CopyField(r.CurrentBid, "$10.00");
        CopyField(r.TimeLeftText, "1 hour");
        r.EndTime = Now + endsIn;
        if (sniped) {
            r.SnipeScheduled = 1;
            CopyField(r.SnipeMaxBid, "40.00");
            CopyField(r.SnipeQuantity, "1");
            CopyField(r.BidKey, "KEY");
        }
        window->Session().RefreshList();
    }

    // The menu item on the auction, its dialog answered with each text in turn.
    void ChooseGroup(const char* item, std::initializer_list<const char*> typed) {
        for (const char* text : typed) {
            dialogs.inputs.push_back(QString::fromLatin1(text));
        }
        window->List->SetSelectedIndex(window->Session().FindAuction(item));
        window->DispatchCommand(Command::SnipeGroup);
    }

    // The messages shown, without the group dialog's own prompts.
    QStringList Messages() const {
        return dialogs.textsExcept(QStringLiteral("Snipe group of auction"));
    }

    RowText Row(const char* item) const {
        return RowText::Split(window->List->RowTextAt(window->Session().FindAuction(item)));
    }

    QTemporaryDir m_dir;
    QString m_oldDir;
};

TEST_F(SnipeGroupCommandTest, TypedGroupIsCheckedUntilItFitsAndShowsInTheRow) {
    Add("100000001", 3600);
    ChooseGroup("100000001", {"0", "12", "x", "3 0", "2 3"});
    const QStringList texts = Messages();
    ASSERT_EQ(texts.size(), 4) << texts.join('\n').toStdString();
    for (const QString& text : texts) {
        EXPECT_TRUE(text.startsWith("Type a group from 1 to 9")) << text.toStdString();
    }
    EXPECT_EQ(window->Session().Groups().GroupOf("100000001"), 2);
    EXPECT_EQ(window->Session().Groups().Wanted(2), 3);
    EXPECT_EQ(Row("100000001").Group, 2);
    EXPECT_TRUE(Row("100000001").Snipe);

    // The dialog of a member starts with its group and count, so that OK alone keeps
    // them; a new one starts empty.
    EXPECT_EQ(dialogs.initialInputs.first(), QString());
    dialogs.initialInputs.clear();
    // A cancelled dialog changes nothing; an empty answer takes it out.
    ChooseGroup("100000001", {});
    EXPECT_EQ(dialogs.initialInputs, QStringList{QStringLiteral("2 3")});
    EXPECT_EQ(window->Session().Groups().GroupOf("100000001"), 2);
    ChooseGroup("100000001", {""});
    EXPECT_EQ(window->Session().Groups().GroupOf("100000001"), 0);
    EXPECT_EQ(Row("100000001").Group, 0);
}

// The last hour's count-down redraws rows in place every tick: the group stays shown.
TEST_F(SnipeGroupCommandTest, TheCountDownKeepsTheGroupInTheRow) {
    Add("100000001", 600);
    ChooseGroup("100000001", {"6"});
    const QString before = window->List->RowTextAt(0);
    SetFakeTime(Now + 5);
    window->Session().TimerTick(Timer::Clock);
    EXPECT_NE(window->List->RowTextAt(0), before) << "the time left moved on";
    EXPECT_EQ(Row("100000001").Group, 6);
}

TEST_F(SnipeGroupCommandTest, OnlyAPreparedSnipeJoins) {
    Add("100000001", 3600, false);
    ChooseGroup("100000001", {"1"});
    ASSERT_EQ(Messages().size(), 1);
    EXPECT_TRUE(Messages()[0].startsWith("Only a prepared snipe can join a group"));
    EXPECT_EQ(dialogs.inputs.size(), 1u) << "no group was asked for";
    EXPECT_EQ(window->Session().Groups().GroupOf("100000001"), 0);
    // No selection: nothing at all.
    window->List->SetSelectedIndex(-1);
    window->DispatchCommand(Command::SnipeGroup);
    EXPECT_EQ(Messages().size(), 1);
}

TEST_F(SnipeGroupCommandTest, MembersEndingTooCloseTogetherAreToldAtOnce) {
    window->Session().Settings.SnipeOffset = 25;
    Add("100000001", 3600);
    Add("100000002", 3600 + 34);
    Add("100000003", 3600 + 200);
    ChooseGroup("100000001", {"1"});
    ChooseGroup("100000003", {"1"});
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join('\n').toStdString();
    ChooseGroup("100000002", {"1"});
    ASSERT_EQ(Messages().size(), 1);
    const QString text = Messages()[0];
    EXPECT_TRUE(text.contains("within 35 seconds")) << text.toStdString();
    EXPECT_TRUE(text.contains("Camera (100000001)")) << text.toStdString();
    EXPECT_FALSE(text.contains("100000003")) << text.toStdString();
    EXPECT_TRUE(text.contains("lost in time")) << text.toStdString();
}

TEST_F(SnipeGroupCommandTest, CancellingOrRemovingTakesTheSnipeOutOfItsGroup) {
    Add("100000001", 3600);
    Add("100000002", 3700);
    ChooseGroup("100000001", {"4"});
    ChooseGroup("100000002", {"4"});
    window->List->SetSelectedIndex(window->Session().FindAuction("100000001"));
    window->DispatchCommand(Command::CancelSnipe);
    EXPECT_EQ(window->Session().Groups().GroupOf("100000001"), 0);
    EXPECT_EQ(Row("100000001").Group, 0);
    EXPECT_EQ(window->Session().Groups().GroupOf("100000002"), 4);
    // A member whose snipe is no longer prepared stays: its win must still count.
    Add("100000003", 3800);
    ChooseGroup("100000003", {"4"});
    window->Session().Auctions[window->Session().FindAuction("100000003")].SnipeScheduled = 0;
    window->List->SetSelectedIndex(window->Session().FindAuction("100000003"));
    window->DispatchCommand(Command::CancelSnipe);
    EXPECT_EQ(window->Session().Groups().GroupOf("100000003"), 4);
    window->List->SetSelectedIndex(window->Session().FindAuction("100000003"));
    window->DispatchCommand(Command::DeleteAuction);
    window->List->SetSelectedIndex(window->Session().FindAuction("100000002"));
    window->DispatchCommand(Command::DeleteAuction);
    EXPECT_EQ(window->Session().FindAuction("100000002"), -1);
    EXPECT_TRUE(window->Session().Groups().UsedGroups().empty());
}

TEST_F(SnipeGroupCommandTest, DetailsNameTheGroup) {
    Add("100000001", 3600);
    ChooseGroup("100000001", {"5 2"});
    EXPECT_EQ(window->Session().GroupLineOf("100000001"), "5, wants 2, won 0");
    window->List->SetSelectedIndex(window->Session().FindAuction("100000001"));
    window->DispatchCommand(Command::ShowDetails);
    ASSERT_TRUE(ActiveDetailsWindow);
    EXPECT_TRUE(ActiveDetailsWindow->findChildren<QLabel*>().size() > 0);
    bool named = false;
    for (const QLabel* label : ActiveDetailsWindow->findChildren<QLabel*>()) {
        named = named || label->text().endsWith("\n5, wants 2, won 0");
    }
    EXPECT_TRUE(named);
}

} // namespace
