// The main window's sleep guard and resume re-sync, against python-dbusmock's logind on
// a private bus and the sandbox site.
#include "SleepInhibitor.h"
#include "test_snipe_fixture.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QProcess>
#include <QThread>
#include <functional>

namespace {

const QString Logind = QStringLiteral("org.freedesktop.login1");
const QString LogindPath = QStringLiteral("/org/freedesktop/login1");
const QString Manager = QStringLiteral("org.freedesktop.login1.Manager");

// Pumps events until the condition holds; the limit only keeps a broken run from hanging.
bool WaitUntil(const std::function<bool()>& condition) {
    // At 2,000 rounds with a 10 ms sleep each, the wait gives up after roughly 20 seconds, plus
    // the time the condition and the events take.
    for (int i = 0; i < 2000; ++i) {
        if (condition()) {
            return true;
        }
        // The conditions used here depend on this thread's event loop: process output, process
        // state and D-Bus signals arrive while events are processed, so a plain sleep would not
        // do.
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
    // One last look, since the final round pumped events after its own check.
    return condition();
}

QString Python() {
    return QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                             : QStringLiteral("python3");
}

// A private bus with dbusmock's logind template on it.
class MockLogind {
public:
    // The order matters: the bus daemon prints its address first, this process connects to it, and
    // only then is the mock started with that address in its environment. False means that one of
    // these steps failed.
    bool Start() {
        m_bus.start(QStringLiteral("dbus-daemon"),
                    {QStringLiteral("--session"), QStringLiteral("--nofork"),
                     QStringLiteral("--print-address=1")});
        // Waits for a whole line, so that the address is not read in part.
        if (!m_bus.waitForStarted(20000) || !WaitUntil([this] { return m_bus.canReadLine(); })) {
            return false;
        }
        const QString address = QString::fromLatin1(m_bus.readLine()).trimmed();
        m_connection = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(address, QStringLiteral("snipe-mock-system-bus")));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Makes the private bus the system bus of the child process, so the mock claims logind's
        // name there and not on the machine's own system bus.
        environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), address);
        m_logind.setProcessEnvironment(environment);
        m_logind.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_logind.start(Python(), {QStringLiteral("-m"), QStringLiteral("dbusmock"),
                                  QStringLiteral("--template"), QStringLiteral("logind")});
        // The wait also ends when the mock stops running, so one that exits early fails at once
        // and does not use up the whole limit. The state check after it tells that case from a
        // registered name.
        return m_connection->isConnected() && m_logind.waitForStarted(20000) && WaitUntil([this] {
                   return m_logind.state() != QProcess::Running ||
                          Bus().interface()->isServiceRegistered(Logind).value();
               }) &&
               m_logind.state() == QProcess::Running;
    }
    // Also runs after a skipped or failed start, so processes that never ran are passed over. The
    // connection has to be dropped by name as well: Qt hands back an existing connection for a
    // known name, and the next test's mock would otherwise get this one's dead bus.
    ~MockLogind() {
        for (QProcess* process : {&m_logind, &m_bus}) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(10000);
            }
        }
        m_connection.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("snipe-mock-system-bus"));
    }

    // Valid only after Start() has made the connection; before that there is nothing to
    // dereference.
    QDBusConnection& Bus() { return *m_connection; }

    // The reasons of the inhibitor locks logind holds now.
    QStringList Reasons() {
        // A blocking call, so the answer is logind's state at this moment. An error reply gives
        // the same empty list as a logind with no locks.
        const QDBusMessage reply = Bus().call(QDBusMessage::createMethodCall(
            Logind, LogindPath, Manager, QStringLiteral("ListInhibitors")));
        QStringList reasons;
        if (reply.type() != QDBusMessage::ReplyMessage) {
            return reasons;
        }
        const auto list = reply.arguments().at(0).value<QDBusArgument>();
        list.beginArray();
        while (!list.atEnd()) {
            QString what, who, why, mode;
            uint uid = 0;
            uint pid = 0;
            list.beginStructure();
            // Each entry is a structure of four strings and two unsigned integers. All six must be
            // read in this order to stay in step with the message, though only the reason is kept.
            list >> what >> who >> why >> mode >> uid >> pid;
            list.endStructure();
            reasons.append(why);
        }
        list.endArray();
        return reasons;
    }

    void EmitResume() {
        QDBusMessage call = QDBusMessage::createMethodCall(
            Logind, LogindPath, QStringLiteral("org.freedesktop.DBus.Mock"),
            QStringLiteral("EmitSignal"));
        // The mock's EmitSignal takes the interface, the signal name, the signature and a list of
        // arguments. PrepareForSleep carries true before the machine sleeps and false after it
        // wakes, so false is the resume.
        call << Manager << QStringLiteral("PrepareForSleep") << QStringLiteral("b")
             << QVariant::fromValue(QVariantList{QVariant(false)});
        Bus().call(call);
    }

private:
    QProcess m_bus;
    QProcess m_logind;
    std::unique_ptr<QDBusConnection> m_connection;
};

class SnipeSleepGuard : public SnipeSiteTest {
protected:
    void SetUp() override {
        QProcess probe;
        probe.start(Python(), {QStringLiteral("-c"), QStringLiteral("import dbusmock")});
        // Covers both an interpreter that cannot be started and one without the module. The skip
        // leaves SetUp here, before a bus or a window is needed.
        if (!probe.waitForFinished(20000) || probe.exitCode() != 0) {
            GTEST_SKIP() << "python3-dbusmock is not installed";
        }
        ASSERT_TRUE(mock.Start());
        SnipeSiteTest::SetUp();
        window->UseSleepBus(mock.Bus());
    }

    // Compares the whole list, so an extra or a doubled lock fails as well. It polls because a
    // lock may reach logind some time after the tick that asked for it.
    bool ReasonsAre(const QStringList& reasons) {
        return WaitUntil([&] { return mock.Reasons() == reasons; });
    }

    MockLogind mock;
};

const QString CompassDue = QStringLiteral("Snipe due on auction 100000001");

TEST_F(SnipeSleepGuard, ADueSnipeHoldsTheLockUntilItIsCancelledOrSent) {
    Watch(Compass);
    Sync();
    PrepareSnipe(Compass, "9.00");

    // The two times lie on either side of the point where the lock is taken: at 3,700 seconds left
    // there is none, at 3,500 there is one.
    SetSecondsLeft(Compass, 3700);
    window->TimerTick(5);
    EXPECT_TRUE(ReasonsAre({}));
    SetSecondsLeft(Compass, 3500);
    window->TimerTick(5);
    EXPECT_TRUE(ReasonsAre({CompassDue}));

    window->List->SetSelectedIndex(window->FindAuction(Compass));
    window->DispatchCommand(609);
    EXPECT_TRUE(ReasonsAre({}));
    // The guard must be seen idle here, or the later wait for Holding() could be met by the first
    // lock.
    ASSERT_FALSE(window->SleepGuard()->Holding());

    // Prepared again and fired: the lock is let go only after the bid has left.
    PrepareSnipe(Compass, "9.00");
    window->TimerTick(5);
    ASSERT_TRUE(WaitUntil([&] { return window->SleepGuard()->Holding(); }));
    // A value that the handler does not produce in this test: it stays 99 if the lock is never
    // released, and would become 0 if the release came before the bid.
    std::size_t bidsAtRelease = 99;
    QObject::connect(window->SleepGuard(), &SleepInhibitor::HoldingChanged, window.get(),
                     [&](bool holding) {
                         if (!holding) {
                             bidsAtRelease = BiddersOf(Compass).size();
                         }
                     });
    SetSecondsLeft(Compass, 20);
    window->TimerTick(5);
    // Checked with no events pumped in between, so both the bid and the release have to happen
    // inside TimerTick.
    EXPECT_EQ(BiddersOf(Compass).size(), 1u);
    EXPECT_EQ(bidsAtRelease, 1u);
    EXPECT_TRUE(ReasonsAre({}));
}

TEST_F(SnipeSleepGuard, AResumeSynchronisesTheClockAgain) {
    Sync();
    const std::time_t before = window->ClockOffset;
    site->MoveClock(120);
    // Ordinary ticks leave a synchronised clock alone.
    for (int i = 0; i < 3; ++i) {
        window->TimerTick(5);
        QCoreApplication::processEvents();
    }
    // The site is already 120 seconds ahead, so an unchanged offset shows that the change awaited
    // below comes from the resume signal.
    EXPECT_EQ(window->ClockOffset, before);

    mock.EmitResume();
    EXPECT_TRUE(WaitUntil([&] {
        // Nothing else drives the window's timer here, so each look at the condition also makes a
        // tick.
        window->TimerTick(5);
        // One second less than the 120 the site moved, to allow for rounding to whole seconds.
        return window->ClockOffset >= before + 119;
    })) << "offset "
        << window->ClockOffset << ", was " << before;
}

} // namespace
