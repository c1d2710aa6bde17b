// The warning before a sleep with snipes due, against python-dbusmock's logind on a
// private bus: a delay lock while snipes are due, the warning when PrepareForSleep comes,
// the lock let go so the sleep proceeds, and taken again after the resume.
#include "MockDBusService.h"
#include "SleepWarning.h"

#include <gtest/gtest.h>

namespace {

class SleepWarningTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!MockDBusService::Installed()) {
            GTEST_SKIP() << "python3-dbusmock is not installed";
        }
        ASSERT_TRUE(mock.Start(MockDBusService::Service::Logind));
    }
    // Both sides agree: logind lists the lock as soon as it has handed it out, before the
    // program has read the reply that makes it hold it.
    bool DelayLockHeld(const SleepWarning& warning, bool held) {
        return WaitUntil([&] {
            if (warning.Holding() != held) {
                return false;
            }
            const std::vector<Inhibitor> now = mock.Inhibitors();
            return held ? now.size() == 1 && now[0].mode == QStringLiteral("delay") &&
                              now[0].what == QStringLiteral("sleep")
                        : now.empty();
        });
    }

    MockDBusService mock;
};

TEST_F(SleepWarningTest, WarnsWhenTheSleepComesThenLetsItGo) {
    QStringList told;
    QString words = QStringLiteral("2 snipes are due before 21:40 and will not be sent while this "
                                   "computer sleeps");
    SleepWarning warning(
        mock.Bus(), [&]() -> std::optional<QString> { return words; },
        [&](const QString& text) { told << text; });
    warning.Update(false);
    EXPECT_FALSE(warning.Holding());
    warning.Update(true);
    ASSERT_TRUE(DelayLockHeld(warning, true));

    mock.EmitPrepareForSleep(true);
    ASSERT_TRUE(WaitUntil([&] { return !told.isEmpty(); }));
    EXPECT_EQ(told, QStringList{words});
    EXPECT_TRUE(warning.Holding()) << "a moment for the notification to leave";
    EXPECT_TRUE(warning.ReleasePending());
    warning.LetSleepGo(); // the release timer's handler
    EXPECT_FALSE(warning.Holding());
    EXPECT_TRUE(DelayLockHeld(warning, false));
    warning.Update(true); // ticks while the sleep comes do not take it again
    EXPECT_FALSE(warning.Holding());

    mock.EmitPrepareForSleep(false);
    ASSERT_TRUE(DelayLockHeld(warning, true)) << "taken again after the resume";
    warning.Update(false);
    EXPECT_TRUE(DelayLockHeld(warning, false));
    EXPECT_EQ(told.size(), 1);
}

TEST_F(SleepWarningTest, NothingDueTellsNothing) {
    int told = 0;
    int asked = 0;
    SleepWarning warning(
        mock.Bus(),
        [&]() -> std::optional<QString> {
            ++asked;
            return std::nullopt;
        },
        [&](const QString&) { ++told; });
    mock.EmitPrepareForSleep(true);
    ASSERT_TRUE(WaitUntil([&] { return asked == 1; }));
    EXPECT_EQ(told, 0);
    EXPECT_FALSE(warning.Holding());
    EXPECT_FALSE(warning.ReleasePending());
}

} // namespace
