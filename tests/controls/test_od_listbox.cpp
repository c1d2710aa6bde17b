/*
 * Checks the auction list by what it draws and what it posts. Rows go in as tab-separated text
 * with four flag characters at the end; the tests then grab the viewport and look at single pixels
 * or column rectangles, or send mouse and help events and read the recorded commands. The view
 * lays its rows out lazily, so Shot and RowRect force the layout before they look. A recorder of
 * paint regions shows how little is redrawn when a row's text changes.
 */
#include "BitmapResources.h"
#include "CommandRecorder.h"
#include "ODListBox.h"
#include "ProgramIds.h"
#include "RowMarks.h"
#include "SharedFonts.h"

#include <QAction>
#include <QHelpEvent>
#include <QMenu>
#include <QPaintEvent>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

// The two backgrounds differ, so a selected row can be told from the others by its background.
// Both text colours are black, so red or blue text must come from the row's flags.
const QColor kBack(232, 232, 232);
const QColor kText(0, 0, 0);
const QColor kSelBack(192, 192, 192);
const QColor kSelText(0, 0, 0);
const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);

// Fixture with an empty list in a shown window that records the posted commands. The window is the
// list's parent and deletes it.
class ODListBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The list is built all black and gets its colours from SetColors, so the pixel checks
        // also cover that call.
        list = new ODListBox(&window, 200, 5, 51, 490, 144, QColor(0, 0, 0), QColor(0, 0, 0),
                             QColor(0, 0, 0), QColor(0, 0, 0));
        list->SetColors(kBack, kText, kSelBack, kSelText);
        list->setFont(SharedFonts::List());
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // Appends to what is there: numbering starts at the current count, so a second call goes on
    // after the first.
    void AddRows(std::initializer_list<const char*> rows) {
        int i = list->count();
        for (const char* row : rows) {
            list->InsertRow(i++, row);
        }
    }

    QImage Shot() {
        list->doItemsLayout(); // the view lays its rows out lazily
        return list->viewport()->grab().toImage();
    }

    // The rectangle is in viewport coordinates and fits the current scroll position. Take it again
    // after scrolling.
    QRect RowRect(int row) const {
        list->doItemsLayout();
        return list->visualItemRect(list->item(row));
    }

    // Whether text of this colour was drawn in the rectangle. Text is antialiased, so a
    // pixel counts when it is close to the colour and far from the background.
    static bool Has(const QImage& image, const QRect& area, const QColor& color) {
        // Both ends are included, since QRect::bottom() and right() are the last line and column
        // inside the rectangle.
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor pixel(image.pixel(x, y));
                // All three channels must be within 70. A pixel half covered by red on kBack is
                // about (243, 116, 116): green is 116 away from pure red, so it does not count.
                // Red, blue and black lie 255 apart in at least one channel, so no pixel counts
                // for two of them.
                if (std::abs(pixel.red() - color.red()) < 70 &&
                    std::abs(pixel.green() - color.green()) < 70 &&
                    std::abs(pixel.blue() - color.blue()) < 70) {
                    return true;
                }
            }
        }
        return false;
    }

    CommandRecorder window{QSize(520, 240)};
    ODListBox* list = nullptr;
};

TEST_F(ODListBoxTest, IconFollowsInvolvementAndSnipeFlag) {
    // The second flag runs through 0 to 3 without a snipe; the last two rows set the third flag
    // with different involvements.
    AddRows({"11111111\t-\t1 day\twatched0000", "22222222\t-\t1 day\tmine0100",
             "33333333\t-\t1 day\thigh0200", "44444444\t-\t1 day\toutbid0300",
             "55555555\t-\t1 day\tsniped0310", "66666666\t-\t1 day\tsniped mine0110"});
    const QImage shot = Shot();
    struct Expect {
        int row;
        int image;
        int mask;
    };
    // Row, picture, mask. The involvement picks the dot: 0 gives picture 6, 1 gives 4, and both 2
    // and 3 give 5. A set snipe flag wins over the involvement, so rows 4 and 5 both show picture
    // 8 with its own mask.
    const Expect expects[] = {{0, 6, 7}, {1, 4, 7}, {2, 5, 7}, {3, 5, 7}, {4, 8, 9}, {5, 8, 9}};
    for (const Expect& e : expects) {
        // The icon is 11 by 11 pixels and sits 2 to the right of and 1 below the row's corner.
        const QPoint at = RowRect(e.row).topLeft() + QPoint(2, 1);
        const QImage icon = shot.copy(QRect(at, QSize(11, 11)));
        const QImage expected =
            BitmapResources::ComposeMasked(kBack, QSize(11, 11), 1.0, e.image, e.mask);
        // QImage takes the format into account when comparing, so the grabbed part is converted
        // first.
        EXPECT_EQ(icon.convertToFormat(QImage::Format_RGB32), expected) << "row " << e.row;
    }
    // And in plain colours: a red dot, a blue dot, a red arrow on the background.
    const auto centre = [&](int row) {
        // The middle of the icon: 2 + 5 across and 1 + 5 down.
        return QColor(shot.pixel(RowRect(row).topLeft() + QPoint(7, 6)));
    };
    EXPECT_GT(centre(1).red(), 200);
    EXPECT_LT(centre(1).blue(), 120);
    EXPECT_GT(centre(2).blue(), 200);
    EXPECT_LT(centre(2).red(), 120);
    EXPECT_LT(centre(0).lightness(), 100);
    EXPECT_EQ(QColor(shot.pixel(RowRect(4).topLeft() + QPoint(3, 6))), kRed);  // arrow shaft
    EXPECT_EQ(QColor(shot.pixel(RowRect(4).topLeft() + QPoint(3, 2))), kBack); // beside it
}

TEST_F(ODListBoxTest, TheBlackDotShowsOnABlackList) {
    AddRows({"11111111\t-\t1 day\twatched0000", "22222222\t-\t1 day\tmine0100"});
    // Takes a new shot on each call, so the result shows the colours set last.
    const auto icon = [this](int row) {
        const QPoint at = RowRect(row).topLeft() + QPoint(2, 1);
        return Shot().copy(QRect(at, QSize(11, 11))).convertToFormat(QImage::Format_RGB32);
    };
    // The plain picture as it would look without any treatment, for comparison. Mask 7 serves both
    // dots used here.
    const auto picture = [](const QColor& back, int image) {
        return BitmapResources::ComposeMasked(back, QSize(11, 11), 1.0, image, 7);
    };
    // The black scheme: black list, grey text. The dot's own shine alone is too dark.
    const QColor black(0, 0, 0);
    list->SetColors(black, QColor(192, 192, 192), kSelBack, kSelText);
    // The highest lightness in the picture tells whether anything in it stands out from black.
    const auto brightest = [](const QImage& image) {
        int most = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                most = std::max(most, QColor(image.pixel(x, y)).lightness());
            }
        }
        return most;
    };
    // Checks the premise: drawn plainly on black, the dot has no pixel as light as 100. The list's
    // own drawing must pass 150, which the grey text colour of 192 allows.
    EXPECT_LT(brightest(picture(black, 6)), 100) << "the plain picture is lost";
    EXPECT_GT(brightest(icon(0)), 150) << "ringed in the text colour";
    EXPECT_EQ(icon(1), picture(black, 4)) << "the red dot shows as it is";
    // On the light list the black dot is the plain picture.
    list->SetColors(kBack, kText, kSelBack, kSelText);
    EXPECT_EQ(icon(0), picture(kBack, 6));
}

TEST_F(ODListBoxTest, ARowsTooltipSaysItsMarks) {
    AddRows({"11111111\t$5.00 (1)\t4 mins\tClock0211", "22222222\t-\t1 day\tLamp0000"});
    for (int row = 0; row < 2; ++row) {
        const QPoint inside = RowRect(row).center();
        // The help event is sent directly, so the test need not hover and wait for the tooltip
        // delay. It carries the position twice, within the viewport and on the screen.
        QHelpEvent help(QEvent::ToolTip, inside, list->viewport()->mapToGlobal(inside));
        QCoreApplication::sendEvent(list->viewport(), &help);
        EXPECT_EQ(QToolTip::text(), RowMarksText(list->RowTextAt(row))) << "row " << row;
    }
    // The loop ended on row 1, whose flags are 0000, so this is the text for the plain black dot.
    EXPECT_TRUE(QToolTip::text().startsWith(QStringLiteral("Black dot")));
    // A row's outcome follows its marks.
    list->SetRowOutcome(0, QStringLiteral("Snipe failed: bid under the current asking price."));
    // Row 0 now has an outcome; its tooltip must show the marks first and the outcome on a line of
    // its own.
    const QPoint inside = RowRect(0).center();
    QHelpEvent help(QEvent::ToolTip, inside, list->viewport()->mapToGlobal(inside));
    QCoreApplication::sendEvent(list->viewport(), &help);
    EXPECT_EQ(QToolTip::text(), RowMarksText(list->RowTextAt(0)) +
                                    QStringLiteral("\nSnipe failed: bid under the current asking "
                                                   "price."));
}

TEST_F(ODListBoxTest, SelectedLastHourRowIsRedOnTheSelectedBackground) {
    // Both rows have the same price. They differ in the last flag, which stands for the last hour,
    // and only the first one is selected.
    AddRows({"12345678\t$5.00 (1)\t4 mins\tClock0001", "87654321\t$5.00 (1)\t2 days\tLamp0000"});
    list->SetSelectedIndex(0);
    const QImage shot = Shot();
    const QRect row = RowRect(0);
    // Shrunk by one pixel on every side.
    EXPECT_EQ(QColor(shot.pixel(row.left() + 1, row.top() + 1)), kSelBack);
    EXPECT_EQ(QColor(shot.pixel(row.left(), row.top())), kBack);
    // The item number's column: 56 pixels wide, starting 16 from the row's left edge, to the right
    // of the icon.
    const QRect number(row.left() + 16, row.top(), 56, row.height());
    EXPECT_TRUE(Has(shot, number, kRed));
    // Red replaces the selected text colour and is not mixed with it, so no black may be left in
    // the column.
    EXPECT_FALSE(Has(shot, number, kSelText));
    // The other row: unselected colours, black text, no red.
    const QRect other = RowRect(1);
    EXPECT_EQ(QColor(shot.pixel(other.left() + 1, other.top() + 1)), kBack);
    const QRect otherNumber(other.left() + 16, other.top(), 56, other.height());
    EXPECT_TRUE(Has(shot, otherNumber, kText));
    EXPECT_FALSE(Has(shot, otherNumber, kRed));
}

TEST_F(ODListBoxTest, HighBidderPriceIsBlueEvenInTheLastHour) {
    // The flags 0201 set two colours against each other: high bidder asks for blue, the last hour
    // for red. Blue wins in the price column, and the time left stays red.
    AddRows({"12345678\t$5.00 (1)\t4 mins\tClock0201"});
    const QImage shot = Shot();
    const QRect row = RowRect(0);
    // The price covers 77 to 146 from the row's left edge, the time left 152 to 243. The gap
    // between them belongs to neither.
    const QRect price(row.left() + 77, row.top(), 70, row.height());
    const QRect timeLeft(row.left() + 152, row.top(), 92, row.height());
    EXPECT_TRUE(Has(shot, price, kBlue));
    EXPECT_FALSE(Has(shot, price, kRed));
    EXPECT_TRUE(Has(shot, timeLeft, kRed));
}

TEST_F(ODListBoxTest, ColumnsAreClippedToTheirRectangles) {
    // The price is far too long for its 70 pixels, and the high bidder flag makes it blue, so any
    // overflow can be told from the black text.
    AddRows({"12345678\tWWWWWWWWWWWWWWWWWWWWWWWW\t-\tx0201"});
    const QImage shot = Shot();
    const QRect row = RowRect(0);
    // The blue price stops at its right edge (147); the gap before the next column is clean.
    EXPECT_TRUE(Has(shot, QRect(row.left() + 140, row.top(), 7, row.height()), kBlue));
    EXPECT_FALSE(Has(shot, QRect(row.left() + 147, row.top(), 5, row.height()), kBlue));
}

TEST_F(ODListBoxTest, SetColorsRepaintsTheEmptyArea) {
    AddRows({"12345678\t-\t1 day\tClock0000"});
    const QColor black(0, 0, 0);
    list->SetColors(black, QColor(192, 192, 192), kSelBack, kSelText);
    EXPECT_EQ(list->ItemBkgndColor(), black);
    EXPECT_EQ(list->ItemTextColor(), QColor(192, 192, 192));
    EXPECT_EQ(list->SelBkgndColor(), kSelBack);
    const QImage shot = Shot();
    // A single row leaves the lower part of the list empty. This pixel, just above the bottom
    // edge, belongs to no row and shows the background of the list itself.
    EXPECT_EQ(QColor(shot.pixel(200, shot.height() - 2)), black);
}

TEST_F(ODListBoxTest, PopupOffersElevenItemsAndPostsCrossedViewerCommands) {
    // The caller owns the menu that CreatePopupMenu returns; the unique_ptr deletes it at the end
    // of the test.
    std::unique_ptr<QMenu> menu(list->CreatePopupMenu());
    const QList<QAction*> actions = menu->actions();
    const QStringList texts = {"Details...",
                               "Update this auction",
                               "Paste auction from clipboard",
                               "Open Browser to this auction",
                               "Bid / set up snipe",
                               "Cancel Snipe",
                               "Delete this auction",
                               "Delete all Items",
                               "View completed snipes",
                               "View completed auctions",
                               "Snipe group..."};
    // The sizes must agree before the loop indexes both lists.
    ASSERT_EQ(actions.size(), texts.size());
    for (int i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(actions[i]->text(), texts[i]);
        EXPECT_TRUE(actions[i]->isEnabled());
        EXPECT_FALSE(actions[i]->isCheckable());
    }
    // Items 8 and 9 post 611 and 610, in descending order, so their commands cannot be worked out
    // by counting up from the item's position.
    actions[8]->trigger();
    actions[9]->trigger();
    EXPECT_EQ(window.Ids(), (std::vector<int>{611, 610}));
    for (int i = 0; i < 8; ++i) {
        actions[i]->trigger();
    }
    // Ids() keeps what it has returned before, so the first two commands appear again ahead of the
    // eight new ones.
    EXPECT_EQ(window.Ids(), (std::vector<int>{611, 610, 18, 603, 605, 606, 608, 609, 14, 22}));
    actions[10]->trigger();
    EXPECT_EQ(window.Ids().back(), Command::SnipeGroup);
}

// The real right-click: selects the row under the cursor, then runs the popup.
TEST_F(ODListBoxTest, RightClickSelectsTopIndexPlusRowAndDismissPostsNothing) {
    // Forty rows are more than the list can show, which gives it something to scroll.
    for (int i = 0; i < 40; ++i) {
        const QByteArray row = QByteArray::number(10000000 + i) + "\t-\t1 day\tItem0000";
        list->InsertRow(i, row.constData());
    }
    // The scroll bar gets its range from the layout. Set before it, the value 5 would be cut down
    // to the old maximum.
    list->doItemsLayout();
    list->verticalScrollBar()->setValue(5);
    ASSERT_EQ(list->TopIndex(), 5);
    bool menuSeen = false;
    // The timer is armed before the click because the popup runs its own loop inside the mouse
    // event; it fires there and closes the menu without a choice.
    QTimer::singleShot(0, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            menuSeen = true;
            menu->close();
        }
    });
    // Two and a half row heights down is the middle of the third visible row. With row 5 on top,
    // that is row 5 + 2 = 7.
    const int y = 2 * list->RowHeight() + list->RowHeight() / 2; // the third visible row
    QTest::mousePress(list->viewport(), Qt::RightButton, {}, QPoint(100, y));
    QTest::mouseRelease(list->viewport(), Qt::RightButton, {}, QPoint(100, y));
    EXPECT_TRUE(menuSeen);
    EXPECT_EQ(list->SelectedIndex(), 7);
    EXPECT_TRUE(window.Ids().empty());
}

TEST_F(ODListBoxTest, RightClickBelowTheLastRowClearsTheSelection) {
    AddRows({"12345678\t-\t1 day\tClock0000"});
    list->SetSelectedIndex(0);
    // Closes the popup from within its own loop, should one open; otherwise the mouse event would
    // not return.
    QTimer::singleShot(0, [] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            popup->close();
        }
    });
    // Five row heights down, while the list has a single row, so no item lies under the cursor.
    const QPoint below(100, 5 * list->RowHeight());
    QTest::mousePress(list->viewport(), Qt::RightButton, {}, below);
    QTest::mouseRelease(list->viewport(), Qt::RightButton, {}, below);
    EXPECT_EQ(list->SelectedIndex(), -1);
}

TEST_F(ODListBoxTest, DoubleClickIsReported) {
    AddRows({"12345678\t-\t1 day\tClock0000"});
    int reported = 0;
    QObject::connect(list, &ODListBox::DoubleClicked, [&] { ++reported; });
    // Five pixels down is inside the first row. The release that follows completes the click and
    // must not cause a second report.
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, QPoint(100, 5));
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, QPoint(100, 5));
    EXPECT_EQ(reported, 1);
}

// The regions the viewport paints, gathered until taken.
class PaintRecorder final : public QObject {
public:
    // Watches the target through an event filter, so the list itself needs no change. Qt drops the
    // filter when the recorder is destroyed.
    explicit PaintRecorder(QWidget* target) : m_target(target) { target->installEventFilter(this); }
    // Paints what is pending now, without waiting for the window's next frame.
    QRegion Take() {
        // Lets waiting events run first, since they may mark more areas for repainting. The update
        // request then goes to the top-level window, which repaints what is marked before
        // sendEvent returns.
        QCoreApplication::processEvents();
        QEvent request(QEvent::UpdateRequest);
        QCoreApplication::sendEvent(m_target->window(), &request);
        // Copied and then cleared, so the next call reports only what was painted after this one.
        const QRegion painted = m_painted;
        m_painted = QRegion();
        return painted;
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            // Several paints between two calls add up to one region.
            m_painted += static_cast<QPaintEvent*>(event)->region();
        }
        // False lets the event go on to the widget, which still has to paint itself.
        return false;
    }

private:
    QWidget* m_target;
    QRegion m_painted;
};

TEST_F(ODListBoxTest, SetRowTextRepaintsOnlyWhatChangedAndKeepsSelectionAndScroll) {
    for (int i = 0; i < 30; ++i) {
        // Row 7 reads "7 mins, 0 secs", and the last flag puts each row in the last hour.
        const std::string row = std::to_string(10000000 + i) + "\t$5.00 (1)\t" + std::to_string(i) +
                                " mins, 0 secs\tItem0001";
        list->InsertRow(i, row.c_str());
    }
    list->SetSelectedIndex(7);
    // Puts row 5 on top, so that row 7 stays in view and a lost scroll position would show at the
    // end.
    list->verticalScrollBar()->setValue(5);
    const QRect row = RowRect(7); // lays the rows out, which repaints them all
    const QImage before = Shot();
    PaintRecorder painted(list->viewport());
    // Throws away the repaints left over from the setup, so the next result belongs to SetRowText
    // alone.
    painted.Take();

    const QRect cell(row.left() + 152, row.top(), 92, row.height());
    // From 7 mins, 0 secs to 6 mins, 59 secs; the number, price, title and flags stay the same.
    list->SetRowText(7, "10000007\t$5.00 (1)\t6 mins, 59 secs\tItem0001");
    const QRegion timeOnly = painted.Take();
    EXPECT_FALSE(timeOnly.isEmpty());
    // Nothing is left after taking the cell away, so no painting reached outside it. The cell need
    // not have been painted in full.
    EXPECT_TRUE((timeOnly - QRegion(cell)).isEmpty()) << "the time-left cell alone";
    EXPECT_EQ(list->RowTextAt(7), "10000007\t$5.00 (1)\t6 mins, 59 secs\tItem0001");
    // Grabbed directly and not through Shot, which would lay out the rows again.
    const QImage after = list->viewport()->grab().toImage();
    EXPECT_NE(after.copy(cell), before.copy(cell));
    const QRect price(row.left() + 77, row.top(), 70, row.height());
    EXPECT_EQ(after.copy(price), before.copy(price));
    painted.Take(); // the grab's own paint

    list->SetRowText(7, "10000007\t$5.00 (1)\t6 mins, 59 secs\tItem0001");
    EXPECT_TRUE(painted.Take().isEmpty()) << "the same text paints nothing";

    // Another price (or colour, icon, title) is the whole row.
    list->SetRowText(7, "10000007\t$6.00 (2)\t6 mins, 58 secs\tItem0201");
    // The subtraction is the other way round here: no part of the row may be left unpainted,
    // though more than the row may have been.
    EXPECT_TRUE((QRegion(row) - painted.Take()).isEmpty());

    EXPECT_EQ(list->SelectedIndex(), 7);
    EXPECT_EQ(list->currentRow(), 7);
    EXPECT_EQ(list->TopIndex(), 5);
}

TEST_F(ODListBoxTest, RowHeightFollowsTheFont) {
    // A row is exactly as high as the font's line, with no extra spacing.
    EXPECT_EQ(list->RowHeight(), QFontMetrics(SharedFonts::List()).height());
    AddRows({"12345678\t-\t1 day\tClock0000", "12345679\t-\t1 day\tLamp0000"});
    EXPECT_EQ(RowRect(0).height(), list->RowHeight());
    // The first row starts at 0, so the second begins one row height down, with no gap between
    // them.
    EXPECT_EQ(RowRect(1).top(), list->RowHeight());
}

} // namespace
