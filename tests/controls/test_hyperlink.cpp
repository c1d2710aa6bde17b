/*
 * Drives a link control with simulated mouse and keyboard input and checks the command ids it
 * posts, the colours it shows and the text it draws. The fixture places one link on a recording
 * parent; a posted id stays in the event queue until Posted() flushes it, and the recorder keeps
 * earlier ids, so a later check sees the whole history of the test. The text tests work without
 * the fixture: they render links of their own into images and look for coloured pixels.
 */
#include "CommandPost.h"
#include "CommandRecorder.h"
#include "ProgramIds.h"
#include "THyperLink.h"

#include <QApplication>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {
// A parent that records the commands its children post.
using Recorder = CommandRecorder;

// Background, resting text and held text get clearly different colours, so one colour value tells
// which state the link is in.
const QColor Black(0, 0, 0);
const QColor Yellow(255, 255, 0);
const QColor Blue(0, 0, 255);

// The parent is declared before the link because the link's initialiser takes its address. The
// link covers 100 by 12 pixels, so (99, 11) is its last inside pixel.
class HyperLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        parent.resize(300, 100);
        parent.show();
        // PixelOnScreen reads the real screen, which holds nothing useful before the window is
        // exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    }
    std::vector<int> Posted() { return parent.Ids(); }
    // Takes link coordinates and adds the link's place in the parent: (99, 11) reads window pixel
    // (109, 31). QWidget::grab would render the link anew and so hide what SetText had painted.
    QColor PixelOnScreen(int x, int y) {
        const QImage shot = parent.screen()->grabWindow(parent.winId()).toImage();
        return shot.pixelColor(link->x() + x, link->y() + y);
    }

    Recorder parent;
    THyperLink* link =
        new THyperLink(&parent, Link::Seller, 10, 20, 100, 12, "", Black, Yellow, Blue);
};

TEST_F(HyperLinkTest, ReleaseInsidePostsItsIdOnceAndOnlyWhenTheEventLoopRuns) {
    QTest::mousePress(link, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(link->ShownTextColor(), Blue);
    QTest::mouseRelease(link, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(link->ShownTextColor(), Yellow);
    EXPECT_TRUE(parent.Delivered().empty()); // posted, not sent
    EXPECT_EQ(Posted(), std::vector<int>{Link::Seller});
}

TEST_F(HyperLinkTest, ReleaseOutsidePostsNothingAndRestoresTheRestingColour) {
    // Right and bottom edges lie outside the control.
    for (const QPoint off : {QPoint(100, 5), QPoint(5, 12), QPoint(-1, 5), QPoint(200, 40)}) {
        QTest::mousePress(link, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseMove(link, off);
        EXPECT_EQ(link->ShownTextColor(), Blue) << "held colour stays while dragged off";
        QTest::mouseRelease(link, Qt::LeftButton, {}, off);
        EXPECT_EQ(link->ShownTextColor(), Yellow);
    }
    // Ids accumulate, so a single id here also proves that the four releases outside posted
    // nothing.
    QTest::mousePress(link, Qt::LeftButton, {}, QPoint(99, 11));
    QTest::mouseRelease(link, Qt::LeftButton, {}, QPoint(99, 11));
    EXPECT_EQ(Posted(), std::vector<int>{Link::Seller})
        << "only the release at the last pixel counts";
}

TEST_F(HyperLinkTest, DoubleClickPostsTwoCommands) {
    // What the window system delivers for a double-click.
    QTest::mousePress(link, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(link, Qt::LeftButton, {}, QPoint(5, 5));
    // The second press arrives as a double-click event, not as a press. The link has to treat it
    // as one, or the second release would post nothing.
    QTest::mouseDClick(link, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(link->ShownTextColor(), Blue);
    QTest::mouseRelease(link, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(Posted(), (std::vector<int>{Link::Seller, Link::Seller}));
}

TEST_F(HyperLinkTest, OtherButtonsPostNothing) {
    QTest::mouseClick(link, Qt::RightButton, {}, QPoint(5, 5));
    QTest::mouseClick(link, Qt::MiddleButton, {}, QPoint(5, 5));
    EXPECT_TRUE(Posted().empty());
}

TEST_F(HyperLinkTest, SpaceOnTheFocusedLinkPostsItsId) {
    link->setFocus();
    QTest::keyClick(link, Qt::Key_Space);
    EXPECT_EQ(Posted(), std::vector<int>{Link::Seller});
}

TEST_F(HyperLinkTest, SetTextPaintsOnTheMenuColourUntilTheNextFullRedraw) {
    // The palette belongs to the whole application, so it is kept here and put back at the end.
    const QPalette original = QApplication::palette();
    QPalette palette = original;
    palette.setColor(QPalette::Window, QColor(10, 200, 30));
    QApplication::setPalette(palette);

    link->SetText("seller(12)");
    EXPECT_STREQ(link->LinkText(), "seller(12)");
    EXPECT_EQ(link->ShownBackground(), QColor(10, 200, 30));
    // Read before events are processed, so this is SetText's own painting. The corner pixel shows
    // background, not text.
    EXPECT_EQ(PixelOnScreen(99, 11), QColor(10, 200, 30));

    link->update();
    // update() only queues a repaint; processing events carries it out and brings the link's own
    // background back.
    QCoreApplication::processEvents();
    EXPECT_EQ(link->ShownBackground(), Black);
    EXPECT_EQ(PixelOnScreen(99, 11), Black);

    QApplication::setPalette(original);
}

// Rows of a link's full redraw that hold some of its yellow text, top to bottom.
std::vector<int> InkRows(const char* text, int shownHeight) {
    Recorder parent;
    THyperLink link(&parent, 1001, 0, 0, 100, 12, text, Black, Yellow, Yellow);
    // Taller than the control's own 12 pixels shows what would be cut off below it.
    link.resize(100, shownHeight);
    const QImage shot = link.grab().toImage();
    std::vector<int> rows;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            // Antialiased yellow on black keeps red and green alike and blue low: (128, 128, 0)
            // counts, while the black background fails the first test.
            if (c.red() > 60 && c.green() > 60 && c.blue() < c.red() / 2) {
                rows.push_back(y);
                // One pixel is enough, so a row is listed once and front() and back() are the top
                // and bottom of the text.
                break;
            }
        }
    }
    return rows;
}

TEST(HyperLinkText, MemberNamesWithDescendersFitTheTwelvePixelControl) {
    for (const char* name : {"_", "gg_buyer", "jpqy_(12)", "Bidder_g"}) {
        const std::vector<int> rows = InkRows(name, 30);
        ASSERT_FALSE(rows.empty()) << name;
        EXPECT_LT(rows.back(), 12) << name << ": text drawn below the control's bottom edge";
        EXPECT_GE(rows.front(), 1) << name << ": the text's top is at y 1";
    }
    // In the control itself: the descenders show below the letters without one.
    const std::vector<int> plain = InkRows("onion", 12);
    const std::vector<int> descending = InkRows("g_g", 12);
    ASSERT_FALSE(plain.empty());
    ASSERT_FALSE(descending.empty());
    EXPECT_GT(descending.back(), plain.back());
    EXPECT_FALSE(InkRows("_", 12).empty()) << "an underscore alone is visible";
}

TEST(HyperLinkText, LongTextIsCutTo138Characters) {
    Recorder parent;
    const std::string long_text(300, 'a');
    THyperLink link(&parent, 1003, 0, 0, 100, 12, long_text.c_str(), Black, Yellow, Yellow);
    EXPECT_EQ(std::string(link.LinkText()), std::string(138, 'a'));
    link.SetText(long_text.c_str());
    EXPECT_EQ(std::string(link.LinkText()), std::string(138, 'a'));
    // Null is accepted and leaves an empty string, not the previous text.
    link.SetText(nullptr);
    EXPECT_STREQ(link.LinkText(), "");
}
} // namespace
