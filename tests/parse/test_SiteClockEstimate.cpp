#include "SiteClockEstimate.h"

#include <gtest/gtest.h>

namespace {

// A site whose clock runs trueOffset ms ahead of ours, read with a given round trip at
// the moments the estimate asks for; the site reads its clock at the middle of the trip.
struct SimulatedSite {
    std::int64_t trueOffset;
    std::int64_t roundTrip;
    std::int64_t SecondAt(std::int64_t sendMs) const {
        const std::int64_t site = sendMs + roundTrip / 2 + trueOffset;
        return site >= 0 ? site / 1000 : (site - 999) / 1000;
    }
};

TEST(SiteClockEstimate, ReadingsAtThePredictedChangeOfSecondHalveItEachTime) {
    // A request leaves connect ms after its start, on a new connection's handshake: a
    // long path connects for as long as a round trip.
    struct Path {
        std::int64_t roundTrip;
        std::int64_t connect;
    } paths[] = {{0, 0}, {6, 1}, {40, 20}, {240, 240}, {240, 480}};
    for (const std::int64_t trueOffset :
         {-2600LL, -2000LL, 0LL, 1LL, 999LL, 20750LL, -10800999LL}) {
        for (const Path& path : paths) {
            const SimulatedSite site{trueOffset, path.roundTrip};
            SiteClockEstimate estimate;
            std::int64_t now = 1'700'000'000'123LL;
            for (int reading = 0; reading < 7; ++reading) {
                if (reading > 0) {
                    const std::int64_t start =
                        estimate.NextSendMs(now, path.roundTrip, path.connect);
                    ASSERT_GE(start, now);
                    ASSERT_LE(start - now, 1000 + path.roundTrip + path.connect);
                    now = start;
                }
                const std::int64_t send = now + path.connect;
                estimate.AddReading(send, send + path.roundTrip, site.SecondAt(send));
                now = send + path.roundTrip;
            }
            // 1,000 ms halved six times.
            EXPECT_LE(estimate.WidthMs(), 16) << trueOffset << " rt " << path.roundTrip;
            EXPECT_NEAR(static_cast<double>(estimate.OffsetMs()), static_cast<double>(trueOffset),
                        8)
                << trueOffset << " rt " << path.roundTrip;
        }
    }
}

TEST(SiteClockEstimate, OneReadingKnowsTheSecondAndAMovedClockStartsAgain) {
    SiteClockEstimate estimate;
    EXPECT_FALSE(estimate.Known());
    // Site second 100 read at 99,500 ms (middle of 99,400 to 99,600): offset 500 to 1,500.
    estimate.AddReading(99'400, 99'600, 100);
    ASSERT_TRUE(estimate.Known());
    EXPECT_EQ(estimate.WidthMs(), 1000);
    EXPECT_EQ(estimate.OffsetMs(), 1000);

    // A little jitter across the edge meets in the middle instead of starting again.
    estimate.AddReading(100'540, 100'540, 101); // offset 460 to 1,460
    EXPECT_EQ(estimate.WidthMs(), 960);
    estimate.AddReading(101'000, 101'000, 102); // 1,000 to 2,000: only 1,000 to 1,460
    EXPECT_EQ(estimate.WidthMs(), 460);
    estimate.AddReading(101'600, 101'600, 102); // 400 to 1,400: 1,000 to 1,400
    EXPECT_EQ(estimate.OffsetMs(), 1200);
    estimate.AddReading(101'570, 101'570, 103); // 1,430 to 2,430: 30 ms past, they meet
    EXPECT_EQ(estimate.WidthMs(), 1);
    EXPECT_EQ(estimate.OffsetMs(), 1415);

    // The site's clock was moved an hour: the newest reading alone counts.
    estimate.AddReading(200'000, 200'000, 3800);
    EXPECT_EQ(estimate.WidthMs(), 1000);
    EXPECT_EQ(estimate.OffsetMs(), 3'600'500);
}

} // namespace
