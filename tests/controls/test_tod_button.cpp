#include "BitmapResources.h"
#include "CommandRecorder.h"
#include "TODButton.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QColor kFace(16, 96, 128);

class TODButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        parent.move(0, 0);
        button = new TODButton(&parent, 1120, 37, 17, 27, 20, 120, 101, 122, 101, 124, 101);
        button->SetBkgndColor(kFace);
        parent.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
        // Start with the cursor away from the button.
        QTest::mouseMove(&parent, QPoint(300, 200));
    }

    QPoint Inside() const { return {13, 10}; }
    QPoint Outside() const { return {60, 40}; }

    // Which picture the state says is on screen.
    char Shown() const {
        const int count = button->UpShown() + button->DownShown() + button->HotShown();
        EXPECT_LE(count, 1);
        return button->HotShown() ? 'h' : button->DownShown() ? 'd' : button->UpShown() ? 'u' : '-';
    }

    CommandRecorder parent{QSize(520, 240)};
    TODButton* button = nullptr;
};

TEST_F(TODButtonTest, HoverPressReleaseFollowTheStateTable) {
    QTest::mouseMove(button, Inside());
    EXPECT_EQ(Shown(), 'h');
    QTest::mousePress(button, Qt::LeftButton, {}, Inside());
    EXPECT_EQ(Shown(), 'd');
    EXPECT_TRUE(button->Pressed());
    QTest::mouseRelease(button, Qt::LeftButton, {}, Inside());
    EXPECT_EQ(Shown(), 'h');
    EXPECT_FALSE(button->Pressed());
    EXPECT_EQ(parent.Ids(), std::vector<int>{1120});
    QTest::mouseMove(&parent, QPoint(300, 200));
    EXPECT_EQ(Shown(), 'u');
    EXPECT_EQ(parent.Ids(), std::vector<int>{1120});
}

TEST_F(TODButtonTest, PressDragOffAndReleasePostsNothing) {
    QTest::mouseMove(button, Inside());
    QTest::mousePress(button, Qt::LeftButton, {}, Inside());
    QTest::mouseMove(button, Outside());
    EXPECT_EQ(Shown(), 'u');
    EXPECT_TRUE(button->Pressed());
    QTest::mouseRelease(button, Qt::LeftButton, {}, Outside());
    EXPECT_EQ(Shown(), 'u');
    EXPECT_FALSE(button->Pressed());
    EXPECT_TRUE(parent.Ids().empty());
}

TEST_F(TODButtonTest, DraggingBackOnShowsDownAndReleasePosts) {
    QTest::mouseMove(button, Inside());
    QTest::mousePress(button, Qt::LeftButton, {}, Inside());
    QTest::mouseMove(button, Outside());
    EXPECT_EQ(Shown(), 'u');
    QTest::mouseMove(button, Inside());
    EXPECT_EQ(Shown(), 'd');
    QTest::mouseRelease(button, Qt::LeftButton, {}, Inside());
    EXPECT_EQ(parent.Ids(), std::vector<int>{1120});
}

TEST_F(TODButtonTest, DoubleClickPostsTwoCommands) {
    QTest::mouseMove(button, Inside());
    // What the window system delivers: press, release, double-click, release.
    QTest::mouseClick(button, Qt::LeftButton, {}, Inside());
    QMouseEvent doubleClick(QEvent::MouseButtonDblClick, Inside(), button->mapToGlobal(Inside()),
                            Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(button, &doubleClick);
    EXPECT_EQ(Shown(), 'd');
    QTest::mouseRelease(button, Qt::LeftButton, {}, Inside());
    EXPECT_EQ(parent.Ids(), (std::vector<int>{1120, 1120}));
}

TEST_F(TODButtonTest, OnlyTheLeftButtonClicks) {
    QTest::mouseMove(button, Inside());
    QTest::mouseClick(button, Qt::RightButton, {}, Inside());
    EXPECT_TRUE(parent.Ids().empty());
    EXPECT_FALSE(button->Pressed());
}

TEST_F(TODButtonTest, RedrawAndRestoreUpShowTheUpPicture) {
    QTest::mouseMove(button, Inside());
    ASSERT_EQ(Shown(), 'h');
    button->repaint(); // a redraw the button did not ask for
    EXPECT_EQ(Shown(), 'u');
    QTest::mouseMove(button, Inside() + QPoint(1, 0));
    EXPECT_EQ(Shown(), 'h');
    button->RestoreUp();
    EXPECT_EQ(Shown(), 'u');
}

// The pixels on screen: the background around the disc, the picture inside it. Read
// from the screen, since rendering the button anew would be a redraw request of its own.
TEST_F(TODButtonTest, PicturesAreDrawnThroughTheirMasks) {
    const auto onScreen = [this] {
        return button->screen()
            ->grabWindow(parent.winId(), button->x(), button->y(), button->width(),
                         button->height())
            .toImage();
    };
    QImage shot = onScreen();
    EXPECT_EQ(QColor(shot.pixel(0, 0)), kFace);            // mask white: background kept
    EXPECT_EQ(QColor(shot.pixel(26, 19)), kFace);          // opposite corner
    EXPECT_EQ(QColor(shot.pixel(6, 10)), QColor(0, 0, 0)); // black disc of the up picture

    QTest::mousePress(button, Qt::LeftButton, {}, Inside());
    shot = onScreen();
    EXPECT_EQ(QColor(shot.pixel(0, 0)), kFace);
    EXPECT_EQ(QColor(shot.pixel(6, 10)), QColor(128, 128, 0)); // olive disc when down
    QTest::mouseRelease(button, Qt::LeftButton, {}, Inside());
}

TEST_F(TODButtonTest, DoubleDensityDrawingUsesTheDoubleSizeArtwork) {
    QImage image(27 * 2, 20 * 2, QImage::Format_RGB32);
    image.setDevicePixelRatio(2.0);
    image.fill(Qt::white);
    button->render(&image);
    const QImage expected = BitmapResources::ComposeMasked(kFace, QSize(27, 20), 2.0, 120, 101);
    ASSERT_EQ(expected.size(), QSize(54, 40));
    EXPECT_EQ(image.convertToFormat(QImage::Format_RGB32), expected);
}

TEST_F(TODButtonTest, SystemColourChangeTakesTheMenuColour) {
    const QPalette saved = QApplication::palette();
    QPalette changed = saved;
    changed.setColor(QPalette::Window, QColor(10, 200, 30));
    QApplication::setPalette(changed);
    QCoreApplication::processEvents();
    const QColor menu = QApplication::palette("QMenu").color(QPalette::Window);
    EXPECT_EQ(button->BkgndColor(), menu);
    // The parent setting a colour of its own palette is no system change.
    button->SetBkgndColor(kFace);
    QPalette own = parent.palette();
    own.setColor(QPalette::Window, QColor(1, 2, 3));
    parent.setPalette(own);
    QCoreApplication::processEvents();
    EXPECT_EQ(button->BkgndColor(), kFace);
    QApplication::setPalette(saved);
    QCoreApplication::processEvents();
}

TEST(ComposeMasked, MaskKeepsBackgroundAndRedTintedSquaresOrRed) {
    // Picture 234 (the hot small cross) is red where its mask is white: the background
    // there is ORed with red; the cross itself is black.
    const QColor banner(20, 120, 160);
    const QImage hot = BitmapResources::ComposeMasked(banner, QSize(8, 8), 1.0, 234, 231);
    EXPECT_EQ(QColor(hot.pixel(3, 0)), QColor(255, 120, 160));
    EXPECT_EQ(QColor(hot.pixel(0, 0)), QColor(0, 0, 0));
    const QImage up = BitmapResources::ComposeMasked(banner, QSize(8, 8), 1.0, 230, 231);
    EXPECT_EQ(QColor(up.pixel(3, 0)), banner);
    EXPECT_EQ(QColor(up.pixel(0, 0)), QColor(192, 192, 192));
}

TEST(BitmapResources, EveryBitmapExistsAtBothSizes) {
    struct Sized {
        int first, last;
        QSize size;
    };
    const Sized groups[] = {
        {1, 3, {12, 12}},     {4, 9, {11, 11}},     {100, 104, {27, 20}}, {120, 124, {27, 20}},
        {130, 134, {27, 20}}, {140, 144, {27, 20}}, {170, 174, {27, 20}}, {180, 184, {27, 20}},
        {190, 194, {27, 20}}, {200, 204, {15, 11}}, {210, 214, {15, 10}}, {220, 224, {8, 8}},
        {230, 234, {8, 8}},   {250, 254, {8, 8}},
    };
    for (const Sized& g : groups) {
        for (int id = g.first; id <= g.last; ++id) {
            // Masks 103, 121 ... do not exist: every tool-bar button shares mask 101.
            if (id % 10 == 1 && id != 201 && id != 211 && id != 221 && id != 231 && id != 251 &&
                id != 101 && id > 9) {
                continue;
            }
            if (id % 10 == 3 && id > 9) {
                continue;
            }
            const QImage normal = BitmapResources::Load(id, 1.0);
            const QImage twice = BitmapResources::Load(id, 2.0);
            ASSERT_FALSE(normal.isNull()) << id;
            ASSERT_FALSE(twice.isNull()) << id;
            EXPECT_EQ(normal.size(), g.size) << id;
            EXPECT_EQ(twice.size(), g.size * 2) << id;
        }
    }
    EXPECT_FALSE(BitmapResources::WindowIcon().isNull());
}

} // namespace
