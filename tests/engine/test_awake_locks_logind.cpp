// logind's awake lock and the resume signal against python-dbusmock's logind on a
// private bus of the test's own, so no real login manager is touched.
#include "LogindAwakeLock.h"
#include "MockDBusService.h"
#include "ResumeSyncs.h"
#include "ResumeWatch.h"
#include "ScopedEnvironment.h"

#include <QObject>
#include <gtest/gtest.h>

namespace {

class LogindTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!MockDBusService::Installed()) {
            GTEST_SKIP() << "python3-dbusmock is not installed";
        }
        ASSERT_TRUE(mock.Start(MockDBusService::Service::Nothing));
    }
    void StartLogind() { ASSERT_TRUE(mock.Start(MockDBusService::Service::Logind)); }
    bool InhibitorsAre(const std::vector<QString>& reasons) {
        return WaitUntil([&] {
            const std::vector<Inhibitor> now = mock.Inhibitors();
            if (now.size() != reasons.size()) {
                return false;
            }
            for (std::size_t i = 0; i < now.size(); ++i) {
                if (now[i].why != reasons[i]) {
                    return false;
                }
            }
            return true;
        });
    }

    MockDBusService mock;
};

const QString AuctionA = QStringLiteral("Snipe due on auction 123456789");
const QString AuctionB = QStringLiteral("Snipe due on auction 987654321");

TEST_F(LogindTest, HoldsTheLockWhileASnipeIsDueAndLetsGoAfter) {
    StartLogind();
    LogindAwakeLock inhibitor(mock.Bus());
    for (int tick = 0; tick < 5; ++tick) {
        inhibitor.Update(AuctionA);
    }
    ASSERT_TRUE(WaitUntil([&] { return inhibitor.Holding(); }));
    const std::vector<Inhibitor> held = mock.Inhibitors();
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held[0].what, QStringLiteral("sleep"));
    EXPECT_EQ(held[0].who, QStringLiteral("lotsentry"));
    EXPECT_EQ(held[0].why, AuctionA);
    EXPECT_EQ(held[0].mode, QStringLiteral("block"));
    inhibitor.Update(AuctionA);
    EXPECT_EQ(mock.InhibitCalls(), 1); // ticks without a change stay off the bus

    inhibitor.Update(std::nullopt);
    EXPECT_FALSE(inhibitor.Holding());
    EXPECT_TRUE(InhibitorsAre({}));
}

TEST_F(LogindTest, MovesTheLockToTheNextAuctionWithoutAGap) {
    StartLogind();
    LogindAwakeLock inhibitor(mock.Bus());
    inhibitor.Update(AuctionA);
    ASSERT_TRUE(WaitUntil([&] { return inhibitor.Holding(); }));
    inhibitor.Update(AuctionB);
    EXPECT_TRUE(inhibitor.Holding()); // the old lock stays until the new one is there
    ASSERT_TRUE(WaitUntil([&] { return inhibitor.HeldReason() == AuctionB; }));
    EXPECT_TRUE(InhibitorsAre({AuctionB}));
}

TEST_F(LogindTest, ALockThatArrivesAfterTheSnipeWentIsClosedAtOnce) {
    StartLogind();
    LogindAwakeLock inhibitor(mock.Bus());
    inhibitor.Update(AuctionA);
    inhibitor.Update(std::nullopt); // before the reply came back
    ASSERT_TRUE(WaitUntil([&] { return !inhibitor.RequestPending(); }));
    EXPECT_FALSE(inhibitor.Holding());
    EXPECT_EQ(mock.InhibitCalls(), 1);
    EXPECT_TRUE(InhibitorsAre({}));
}

TEST_F(LogindTest, DestroyingTheGuardReleasesTheLock) {
    StartLogind();
    {
        LogindAwakeLock inhibitor(mock.Bus());
        inhibitor.Update(AuctionA);
        ASSERT_TRUE(WaitUntil([&] { return inhibitor.Holding(); }));
    }
    EXPECT_TRUE(InhibitorsAre({}));
}

TEST_F(LogindTest, WithoutLogindItGoesOnAndAsksAgainForTheNextSnipe) {
    LogindAwakeLock inhibitor(mock.Bus()); // nobody owns the name yet
    inhibitor.Update(AuctionA);
    ASSERT_TRUE(WaitUntil([&] { return !inhibitor.RequestPending(); }));
    EXPECT_FALSE(inhibitor.Holding());

    StartLogind();
    inhibitor.Update(AuctionA); // same snipe: not asked again every tick
    EXPECT_FALSE(inhibitor.RequestPending());
    inhibitor.Update(std::nullopt);
    inhibitor.Update(AuctionA);
    ASSERT_TRUE(WaitUntil([&] { return inhibitor.Holding(); }));
    EXPECT_TRUE(InhibitorsAre({AuctionA}));
}

TEST_F(LogindTest, ResumeSignalAsksForAClockSyncOnce) {
    StartLogind();
    std::int64_t wall = 1'000'000;
    std::int64_t monotonic = 5'000;
    int resumes = 0;
    ResumeWatch watch([&] { ++resumes; }, [&] { return wall; }, [&] { return monotonic; });
    ASSERT_TRUE(watch.ListenToLogind(mock.Bus()));

    mock.EmitPrepareForSleep(true); // going to sleep: nothing to do yet
    wall += 3'600'000;              // an hour asleep; the monotonic clock stood still
    mock.EmitPrepareForSleep(false);
    ASSERT_TRUE(WaitUntil([&] { return resumes > 0; }));
    monotonic += 1000;
    wall += 1000;
    watch.Tick(); // the same resume seen through the clocks
    QCoreApplication::processEvents();
    EXPECT_EQ(resumes, 1);
}

// After a resume the clock is synced at the next tick and once more 30 ticks later, in
// case the network was not back yet; a busy owner puts a sync off to a later tick.
TEST_F(LogindTest, AResumeOwesASyncAtOnceAndOneMoreLater) {
    StartLogind();
    QObject owner;
    int resumes = 0;
    ResumeSyncs guard(&owner, [&] { ++resumes; });
    guard.UseBus(mock.Bus());
    EXPECT_FALSE(guard.SyncDue(false)) << "nothing owed before a resume";

    mock.EmitPrepareForSleep(false);
    ASSERT_TRUE(WaitUntil([&] { return resumes == 1; }));
    EXPECT_FALSE(guard.SyncDue(true)) << "busy: put off";
    EXPECT_TRUE(guard.SyncDue(false));
    int ticks = 1;
    while (!guard.SyncDue(false) && ticks < 100) {
        ++ticks;
    }
    EXPECT_EQ(ticks, 30);
    for (int tick = 0; tick < 100; ++tick) {
        ASSERT_FALSE(guard.SyncDue(false)) << "two syncs per resume, no more";
    }
    EXPECT_EQ(resumes, 1);
}

TEST(LogindAwakeLockNoBus, UnreachableSystemBusIsSilent) {
    const ScopedEnvironment nowhere("DBUS_SYSTEM_BUS_ADDRESS",
                                    "unix:path=/nonexistent/lotsentry-test-bus");
    LogindAwakeLock inhibitor;
    inhibitor.Update(AuctionA);
    EXPECT_FALSE(inhibitor.RequestPending());
    EXPECT_FALSE(inhibitor.Holding());
    inhibitor.Update(std::nullopt);
    EXPECT_FALSE(inhibitor.Holding());

    ResumeWatch watch([] {});
    EXPECT_FALSE(watch.ListenToLogind(QDBusConnection::connectToBus(
        QStringLiteral("unix:path=/nonexistent/lotsentry-test-bus"), QStringLiteral("nowhere"))));
    QDBusConnection::disconnectFromBus(QStringLiteral("nowhere"));
}

} // namespace
