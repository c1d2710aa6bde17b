#include "BitmapResources.h"
#include "CommandRecorder.h"
#include "ProgramIds.h"
#include "TODButton.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace {

const QColor kFace(16, 96, 128);

class TODButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        parent.move(0, 0);
        button = new TODButton(&parent, Command::AddAuction, 37, 17, 27, 20, 120, 101, 122, 101,
                               124, 101);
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
    EXPECT_EQ(parent.Ids(), std::vector<int>{Command::AddAuction});
    QTest::mouseMove(&parent, QPoint(300, 200));
    EXPECT_EQ(Shown(), 'u');
    EXPECT_EQ(parent.Ids(), std::vector<int>{Command::AddAuction});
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
    EXPECT_EQ(parent.Ids(), std::vector<int>{Command::AddAuction});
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
    EXPECT_EQ(parent.Ids(), (std::vector<int>{Command::AddAuction, Command::AddAuction}));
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

// The double-size art brought down to a fractional scale by area: each output pixel the
// average of the art pixels it covers. What a crisp drawing of the art looks like.
QImage AreaScaled(const QImage& art, qreal ratio, QSize pixels) {
    const qreal step = art.devicePixelRatio() / ratio; // art pixels per output pixel
    QImage out(pixels, QImage::Format_RGB32);
    for (int y = 0; y < pixels.height(); ++y) {
        for (int x = 0; x < pixels.width(); ++x) {
            double sum[3] = {0, 0, 0};
            double total = 0;
            for (int sy = int(y * step); sy < std::ceil((y + 1) * step); ++sy) {
                const double wy =
                    std::min<double>(sy + 1, (y + 1) * step) - std::max<double>(sy, y * step);
                for (int sx = int(x * step); sx < std::ceil((x + 1) * step); ++sx) {
                    const double wx =
                        std::min<double>(sx + 1, (x + 1) * step) - std::max<double>(sx, x * step);
                    const QColor c = art.pixelColor(std::min(sx, art.width() - 1),
                                                    std::min(sy, art.height() - 1));
                    sum[0] += c.red() * wx * wy;
                    sum[1] += c.green() * wx * wy;
                    sum[2] += c.blue() * wx * wy;
                    total += wx * wy;
                }
            }
            out.setPixelColor(x, y,
                              QColor(int(sum[0] / total + 0.5), int(sum[1] / total + 0.5),
                                     int(sum[2] / total + 0.5)));
        }
    }
    return out;
}

// At 1.25, 1.5 and 1.75 a button drawn on screen is its double-size art brought down
// smoothly: no line of a ring or of the title bar's scheme face may drop out, which is
// what squeezing the art pixel for pixel into the smaller canvas did.
TEST(TODButtonScaling, FractionalScalesShowTheArtWhole) {
    struct Art {
        const char* name;
        int image, mask;
        QSize size;
    };
    const Art arts[] = {{"tool bar ring", 120, 101, {27, 20}},
                        {"down ring", 122, 101, {27, 20}},
                        {"scheme face", 250, 251, {8, 8}},
                        {"roll-up arrow", 200, 201, {15, 11}}};
    for (const qreal ratio : {1.25, 1.5, 1.75}) {
        for (const Art& art : arts) {
            SCOPED_TRACE(std::string(art.name) + " at " + std::to_string(ratio));
            QWidget parent;
            auto* button =
                new TODButton(&parent, 1, 0, 0, art.size.width(), art.size.height(), art.image,
                              art.mask, art.image, art.mask, art.image, art.mask);
            button->SetBkgndColor(kFace);
            const QSize pixels(int(std::ceil(art.size.width() * ratio)),
                               int(std::ceil(art.size.height() * ratio)));
            QImage shot(pixels, QImage::Format_RGB32);
            shot.setDevicePixelRatio(ratio);
            shot.fill(Qt::white);
            button->render(&shot);
            const QImage expected = AreaScaled(
                BitmapResources::ComposeMasked(kFace, art.size, 2.0, art.image, art.mask), ratio,
                pixels);
            // Whole output pixels only: the last row and column are partly outside.
            int worst = 0;
            double total = 0;
            const int width = int(art.size.width() * ratio);
            const int height = int(art.size.height() * ratio);
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    const QColor a = shot.pixelColor(x, y);
                    const QColor b = expected.pixelColor(x, y);
                    const int d =
                        std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                                  std::abs(a.blue() - b.blue())});
                    worst = std::max(worst, d);
                    total += d;
                }
            }
            // Smooth scaling differs from the area average by a few levels at edges; a
            // dropped art line differs by half the contrast or more.
            EXPECT_LE(worst, 64);
            EXPECT_LE(total / (width * height), 20.0);
        }
    }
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
