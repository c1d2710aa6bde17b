// A second copy in another folder opens offset from the first, not on top of it.
#include "MockDBusService.h"
#include "SingleCopy.h"
#include "WindowCascade.h"

#include <gtest/gtest.h>

namespace {

TEST(WindowCascade, EachFurtherCopyOpensOffsetAndComesBackWithinTheScreen) {
    const QRect screen(0, 0, 1024, 768);
    const QSize window(500, 200);
    const struct {
        int step;
        QPoint at;
    } cases[] = {
        {0, {10, 10}},  {1, {40, 40}},
        {2, {70, 70}},  {17, {520, 520}}, // the last place where the window stays whole
        {18, {10, 10}}, {19, {40, 40}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CascadedPosition(c.step, screen, window), c.at) << "step " << c.step;
    }
    // A screen too small for a second place, or none known: always the first.
    EXPECT_EQ(CascadedPosition(3, QRect(0, 0, 520, 230), window), QPoint(10, 10));
    EXPECT_EQ(CascadedPosition(3, QRect(), window), QPoint(10, 10));
}

TEST(WindowCascade, CopiesInOtherFoldersAreCountedByTheirNamesOnTheBus) {
    MockDBusService bus;
    ASSERT_TRUE(bus.Start(MockDBusService::Service::Nothing));
    const QString mine = QStringLiteral("/tmp/lotsentry-cascade-mine");
    EXPECT_EQ(OtherRunningCopies(bus.Bus(), mine), 0);
    ASSERT_TRUE(bus.Bus().registerService(SingleCopyServiceName(mine)));
    ASSERT_TRUE(bus.Bus().registerService(SingleCopyServiceName(QStringLiteral("/tmp/a"))));
    ASSERT_TRUE(bus.Bus().registerService(SingleCopyServiceName(QStringLiteral("/tmp/b"))));
    ASSERT_TRUE(bus.Bus().registerService(QStringLiteral("org.lotsentry.Other")));
    EXPECT_EQ(OtherRunningCopies(bus.Bus(), mine), 2) << "its own folder is not counted";
    EXPECT_EQ(OtherRunningCopies(QDBusConnection(QStringLiteral("lotsentry-no-bus")), mine), 0);
}

} // namespace
