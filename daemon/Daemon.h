#pragma once

#include "AccessGuard.h"
#include "DaemonHost.h"
#include "DaemonOptions.h"
#include "SystemdNotify.h"

#include <QObject>
#include <QTimer>
#include <memory>
#include <optional>

class ControlRouter;
class HttpServer;
class PushNotifier;
class SessionControl;
class SingleCopy;
class StopSignals;
class WatchSession;

// lotsentryd: the watch session in its data folder, the control interface on the socket
// (and TCP), the log, and systemd's view. Start takes the folder and opens everything;
// a stop signal ends it as the quit button ends the window, and Finished follows.
class Daemon final : public QObject {
    Q_OBJECT
public:
    explicit Daemon(DaemonOptions options, QObject* parent = nullptr);
    ~Daemon() override;
    Daemon(const Daemon&) = delete;
    Daemon& operator=(const Daemon&) = delete;

    // False, with the reason logged, when lotsentryd cannot run here.
    bool Start();
    void Stop();

signals:
    void Finished();

private:
    bool OpenFolder();
    bool Listen();
    void Connect();
    void Ticked();
    void MarkReady();

    DaemonOptions m_options;
    std::unique_ptr<SingleCopy> m_folderLock;
    DaemonHost m_host;
    std::unique_ptr<WatchSession> m_session;
    std::unique_ptr<SessionControl> m_control;
    std::optional<AccessGuard> m_guard;
    std::unique_ptr<ControlRouter> m_router;
    std::unique_ptr<HttpServer> m_server;
    std::unique_ptr<StopSignals> m_signals;
    std::unique_ptr<PushNotifier> m_push;
    SystemdNotify m_notify;
    QTimer m_watchdog;
    QTimer m_readyDeadline;
    bool m_ready = false;
    bool m_syncPending = false;
    bool m_stopping = false;
};
