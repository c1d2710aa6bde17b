/*
 * Checks the main window's geometry: the layout at the start, rolling up to a 42-pixel strip and
 * back, and moving and sizing by mouse. The tests press command buttons, call the window's methods
 * or send mouse events, then read its size, position, Collapsed and ExpandedHeight. While
 * expanded, the list is 56 pixels lower than the window, so its height shows whether the layout
 * followed.
 */
#include "MainWindowFixture.h"
#include "ODListBox.h"
#include "ProgramIds.h"

#include <QWindow>

namespace {

TEST_F(MainWindowTest, StartsAsAFramelessWindowWithTheListLaidOut) {
    EXPECT_EQ(window->size(), QSize(500, 200));
    EXPECT_EQ(window->pos(), QPoint(10, 10));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(window->List->geometry(), QRect(5, 51, 490, 144));
    EXPECT_EQ(window->Button(Command::AddAuction)->geometry(), QRect(37, 17, 27, 20));
    EXPECT_EQ(window->Button(Command::Expand)->geometry(), QRect(477, 28, 15, 10));
    EXPECT_EQ(window->Button(Command::Minimise)->geometry(), QRect(463, 5, 8, 8));
    EXPECT_FALSE(window->Button(Command::Stop)->isVisible());
    EXPECT_FALSE(window->Button(Command::Stop)->isEnabled());
    EXPECT_TRUE(window->Button(Command::Quit)->isVisible());
}

TEST_F(MainWindowTest, RollUpAndDownRestoreTheHeight) {
    window->resize(500, 300);
    EXPECT_EQ(window->List->height(), 244);
    Click(Command::Collapse);
    EXPECT_TRUE(window->Collapsed);
    EXPECT_EQ(window->height(), 42);
    EXPECT_EQ(window->ExpandedHeight, 300);
    EXPECT_EQ(window->List->height(), 0);
    Click(Command::Collapse); // already rolled up: nothing changes
    // Storing the height again on the second press would leave 42 here, and the window could not
    // return to 300.
    EXPECT_EQ(window->ExpandedHeight, 300);
    Click(Command::Expand);
    EXPECT_FALSE(window->Collapsed);
    EXPECT_EQ(window->height(), 300);
    EXPECT_EQ(window->List->height(), 244);
    EXPECT_EQ(window->pos(), QPoint(10, 10));
    EXPECT_EQ(window->width(), 500);
}

TEST_F(MainWindowTest, RollDownOfAnExpandedWindowDoesNothing) {
    window->ExpandWindow();
    EXPECT_EQ(window->height(), 200);
    EXPECT_FALSE(window->Collapsed);
}

TEST_F(MainWindowTest, RollDownWithoutAStoredHeightGives200) {
    window->CollapseWindow();
    // 42 is the rolled-up height itself, so it is no height to return to and the expansion falls
    // back to 200.
    window->ExpandedHeight = 42;
    window->ExpandWindow();
    EXPECT_EQ(window->height(), 200);
}

TEST_F(MainWindowTest, MakingARolledUpWindowTallerExpandsIt) {
    window->CollapseWindow();
    window->resize(500, 120);
    EXPECT_FALSE(window->Collapsed);
    EXPECT_EQ(window->List->height(), 64);
    window->resize(500, 50);
    EXPECT_EQ(window->height(), 69); // the minimum holds again
}

// Offscreen, the window system moves nothing itself: the window follows the mouse.
TEST_F(MainWindowTest, DraggingTheSurfaceMovesAndTheCornerSizesTheHeight) {
    // Where the platform takes over the drag, startSystemMove returns true and the simulated mouse
    // events below would not move the window.
    if (window->windowHandle()->startSystemMove()) {
        GTEST_SKIP() << "the window system moves windows itself here";
    }
    QTest::mousePress(window.get(), Qt::LeftButton, {}, QPoint(250, 45));
    QTest::mouseMove(window.get(), QPoint(300, 95));
    // The window has already moved by (50, 50), so this local point now lies further along on the
    // screen; the release must not move the window again.
    QTest::mouseRelease(window.get(), Qt::LeftButton, {}, QPoint(300, 95));
    EXPECT_EQ(window->pos(), QPoint(60, 60));
    EXPECT_EQ(window->height(), 200);

    // Inside the 10-pixel corner: only the height changes, never below 69.
    QTest::mousePress(window.get(), Qt::LeftButton, {}, QPoint(495, 195));
    QTest::mouseMove(window.get(), QPoint(480, 245));
    EXPECT_EQ(window->height(), 250);
    EXPECT_EQ(window->width(), 500);
    // From y 195 to y 5 asks for 190 pixels less than the 200 at the press, far below the limit.
    QTest::mouseMove(window.get(), QPoint(495, 5));
    EXPECT_EQ(window->height(), 69);
    QTest::mouseRelease(window.get(), Qt::LeftButton, {}, QPoint(495, 5));
    EXPECT_EQ(window->pos(), QPoint(60, 60));

    // Just outside the corner the window moves instead.
    QTest::mousePress(window.get(), Qt::LeftButton, {}, QPoint(485, 60));
    // In a window now 69 high, y 60 is within the corner's rows but x 485 is 5 pixels left of it,
    // so the drag by (10, 10) moves the window.
    QTest::mouseMove(window.get(), QPoint(495, 70));
    QTest::mouseRelease(window.get(), Qt::LeftButton, {}, QPoint(495, 70));
    EXPECT_EQ(window->pos(), QPoint(70, 70));
    EXPECT_EQ(window->height(), 69);
}

TEST_F(MainWindowTest, MaximiseAndDoubleClickLeaveTheSizeAlone) {
    QTest::mouseDClick(window.get(), Qt::LeftButton, {}, QPoint(250, 45));
    QTest::mouseRelease(window.get(), Qt::LeftButton, {}, QPoint(250, 45));
    window->setWindowState(Qt::WindowMaximized);
    QCoreApplication::processEvents();
    EXPECT_FALSE(window->isMaximized());
    EXPECT_EQ(window->size(), QSize(500, 200));
}

} // namespace
