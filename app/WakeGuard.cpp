// The sleep lock while a snipe is due, and the clock syncs owed after a resume.
#include "WakeGuard.h"

#include "ResumeWatch.h"
#include "SleepInhibitor.h"

#include <QDBusConnection>
#include <utility>

namespace {
// A resume is answered by a sync at once and one more a little later, for the case
// that the network was not back yet.
constexpr int ResyncsAfterResume = 2;
constexpr int TicksBetweenResyncs = 30;
// A wall clock that moves this much further than the monotonic one means a sleep.
constexpr int ResumeThresholdMs = 10000;
} // namespace

WakeGuard::WakeGuard(QObject* window, std::function<void()> onResume)
    : m_window(window), m_onResume(std::move(onResume)) {}

void WakeGuard::UseBus(const QDBusConnection& bus) {
    delete m_inhibitor;
    delete m_resumeWatch;
    m_inhibitor = new SleepInhibitor(bus, QStringLiteral("block"), m_window);
    m_resumeWatch = new ResumeWatch([this] { Resumed(); }, {}, {}, ResumeThresholdMs, m_window);
    m_resumeWatch->ListenToLogind(bus);
}

void WakeGuard::Hold(const std::optional<QString>& dueSnipeReason) {
    if (m_inhibitor == nullptr) {
        UseBus(QDBusConnection::systemBus());
    }
    m_inhibitor->Update(dueSnipeReason);
}

void WakeGuard::Resumed() {
    m_onResume();
    m_resyncsWanted = ResyncsAfterResume;
    m_ticksToResync = 0;
}

bool WakeGuard::SyncDue(bool busy) {
    if (m_resumeWatch != nullptr) {
        m_resumeWatch->Tick();
    }
    if (m_resyncsWanted > 0 && --m_ticksToResync <= 0 && !busy) {
        --m_resyncsWanted;
        m_ticksToResync = TicksBetweenResyncs;
        return true;
    }
    return false;
}
