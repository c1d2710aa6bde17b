/*
 * Turns termination signals into an ordinary callback on the event loop. The handler writes a byte
 * to a pipe, the notifier wakes on the read end, and Drain empties the pipe and runs the callback.
 * The pipe is file-wide because a signal handler receives no object. CloseWhenIdle posts the close
 * message, putting it off while the window is busy.
 */
#include "TerminationSignals.h"

#include "AuctionStats.h"

#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
constexpr int kBusyRetryMs = 100;
int g_pipe[2] = {-1, -1};

void OnSignal(int) {
    // write may change errno under the code the signal interrupted, so the old value is put back.
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

} // namespace

TerminationSignals::TerminationSignals(std::function<void()> onSignal, QObject* parent)
    : QObject(parent), m_onSignal(std::move(onSignal)) {
    // Non-blocking at both ends: a full pipe cannot hang the handler, and the read loop in Drain
    // stops once the pipe is empty.
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        g_pipe[0] = g_pipe[1] = -1;
        return;
    }
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::Drain);
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : kSignals) {
        ::sigaction(number, &action, nullptr);
    }
}

TerminationSignals::~TerminationSignals() {
    // The default actions return before the pipe closes, so OnSignal no longer runs for new
    // signals when its descriptor goes.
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

// Signals that arrive before the loop gets here are merged into one callback.
void TerminationSignals::Drain() {
    char bytes[64];
    bool any = false;
    while (::read(g_pipe[0], bytes, sizeof bytes) > 0) {
        any = true;
    }
    if (any && m_onSignal) {
        m_onSignal();
    }
}

void CloseWhenIdle(AuctionStats* window) {
    if (window == nullptr) {
        return;
    }
    if (window->Busy) {
        QPointer<AuctionStats> guarded(window);
        QTimer::singleShot(kBusyRetryMs, window, [guarded] { CloseWhenIdle(guarded.data()); });
        return;
    }
    window->PostCloseMessage();
}
