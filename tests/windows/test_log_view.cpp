/*
 * Drives the two log viewers against real files in a temporary folder, under a fixed clock and
 * time zone so that the month in each file name is known. A test writes its logs first, opens a
 * viewer through OpenOrRaise, then works its child widgets by object name. The viewers are tracked
 * in two global pointers that outlive a test, so TearDown closes what is still open.
 */
#include "Clock.h"
#include "CommandRecorder.h"
#include "ScopedTimeZone.h"
#include "TFileView.h"
#include "TViewEnded.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {
// 15 January 2000, noon UTC: this month is 1_00, last month 12_99.
constexpr std::time_t MidJanuary2000 = 947'937'600;

class LogViewTest : public ::testing::Test {
protected:
    // First member, so it is built before and destroyed after the others: the zone holds for the
    // whole life of the fixture.
    ScopedTimeZone zone{"UTC"};
    void SetUp() override {
        SetFakeTime(MidJanuary2000);
        ASSERT_TRUE(folder.isValid());
        previous = QDir::currentPath();
        QDir::setCurrent(folder.path());
    }
    void TearDown() override {
        for (LogViewer* v : {static_cast<LogViewer*>(ActiveSnipeViewer.data()),
                             static_cast<LogViewer*>(ActiveAuctionViewer.data())}) {
            if (v != nullptr) {
                v->close();
            }
        }
        // Lets events left by the closing run while the folder and the fake time still stand.
        DrainEvents();
        // The folder is deleted with the fixture, after this, so the process must have left it.
        QDir::setCurrent(previous);
        ClearFakeTime();
    }
    // Replaces a file that already exists. A failed ASSERT returns from this helper alone; the
    // calling test goes on.
    static void Write(const char* name, const QByteArray& bytes) {
        QFile file(QString::fromLatin1(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // Finds a child at any depth; it gives null unless both the name and the type T match.
    template <typename T = QWidget> static T* Child(LogViewer* v, const char* name) {
        return v->findChild<T*>(QString::fromLatin1(name));
    }
    static QString Shown(LogViewer* v) {
        const char* box = v->ShowingThisMonth() ? "thisMonth" : "lastMonth";
        return Child<QPlainTextEdit>(v, box)->toPlainText();
    }

    QTemporaryDir folder;
    QString previous;
    CommandRecorder main{QPoint(100, 80)};
};

TEST_F(LogViewTest, EnterPressesTheFocusedButtonAndEscapeClosesTheViewer) {
    Write("snipe1_00.txt", "entry\n");
    TFileView* v = TFileView::OpenOrRaise(&main);
    EXPECT_EQ(Child<QPushButton>(v, "closeButton")->toolTip(), "Close this window");
    EXPECT_EQ(Child<QPushButton>(v, "monthButton")->toolTip(), "Show last month's log");
    // Enter presses the focused button, as Space does.
    auto* month = Child<QPushButton>(v, "monthButton");
    month->setFocus();
    QTest::keyClick(month, Qt::Key_Return);
    EXPECT_FALSE(v->ShowingThisMonth());
    QTest::keyClick(month, Qt::Key_Space);
    EXPECT_TRUE(v->ShowingThisMonth());
    // Sent to the read-only pane, not the window: Escape has to close the viewer from there too.
    QTest::keyClick(Child<QPlainTextEdit>(v, "thisMonth"), Qt::Key_Escape);
    EXPECT_EQ(ActiveSnipeViewer, nullptr);
}

TEST_F(LogViewTest, ShowsThisMonthsLogReadOnlyWithBothScrollBars) {
    // The literal is split because a hex escape takes in all hex digits that follow: \xa3 and 5
    // would merge into one. The bytes E9 and A3 are é and £ in Latin-1.
    const QByteArray entry = "Item 123456789  bid $12.50  caf\xe9 \xa3"
                             "5\n";
    Write("snipe1_00.txt", entry + "second line that is long enough to scroll sideways\n");
    Write("snipe12_99.txt", "december\n");
    TFileView* v = TFileView::OpenOrRaise(&main);
    EXPECT_EQ(v->size(), QSize(395, 300));
    EXPECT_EQ(v->pos(), main.pos() + QPoint(50, 50));
    EXPECT_EQ(v->windowTitle(), "lotsentry");
    EXPECT_TRUE(v->ShowingThisMonth());
    EXPECT_EQ(Child<QLabel>(v, "title")->text(), "This month's completed snipes");
    EXPECT_EQ(Child<QPushButton>(v, "monthButton")->text(), "view last month");
    EXPECT_EQ(Child<QPushButton>(v, "closeButton")->text(), "close");

    auto* box = Child<QPlainTextEdit>(v, "thisMonth");
    EXPECT_EQ(Shown(v).toLatin1(), entry + "second line that is long enough to scroll sideways\n")
        << "8-bit text";
    EXPECT_TRUE(box->isReadOnly());
    EXPECT_EQ(box->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_EQ(box->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(box->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_FALSE(box->document()->isModified());
    // isHidden looks at the pane's own state, so it does not depend on the window being on screen.
    EXPECT_TRUE(Child<QPlainTextEdit>(v, "lastMonth")->isHidden());
}

TEST_F(LogViewTest, MonthButtonSwitchesBetweenTheTwoLogs) {
    Write("log1_00.txt", "january\n");
    Write("log12_99.txt", "december\n");
    TViewEnded* v = TViewEnded::OpenOrRaise(&main);
    // isVisible is true only if all ancestors are visible, so the window is shown before the panes
    // are checked.
    v->show();
    auto* button = Child<QPushButton>(v, "monthButton");
    auto* title = Child<QLabel>(v, "title");
    EXPECT_EQ(title->text(), "This month's completed auctions");
    EXPECT_EQ(Shown(v), "january\n");

    button->click();
    EXPECT_FALSE(v->ShowingThisMonth());
    EXPECT_EQ(button->text(), "view this month");
    EXPECT_EQ(title->text(), "Last month's completed auctions");
    EXPECT_EQ(Shown(v), "december\n");
    EXPECT_TRUE(Child<QPlainTextEdit>(v, "lastMonth")->isVisible());
    EXPECT_FALSE(Child<QPlainTextEdit>(v, "thisMonth")->isVisible());

    button->click();
    EXPECT_TRUE(v->ShowingThisMonth());
    EXPECT_EQ(button->text(), "view last month");
    EXPECT_EQ(title->text(), "This month's completed auctions");
    EXPECT_TRUE(Child<QPlainTextEdit>(v, "thisMonth")->isVisible());
    EXPECT_FALSE(Child<QPlainTextEdit>(v, "lastMonth")->isVisible());
}

TEST_F(LogViewTest, MissingLogsGiveEmptyPanes) {
    TFileView* v = TFileView::OpenOrRaise(&main);
    EXPECT_EQ(Shown(v), "");
    v->SwitchMonth();
    EXPECT_EQ(Shown(v), "");
    EXPECT_EQ(Child<QLabel>(v, "title")->text(), "Last month's completed snipes");
}

TEST_F(LogViewTest, OneViewerOfEachKindAndBothCanBeOpenTogether) {
    Write("snipe1_00.txt", "snipes\n");
    Write("log1_00.txt", "auctions\n");
    TFileView* snipes = TFileView::OpenOrRaise(&main);
    // Leaves the default month, so that the second call tells a raised viewer from a rebuilt one.
    snipes->SwitchMonth();
    EXPECT_EQ(TFileView::OpenOrRaise(&main), snipes);
    EXPECT_FALSE(snipes->ShowingThisMonth()) << "brought to the front as it was";
    TViewEnded* auctions = TViewEnded::OpenOrRaise(&main);
    EXPECT_EQ(ActiveSnipeViewer, snipes);
    EXPECT_EQ(ActiveAuctionViewer, auctions);
    EXPECT_EQ(Shown(auctions), "auctions\n");
    EXPECT_TRUE(snipes->isVisible() && auctions->isVisible());
}

TEST_F(LogViewTest, ClosedViewerReopensFreshAndReadsTheLogsAnew) {
    Write("snipe1_00.txt", "first\n");
    TFileView* v = TFileView::OpenOrRaise(&main);
    v->SwitchMonth();
    // Rewritten under an open viewer: the pane keeps the text it had, and only a new viewer reads
    // the added line.
    Write("snipe1_00.txt", "first\nadded later\n");
    EXPECT_EQ(Child<QPlainTextEdit>(v, "thisMonth")->toPlainText(), "first\n");
    Child<QPushButton>(v, "closeButton")->click();
    // Expected at once, before DrainEvents runs: OpenOrRaise can then build a new viewer.
    EXPECT_EQ(ActiveSnipeViewer, nullptr);
    DrainEvents();

    TFileView* again = TFileView::OpenOrRaise(&main);
    EXPECT_TRUE(again->ShowingThisMonth());
    EXPECT_EQ(Shown(again), "first\nadded later\n");
}
} // namespace
