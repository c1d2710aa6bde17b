// Resume detection from the two clocks.
#include "Clock.h"
#include "ResumeWatch.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace {

struct Step {
    std::int64_t wallMs;
    std::int64_t monotonicMs;
    int resumesAfter;
};

TEST(ResumeWatchTest, ReportsWallClockJumpsBeyondTheMonotonicProgress) {
    std::int64_t wall = 1'700'000'000'000;
    std::int64_t monotonic = 50'000;
    int resumes = 0;
    ResumeWatch watch([&] { ++resumes; }, [&] { return wall; }, [&] { return monotonic; });

    const Step steps[] = {
        {1000, 1000, 0},      // ordinary tick
        {31000, 31000, 0},    // a long nested wait: both clocks moved
        {10000, 1000, 0},     // 9 s of drift: below the threshold
        {3'600'000, 1000, 1}, // an hour asleep
        {6000, 6000, 1},      // and nothing again afterwards
        {-60'000, 1000, 2},   // the clock was set back a minute
        {3'600'000, 1000, 2}, // a second jump right after the first is the same event
        {20000, 9000, 3},     // 11 s of drift, well apart from the last
    };
    for (const Step& step : steps) {
        wall += step.wallMs;
        monotonic += step.monotonicMs;
        watch.Tick();
        EXPECT_EQ(resumes, step.resumesAfter)
            << "wall +" << step.wallMs << " monotonic +" << step.monotonicMs;
    }
}

// The real clocks are the computer's clock and the clock that stops during suspend: each
// reading lies between two readings of the standard library's own clocks.
TEST(ResumeWatchTest, TheRealClocksAreTheWallAndTheMonotonicClock) {
    using namespace std::chrono;
    const auto ms = [](auto point) {
        return duration_cast<milliseconds>(point.time_since_epoch()).count();
    };
    const std::int64_t wallBefore = ms(system_clock::now());
    const std::int64_t monotonicBefore = ms(steady_clock::now());
    const std::int64_t wall = ResumeWatch::RealWallMs();
    const std::int64_t monotonic = MonotonicMs();
    const std::int64_t wallAfter = ms(system_clock::now());
    const std::int64_t monotonicAfter = ms(steady_clock::now());
    EXPECT_GE(wall, wallBefore);
    EXPECT_LE(wall, wallAfter);
    EXPECT_GE(monotonic, monotonicBefore);
    EXPECT_LE(monotonic, monotonicAfter);

    // Both advance together while awake: ticks over a real wait report nothing.
    int resumes = 0;
    ResumeWatch watch([&] { ++resumes; });
    for (int i = 0; i < 3; ++i) {
        std::this_thread::sleep_for(milliseconds(30));
        watch.Tick();
    }
    EXPECT_EQ(resumes, 0);
}

} // namespace
