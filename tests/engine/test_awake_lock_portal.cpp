// The desktop portal's suspend inhibition, against a portal stand-in on a private bus.
#include "MockDBusService.h"
#include "PortalAwakeLock.h"

#include <gtest/gtest.h>

namespace {

const QString CompassDue = QStringLiteral("Snipe due on auction 100000001");

// Joins reason and flags into one text, so a single comparison checks how many inhibitions are
// held and what they are. In the portal's Inhibit call, flag 4 stands for suspend.
QStringList PortalReasons(MockDBusService& mock) {
    QStringList reasons;
    for (const PortalInhibition& held : mock.PortalInhibitions()) {
        reasons << QStringLiteral("%1/%2").arg(held.reason).arg(held.flags);
    }
    return reasons;
}

class PortalAwakeLockTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!MockDBusService::Installed()) {
            GTEST_SKIP() << "python3-dbusmock is not installed";
        }
        // Starts the bus with no service on it, so each test decides when a portal appears.
        ASSERT_TRUE(mock.Start(MockDBusService::Service::Nothing));
    }
    MockDBusService mock;
};

TEST_F(PortalAwakeLockTest, HoldsTheSuspendInhibitionWhileWantedAndClosesItAfter) {
    ASSERT_TRUE(mock.Start(MockDBusService::Service::Portal));
    PortalAwakeLock portal(mock.Bus());
    // Repeated updates with the same reason must lead to one request, even while the first reply
    // is outstanding.
    for (int tick = 0; tick < 4; ++tick) {
        portal.Update(CompassDue);
    }
    ASSERT_TRUE(WaitUntil([&] { return portal.Holding(); }));
    EXPECT_EQ(PortalReasons(mock), QStringList{CompassDue + QStringLiteral("/4")});
    EXPECT_EQ(mock.PortalInhibitCalls(), 1) << "ticks without a change stay off the bus";

    portal.Update(std::nullopt);
    EXPECT_FALSE(portal.Holding());
    EXPECT_TRUE(WaitUntil([&] { return mock.PortalInhibitions().empty(); }));

    // A reply that comes after the snipe went is closed at once.
    portal.Update(CompassDue);
    // Withdrawn before the reply is handled, so the request is still on its way. The call count of
    // 2 below shows that it did go out.
    portal.Update(std::nullopt);
    ASSERT_TRUE(WaitUntil([&] { return !portal.RequestPending(); }));
    EXPECT_FALSE(portal.Holding());
    EXPECT_TRUE(WaitUntil([&] { return mock.PortalInhibitions().empty(); }));
    EXPECT_EQ(mock.PortalInhibitCalls(), 2);
}

TEST_F(PortalAwakeLockTest, WithoutAPortalNothingWaitsAndNothingIsAskedAgain) {
    PortalAwakeLock portal(mock.Bus());
    portal.Update(CompassDue);
    // With nobody to answer, the request has to end by itself instead of staying pending.
    ASSERT_TRUE(WaitUntil([&] { return !portal.RequestPending(); }));
    EXPECT_FALSE(portal.Holding());
    // The portal starting later is asked for the next snipe, not again for this one.
    ASSERT_TRUE(mock.Start(MockDBusService::Service::Portal));
    portal.Update(CompassDue);
    QCoreApplication::processEvents();
    EXPECT_FALSE(portal.RequestPending());
    // Clearing the reason ends the failed attempt, so the same text afterwards counts as a new
    // snipe and is asked for again.
    portal.Update(std::nullopt);
    portal.Update(CompassDue);
    ASSERT_TRUE(WaitUntil([&] { return portal.Holding(); }));
}

} // namespace
