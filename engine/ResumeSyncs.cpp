#include "ResumeSyncs.h"

#include "ResumeWatch.h"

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

ResumeSyncs::ResumeSyncs(QObject* owner, std::function<void()> onResume)
    : m_owner(owner), m_onResume(std::move(onResume)) {}

void ResumeSyncs::UseBus(const QDBusConnection& bus) {
    delete m_resumeWatch;
    m_resumeWatch = new ResumeWatch([this] { Resumed(); }, {}, {}, ResumeThresholdMs, m_owner);
    m_resumeWatch->ListenToLogind(bus);
}

void ResumeSyncs::Resumed() {
    m_onResume();
    m_resyncsWanted = ResyncsAfterResume;
    m_ticksToResync = 0;
}

bool ResumeSyncs::SyncDue(bool busy) {
    if (m_resumeWatch == nullptr) {
        UseBus(QDBusConnection::systemBus());
    }
    m_resumeWatch->Tick();
    if (m_resyncsWanted > 0 && --m_ticksToResync <= 0 && !busy) {
        --m_resyncsWanted;
        m_ticksToResync = TicksBetweenResyncs;
        return true;
    }
    return false;
}
