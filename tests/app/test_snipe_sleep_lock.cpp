// The main window's sleep lock and resume re-sync, against python-dbusmock's logind on
// a private bus and the sandbox site.
#include "LogindAwakeLock.h"
#include "MockDBusService.h"
#include "ProgramIds.h"
#include "SiteWindowSuites.h"

namespace {

// The waits of these tests give up after 20 s.
constexpr int GuardRounds = 2000;

class SnipeSleepLock : public SnipeSiteTest {
protected:
    void SetUp() override {
        if (!MockDBusService::Installed()) {
            GTEST_SKIP() << "python3-dbusmock is not installed";
        }
        ASSERT_TRUE(mock.Start(MockDBusService::Service::Logind));
        SnipeSiteTest::SetUp();
        window->Session().UseSleepBus(mock.Bus());
    }

    // The block locks; the sleep warning's delay lock is another matter.
    bool ReasonsAre(const QStringList& reasons) {
        return WaitUntil(
            [&] {
                QStringList held;
                for (const Inhibitor& lock : mock.Inhibitors()) {
                    if (lock.mode != QStringLiteral("delay")) {
                        held << lock.why;
                    }
                }
                return held == reasons;
            },
            GuardRounds);
    }

    MockDBusService mock;
};

const QString CompassDue = QStringLiteral("Snipe due on auction 100000001");

TEST_F(SnipeSleepLock, ADueSnipeHoldsTheLockUntilItIsCancelledOrSent) {
    Watch(Compass);
    Sync();
    PrepareSnipe(Compass, "9.00");

    SetSecondsLeft(Compass, 3700);
    window->Session().TimerTick(Timer::Clock);
    EXPECT_TRUE(ReasonsAre({}));
    SetSecondsLeft(Compass, 3500);
    window->Session().TimerTick(Timer::Clock);
    EXPECT_TRUE(ReasonsAre({CompassDue}));

    window->List->SetSelectedIndex(window->Session().FindAuction(Compass));
    window->DispatchCommand(Command::CancelSnipe);
    EXPECT_TRUE(ReasonsAre({}));
    ASSERT_FALSE(window->Session().SleepLock()->Holding());

    // Prepared again and fired: the lock is let go only after the bid has left.
    PrepareSnipe(Compass, "9.00");
    window->Session().TimerTick(Timer::Clock);
    ASSERT_TRUE(WaitUntil([&] { return window->Session().SleepLock()->Holding(); }, GuardRounds));
    std::size_t bidsAtRelease = 99;
    QObject::connect(window->Session().SleepLock(), &LogindAwakeLock::HoldingChanged, window.get(),
                     [&](bool holding) {
                         if (!holding) {
                             bidsAtRelease = BiddersOf(Compass).size();
                         }
                     });
    SetSecondsLeft(Compass, 20);
    window->Session().TimerTick(Timer::Clock);
    SettleSnipes();
    EXPECT_EQ(BiddersOf(Compass).size(), 1u);
    EXPECT_EQ(bidsAtRelease, 1u);
    EXPECT_TRUE(ReasonsAre({}));
}

TEST_F(SnipeSleepLock, AResumeSynchronisesTheClockAgain) {
    Sync();
    const std::time_t before = window->Session().ClockOffset;
    site->MoveClock(120);
    // Ordinary ticks leave a synchronised clock alone.
    for (int i = 0; i < 3; ++i) {
        window->Session().TimerTick(Timer::Clock);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(window->Session().ClockOffset, before);

    mock.EmitPrepareForSleep(false);
    EXPECT_TRUE(WaitUntil(
        [&] {
            window->Session().TimerTick(Timer::Clock);
            return window->Session().ClockOffset >= before + 119;
        },
        GuardRounds))
        << "offset " << window->Session().ClockOffset << ", was " << before;
}

} // namespace
