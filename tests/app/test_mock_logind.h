// python-dbusmock's logind on a private bus of the test's own, so no real login manager
// is touched.
#pragma once

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QThread>
#include <functional>
#include <memory>
#include <vector>

inline const QString Logind = QStringLiteral("org.freedesktop.login1");
inline const QString LogindPath = QStringLiteral("/org/freedesktop/login1");
inline const QString Manager = QStringLiteral("org.freedesktop.login1.Manager");
inline const QString MockInterface = QStringLiteral("org.freedesktop.DBus.Mock");

// Pumps events until the condition holds; the limit only keeps a broken run from hanging.
inline bool WaitUntil(const std::function<bool()>& condition, int rounds = 3000) {
    // At 10 ms of sleep a round, the default 3000 rounds give up after 30 seconds at the earliest;
    // the time spent in the condition and the events comes on top.
    for (int i = 0; i < rounds; ++i) {
        if (condition()) {
            return true;
        }
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
    // Looks once more, since the last round's events and sleep may have brought the result.
    return condition();
}

inline QString Python() {
    // The fixed path comes first; a python3 found through PATH is used only where that file does
    // not exist.
    return QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                             : QStringLiteral("python3");
}

// The tests that need the mock skip themselves without it.
inline bool DbusmockInstalled() {
    QProcess probe;
    probe.start(Python(), {QStringLiteral("-c"), QStringLiteral("import dbusmock")});
    // An interpreter that cannot start makes waitForFinished return false, and a failed import
    // gives a non-zero exit code, so both count as not installed.
    return probe.waitForFinished(20000) && probe.exitCode() == 0;
}

// The text fields of one ListInhibitors entry, in the order logind sends them.
struct Inhibitor {
    QString what, who, why, mode;
};

// A private bus with dbusmock's logind template on it.
class MockLogind {
public:
    // The bus has to come first: the logind mock is started with its address, and the check for
    // its name uses the connection to it.
    bool Start() { return StartBus() && StartLogind(); }
    bool StartBus() {
        // With --nofork the daemon stays our child process, so the destructor can kill it;
        // --print-address=1 writes its address to standard output, where it is read below.
        m_bus.start(QStringLiteral("dbus-daemon"),
                    {QStringLiteral("--session"), QStringLiteral("--nofork"),
                     QStringLiteral("--print-address=1")});
        if (!m_bus.waitForStarted(20000) || !WaitUntil([this] { return m_bus.canReadLine(); })) {
            return false;
        }
        // The line ends in a newline, which must not become part of the address.
        m_address = QString::fromLatin1(m_bus.readLine()).trimmed();
        // Qt keeps connections by name for the whole process, so two of these objects must not be
        // alive at the same time.
        m_connection = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(m_address, QStringLiteral("mock-system-bus")));
        return m_connection->isConnected();
    }
    bool StartLogind() {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Points the child at the private bus in place of the system bus. Only the child's
        // environment changes, not that of the test program.
        environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), m_address);
        m_logind.setProcessEnvironment(environment);
        m_logind.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_logind.start(Python(), {QStringLiteral("-m"), QStringLiteral("dbusmock"),
                                  QStringLiteral("--template"), QStringLiteral("logind")});
        // The wait also ends when the process dies, so a broken start fails early and not after
        // the full limit; the state check at the end tells that case from success.
        return m_logind.waitForStarted(20000) && WaitUntil([this] {
                   return m_logind.state() != QProcess::Running ||
                          Bus().interface()->isServiceRegistered(Logind).value();
               }) &&
               m_logind.state() == QProcess::Running;
    }
    ~MockLogind() {
        // The mock goes before the bus it is connected to. Processes that never started or have
        // already ended are skipped.
        for (QProcess* process : {&m_logind, &m_bus}) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(10000);
            }
        }
        // Our handle goes first, then the name is released, so that a later object can open a new
        // connection under it.
        m_connection.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("mock-system-bus"));
    }

    // Valid only after StartBus has made the connection; before that the pointer is null.
    QDBusConnection& Bus() { return *m_connection; }

    std::vector<Inhibitor> Inhibitors() {
        const QDBusMessage reply = Bus().call(QDBusMessage::createMethodCall(
            Logind, LogindPath, Manager, QStringLiteral("ListInhibitors")));
        std::vector<Inhibitor> result;
        // A failed call also gives an empty list, so an empty result alone does not prove that no
        // lock is held.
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
            // The values must be read in the order of the message. uid and pid are not kept, but
            // are read to match the entry's structure.
            list >> entry.what >> entry.who >> entry.why >> entry.mode >> uid >> pid;
            list.endStructure();
            result.push_back(entry);
        }
        list.endArray();
        return result;
    }

    // The reasons of the inhibitor locks logind holds now.
    QStringList Reasons() {
        QStringList reasons;
        for (const Inhibitor& entry : Inhibitors()) {
            reasons.append(entry.why);
        }
        return reasons;
    }

    // How often Inhibit has been called, from the mock's call log.
    int InhibitCalls() {
        QDBusMessage call = QDBusMessage::createMethodCall(Logind, LogindPath, MockInterface,
                                                           QStringLiteral("GetMethodCalls"));
        call << QStringLiteral("Inhibit");
        const QDBusMessage reply = Bus().call(call);
        if (reply.type() != QDBusMessage::ReplyMessage) {
            // Sets a failed call apart from a log without any Inhibit calls, which gives 0.
            return -1;
        }
        const auto calls = reply.arguments().at(0).value<QDBusArgument>();
        int count = 0;
        calls.beginArray();
        while (!calls.atEnd()) {
            qulonglong stamp = 0;
            QVariantList args;
            calls.beginStructure();
            // Each log entry is a time stamp and the list of arguments. Both are read only to get
            // past the entry; the count is what matters.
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
        // EmitSignal takes the interface, the signal's name, its D-Bus signature and the
        // arguments; "b" is the one boolean, true before sleep and false after waking.
        emit_ << Manager << QStringLiteral("PrepareForSleep") << QStringLiteral("b")
              << QVariant::fromValue(QVariantList{QVariant(start)});
        // The call returns once the mock has answered. The signal itself reaches receivers in this
        // program through the event loop, so a test has to pump events afterwards.
        Bus().call(emit_);
    }

private:
    QProcess m_bus;
    QProcess m_logind;
    // Kept after the connection is made because StartLogind hands it to the mock process.
    QString m_address;
    std::unique_ptr<QDBusConnection> m_connection;
};
