/*
 * Checks the status line ArmedStatusText builds from the number of armed snipes, the next item,
 * the seconds left and the clock state.
 */
#include "SystemdNotify.h"

#include <gtest/gtest.h>

namespace {

TEST(SystemdStatus, SaysWhatIsArmedAndWhenTheNextGoesOut) {
    struct Case {
        int armed;
        const char* item;
        std::int64_t inS;
        bool synced;
        const char* text;
    };
    // Time is cut to whole minutes: 8099 seconds give 2 h 14 min, not 15. A due time already past
    // reads like one under a minute.
    const Case cases[] = {
        {3, "123", 2 * 3600 + 14 * 60 + 59, true, "3 snipes armed, next in 2 h 14 min: item 123"},
        {1, "7", 45, true, "1 snipe armed, next in under 1 min: item 7"},
        {1, "7", 60, true, "1 snipe armed, next in 1 min: item 7"},
        {2, "7", 3600, false, "2 snipes armed, next in 1 h 0 min: item 7, clock not synced"},
        {0, "", 0, true, "No snipe armed"},
        {1, "7", -3, true, "1 snipe armed, next in under 1 min: item 7"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ArmedStatusText(c.armed, c.item, c.inS, c.synced), c.text);
    }
}

} // namespace
