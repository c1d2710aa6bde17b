// A private session bus with python-dbusmock's notification_daemon on it, or a service
// that takes the name and never answers, so that no real desktop is touched.
#pragma once

#include "test_mock_logind.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QProcess>
#include <QStringList>
#include <QVariantMap>
#include <memory>
#include <vector>

// One Notify call as the service received it.
struct NotifyCall {
    QString appName;
    // 0 asks for a new notification; another value is the id of the one to be replaced.
    uint replacesId = 0;
    QString icon;
    QString summary;
    QString body;
    // Keys and labels in turn: a key such as "default", then the text shown for it.
    QStringList actions;
    QVariantMap hints;
};

// Start brings up the bus and, if asked for, one service on it; after that Calls reads what the
// service was told and InvokeAction plays the user. Bus, Calls and InvokeAction need a successful
// start, and the destructor ends both processes.
class MockNotifications {
public:
    // Daemon answers and logs calls, Silent owns the name without answering, and None leaves the
    // bus without a notification service.
    enum class Kind { Daemon, Silent, None };

    // capabilities: the service's list, e.g. "body actions"; empty for the template's own.
    bool Start(Kind kind = Kind::Daemon, const QString& capabilities = {}) {
        if (!StartBus()) {
            return false;
        }
        // The connection is ready by now, so a test can use the bus and find nobody under the
        // service's name.
        if (kind == Kind::None) {
            return true;
        }
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The services connect to the session bus, so this variable leads them to the private one;
        // the test program's own environment stays as it is.
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
        m_service.setProcessEnvironment(environment);
        m_service.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        if (kind == Kind::Daemon) {
            QStringList args{QStringLiteral("-m"), QStringLiteral("dbusmock"),
                             QStringLiteral("--template"), QStringLiteral("notification_daemon")};
            if (!capabilities.isEmpty()) {
                // dbusmock takes template parameters as JSON. The text is put in as it is, so it
                // must not contain quotes or backslashes.
                args << QStringLiteral("-p")
                     << QStringLiteral("{\"capabilities\": \"%1\"}").arg(capabilities);
            }
            m_service.start(Python(), args);
        } else {
            // Owns the name and never runs a main loop: every call waits for its time-out.
            m_service.start(Python(),
                            {QStringLiteral("-c"), QStringLiteral("import dbus, time\n"
                                                                  "bus = dbus.SessionBus()\n"
                                                                  "bus.request_name('%1')\n"
                                                                  "time.sleep(600)\n")
                                                       .arg(Service)});
        }
        // Ready means that the name is registered, not just that Python runs. A process that exits
        // early ends the wait, and the last check turns that into false.
        return m_service.waitForStarted(20000) && WaitUntil([this] {
                   return m_service.state() != QProcess::Running ||
                          Bus().interface()->isServiceRegistered(Service).value();
               }) &&
               m_service.state() == QProcess::Running;
    }

    ~MockNotifications() {
        // The service is ended before its bus, and each process is waited for so that none
        // outlives the object.
        for (QProcess* process : {&m_service, &m_bus}) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(10000);
            }
        }
        m_connection.reset();
        QDBusConnection::disconnectFromBus(ConnectionName);
    }

    QDBusConnection& Bus() { return *m_connection; }

    // The Notify calls so far, from the mock's call log.
    std::vector<NotifyCall> Calls() {
        QDBusMessage call = QDBusMessage::createMethodCall(Service, ServicePath, MockInterface,
                                                           QStringLiteral("GetMethodCalls"));
        call << QStringLiteral("Notify");
        const QDBusMessage reply = Bus().call(call);
        std::vector<NotifyCall> result;
        // An empty list can also mean that the call failed, as it does with the Silent and None
        // kinds, which have no call log to ask.
        if (reply.type() != QDBusMessage::ReplyMessage) {
            return result;
        }
        const auto calls = reply.arguments().at(0).value<QDBusArgument>();
        calls.beginArray();
        while (!calls.atEnd()) {
            qulonglong stamp = 0;
            QVariantList args;
            calls.beginStructure();
            // An entry is a time stamp and the call's arguments; the stamp is read only to reach
            // the arguments.
            calls >> stamp >> args;
            calls.endStructure();
            NotifyCall entry;
            // The positions are those of Notify's parameters. value() gives an empty variant for a
            // missing argument, so a short call leaves default fields and does not stop the test.
            entry.appName = args.value(0).toString();
            entry.replacesId = args.value(1).toUInt();
            entry.icon = args.value(2).toString();
            entry.summary = args.value(3).toString();
            entry.body = args.value(4).toString();
            // Arrays and maps inside a variant arrive still packed as QDBusArgument, which
            // qdbus_cast unpacks; a plain conversion would not.
            entry.actions = qdbus_cast<QStringList>(args.value(5));
            entry.hints = qdbus_cast<QVariantMap>(args.value(6));
            result.push_back(entry);
        }
        calls.endArray();
        return result;
    }

    // Waits until the service has had count Notify calls.
    bool WaitForCalls(std::size_t count) {
        // More calls than asked for also pass, so a test that needs an exact number has to check
        // it afterwards. False means that the wait ran out.
        return WaitUntil([&] { return Calls().size() >= count; });
    }

    // As the service does when the user clicks the notification or one of its buttons.
    void InvokeAction(uint id, const QString& key) {
        QDBusMessage emit_ = QDBusMessage::createMethodCall(Service, ServicePath, MockInterface,
                                                            QStringLiteral("EmitSignal"));
        // "us" is the signature of ActionInvoked: the notification's id as an unsigned number,
        // then the action's key. The interface has the same name as the service.
        emit_ << Service << QStringLiteral("ActionInvoked") << QStringLiteral("us")
              << QVariant::fromValue(QVariantList{QVariant(id), QVariant(key)});
        Bus().call(emit_);
    }

    static inline const QString Service = QStringLiteral("org.freedesktop.Notifications");
    static inline const QString ServicePath = QStringLiteral("/org/freedesktop/Notifications");
    // Differs from the name MockLogind uses, so one object of each class can be alive together;
    // two of this class would share one connection.
    static inline const QString ConnectionName = QStringLiteral("mock-session-bus");

private:
    bool StartBus() {
        m_bus.start(QStringLiteral("dbus-daemon"),
                    {QStringLiteral("--session"), QStringLiteral("--nofork"),
                     QStringLiteral("--print-address=1")});
        if (!m_bus.waitForStarted(20000) || !WaitUntil([this] { return m_bus.canReadLine(); })) {
            return false;
        }
        // Without trimming, the newline would end up in both the connection's address and the
        // service's environment.
        m_address = QString::fromLatin1(m_bus.readLine()).trimmed();
        m_connection = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(m_address, ConnectionName));
        return m_connection->isConnected();
    }

    QProcess m_bus;
    QProcess m_service;
    QString m_address;
    std::unique_ptr<QDBusConnection> m_connection;
};
