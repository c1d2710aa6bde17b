// SiteTime: the offset split into whole seconds and a fraction, the fraction dropped once
// the seconds are set from elsewhere (ls.cfg, a test), and the time left on the site clock.
#include "SiteTime.h"

#include <gtest/gtest.h>

namespace {

// The whole seconds are the nearest second: rounded down, an offset just below a second
// would show the site's clock and every time left a second late.
TEST(SiteTime, SplitsTheOffsetIntoTheNearestSecondAndAFraction) {
    const struct {
        std::int64_t offsetMs;
        std::time_t seconds;
        std::int64_t fraction;
    } cases[] = {
        {0, 0, 0},       {499, 0, 499},    {500, 1, -500},    {999, 1, -1},
        {1000, 1, 0},    {2600, 3, -400},  {-1, 0, -1},       {-499, 0, -499},
        {-500, 0, -500}, {-2600, -3, 400}, {-2400, -2, -400}, {-3000, -3, 0},
    };
    for (const auto& c : cases) {
        SiteTime clock;
        clock.SetOffsetMs(c.offsetMs);
        EXPECT_EQ(clock.offset, c.seconds) << c.offsetMs;
        EXPECT_EQ(clock.FractionMs(), c.fraction) << c.offsetMs;
        EXPECT_EQ(clock.OffsetMs(), c.offsetMs);
    }
}

TEST(SiteTime, SecondsSetElsewhereDropTheFraction) {
    SiteTime clock;
    clock.SetOffsetMs(-2600);
    clock.offset = -2; // read back from ls.cfg, which keeps whole seconds
    EXPECT_EQ(clock.FractionMs(), 0);
    EXPECT_EQ(clock.OffsetMs(), -2000);
    clock.offset = -3; // the seconds the fraction was found with: it counts again
    EXPECT_EQ(clock.OffsetMs(), -2600);
}

TEST(SiteTime, TimeLeftIsTheEndLessTheSiteClock) {
    SiteTime clock;
    clock.SetOffsetMs(-2600); // the site runs 2.6 s behind this computer
    const std::time_t end = 1'800'000'000;
    const std::int64_t now = static_cast<std::int64_t>(end) * 1000 - 10'000;
    // At 10 s before the end by this computer's clock the site still has 12.6 s to go.
    EXPECT_EQ(clock.MsLeft(end, now), 12'600);
    EXPECT_EQ(clock.MsLeft(end, now + 12'600), 0);
    EXPECT_EQ(clock.MsLeft(end, now + 13'000), -400);
}

} // namespace
