// The session's life: made with its data folder, started, and shut down once, writing
// ls.cfg and the completed-auction log; the quit of a program without a window.
#include "WatchSession.h"

#include "EndWatch.h"
#include "EventWait.h"
#include "SessionSnipeHost.h"
#include "Termination.h"

#include <QTimer>

namespace {
// The start-up check runs once the program is up; the clock ticks every second.
constexpr int kStartupCheckDelayMs = 300;
constexpr int kClockTickMs = 1000;
// How often a quit looks whether the waits have unwound.
constexpr int kUnwindPollMs = 50;
} // namespace

WatchSession::WatchSession(std::string dataFolder, QObject* parent)
    : QObject(parent), m_dataFolder(std::move(dataFolder)) {
    ConnectSnipeEngine();
    m_busyReleased = [this] { PostWaitingRun(); };
}

WatchSession::~WatchSession() = default;

void WatchSession::SetHost(SessionHost* host) {
    m_host = host != nullptr ? host : &m_headless;
}

void WatchSession::Start() {
    LoadSettings();
    StartTimer(Timer::StartupCheck, kStartupCheckDelayMs);
    StartTimer(Timer::Clock, kClockTickMs);
}

void WatchSession::Shutdown() {
    if (m_shutDown) {
        return;
    }
    m_shutDown = true;
    m_timers.KillAll();
    SaveSettings();
    WriteEndedLog();
    EndedCount = 0;
    SettleSnipesInFlight();
}

void WatchSession::Quit() {
    m_quitConfirmed = true;
    CancelRequested = true;
    m_waiting.Clear();
    RequestProgramTermination();
    FinishQuit();
}

void WatchSession::FinishQuit() {
    if (Busy || ActiveNestedWaits() > 0) {
        // A wait below us stops at its next tick; shut down once it has returned.
        QTimer::singleShot(kUnwindPollMs, this, [this] { FinishQuit(); });
        return;
    }
    Shutdown();
    emit Finished();
}

void WatchSession::Tell(const QString& text, const QString& title, bool information) {
    emit ProblemToTell(text, title, information);
}

bool WatchSession::QuitAfterStop() {
    if (ProgramTerminationRequested() || m_quitConfirmed) {
        return true; // already confirmed: the program is on its way out
    }
    if (m_host->Ask(QStringLiteral("Quit lotsentry?"), QStringLiteral("lotsentry"))) {
        emit QuitWanted();
        return true;
    }
    CancelRequested = false;
    return false;
}
