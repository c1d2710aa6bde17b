/*
 * Runs DesktopNotifier against a mocked notification service and compares what the service was
 * asked for with what the notifier remembers. The fixture builds a notifier on the mock's bus, and
 * the tests post news with Show, which only starts the bus call; they then turn the event loop
 * until the notifier is Idle before they read ids or recorded calls. Clicks travel the other way:
 * the mock raises an action on an id, and the notifier's callback puts the item number in the
 * fixture's opened list.
 */
#include "DesktopNotifier.h"
#include "MockDBusService.h"

#include <QTimer>
#include <gtest/gtest.h>

namespace {

constexpr const char* Compass = "100000001";
constexpr const char* Robot = "100000002";

// The notifier's callback holds a pointer to the fixture, so a notifier must not outlive it; the
// tests keep theirs in local variables, which end before the fixture does.
class DesktopNotifierTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!MockDBusService::Installed()) {
            GTEST_SKIP() << "python3-dbusmock is not installed";
        }
    }

    std::unique_ptr<DesktopNotifier> Notifier(MockDBusService& mock, int timeoutMs = 25000) {
        return std::make_unique<DesktopNotifier>(
            mock.Bus(), [this](const QString& item) { opened.append(item); }, timeoutMs);
    }

    static void Show(DesktopNotifier& notifier, const char* item, const char* summary,
                     DesktopNotifier::Slot slot = DesktopNotifier::Slot::Auction) {
        notifier.Show(QString::fromLatin1(item), slot, QString::fromLatin1(summary),
                      QStringLiteral("body"));
    }

    QStringList opened;
};

} // namespace

TEST_F(DesktopNotifierTest, LaterNewsReplacesTheAuctionsNotificationAndNeverStacks) {
    MockDBusService mock;
    ASSERT_TRUE(mock.Start(MockDBusService::Service::Notifications));
    auto notifier = Notifier(mock);

    Show(*notifier, Compass, "first");
    ASSERT_TRUE(mock.WaitForCalls(1));
    // The mock may have recorded the call before its reply is read here, and the id comes with the
    // reply, so the call count alone is not enough to go on.
    ASSERT_TRUE(WaitUntil([&] { return notifier->Idle(); }));
    const auto compassId =
        notifier->IdOf(QString::fromLatin1(Compass), DesktopNotifier::Slot::Auction);
    ASSERT_TRUE(compassId.has_value());

    // Three in a row before any answer: the middle one is overtaken, the last replaces.
    Show(*notifier, Compass, "second");
    Show(*notifier, Compass, "third");
    Show(*notifier, Compass, "fourth");
    // The almost-over slot has an id of its own, so this message neither replaces the auction's
    // news nor overtakes "fourth".
    Show(*notifier, Compass, "almost", DesktopNotifier::Slot::AlmostOver);
    Show(*notifier, Robot, "robot");
    ASSERT_TRUE(WaitUntil([&] { return notifier->Idle(); }));

    const std::vector<NotifyCall> calls = mock.Calls();
    QStringList summaries;
    for (const NotifyCall& call : calls) {
        summaries.append(call.summary);
        EXPECT_EQ(call.appName, QStringLiteral("lotsentry"));
        EXPECT_EQ(call.icon, QStringLiteral("lotsentry"));
        EXPECT_EQ(call.hints.value(QStringLiteral("desktop-entry")).toString(),
                  QStringLiteral("lotsentry"));
        // The template offers no "actions": only the default action, no button.
        EXPECT_EQ(call.actions, (QStringList{QStringLiteral("default"), QStringLiteral("Open")}));
    }
    // Six messages were shown and "third" was never sent, which leaves first, second, fourth,
    // almost and robot. The order of the later ones is left open; only calls[0] has a fixed place.
    ASSERT_EQ(calls.size(), 5u) << summaries.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(calls[0].replacesId, 0u);
    for (const NotifyCall& call : calls) {
        if (call.summary == QLatin1String("second") || call.summary == QLatin1String("third") ||
            call.summary == QLatin1String("fourth")) {
            EXPECT_EQ(call.replacesId, *compassId) << call.summary.toStdString();
        } else if (call.summary != QLatin1String("first")) {
            EXPECT_EQ(call.replacesId, 0u) << call.summary.toStdString(); // their own ids
        }
    }
    EXPECT_TRUE(summaries.contains(QStringLiteral("fourth")));
    EXPECT_FALSE(summaries.contains(QStringLiteral("third")));
    EXPECT_EQ(notifier->IdOf(QString::fromLatin1(Compass), DesktopNotifier::Slot::Auction),
              compassId);
    const auto almostId =
        notifier->IdOf(QString::fromLatin1(Compass), DesktopNotifier::Slot::AlmostOver);
    const auto robotId = notifier->IdOf(QString::fromLatin1(Robot), DesktopNotifier::Slot::Auction);
    ASSERT_TRUE(almostId && robotId);
    EXPECT_NE(*almostId, *compassId);
    EXPECT_NE(*robotId, *compassId);
    EXPECT_NE(*robotId, *almostId);
}

TEST_F(DesktopNotifierTest, OpenButtonWhereOfferedAndBothActionsOpenTheItemPage) {
    MockDBusService mock;
    ASSERT_TRUE(
        mock.Start(MockDBusService::Service::Notifications, QStringLiteral("body actions")));
    auto notifier = Notifier(mock);
    Show(*notifier, Compass, "compass");
    Show(*notifier, Robot, "robot");
    ASSERT_TRUE(WaitUntil([&] { return notifier->Idle(); }));
    const std::vector<NotifyCall> calls = mock.Calls();
    ASSERT_EQ(calls.size(), 2u);
    // The list is flat pairs of key and label: with "actions" among the capabilities, the Open
    // button's pair follows the default one.
    EXPECT_EQ(calls[0].actions, (QStringList{QStringLiteral("default"), QStringLiteral("Open"),
                                             QStringLiteral("open"), QStringLiteral("Open")}));

    const uint compassId =
        *notifier->IdOf(QString::fromLatin1(Compass), DesktopNotifier::Slot::Auction);
    const uint robotId =
        *notifier->IdOf(QString::fromLatin1(Robot), DesktopNotifier::Slot::Auction);
    mock.InvokeAction(compassId, QStringLiteral("default"));
    mock.InvokeAction(robotId, QStringLiteral("open"));
    mock.InvokeAction(robotId, QStringLiteral("dismiss"));    // not ours to act on
    mock.InvokeAction(robotId + 100, QStringLiteral("open")); // another program's
    // At least two, not exactly two, so that an extra entry reaches the comparison below instead
    // of ending the wait in a time-out.
    ASSERT_TRUE(WaitUntil([&] { return opened.size() >= 2; }));
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents(); // room for a wrong third one
    }
    EXPECT_EQ(opened, (QStringList{QString::fromLatin1(Compass), QString::fromLatin1(Robot)}));
}

TEST_F(DesktopNotifierTest, WithoutAWorkingServiceNothingWaits) {
    struct Case {
        const char* name;
        MockDBusService::Service kind;
    };
    for (const Case c : {Case{"no service", MockDBusService::Service::Nothing},
                         Case{"never answers", MockDBusService::Service::SilentNotifications}}) {
        SCOPED_TRACE(c.name);
        MockDBusService mock;
        ASSERT_TRUE(mock.Start(c.kind));
        auto notifier = Notifier(mock, 300);
        bool loopRan = false;
        // A zero timer fires only when the event loop turns, so loopRan still being false after
        // both Show calls proves that neither ran the loop while waiting for an answer.
        QTimer::singleShot(0, [&] { loopRan = true; });
        Show(*notifier, Compass, "lost");
        Show(*notifier, Compass, "lost too");
        // Show came back at once: the event loop runs while the calls are out.
        EXPECT_FALSE(loopRan);
        ASSERT_TRUE(WaitUntil([&] { return loopRan; }));
        ASSERT_TRUE(WaitUntil([&] { return notifier->Idle(); }));
        EXPECT_FALSE(notifier->IdOf(QString::fromLatin1(Compass), DesktopNotifier::Slot::Auction));
        // A later message is tried again, and given up again.
        Show(*notifier, Robot, "later");
        // The failure before does not switch the notifier off: a new call is out until it fails in
        // its turn.
        EXPECT_FALSE(notifier->Idle());
        ASSERT_TRUE(WaitUntil([&] { return notifier->Idle(); }));
    }
    // No bus at all.
    DesktopNotifier detached(QDBusConnection(QStringLiteral("lotsentry-test-no-bus")), {});
    // No connection was ever opened under that name, so the message is dropped at once and Idle
    // holds without a turn of the event loop.
    detached.Show(QString::fromLatin1(Compass), DesktopNotifier::Slot::Auction, QStringLiteral("s"),
                  QStringLiteral("b"));
    EXPECT_TRUE(detached.Idle());
}
