/*
 * Runs the watch session without a window, as a service under systemd. Start opens and locks the
 * folder, builds the session and its control, opens the control socket and, if asked, a TCP port,
 * then wires the signals and starts the session. From then on the session's signals drive
 * everything: ticks report the clock and readiness, engine events go to the log, and notices also
 * go to the push URL. Stop only asks the session to quit; the session's Finished closes the server
 * and is passed on to the owner.
 */
#include "Daemon.h"

#include "ApiToken.h"
#include "ControlRouter.h"
#include "HttpServer.h"
#include "JournalLog.h"
#include "MonthlyLogs.h"
#include "PushNotifier.h"
#include "SessionControl.h"
#include "SingleCopy.h"
#include "SiteConfig.h"
#include "StopSignals.h"
#include "WatchSession.h"

#include <QCoreApplication>
#include <QDir>
#include <QLockFile>
#include <QPointer>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// READY=1 comes after the first sync; one that never ends must not hold systemd up.
constexpr int ReadyAtLatestMs = 90'000;

bool MakePrivateFolder(const std::string& path, std::string& error) {
    if (!QDir().mkpath(QString::fromStdString(path))) {
        error = "cannot make the folder " + path;
        return false;
    }
    struct stat status {};
    // Only a folder of our own is changed, and only by taking bits away: 0755 becomes 0700. The
    // owner's own bits stay as they are.
    if (stat(path.c_str(), &status) == 0 && (status.st_mode & 077) != 0 &&
        status.st_uid == geteuid()) {
        chmod(path.c_str(), status.st_mode & 0700);
    }
    return true;
}

std::string FileText(const std::string& path) {
    // A file that cannot be opened gives empty text, so a missing settings file reads like an
    // empty one.
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

Daemon::Daemon(DaemonOptions options, QObject* parent)
    : QObject(parent), m_options(std::move(options)), m_host(m_options.passwordFile) {}

// Defined here because deleting through a unique_ptr needs the complete type, which the headers
// above supply.
Daemon::~Daemon() = default;

bool Daemon::OpenFolder() {
    std::string error;
    // The work goes on inside the folder, since the settings file and site.cfg are opened by bare
    // name. An empty error below means that making the folder went well and chdir failed, so errno
    // has the reason.
    if (!MakePrivateFolder(m_options.folder, error) || chdir(m_options.folder.c_str()) != 0) {
        LogLine(LogLevel::Error, "lotsentryd cannot work in " + m_options.folder + ": " +
                                     (error.empty() ? std::strerror(errno) : error));
        return false;
    }
    // The settings file is read from the folder; the command line has the last word.
    if (!ApplyDaemonSettingsFile(m_options, FileText("lotsentryd.cfg"))) {
        LogLine(LogLevel::Error, m_options.error);
        return false;
    }
    // The settings file may have named another password file, so the host made in the constructor
    // is replaced. This must come before Start hands its address to the session.
    m_host = DaemonHost(m_options.passwordFile);
    // The same lock as the window's: one engine per folder.
    m_folderLock = std::make_unique<SingleCopy>(QDir::currentPath());
    // Taken before the token, the session and the socket are touched, so a second copy gives up
    // without changing them.
    if (!m_folderLock->TakeFolder()) {
        // This lock object is never locked; it only reads who holds the file, for the message.
        QLockFile probe(QDir::current().filePath(QStringLiteral("lotsentry.lock")));
        qint64 pid = 0;
        QString host;
        QString program;
        probe.getLockInfo(&pid, &host, &program);
        LogLine(LogLevel::Error, "Another lotsentry works in " + m_options.folder + " (" +
                                     program.toStdString() + ", process " + std::to_string(pid) +
                                     "): one engine per folder, so lotsentryd does not start.");
        return false;
    }
    return true;
}

bool Daemon::Listen() {
    std::string error;
    const std::optional<std::string> token = LoadOrMakeApiToken(m_options.folder, error);
    if (!token) {
        LogLine(LogLevel::Error, "The API token: " + error);
        return false;
    }
    m_guard.emplace(*token);
    // The router keeps references to the control and the guard, so both must exist before it and
    // outlive it.
    m_router = std::make_unique<ControlRouter>(*m_control, *m_guard);
    m_server =
        std::make_unique<HttpServer>([this](const HttpRequest& request, HttpRespond respond) {
            m_router->Handle(request, std::move(respond));
        });
    const std::string socketFolder =
        m_options.socketPath.substr(0, m_options.socketPath.find_last_of('/'));
    if (!MakePrivateFolder(socketFolder, error) ||
        !m_server->ListenUnix(m_options.socketPath, error)) {
        LogLine(LogLevel::Error, "The control socket: " + error);
        return false;
    }
    LogLine(LogLevel::Info, "Control socket " + m_options.socketPath);
    if (m_options.listen) {
        if (!m_server->ListenTcp(m_options.listenAddress, m_options.listenPort, error)) {
            LogLine(LogLevel::Error, "Listening on TCP: " + error);
            return false;
        }
        // A colon marks an IPv6 address, which a URL wants in brackets: "::1" with port 8080 is
        // shown as "[::1]:8080".
        const bool v6 = m_options.listenAddress.find(':') != std::string::npos;
        const std::string shown =
            (v6 ? "[" + m_options.listenAddress + "]" : m_options.listenAddress) + ":" +
            std::to_string(m_server->TcpPort());
        m_guard->SetListenAddress(m_options.listenAddress);
        m_router->SetBaseUrl("http://" + shown + "/");
        LogLine(LogLevel::Info, "Web page and API on http://" + shown + "/");
    }
    return true;
}

void Daemon::Connect() {
    WatchSession& session = *m_session;
    connect(&session, &WatchSession::ClockTicked, this, [this](bool) { Ticked(); });
    // A sync that fails at once may start and end between two ticks: its status line says
    // that it ran.
    connect(&session, &WatchSession::StatusChanged, this, [this](const QString&) {
        if (m_session->SyncRunning()) {
            m_syncPending = true;
        }
    });
    // The end of an update pass is read from its stop command becoming unavailable.
    connect(&session, &WatchSession::StopAvailable, this, [this](bool available) {
        if (!available) {
            LogLine(LogLevel::Info, "Update pass done: " + std::to_string(m_session->AuctionCount) +
                                        " auctions watched.");
        }
    });
    connect(m_control.get(), &SessionControl::LogDue, this, [](int level, const QString& text) {
        LogLine(static_cast<LogLevel>(level), text.toStdString());
    });
    SnipeEngine& engine = session.Engine();
    connect(&engine, &SnipeEngine::SnipeFired, this, [](const AuctionRecord& snipe) {
        LogLine(LogLevel::Notice, std::string("Snipe sent: item ") + snipe.ItemNumber + ", " +
                                      snipe.SnipeMaxBid + " for " + snipe.SnipeQuantity);
    });
    connect(&engine, &SnipeEngine::SnipeSettled, this,
            [](const AuctionRecord& snipe, AcceptOutcome outcome, const std::string&) {
                std::string words = SnipeOutcomeText(outcome);
                // Leading line breaks would split the log line. If the text holds nothing else,
                // npos makes erase clear it all.
                words.erase(0, words.find_first_not_of('\n'));
                LogLine(BidTaken(outcome) ? LogLevel::Notice : LogLevel::Warning,
                        std::string("Snipe outcome: item ") + snipe.ItemNumber + ": " + words);
            });
    connect(&engine, &SnipeEngine::SnipeDropped, this,
            [](const AuctionRecord& snipe, const std::string& reason) {
                LogLine(LogLevel::Warning,
                        std::string("Snipe not sent: item ") + snipe.ItemNumber + ": " + reason);
            });
    // What the window would show on the desktop goes to the log and the push URL.
    connect(&session, &WatchSession::NotificationDue, this, [this](const SessionNotice& notice) {
        LogLine(notice.urgent ? LogLevel::Warning : LogLevel::Info,
                (notice.summary + QStringLiteral(" - ") + notice.body).toStdString());
        if (m_push) {
            m_push->Notify(notice.summary, notice.body);
        }
    });
    connect(&session, &WatchSession::Finished, this, [this] {
        m_notify.Stopping();
        // The server stays open until the session has finished, so calls can still be answered
        // while it quits.
        m_server->Close();
        LogLine(LogLevel::Info, "lotsentryd stopped; ls.cfg written.");
        emit Finished();
    });
}

bool Daemon::Start() {
    if (!OpenFolder()) {
        return false;
    }
    // Checked after OpenFolder, as the settings file has been applied by then, and before the
    // session exists, so a bad URL ends the start early.
    if (!m_options.pushUrl.empty()) {
        QString why;
        const QString url = QString::fromStdString(m_options.pushUrl);
        if (!PushNotifier::UsableUrl(url, &why)) {
            LogLine(LogLevel::Error, "The push URL cannot be used: " + why.toStdString());
            return false;
        }
        m_push = std::make_unique<PushNotifier>(url);
        connect(m_push.get(), &PushNotifier::LogLine, this, [](const QString& line, bool failed) {
            LogLine(failed ? LogLevel::Warning : LogLevel::Info, line.toStdString());
        });
    }
    // Set before the session is made, so that the session finds the site's settings in place from
    // the beginning.
    SetSiteConfig(LoadSiteConfig("site.cfg"));
    m_session = std::make_unique<WatchSession>(m_options.folder);
    m_session->SetHost(&m_host);
    m_control = std::make_unique<SessionControl>(
        *m_session, QCoreApplication::applicationVersion().toStdString());
    if (!Listen()) {
        return false;
    }
    // Connected before the session starts, or signals sent during its start would be lost.
    Connect();
    // Stop calls into the session, so the signals are taken over only once there is one.
    m_signals = std::make_unique<StopSignals>([this] { Stop(); });
    if (const std::int64_t watchdogMs = SystemdNotify::WatchdogIntervalMs(); watchdogMs > 0) {
        // Half the interval leaves room for a late tick: 30000 ms gives 15000. The lower bound of
        // 1 matters for an interval of 1 ms, whose half is 0 and would make the timer fire without
        // pause. The timer needs the event loop, so a hung loop ends the pings and systemd
        // notices.
        m_watchdog.setInterval(static_cast<int>(std::max<std::int64_t>(watchdogMs / 2, 1)));
        connect(&m_watchdog, &QTimer::timeout, this, [this] { m_notify.Watchdog(); });
        m_watchdog.start();
    }
    m_readyDeadline.setSingleShot(true);
    m_readyDeadline.setInterval(ReadyAtLatestMs);
    connect(&m_readyDeadline, &QTimer::timeout, this, [this] { MarkReady(); });
    // Started before the session, so the time its start takes counts towards the limit.
    m_readyDeadline.start();
    m_session->Start();
    m_control->SettleLeftInFlight();
    // A fresh folder has no ls.cfg, whose reading would have asked for the password.
    if (m_session->Password[0] == '\0' && !m_session->PasswordReadPending()) {
        // The password may come after the session is gone; the QPointer is null then.
        const QPointer<WatchSession> session(m_session.get());
        m_host.LoadPassword([session](std::optional<std::string> password) {
            // Tested again on arrival, so that a password set in the meantime is not overwritten.
            if (session && password && session->Password[0] == '\0') {
                CopyField(session->Password, *password);
            }
            if (password) {
                // A plain memset just before the string is freed could be optimised away;
                // explicit_bzero is not. It runs whether or not the password was used.
                explicit_bzero(password->data(), password->size());
            }
        });
    }
    // The option only fills an empty account; one the session already has stays.
    if (m_session->UserId[0] == '\0' && !m_options.userId.empty()) {
        CopyField(m_session->UserId, m_options.userId);
        m_session->SaveSettings();
        LogLine(LogLevel::Info, "Account " + m_options.userId + " taken from the settings.");
    }
    LogLine(LogLevel::Info,
            "lotsentryd " + QCoreApplication::applicationVersion().toStdString() + " in " +
                m_options.folder + ": " + std::to_string(m_session->AuctionCount) + " auctions, " +
                std::to_string(m_control->Armed(nullptr, nullptr)) + " snipes armed.");
    return true;
}

void Daemon::Ticked() {
    // The end of a sync is seen as a change: ticks during it set the flag, the first tick after it
    // logs one line and clears the flag, and later ticks find nothing to report.
    if (m_session->SyncRunning()) {
        m_syncPending = true;
    } else if (m_syncPending) {
        // A sync has ended, well or not: one line for it, and the first one makes us ready.
        m_syncPending = false;
        if (m_session->ClockSynced) {
            LogLine(LogLevel::Info, "Clock synced with the site: offset " +
                                        std::to_string(m_session->ClockOffsetMs()) + " ms.");
        } else {
            LogLine(LogLevel::Warning, "Clock sync failed: the site's clock is not known.");
        }
        // A failed sync counts as well: ready means that the daemon is serving, not that the clock
        // is known.
        MarkReady();
    }
    // No status goes out before Ready, which carries the first one itself.
    if (m_ready) {
        m_notify.Status(m_control->Status().statusText);
    }
}

void Daemon::MarkReady() {
    // Both the first sync and the deadline lead here; whichever comes second finds the flag set,
    // so systemd is told once.
    if (m_ready) {
        return;
    }
    m_ready = true;
    m_readyDeadline.stop();
    m_notify.Ready(m_control->Status().statusText);
}

void Daemon::Stop() {
    // A second stop signal must not start the quitting again.
    if (m_stopping) {
        return;
    }
    m_stopping = true;
    LogLine(LogLevel::Info, "Stopping: ls.cfg is written, the snipes kept.");
    m_notify.Stopping();
    // The daemon's own end comes through the session's Finished signal, handled in Connect.
    m_session->Quit();
}
