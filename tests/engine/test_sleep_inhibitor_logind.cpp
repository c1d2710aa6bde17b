// The sleep guard and the resume signal against python-dbusmock's logind on a private
// bus of the test's own, so no real login manager is touched.
#include "ResumeWatch.h"
#include "SleepInhibitor.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

const QString Logind = QStringLiteral("org.freedesktop.login1");
const QString LogindPath = QStringLiteral("/org/freedesktop/login1");
const QString Manager = QStringLiteral("org.freedesktop.login1.Manager");
const QString MockInterface = QStringLiteral("org.freedesktop.DBus.Mock");

// Pumps events until the condition holds; the limit only keeps a broken run from hanging.
bool WaitUntil(const std::function<bool()>& condition) {
    // 3000 rounds with a 10 ms sleep make a limit of about 30 seconds. Events have to be processed
    // in each round, because asynchronous D-Bus replies, signals and process output reach their
    // objects through the event loop.
    for (int i = 0; i < 3000; ++i) {
        if (condition()) {
            return true;
        }
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
    return condition();
}

QString Python() {
    // The system interpreter sees modules installed as distribution packages, which another
    // python3 found first on the PATH may not.
    return QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                             : QStringLiteral("python3");
}

struct Inhibitor {
    QString what, who, why, mode;
};

// A private bus with dbusmock's logind template on it.
class MockLogind {
public:
    // Must succeed before StartLogind or Bus are used, as both need the address or the connection
    // made here. --nofork keeps the daemon a direct child that the destructor can kill, and
    // --print-address=1 writes its address to standard output, where the first line is read.
    bool StartBus() {
        m_bus.start(QStringLiteral("dbus-daemon"),
                    {QStringLiteral("--session"), QStringLiteral("--nofork"),
                     QStringLiteral("--print-address=1")});
        if (!m_bus.waitForStarted(20000) || !WaitUntil([this] { return m_bus.canReadLine(); })) {
            return false;
        }
        m_address = QString::fromLatin1(m_bus.readLine()).trimmed();
        m_connection = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(m_address, QStringLiteral("mock-system-bus")));
        return m_connection->isConnected();
    }
    bool StartLogind() {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The logind template puts its service on the system bus, so this variable, set for the
        // child only, leads it to the private bus instead.
        environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), m_address);
        m_logind.setProcessEnvironment(environment);
        m_logind.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_logind.start(Python(), {QStringLiteral("-m"), QStringLiteral("dbusmock"),
                                  QStringLiteral("--template"), QStringLiteral("logind")});
        // Waiting ends when the name is registered or when the process has died, so that a failed
        // start does not use up the whole limit. The last check on the state tells the two apart.
        return m_logind.waitForStarted(20000) && WaitUntil([this] {
                   return m_logind.state() != QProcess::Running ||
                          Bus().interface()->isServiceRegistered(Logind).value();
               }) &&
               m_logind.state() == QProcess::Running;
    }
    ~MockLogind() {
        // The mock goes before the bus it is connected to. The connection is then removed by name,
        // because connectToBus returns an existing connection for a known name and the next test
        // would otherwise get the one to this dead bus.
        for (QProcess* process : {&m_logind, &m_bus}) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(10000);
            }
        }
        m_connection.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("mock-system-bus"));
    }

    QDBusConnection& Bus() { return *m_connection; }

    // Asks the mock with a blocking call for the locks it lists now. An error reply gives an empty
    // list, which looks the same as no locks at all.
    std::vector<Inhibitor> Inhibitors() {
        const QDBusMessage reply = Bus().call(QDBusMessage::createMethodCall(
            Logind, LogindPath, Manager, QStringLiteral("ListInhibitors")));
        std::vector<Inhibitor> result;
        if (reply.type() != QDBusMessage::ReplyMessage) {
            return result;
        }
        const auto list = reply.arguments().at(0).value<QDBusArgument>();
        list.beginArray();
        while (!list.atEnd()) {
            Inhibitor entry;
            uint uid = 0;
            uint pid = 0;
            list.beginStructure();
            // QDBusArgument hands out values strictly in the order of the message, four strings
            // and two numbers, so uid and pid are read although nobody uses them.
            list >> entry.what >> entry.who >> entry.why >> entry.mode >> uid >> pid;
            list.endStructure();
            result.push_back(entry);
        }
        list.endArray();
        return result;
    }

    // How often Inhibit has been called, from the mock's call log.
    int InhibitCalls() {
        QDBusMessage call = QDBusMessage::createMethodCall(Logind, LogindPath, MockInterface,
                                                           QStringLiteral("GetMethodCalls"));
        call << QStringLiteral("Inhibit");
        const QDBusMessage reply = Bus().call(call);
        if (reply.type() != QDBusMessage::ReplyMessage) {
            // -1 keeps a failed query apart from a log without calls, which gives 0.
            return -1;
        }
        const auto calls = reply.arguments().at(0).value<QDBusArgument>();
        int count = 0;
        calls.beginArray();
        while (!calls.atEnd()) {
            qulonglong stamp = 0;
            QVariantList args;
            calls.beginStructure();
            calls >> stamp >> args;
            calls.endStructure();
            ++count;
        }
        calls.endArray();
        return count;
    }

    void EmitPrepareForSleep(bool start) {
        QDBusMessage emit_ = QDBusMessage::createMethodCall(Logind, LogindPath, MockInterface,
                                                            QStringLiteral("EmitSignal"));
        // EmitSignal takes the interface, the signal name, the signature and a list of arguments.
        // The inner QVariantList is wrapped with fromValue so that it travels as one array
        // argument; streamed directly, its elements would not form that list.
        emit_ << Manager << QStringLiteral("PrepareForSleep") << QStringLiteral("b")
              << QVariant::fromValue(QVariantList{QVariant(start)});
        Bus().call(emit_);
    }

private:
    QProcess m_bus;
    QProcess m_logind;
    QString m_address;
    std::unique_ptr<QDBusConnection> m_connection;
};

class LogindTest : public ::testing::Test {
protected:
    // Skips when Python cannot import dbusmock and otherwise starts the bus alone. Logind is left
    // to each test, because one of them needs a bus on which the name has no owner yet.
    void SetUp() override {
        QProcess probe;
        probe.start(Python(), {QStringLiteral("-c"), QStringLiteral("import dbusmock")});
        if (!probe.waitForFinished(20000) || probe.exitCode() != 0) {
            GTEST_SKIP() << "python3-dbusmock is not installed";
        }
        ASSERT_TRUE(mock.StartBus());
    }
    void StartLogind() { ASSERT_TRUE(mock.StartLogind()); }
    // Polls until the listed reasons match in number and order. A released lock disappears from
    // the list only after the mock has noticed it, so a single look could come too early.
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

    MockLogind mock;
};

const QString AuctionA = QStringLiteral("Snipe due on auction 123456789");
const QString AuctionB = QStringLiteral("Snipe due on auction 987654321");

TEST_F(LogindTest, HoldsTheLockWhileASnipeIsDueAndLetsGoAfter) {
    StartLogind();
    SleepInhibitor inhibitor(mock.Bus());
    // Five ticks pass before any event is processed, so the reply cannot have arrived between
    // them. The call count of 1 further down shows that a pending request is not repeated, nor is
    // one made for a lock already held.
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
    SleepInhibitor inhibitor(mock.Bus());
    inhibitor.Update(AuctionA);
    ASSERT_TRUE(WaitUntil([&] { return inhibitor.Holding(); }));
    inhibitor.Update(AuctionB);
    // No events have run since the update, so this still sees the lock for the first auction. Once
    // HeldReason has changed, the list must hold the second reason alone, which shows that the
    // first lock was let go.
    EXPECT_TRUE(inhibitor.Holding()); // the old lock stays until the new one is there
    ASSERT_TRUE(WaitUntil([&] { return inhibitor.HeldReason() == AuctionB; }));
    EXPECT_TRUE(InhibitorsAre({AuctionB}));
}

TEST_F(LogindTest, ALockThatArrivesAfterTheSnipeWentIsClosedAtOnce) {
    StartLogind();
    SleepInhibitor inhibitor(mock.Bus());
    inhibitor.Update(AuctionA);
    // Nothing pumps events between the two updates, so the request is still open when the reason
    // goes away. It did reach logind, as the count of 1 shows, and the lock it brings must not be
    // kept.
    inhibitor.Update(std::nullopt); // before the reply came back
    ASSERT_TRUE(WaitUntil([&] { return !inhibitor.RequestPending(); }));
    EXPECT_FALSE(inhibitor.Holding());
    EXPECT_EQ(mock.InhibitCalls(), 1);
    EXPECT_TRUE(InhibitorsAre({}));
}

TEST_F(LogindTest, DestroyingTheGuardReleasesTheLock) {
    StartLogind();
    {
        // The inner scope ends the guard while the mock lives on, so the list can still be asked
        // afterwards.
        SleepInhibitor inhibitor(mock.Bus());
        inhibitor.Update(AuctionA);
        ASSERT_TRUE(WaitUntil([&] { return inhibitor.Holding(); }));
    }
    EXPECT_TRUE(InhibitorsAre({}));
}

TEST_F(LogindTest, WithoutLogindItGoesOnAndAsksAgainForTheNextSnipe) {
    SleepInhibitor inhibitor(mock.Bus()); // nobody owns the name yet
    inhibitor.Update(AuctionA);
    ASSERT_TRUE(WaitUntil([&] { return !inhibitor.RequestPending(); }));
    EXPECT_FALSE(inhibitor.Holding());

    StartLogind();
    // Logind could answer now, but the reason is the one that has already failed, so no request
    // goes out. Passing through nullopt makes the same text count as a new snipe and allows
    // another try.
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
    // The watch gets both clocks as functions over local variables, so the test can let an hour
    // pass on one and not on the other without waiting.
    ResumeWatch watch([&] { ++resumes; }, [&] { return wall; }, [&] { return monotonic; });
    ASSERT_TRUE(watch.ListenToLogind(mock.Bus()));

    mock.EmitPrepareForSleep(true); // going to sleep: nothing to do yet
    wall += 3'600'000;              // an hour asleep; the monotonic clock stood still
    mock.EmitPrepareForSleep(false);
    ASSERT_TRUE(WaitUntil([&] { return resumes > 0; }));
    // By the tick below the wall clock has moved 3,601,000 ms since the start and the monotonic
    // clock 1,000 ms. That gap of an hour is the sleep the signal has already reported, so it must
    // not count as a second resume.
    monotonic += 1000;
    wall += 1000;
    watch.Tick(); // the same resume seen through the clocks
    QCoreApplication::processEvents();
    EXPECT_EQ(resumes, 1);
}

TEST(SleepInhibitorNoBus, UnreachableSystemBusIsSilent) {
    // Set before the guard is made, because Qt opens the shared system bus connection once per
    // process and keeps it. The variable stays set for whatever runs later in this process.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/lotsentry-test-bus");
    SleepInhibitor inhibitor;
    inhibitor.Update(AuctionA);
    // Checked without processing events: with no connection the request must be given up within
    // Update itself.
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
