// A private D-Bus daemon of the test's own, so that no real desktop or login manager is
// touched. The test picks what runs on it: python-dbusmock's notification daemon, a name
// owner that never answers, python-dbusmock's logind, a desktop portal stand-in, or
// nothing.
#pragma once

#include "WaitUntil.h"

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

// One Notify call as the notification service received it.
struct NotifyCall {
    QString appName;
    uint replacesId = 0;
    QString icon;
    QString summary;
    QString body;
    QStringList actions;
    QVariantMap hints;
};

// One inhibition the portal stand-in holds: its request object, flags and reason.
struct PortalInhibition {
    QString handle;
    uint flags = 0;
    QString reason;
};

// One lock as logind lists it.
struct Inhibitor {
    QString what, who, why, mode;
};

class MockDBusService {
public:
    enum class Service {
        Nothing,             // the bus alone: nobody owns the names
        Notifications,       // python-dbusmock's notification_daemon
        SilentNotifications, // owns the notification name and never answers
        Logind,              // python-dbusmock's logind
        Portal,              // a stand-in for the desktop portal's Inhibit
    };

    MockDBusService();
    ~MockDBusService();
    MockDBusService(const MockDBusService&) = delete;
    MockDBusService& operator=(const MockDBusService&) = delete;

    // The tests that need the mock skip themselves without python3-dbusmock.
    static bool Installed();

    // Starts the bus on the first call, then the service on it, and waits until the service
    // owns its name. capabilities: the notification daemon's list, e.g. "body actions";
    // empty for the template's own.
    bool Start(Service service, const QString& capabilities = {});

    QDBusConnection& Bus() { return *m_connection; }

    // The notification service's Notify calls so far, from the mock's call log.
    std::vector<NotifyCall> Calls();
    // Waits until the notification service has had count Notify calls.
    bool WaitForCalls(std::size_t count);
    // As the notification service does when the user clicks a notification or its button.
    void InvokeAction(uint id, const QString& key);

    // The inhibitor locks logind holds now, and their reasons.
    std::vector<Inhibitor> Inhibitors();
    QStringList Reasons();
    // How often logind's Inhibit has been called, from the mock's call log; -1 unread.
    int InhibitCalls();
    void EmitPrepareForSleep(bool start);
    // The inhibitions the portal stand-in holds now (not yet closed).
    std::vector<PortalInhibition> PortalInhibitions();
    // How often the portal's Inhibit has been called.
    int PortalInhibitCalls();

private:
    bool StartBus();
    bool StartService(const QStringList& args, const QString& name);
    // The arguments of every call of method in the mock's log, or nothing without a reply.
    std::optional<std::vector<QVariantList>> MethodCalls(const QString& name, const QString& path,
                                                         const QString& method);
    void EmitSignal(const QString& name, const QString& path, const QString& interface,
                    const QString& signal, const QString& signature, const QVariantList& args);

    const QString m_connectionName;
    QProcess m_bus;
    std::vector<std::unique_ptr<QProcess>> m_services;
    QString m_address;
    std::unique_ptr<QDBusConnection> m_connection;
};
