#include "Clock.h"
#include "MainWindowFixture.h"
#include "ProgramIds.h"
#include "ScopedFakeTime.h"
#include "ScopedTimeZone.h"

#include <QApplication>
#include <QPalette>
#include <cstdlib>
#include <vector>

namespace {

// Whether text of about this colour was drawn in the area (text is antialiased).
bool HasTextOf(const QImage& image, const QRect& area, const QColor& color) {
    // QRect's bottom() and right() are the last row and column inside the area, hence the
    // inclusive bounds; the area must lie within the image.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel(image.pixel(x, y));
            // Each channel may differ by up to 39, so blended pixels near the full text colour
            // count. The background must differ by 40 or more in some channel, or it would pass as
            // text.
            if (std::abs(pixel.red() - color.red()) < 40 &&
                std::abs(pixel.green() - color.green()) < 40 &&
                std::abs(pixel.blue() - color.blue()) < 40) {
                return true;
            }
        }
    }
    return false;
}

struct Spot {
    const char* what;
    QPoint at;
    // A pointer to member, so one table serves all schemes: the colour is looked up in whichever
    // SchemeColors the check is given.
    QColor SchemeColors::*role;
};

// Places of the surface with the colour role drawn there, for a 200-pixel-high window.
const Spot kSpots[] = {
    {"face", {0, 0}, &SchemeColors::FaceColor},
    {"face between buttons", {250, 30}, &SchemeColors::FaceColor},
    {"banner", {300, 8}, &SchemeColors::BannerColor},
    {"right edge, inner", {498, 100}, &SchemeColors::ShadowColor},
    {"right edge, outer", {499, 100}, &SchemeColors::DarkColor},
    {"top edge", {100, 1}, &SchemeColors::LightColor},
    {"left edge", {1, 100}, &SchemeColors::LightColor},
    {"status box top", {400, 19}, &SchemeColors::ShadowColor},
    {"status box left", {321, 27}, &SchemeColors::ShadowColor},
    {"status box right", {471, 27}, &SchemeColors::LightColor},
    {"status box bottom", {400, 34}, &SchemeColors::LightColor},
    {"status box inside", {340, 31}, &SchemeColors::StatusBkColor},
    {"list frame left", {4, 100}, &SchemeColors::FrameColor},
    {"list frame right", {495, 100}, &SchemeColors::FrameColor},
    {"list frame top", {100, 50}, &SchemeColors::FrameColor},
    {"list frame bottom", {100, 195}, &SchemeColors::FrameColor},
    {"list", {100, 120}, &SchemeColors::ListBkColor},
    {"bottom edge, outer", {100, 199}, &SchemeColors::DarkColor},
    {"bottom edge, inner", {100, 198}, &SchemeColors::ShadowColor},
    {"grip, bottom", {490, 198}, &SchemeColors::LightColor},
    {"grip, side", {498, 188}, &SchemeColors::LightColor},
};

void ExpectSurface(const QImage& shot, const SchemeColors& colors, const char* scheme) {
    // The table's lower rows, such as y 195 to 199, exist only in a window 200 pixels high, so the
    // window must be expanded and unresized here.
    for (const Spot& spot : kSpots) {
        EXPECT_EQ(QColor(shot.pixel(spot.at)), colors.*spot.role) << scheme << ": " << spot.what;
    }
    EXPECT_TRUE(HasTextOf(shot, QRect(24, 38, 50, 13), colors.HeaderTextColor)) << scheme;
    EXPECT_TRUE(HasTextOf(shot, QRect(7, 4, 90, 10), colors.BannerTextColor)) << scheme;
}

TEST_F(MainWindowTest, StartsWithSchemeOneAndItsSurface) {
    EXPECT_EQ(window->SchemeIndex, 1);
    EXPECT_EQ(window->Colors.FaceColor, QColor(16, 96, 128));
    ExpectSurface(Shot(), window->Colors, "scheme 1");
    // The activity light, off: a dark green dot.
    const QColor light(Shot().pixel(464, 27));
    // Only ranges are checked: green between 41 and 159 with red under 30 sets the dot apart from
    // a bright green one.
    EXPECT_GT(light.green(), 40);
    EXPECT_LT(light.red(), 30);
    EXPECT_LT(light.green(), 160);
}

TEST_F(MainWindowTest, SmilingFaceStepsThroughTheSchemesAndBack) {
    // A copy, because window->Colors changes with each click and the last comparison needs the
    // colours from the start.
    const SchemeColors first = window->Colors;
    Click(Command::NextColorScheme);
    EXPECT_EQ(window->SchemeIndex, 2);
    EXPECT_EQ(QColor(Shot().pixel(0, 0)), QColor(0, 0, 0));
    ExpectSurface(Shot(), window->Colors, "scheme 2");
    // One click has led to scheme 2; five more pass 3, 4, 5 and 6 and wrap round to 1, so the
    // cycle has six schemes.
    for (int i = 0; i < 5; ++i) {
        Click(Command::NextColorScheme);
    }
    EXPECT_EQ(window->SchemeIndex, 1);
    ExpectSurface(Shot(), first, "scheme 1 again");
    // The buttons on the banner take the banner colour, the others the face colour.
    EXPECT_EQ(window->Button(Command::NextColorScheme)->BkgndColor(), first.BannerColor);
    EXPECT_EQ(window->Button(Command::OpenSettings)->BkgndColor(), first.FaceColor);
}

TEST_F(MainWindowTest, SchemeThreeReadsTheSystemColoursWhenApplied) {
    // The palette belongs to the whole application, so it is kept here and put back at the end for
    // the tests that follow.
    const QPalette saved = QApplication::palette();
    QPalette system = saved;
    system.setColor(QPalette::Button, QColor(200, 10, 10));
    system.setColor(QPalette::Light, QColor(250, 120, 120));
    system.setColor(QPalette::Dark, QColor(90, 0, 0));
    system.setColor(QPalette::Base, QColor(1, 2, 3));
    QApplication::setPalette(system);
    // Lets the window receive the palette change before the scheme is applied.
    QCoreApplication::processEvents();
    Click(Command::NextColorScheme);
    Click(Command::NextColorScheme);
    ASSERT_EQ(window->SchemeIndex, 3);
    EXPECT_EQ(window->Colors.FaceColor, QColor(200, 10, 10));
    EXPECT_EQ(window->Colors.FrameColor, QColor(90, 0, 0));
    // DarkColor and StatusTextColor stay fixed in scheme 3; the palette set above has neither
    // black nor pure green in the roles it changes.
    EXPECT_EQ(window->Colors.DarkColor, QColor(0, 0, 0));
    EXPECT_EQ(window->Colors.StatusTextColor, QColor(0, 255, 0));
    ExpectSurface(Shot(), window->Colors, "scheme 3");

    // A later change of the system colours is not followed ...
    QPalette changed = system;
    changed.setColor(QPalette::Button, QColor(10, 200, 10));
    QApplication::setPalette(changed);
    QCoreApplication::processEvents();
    EXPECT_EQ(window->Colors.FaceColor, QColor(200, 10, 10));
    EXPECT_EQ(QColor(Shot().pixel(0, 0)), QColor(200, 10, 10));
    // ... until scheme 3 is applied again.
    for (int i = 0; i < 6; ++i) {
        // Six clicks are one full cycle, from scheme 3 back to scheme 3, which reads the palette
        // anew.
        Click(Command::NextColorScheme);
    }
    EXPECT_EQ(window->Colors.FaceColor, QColor(10, 200, 10));
    QApplication::setPalette(saved);
    QCoreApplication::processEvents();
}

// Columns of the status box, from x 322 on, that hold anything but its background.
std::vector<int> InkedColumns(const QImage& shot, const QColor& background) {
    std::vector<int> columns;
    // The ranges stay inside the box's border, which is at x 321 and y 19 and 34, and stop at x
    // 457, before the activity light.
    for (int x = 322; x < 458; ++x) {
        for (int y = 20; y < 34; ++y) {
            if (QColor(shot.pixel(x, y)) != background) {
                columns.push_back(x);
                // One differing pixel is enough, so each column is listed once and the result is
                // in rising order.
                break;
            }
        }
    }
    return columns;
}

TEST_F(MainWindowTest, StatusTextEndsFourPixelsBeforeTheClock) {
    ScopedTimeZone utc("UTC");
    {
        const ScopedFakeTime now(1000000000);
        window->Session().ClockSynced = true;
        window->Session().TimerTick(Timer::Clock);
    }
    ASSERT_EQ(window->ClockText(), "01:46:40");
    const QColor background = window->Colors.StatusBkColor;
    window->Session().SetStatus(Status::Clear, 0, false);
    const std::vector<int> clockAlone = InkedColumns(Shot(), background);
    ASSERT_FALSE(clockAlone.empty());
    ASSERT_GE(clockAlone.front(), 415);

    const struct {
        int code, total;
        bool lists;
    } cases[] = {{0, 1, false},
                 {Status::AddingAuction, 0, false},
                 {Status::SyncingClock, 0, false},
                 {Status::Listings, 0, true},
                 {100, 100, false},
                 {Status::GettingEmail, 0, false}};
    for (const auto& c : cases) {
        window->Session().SetStatus(c.code, c.total, c.lists);
        SCOPED_TRACE(window->Session().StatusText);
        const std::vector<int> inked = InkedColumns(Shot(), background);
        std::vector<int> status, clock;
        for (int x : inked) {
            (x < 415 ? status : clock).push_back(x);
        }
        ASSERT_FALSE(status.empty());
        EXPECT_GE(status.front(), 324);
        EXPECT_LE(status.back(), 410) << "4 clear pixels before the clock at 415";
        EXPECT_EQ(clock, clockAlone) << "the clock stays where it was";
    }
}

TEST_F(MainWindowTest, RolledUpWindowShowsOnlyBannerToolBarAndStatusBox) {
    window->CollapseWindow();
    const QImage shot = Shot();
    ASSERT_EQ(shot.height(), 42);
    // The same two edge rows as 199 and 198 in the full window: they follow the bottom edge, here
    // at 41 and 40.
    EXPECT_EQ(QColor(shot.pixel(100, 41)), window->Colors.DarkColor);
    EXPECT_EQ(QColor(shot.pixel(100, 40)), window->Colors.ShadowColor);
    EXPECT_EQ(QColor(shot.pixel(490, 41)), window->Colors.LightColor);
    EXPECT_EQ(QColor(shot.pixel(300, 8)), window->Colors.BannerColor);
}

} // namespace
