// The lid-switch lock and the desktop portal's suspend inhibition around a due snipe,
// against python-dbusmock's logind and a portal stand-in on a private bus.
#include "MockDBusService.h"
#include "PortalInhibitor.h"
#include "ProgramIds.h"
#include "SiteWindowSuites.h"
#include "SleepInhibitor.h"

namespace {

constexpr int GuardRounds = 2000;
const QString CompassDue = QStringLiteral("Snipe due on auction 100000001");

// The locks of one kind that logind holds now, by reason.
QStringList LocksOf(MockDBusService& mock, const QString& what) {
    QStringList reasons;
    for (const Inhibitor& lock : mock.Inhibitors()) {
        if (lock.what == what) {
            reasons << lock.why + QLatin1Char('/') + lock.mode;
        }
    }
    return reasons;
}

QStringList PortalReasons(MockDBusService& mock) {
    QStringList reasons;
    for (const PortalInhibition& held : mock.PortalInhibitions()) {
        reasons << QStringLiteral("%1/%2").arg(held.reason).arg(held.flags);
    }
    return reasons;
}

class PortalInhibitorTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!MockDBusService::Installed()) {
            GTEST_SKIP() << "python3-dbusmock is not installed";
        }
        ASSERT_TRUE(mock.Start(MockDBusService::Service::Nothing));
    }
    MockDBusService mock;
};

TEST_F(PortalInhibitorTest, HoldsTheSuspendInhibitionWhileWantedAndClosesItAfter) {
    ASSERT_TRUE(mock.Start(MockDBusService::Service::Portal));
    PortalInhibitor portal(mock.Bus());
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
    portal.Update(std::nullopt);
    ASSERT_TRUE(WaitUntil([&] { return !portal.RequestPending(); }));
    EXPECT_FALSE(portal.Holding());
    EXPECT_TRUE(WaitUntil([&] { return mock.PortalInhibitions().empty(); }));
    EXPECT_EQ(mock.PortalInhibitCalls(), 2);
}

TEST_F(PortalInhibitorTest, WithoutAPortalNothingWaitsAndNothingIsAskedAgain) {
    PortalInhibitor portal(mock.Bus());
    portal.Update(CompassDue);
    ASSERT_TRUE(WaitUntil([&] { return !portal.RequestPending(); }));
    EXPECT_FALSE(portal.Holding());
    // The portal starting later is asked for the next snipe, not again for this one.
    ASSERT_TRUE(mock.Start(MockDBusService::Service::Portal));
    portal.Update(CompassDue);
    QCoreApplication::processEvents();
    EXPECT_FALSE(portal.RequestPending());
    portal.Update(std::nullopt);
    portal.Update(CompassDue);
    ASSERT_TRUE(WaitUntil([&] { return portal.Holding(); }));
}

class AwakeLocksTest : public SnipeSiteTest {
protected:
    void SetUp() override {
        if (!MockDBusService::Installed()) {
            GTEST_SKIP() << "python3-dbusmock is not installed";
        }
        ASSERT_TRUE(mock.Start(MockDBusService::Service::Logind));
        ASSERT_TRUE(mock.Start(MockDBusService::Service::Portal));
        SnipeSiteTest::SetUp();
        window->Desktop().UseSleepBus(mock.Bus());
        window->Desktop().UseAwakeBuses(mock.Bus(), mock.Bus());
    }
    bool Locks(const QStringList& sleep, const QStringList& lid, const QStringList& portal) {
        return WaitUntil(
            [&] {
                return LocksOf(mock, QStringLiteral("sleep")) == sleep &&
                       LocksOf(mock, QStringLiteral("handle-lid-switch")) == lid &&
                       PortalReasons(mock) == portal;
            },
            GuardRounds);
    }
    MockDBusService mock;
};

TEST_F(AwakeLocksTest, TheLidLockCoversTheLastTwoMinutesUntilTheSnipeIsSettled) {
    const QString held = CompassDue + QStringLiteral("/block");
    const QString portal = CompassDue + QStringLiteral("/4");
    Watch(Compass);
    Sync();
    PrepareSnipe(Compass, "9.00");

    SetSecondsLeft(Compass, 3500);
    window->Session().TimerTick(Timer::Clock);
    EXPECT_TRUE(Locks({held}, {}, {portal})) << "the lid waits for the last two minutes";
    SetSecondsLeft(Compass, 121);
    window->Session().TimerTick(Timer::Clock);
    EXPECT_TRUE(Locks({held}, {}, {portal}));
    SetSecondsLeft(Compass, 119);
    window->Session().TimerTick(Timer::Clock);
    EXPECT_TRUE(Locks({held}, {held}, {portal}));

    // Fired: every lock stays while the bid is on its way, and goes once it is settled.
    bool lidHeldAtSend = false;
    bool portalHeldAtSend = false;
    QObject::connect(window->Desktop().LidLock(), &SleepInhibitor::HoldingChanged, window.get(),
                     [&](bool holding) {
                         if (!holding) {
                             lidHeldAtSend = BiddersOf(Compass).size() == 1;
                         }
                     });
    QObject::connect(window->Desktop().PortalLock(), &PortalInhibitor::HoldingChanged, window.get(),
                     [&](bool holding) {
                         if (!holding) {
                             portalHeldAtSend = BiddersOf(Compass).size() == 1;
                         }
                     });
    SetSecondsLeft(Compass, 20);
    window->Session().TimerTick(Timer::Clock);
    SettleSnipes();
    EXPECT_EQ(BiddersOf(Compass).size(), 1u);
    EXPECT_TRUE(lidHeldAtSend) << "the lid lock went before the bid had left";
    EXPECT_TRUE(portalHeldAtSend) << "the portal's inhibition went before the bid had left";
    EXPECT_TRUE(Locks({}, {}, {}));
}

TEST_F(AwakeLocksTest, ACancelledSnipeLetsEveryLockGo) {
    Watch(Compass);
    Sync();
    PrepareSnipe(Compass, "9.00");
    SetSecondsLeft(Compass, 90);
    window->Session().TimerTick(Timer::Clock);
    ASSERT_TRUE(Locks({CompassDue + QStringLiteral("/block")},
                      {CompassDue + QStringLiteral("/block")},
                      {CompassDue + QStringLiteral("/4")}));
    window->List->SetSelectedIndex(window->Session().FindAuction(Compass));
    window->DispatchCommand(Command::CancelSnipe);
    window->Session().TimerTick(Timer::Clock);
    EXPECT_TRUE(Locks({}, {}, {}));
}

} // namespace
