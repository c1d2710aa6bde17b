/*
 * Turns SIGTERM, SIGINT and SIGHUP into a call from the event loop by way of a pipe. The handler
 * requests termination and writes one byte; the notifier then sees the pipe readable, drains it
 * and runs m_onSignal. A byte written before the notifier exists waits in the pipe, so an early
 * signal still gets its call.
 */
#include "StopSignals.h"

#include "Termination.h"

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int Signals[] = {SIGTERM, SIGINT, SIGHUP};
int g_pipe[2] = {-1, -1};

void OnSignal(int) {
    // The interrupted code may be about to read errno, which write can change.
    const int saved = errno;
    RequestProgramTermination();
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

} // namespace

void StopSignals::Install() {
    if (g_pipe[0] >= 0 || ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        return;
    }
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigset_t ours;
    sigemptyset(&ours);
    for (const int number : Signals) {
        ::sigaction(number, &action, nullptr);
        sigaddset(&ours, number);
    }
    ::sigprocmask(SIG_UNBLOCK, &ours, nullptr);
}

StopSignals::StopSignals(std::function<void()> onSignal, QObject* parent)
    : QObject(parent), m_onSignal(std::move(onSignal)) {
    Install();
    if (g_pipe[0] < 0) {
        return;
    }
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        char bytes[16];
        // Emptied before the call, so signals that came together give one call.
        while (::read(g_pipe[0], bytes, sizeof bytes) > 0) {
        }
        if (m_onSignal) {
            m_onSignal();
        }
    });
}

StopSignals::~StopSignals() {
    for (const int number : Signals) {
        std::signal(number, SIG_DFL);
    }
}
