// The window's awake locks around a due snipe: the sleep and lid-switch locks and the
// desktop portal's suspend inhibition, against python-dbusmock's logind and a portal
// stand-in on a private bus.
#include "LogindAwakeLock.h"
#include "MockDBusService.h"
#include "PortalAwakeLock.h"
#include "ProgramIds.h"
#include "SiteWindowSuites.h"

namespace {

constexpr int GuardRounds = 2000;
// The logind locks and the portal's inhibition give the same reason. The tests append "/block" or
// "/4" to it to match the entries that LocksOf and PortalReasons build.
const QString CompassDue = QStringLiteral("Snipe due on auction 100000001");

// The locks of one kind that logind holds now, by reason.
QStringList LocksOf(MockDBusService& mock, const QString& what) {
    QStringList reasons;
    for (const Inhibitor& lock : mock.Inhibitors()) {
        if (lock.what == what && lock.mode != QStringLiteral("delay")) { // not the sleep warning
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

class AwakeLocksTest : public SnipeSiteTest {
protected:
    void SetUp() override {
        // Comes before the base set-up, so a machine without the mock skips the test without
        // opening a window.
        if (!MockDBusService::Installed()) {
            GTEST_SKIP() << "python3-dbusmock is not installed";
        }
        // Both services have to be up before the session is given their bus below.
        ASSERT_TRUE(mock.Start(MockDBusService::Service::Logind));
        ASSERT_TRUE(mock.Start(MockDBusService::Service::Portal));
        SnipeSiteTest::SetUp();
        window->Session().UseSleepBus(mock.Bus());
        window->Session().UseAwakeBuses(mock.Bus(), mock.Bus());
    }
    // Compares all three kinds in full, so an empty list demands that no such lock is held and a
    // doubled lock fails. It polls because locks are taken and released over D-Bus, where the
    // effect may come after the tick has returned.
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

TEST_F(AwakeLocksTest, TheLidLockCoversTheTwoMinutesBeforeTheSnipeUntilItIsSettled) {
    const QString held = CompassDue + QStringLiteral("/block");
    // 4 is the suspend flag of the portal's Inhibit call.
    const QString portal = CompassDue + QStringLiteral("/4");
    Watch(Compass);
    Sync();
    PrepareSnipe(Compass, "9.00");

    SetSecondsLeft(Compass, 3500);
    window->Session().TimerTick(Timer::Clock);
    EXPECT_TRUE(Locks({held}, {}, {portal})) << "the lid waits for the last two minutes";
    // Two minutes before the snipe goes out, at the offset before the end.
    const int offset = window->Session().Settings.SnipeOffset;
    // The snipe leaves SnipeOffset seconds before the end, so the two minutes count from there.
    // With an offset of 10, 131 seconds left is 121 before the snipe and still too early, while
    // 129 is 119 before it and inside. The second on either side keeps the test off the exact
    // boundary.
    SetSecondsLeft(Compass, 121 + offset);
    window->Session().TimerTick(Timer::Clock);
    EXPECT_TRUE(Locks({held}, {}, {portal}));
    SetSecondsLeft(Compass, 119 + offset);
    window->Session().TimerTick(Timer::Clock);
    EXPECT_TRUE(Locks({held}, {held}, {portal}));

    // Fired: every lock stays while the bid is on its way, and goes once it is settled.
    bool lidHeldAtSend = false;
    bool portalHeldAtSend = false;
    // The handler asks the site for the bidders at the very moment of release; the final check
    // alone could not tell whether the bid or the release came first. The flag starts as false, so
    // a lock that is never released fails as well.
    QObject::connect(window->Session().LidLock(), &LogindAwakeLock::HoldingChanged, window.get(),
                     [&](bool holding) {
                         if (!holding) {
                             lidHeldAtSend = BiddersOf(Compass).size() == 1;
                         }
                     });
    QObject::connect(window->Session().PortalLock(), &PortalAwakeLock::HoldingChanged, window.get(),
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
    // Less than two minutes before the end is also less than two minutes before the snipe,
    // whatever the offset, so all three locks must be held.
    SetSecondsLeft(Compass, 90);
    window->Session().TimerTick(Timer::Clock);
    ASSERT_TRUE(Locks({CompassDue + QStringLiteral("/block")},
                      {CompassDue + QStringLiteral("/block")},
                      {CompassDue + QStringLiteral("/4")}));
    // CancelSnipe works on the selected row, so the auction has to be selected first.
    window->List->SetSelectedIndex(window->Session().FindAuction(Compass));
    window->DispatchCommand(Command::CancelSnipe);
    // The locks are checked after another clock tick, with the auction still running, so their
    // release comes from the cancelled snipe and not from the auction's end.
    window->Session().TimerTick(Timer::Clock);
    EXPECT_TRUE(Locks({}, {}, {}));
}

} // namespace
