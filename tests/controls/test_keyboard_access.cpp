// The list and the bitmap button worked from the keyboard, and what assistive tools read.
#include "CommandRecorder.h"
#include "ODListBox.h"
#include "ProgramIds.h"
#include "RowSpeech.h"
#include "SharedFonts.h"
#include "TODButton.h"

#include <QAccessible>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The text is pure black, so the dotted mark can be counted by exact colour against these two
// greys.
const QColor kBack(232, 232, 232);
const QColor kText(0, 0, 0);
const QColor kSelBack(192, 192, 192);

// Fixture with a focused list of three rows in a window that records the posted commands. No row
// is selected at the start.
class ListKeysTest : public ::testing::Test {
protected:
    void SetUp() override {
        // kText is passed for both text colours, so selecting a row does not change the colour of
        // its text. The window is the list's parent and deletes it.
        list = new ODListBox(&window, Control::AuctionList, 5, 51, 490, 144, kBack, kSelBack, kText,
                             kText);
        list->setFont(SharedFonts::List());
        // A row is four columns parted by tabs, followed directly by four flag characters that are
        // not part of the title: "Brass clock0000" is the title "Brass clock" with no flag set.
        list->InsertRow(0, "12345678\t$5.00 (1)\t1 day\tBrass clock0000");
        list->InsertRow(1, "23456789\t$7.50 (2)\t2 days\tPocket watch0210");
        list->InsertRow(2, "34567890\t-\t3 days\tOld radio0301");
        window.show();
        // The window has to be on screen before the focus and the keys can reach the list.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        list->setFocus();
    }

    // Runs the key; a popup menu it opens is closed, and reported.
    bool KeyOpensMenu(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        bool seen = false;
        // The timer has to be armed before the key is sent: the menu runs a loop of its own, and
        // keyClick returns only when it is closed. The timer fires inside that loop and closes it.
        QTimer::singleShot(0, [&] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                // The count tells the row's long menu from some other small popup.
                seen = menu->actions().size() >= 10;
                menu->close();
            }
        });
        QTest::keyClick(list, key, modifiers);
        return seen;
    }

    CommandRecorder window{QSize(500, 200)};
    ODListBox* list = nullptr;
};

TEST_F(ListKeysTest, ArrowsMoveTheSelection) {
    // With nothing selected, the first Down goes to row 0, not to row 1. The next two reach row 2.
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(list->SelectedIndex(), 0);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down); // stays on the last row
    EXPECT_EQ(list->SelectedIndex(), 2);
    QTest::keyClick(list, Qt::Key_Up);
    EXPECT_EQ(list->SelectedIndex(), 1);
    EXPECT_TRUE(window.Ids().empty());
}

TEST_F(ListKeysTest, EnterBidsAndDeleteTakesTheMenusPath) {
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_TRUE(window.Ids().empty()) << "no row selected, nothing to bid on";
    list->SetSelectedIndex(1);
    QTest::keyClick(list, Qt::Key_Return);
    // Return and the keypad's Enter are different key codes in Qt, so both are tried.
    QTest::keyClick(list, Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClick(list, Qt::Key_Delete);
    // Ids() returns everything since the start, so this also shows again that the first Return
    // left nothing. Delete posts the same command as popup item 102.
    EXPECT_EQ(window.Ids(), (std::vector<int>{Command::OpenBidDialog, Command::OpenBidDialog,
                                              ODListBox::CommandForPopupId(102)}));
    EXPECT_EQ(ODListBox::CommandForPopupId(102), Command::DeleteAuction);
}

TEST_F(ListKeysTest, MenuKeyAndShiftF10OpenTheRowsMenu) {
    list->SetSelectedIndex(2);
    EXPECT_TRUE(KeyOpensMenu(Qt::Key_Menu));
    EXPECT_TRUE(KeyOpensMenu(Qt::Key_F10, Qt::ShiftModifier));
    EXPECT_FALSE(KeyOpensMenu(Qt::Key_F10)); // F10 alone is not the menu
    EXPECT_EQ(list->SelectedIndex(), 2);
    // The menus were closed without a choice, which must post no command.
    EXPECT_TRUE(window.Ids().empty());
}

TEST_F(ListKeysTest, TheKeyboardsRowCarriesADottedMarkInTheTextColour) {
    // SetUp has already focused the list, and focusing a focused widget changes nothing. Moving
    // the focus away first makes the Tab reason count.
    window.setFocus();
    list->setFocus(Qt::TabFocusReason);
    list->SetSelectedIndex(0);
    list->doItemsLayout();
    const QRect row = list->visualItemRect(list->item(0));
    // Counts the pixels of exactly the text colour along the row's top line, over 180 pixels
    // starting 20 from the left. The dots fill just a part of them, hence the low limit of 20. The
    // row's own text does not touch this line, so without the mark the count is 0.
    auto edgeHasText = [&] {
        const QImage shot = list->viewport()->grab().toImage();
        int marked = 0;
        for (int x = row.left() + 20; x < row.left() + 200; ++x) {
            marked += QColor(shot.pixel(x, row.top())) == kText;
        }
        return marked;
    };
    EXPECT_GT(edgeHasText(), 20);
    // The list keeps its focus and the row stays selected; the use of the mouse alone takes the
    // mark away.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
    EXPECT_EQ(edgeHasText(), 0) << "the mouse sees the list unmarked";
    // Row 0 is already the first, so Up cannot move the selection, but a key press is enough to
    // bring the mark back.
    QTest::keyClick(list, Qt::Key_Up);
    EXPECT_GT(edgeHasText(), 20);
    list->clearFocus();
    EXPECT_EQ(edgeHasText(), 0);
}

TEST_F(ListKeysTest, AssistiveToolsReadTheRowsColumns) {
    QAccessibleInterface* view = QAccessible::queryAccessibleInterface(list);
    ASSERT_NE(view, nullptr);
    // Collects the names of all children and looks for the expected ones among them, so the test
    // does not rely on a child's position or on each having a name.
    QStringList names;
    for (int i = 0; i < view->childCount(); ++i) {
        const QString name = view->child(i)->text(QAccessible::Name);
        if (!name.isEmpty()) {
            names << name;
        }
    }
    EXPECT_TRUE(names.contains(QStringLiteral("12345678, $5.00 (1), 1 day, Brass clock")))
        << names.join(QLatin1Char('|')).toStdString();
    // The flags 0210 are read out as words: 2 in the second place for the high bidder, 1 in the
    // third for the snipe.
    EXPECT_TRUE(names.contains(QStringLiteral(
        "23456789, $7.50 (2), 2 days, Pocket watch, you are the high bidder, snipe set")));
}

TEST_F(ListKeysTest, ARowsOutcomeIsItsTooltipAndItsLastSpokenWords) {
    const QString reason = QStringLiteral("Not sent: lotsentry was not running at the moment");
    // The outcome is kept apart from the row text, which is why it can survive the SetRowText
    // below.
    list->SetRowOutcome(0, reason);
    EXPECT_EQ(list->item(0)->toolTip(), reason);
    const QString spoken = list->item(0)->data(Qt::AccessibleTextRole).toString();
    EXPECT_EQ(spoken, QStringLiteral("12345678, $5.00 (1), 1 day, Brass clock, ") + reason);
    // A new row text keeps the reason at its end.
    list->SetRowText(0, "12345678\t$6.00 (2)\tended\tBrass clock0000");
    EXPECT_EQ(list->item(0)->data(Qt::AccessibleTextRole).toString(),
              QStringLiteral("12345678, $6.00 (2), ended, Brass clock, ") + reason);
    list->SetRowOutcome(0, QString());
    EXPECT_TRUE(list->item(0)->toolTip().isEmpty());
}

// The second flag is the involvement (1 your listing, 2 high bidder, 3 outbid), the third the
// snipe, the fourth the last hour. So 0301 ends in "outbid, last hour". Empty columns are left
// out, while a "-" is read as it stands. A text too short to carry four flags, such as "ab", comes
// back whole.
TEST(RowSpeech, NamesWhatTheRowShowsByColourAndIcon) {
    struct Case {
        const char* row;
        const char* spoken;
    } cases[] = {
        {"12345678\t-\t3 days\tRadio0000", "12345678, -, 3 days, Radio"},
        {"12345678\t$1.00\t10 mins\tRadio0111",
         "12345678, $1.00, 10 mins, Radio, your listing, snipe set, last hour"},
        {"12345678\t$1.00 (4)\tended\tRadio0301",
         "12345678, $1.00 (4), ended, Radio, outbid, last hour"},
        {"12345678\t\t\t0010", "12345678, snipe set"},
        {"ab", "ab"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SpokenRowText(QString::fromLatin1(c.row)).toStdString(), c.spoken) << c.row;
    }
}

// Fixture with a single button that holds the focus as if reached by Tab.
class ButtonKeysTest : public ::testing::Test {
protected:
    void SetUp() override {
        button = new TODButton(&window, Command::SyncClock, 64, 17, 27, 20, 140, 101, 142, 101, 144,
                               101);
        button->SetBkgndColor(QColor(16, 96, 128));
        button->SetFocusColor(QColor(255, 255, 0));
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // The button may have received the focus when the window was shown. Clearing it first
        // makes the next line a real focus change with the Tab reason.
        button->clearFocus();
        button->setFocus(Qt::TabFocusReason);
    }
    CommandRecorder window{QSize(300, 100)};
    TODButton* button = nullptr;
};

TEST_F(ButtonKeysTest, SpaceAndEnterPressTheFocusedButton) {
    QTest::keyClick(button, Qt::Key_Space);
    QTest::keyClick(button, Qt::Key_Return);
    QTest::keyClick(button, Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClick(button, Qt::Key_A);
    // The parentheses build three equal entries; braces would make a list of the two numbers 3 and
    // SyncClock. The letter A adds nothing.
    EXPECT_EQ(window.Ids(), (std::vector<int>(3, Command::SyncClock)));
}

TEST_F(ButtonKeysTest, FocusMarkIsDrawnInTheFocusColourOnlyWithFocus) {
    // Counts the pixels of exactly the focus colour in the topmost line of the button.
    auto focusPixels = [&] {
        const QImage shot = button->grab().toImage();
        int count = 0;
        for (int x = 0; x < shot.width(); ++x) {
            count += QColor(shot.pixel(x, 0)) == QColor(255, 255, 0);
        }
        return count;
    };
    // Makes sure that the focus is there to begin with; otherwise the zero at the end would prove
    // nothing.
    ASSERT_TRUE(button->hasFocus());
    EXPECT_GT(focusPixels(), 5);
    button->clearFocus();
    EXPECT_EQ(focusPixels(), 0);
}

} // namespace
