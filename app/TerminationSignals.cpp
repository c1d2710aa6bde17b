/*
 * Carries a termination signal from the handler into the event loop and from there to the window's
 * close. The handler only sets the request and writes to a pipe; the notifier on its read end
 * calls Drain, which can run ordinary code. EndForTermination then polls until nested waits have
 * returned, while ArmExitDeadline counts on a thread of its own.
 */
#include "TerminationSignals.h"

#include "AuctionStats.h"
#include "Dialogs.h"
#include "Termination.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
constexpr int kUnwindPollMs = 20;
// Waits stop within a tick of the request; this is for one that does not.
constexpr int kForceCloseMs = 2500;
int g_pipe[2] = {-1, -1};

void OnSignal(int) {
    // The write may change errno, which the interrupted code may be about to check.
    const int saved = errno;
    RequestProgramTermination();
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

void CloseOnceUnwound(const QPointer<AuctionStats>& window, const QElapsedTimer& since) {
    if (window.isNull()) {
        return;
    }
    // Repeated on each round, so a dialog opened while the waits unwind is cancelled as well.
    CancelOpenDialogs();
    const bool unwound = ActiveNestedWaits() == 0 && !window->Session().Busy;
    if (unwound || since.elapsed() >= kForceCloseMs) {
        window->PostCloseMessage();
        return;
    }
    QTimer::singleShot(kUnwindPollMs, window, [window, since] { CloseOnceUnwound(window, since); });
}

} // namespace

void InstallTerminationHandlers() {
    // The read end doubles as the installed flag; a failed pipe2 leaves it at -1, so a later call
    // tries again.
    if (g_pipe[0] >= 0) {
        return;
    }
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        g_pipe[0] = g_pipe[1] = -1;
        return;
    }
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigset_t ours;
    sigemptyset(&ours);
    for (int number : kSignals) {
        ::sigaction(number, &action, nullptr);
        sigaddset(&ours, number);
    }
    // A signal held back until now is delivered here, to the handler just installed.
    ::sigprocmask(SIG_UNBLOCK, &ours, nullptr);
}

TerminationSignals::TerminationSignals(std::function<void()> onSignal, QObject* parent)
    : QObject(parent), m_onSignal(std::move(onSignal)) {
    InstallTerminationHandlers();
    if (g_pipe[0] < 0) {
        return;
    }
    // A byte already waiting (a signal during the start) wakes the loop's first round.
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::Drain);
}

TerminationSignals::~TerminationSignals() {
    // Default actions come back before the pipe closes, or a late signal could write to a closed
    // or reused descriptor.
    for (int number : kSignals) {
        std::signal(number, SIG_DFL);
    }
    delete m_notifier;
    for (int& fd : g_pipe) {
        if (fd >= 0) {
            ::close(fd);
            fd = -1;
        }
    }
}

void TerminationSignals::Drain() {
    char bytes[64];
    bool any = false;
    // The pipe is non-blocking, so the loop ends once it is empty. Three signals waiting together
    // give one callback.
    while (::read(g_pipe[0], bytes, sizeof bytes) > 0) {
        any = true;
    }
    if (any && m_onSignal) {
        m_onSignal();
    }
}

void EndForTermination(AuctionStats* window) {
    RequestProgramTermination();
    if (window == nullptr) {
        QCoreApplication::quit();
        return;
    }
    window->hide();
    QElapsedTimer since;
    since.start();
    // Queued: this may run deep inside a wait, which must first see the request.
    const QPointer<AuctionStats> guarded(window);
    QTimer::singleShot(0, window, [guarded, since] { CloseOnceUnwound(guarded, since); });
}

void ArmExitDeadline(int ms) {
    static std::atomic<bool> armed{false};
    if (armed.exchange(true)) {
        return;
    }
    // Needs no event loop, so it works even when the main thread is stuck; _exit runs no
    // destructors or exit handlers that could block.
    std::thread([ms] {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        ::_exit(EXIT_FAILURE);
    }).detach();
}
