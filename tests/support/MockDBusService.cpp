#include "MockDBusService.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFile>
#include <QProcessEnvironment>

namespace {

const QString Notifications = QStringLiteral("org.freedesktop.Notifications");
const QString NotificationsPath = QStringLiteral("/org/freedesktop/Notifications");
const QString Logind = QStringLiteral("org.freedesktop.login1");
const QString LogindPath = QStringLiteral("/org/freedesktop/login1");
const QString LogindManager = QStringLiteral("org.freedesktop.login1.Manager");
// dbusmock offers this interface on the mocked object itself, so control calls go to the same name
// and path as the service's ordinary ones.
const QString MockInterface = QStringLiteral("org.freedesktop.DBus.Mock");
const QString Portal = QStringLiteral("org.freedesktop.portal.Desktop");
const QString PortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
// Has to stay equal to the interface name in the script's decorators below. The script is only a
// string to the compiler, so a mismatch shows up as an error reply at run time.
const QString PortalStandInInterface = QStringLiteral("org.lotsentry.PortalStandIn");

// The portal's Inhibit as the desktop portal answers it: a request object per call, which
// holds the inhibition until its Close.
constexpr char PortalStandIn[] = R"(
import dbus, dbus.service, dbus.mainloop.glib
from gi.repository import GLib
dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()

class Request(dbus.service.Object):
    def __init__(self, path, portal):
        super().__init__(bus, path)
        self.path, self.portal = path, portal
    @dbus.service.method('org.freedesktop.portal.Request', in_signature='', out_signature='')
    def Close(self):
        self.portal.held.pop(self.path, None)
        self.remove_from_connection()

class Portal(dbus.service.Object):
    def __init__(self):
        super().__init__(bus, '/org/freedesktop/portal/desktop')
        self.held, self.calls = {}, 0
    @dbus.service.method('org.freedesktop.portal.Inhibit', in_signature='sua{sv}',
                         out_signature='o', sender_keyword='sender')
    def Inhibit(self, window, flags, options, sender=None):
        self.calls += 1
        token = str(options.get('handle_token', 't%d' % self.calls))
        path = '/org/freedesktop/portal/desktop/request/%s/%s' % (
            sender[1:].replace('.', '_'), token)
        if path in self.held:
            path += '_%d' % self.calls
        Request(path, self)
        self.held[path] = (int(flags), str(options.get('reason', '')))
        return dbus.ObjectPath(path)
    @dbus.service.method('org.lotsentry.PortalStandIn', in_signature='', out_signature='a(sus)')
    def Held(self):
        return [(p, f, r) for p, (f, r) in self.held.items()]
    @dbus.service.method('org.lotsentry.PortalStandIn', in_signature='', out_signature='i')
    def Calls(self):
        return self.calls

portal = Portal()
name = dbus.service.BusName('org.freedesktop.portal.Desktop', bus)
GLib.MainLoop().run()
)";

// The fixed path goes before the PATH lookup, so a virtual environment's python3, which may not
// see the system's modules, is used only when /usr/bin has none.
QString Python() {
    return QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                             : QStringLiteral("python3");
}

// Each mock its own connection name, so that a second mock never gets the first one's bus.
QString NextConnectionName() {
    static int count = 0;
    return QStringLiteral("mock-dbus-service-%1").arg(++count);
}

// The template brings its own bus name, object path and interface, so none are given here.
// StartService must be told the name separately to know what to wait for.
QStringList Dbusmock(const QString& templateName) {
    return {QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--template"),
            templateName};
}

} // namespace

MockDBusService::MockDBusService() : m_connectionName(NextConnectionName()) {}

MockDBusService::~MockDBusService() {
    // The services before the bus they are on.
    for (auto it = m_services.rbegin(); it != m_services.rend(); ++it) {
        QProcess& process = **it;
        if (process.state() != QProcess::NotRunning) {
            // A hard kill, as the children have nothing to save. Waiting reaps each one before its
            // QProcess is destroyed.
            process.kill();
            process.waitForFinished(10000);
        }
    }
    if (m_bus.state() != QProcess::NotRunning) {
        m_bus.kill();
        m_bus.waitForFinished(10000);
    }
    // Our handle goes first: Qt keeps a named connection open while any QDBusConnection still
    // refers to it, so the disconnect alone would not close it.
    m_connection.reset();
    QDBusConnection::disconnectFromBus(m_connectionName);
}

// Tries the import in the same interpreter the services will use. An interpreter that does not
// start, an import error and a probe that outlasts 20 seconds all count as not installed.
bool MockDBusService::Installed() {
    QProcess probe;
    probe.start(Python(), {QStringLiteral("-c"), QStringLiteral("import dbusmock")});
    return probe.waitForFinished(20000) && probe.exitCode() == 0;
}

// Can be called again to put a second service on the same bus: once m_connection is set, StartBus
// is skipped.
bool MockDBusService::Start(Service service, const QString& capabilities) {
    if (!m_connection && !StartBus()) {
        return false;
    }
    switch (service) {
    case Service::Nothing:
        return m_connection->isConnected();
    case Service::Notifications: {
        QStringList args = Dbusmock(QStringLiteral("notification_daemon"));
        if (!capabilities.isEmpty()) {
            // The template takes its parameters as JSON: "body actions" becomes {"capabilities":
            // "body actions"}. The text goes in unescaped, so it must hold no quotes or
            // backslashes.
            args << QStringLiteral("-p")
                 << QStringLiteral("{\"capabilities\": \"%1\"}").arg(capabilities);
        }
        return StartService(args, Notifications);
    }
    case Service::SilentNotifications:
        // Owns the name and never runs a main loop: every call waits for its time-out.
        return StartService({QStringLiteral("-c"), QStringLiteral("import dbus, time\n"
                                                                  "bus = dbus.SessionBus()\n"
                                                                  "bus.request_name('%1')\n"
                                                                  "time.sleep(600)\n")
                                                       .arg(Notifications)},
                            Notifications);
    case Service::Logind:
        return StartService(Dbusmock(QStringLiteral("logind")), Logind);
    case Service::Portal:
        // The script exports its object before it requests the name, so once StartService sees the
        // name, Inhibit, Held and Calls are there to be called.
        return StartService({QStringLiteral("-c"), QString::fromLatin1(PortalStandIn)}, Portal);
    }
    // Reached only with a value outside the enumeration, as each case returns.
    return false;
}

// With --nofork the daemon stays our direct child, so the destructor's kill reaches it. It prints
// its address on standard output, and waiting for a whole line keeps a half-written address from
// being used.
bool MockDBusService::StartBus() {
    m_bus.start(QStringLiteral("dbus-daemon"),
                {QStringLiteral("--session"), QStringLiteral("--nofork"),
                 QStringLiteral("--print-address=1")});
    if (!m_bus.waitForStarted(20000) || !WaitUntil([this] { return m_bus.canReadLine(); })) {
        return false;
    }
    m_address = QString::fromLatin1(m_bus.readLine()).trimmed();
    m_connection = std::make_unique<QDBusConnection>(
        QDBusConnection::connectToBus(m_address, m_connectionName));
    return m_connection->isConnected();
}

// Returns true only if the process is still running once its name is on the bus.
bool MockDBusService::StartService(const QStringList& args, const QString& name) {
    auto process = std::make_unique<QProcess>();
    // The one private bus stands in for both: dbusmock's templates pick their own.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), m_address);
    process->setProcessEnvironment(environment);
    // Python's tracebacks go to the test's own error output, where a service that fails to start
    // explains itself.
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(Python(), args);
    QProcess& started = *process;
    // Stored before the waits, so the destructor also ends a service that never got its name. The
    // reference taken above stays valid, because the move hands over the pointer and leaves the
    // QProcess where it is.
    m_services.push_back(std::move(process));
    return started.waitForStarted(20000) && WaitUntil([&] {
               // The wait also ends when the process dies, so a failed import is reported at once
               // and not after the full wait. The state check after it tells the two endings
               // apart.
               return started.state() != QProcess::Running ||
                      Bus().interface()->isServiceRegistered(name).value();
           }) &&
           started.state() == QProcess::Running;
}

// Reads dbusmock's log for one method, an array of (time stamp, arguments) structures. No value
// means there was no proper reply, while an empty vector means the method was not called.
std::optional<std::vector<QVariantList>>
MockDBusService::MethodCalls(const QString& name, const QString& path, const QString& method) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(name, path, MockInterface, QStringLiteral("GetMethodCalls"));
    call << method;
    const QDBusMessage reply = Bus().call(call);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        return std::nullopt;
    }
    std::vector<QVariantList> result;
    // const matters here: on a non-const QDBusArgument, beginStructure() would pick the overload
    // that writes.
    const auto calls = reply.arguments().at(0).value<QDBusArgument>();
    calls.beginArray();
    while (!calls.atEnd()) {
        qulonglong stamp = 0;
        QVariantList args;
        calls.beginStructure();
        // The stamp is not used, but it comes first in the structure and must be read to get to
        // the arguments.
        calls >> stamp >> args;
        calls.endStructure();
        result.push_back(args);
    }
    calls.endArray();
    return result;
}

void MockDBusService::EmitSignal(const QString& name, const QString& path, const QString& interface,
                                 const QString& signal, const QString& signature,
                                 const QVariantList& args) {
    // The underscore keeps the name clear of Qt's emit macro.
    QDBusMessage emit_ =
        QDBusMessage::createMethodCall(name, path, MockInterface, QStringLiteral("EmitSignal"));
    // The argument list travels as one array of variants, and signature tells the mock which D-Bus
    // types to send them as. The call blocks until the mock replies; an error reply is dropped.
    emit_ << interface << signal << signature << QVariant::fromValue(args);
    Bus().call(emit_);
}

// Takes the Notify arguments by position; the expiry time that follows the hints is not kept.
// value() gives an empty variant for a missing position, so a short call yields defaults.
std::vector<NotifyCall> MockDBusService::Calls() {
    std::vector<NotifyCall> result;
    const auto calls = MethodCalls(Notifications, NotificationsPath, QStringLiteral("Notify"));
    if (!calls) {
        return result;
    }
    for (const QVariantList& args : *calls) {
        NotifyCall entry;
        entry.appName = args.value(0).toString();
        entry.replacesId = args.value(1).toUInt();
        entry.icon = args.value(2).toString();
        entry.summary = args.value(3).toString();
        entry.body = args.value(4).toString();
        // A container nested in a variant can arrive still marshalled as a QDBusArgument, which
        // qdbus_cast unpacks; toStringList() would return an empty list for it.
        entry.actions = qdbus_cast<QStringList>(args.value(5));
        entry.hints = qdbus_cast<QVariantMap>(args.value(6));
        result.push_back(entry);
    }
    return result;
}

// Reads the whole log again on each check. More calls than asked for also satisfy it: three calls
// meet a count of 2.
bool MockDBusService::WaitForCalls(std::size_t count) {
    return WaitUntil([&] { return Calls().size() >= count; });
}

// The id is sent as given and not checked against Calls(). It has to be a uint to fit the "u" of
// the signature.
void MockDBusService::InvokeAction(uint id, const QString& key) {
    EmitSignal(Notifications, NotificationsPath, Notifications, QStringLiteral("ActionInvoked"),
               QStringLiteral("us"), {QVariant(id), QVariant(key)});
}

// A failed call gives an empty list, the same as no locks held.
std::vector<Inhibitor> MockDBusService::Inhibitors() {
    const QDBusMessage reply = Bus().call(QDBusMessage::createMethodCall(
        Logind, LogindPath, LogindManager, QStringLiteral("ListInhibitors")));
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
        // The order follows the reply's structure. uid and pid are read only to complete it and
        // are then dropped.
        list >> entry.what >> entry.who >> entry.why >> entry.mode >> uid >> pid;
        list.endStructure();
        result.push_back(entry);
    }
    list.endArray();
    return result;
}

QStringList MockDBusService::Reasons() {
    QStringList reasons;
    for (const Inhibitor& entry : Inhibitors()) {
        reasons.append(entry.why);
    }
    return reasons;
}

// Counts calls and not locks, so a lock released since still counts. Zero means a log was read and
// held no Inhibit.
int MockDBusService::InhibitCalls() {
    const auto calls = MethodCalls(Logind, LogindPath, QStringLiteral("Inhibit"));
    return calls ? static_cast<int>(calls->size()) : -1;
}

// logind sends true just before the machine sleeps and false after it has woken.
void MockDBusService::EmitPrepareForSleep(bool start) {
    EmitSignal(Logind, LogindPath, LogindManager, QStringLiteral("PrepareForSleep"),
               QStringLiteral("b"), {QVariant(start)});
}

// The fields are read in the order Held returns them: path, flags, reason. An error reply looks
// like no inhibitions; PortalInhibitCalls tells that case apart with -1.
std::vector<PortalInhibition> MockDBusService::PortalInhibitions() {
    std::vector<PortalInhibition> result;
    const QDBusMessage reply = Bus().call(QDBusMessage::createMethodCall(
        Portal, PortalPath, PortalStandInInterface, QStringLiteral("Held")));
    if (reply.type() != QDBusMessage::ReplyMessage) {
        return result;
    }
    const auto held = reply.arguments().at(0).value<QDBusArgument>();
    held.beginArray();
    while (!held.atEnd()) {
        PortalInhibition entry;
        held.beginStructure();
        held >> entry.handle >> entry.flags >> entry.reason;
        held.endStructure();
        result.push_back(entry);
    }
    held.endArray();
    return result;
}

// Closing a request does not lower this count: after two Inhibit calls and one Close it is 2,
// while PortalInhibitions has one entry.
int MockDBusService::PortalInhibitCalls() {
    const QDBusMessage reply = Bus().call(QDBusMessage::createMethodCall(
        Portal, PortalPath, PortalStandInInterface, QStringLiteral("Calls")));
    return reply.type() == QDBusMessage::ReplyMessage ? reply.arguments().at(0).toInt() : -1;
}
