#include "ResumeWatch.h"

#include "Clock.h"

#include <ctime>
#include <utility>

namespace {
// Two notices of one resume arrive within this much monotonic time of each other.
constexpr std::int64_t SameResumeMs = 5000;

std::int64_t ReadClockMs(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}
} // namespace

ResumeWatch::ResumeWatch(std::function<void()> onResume, MsClock wallMs, MsClock monotonicMs,
                         std::int64_t thresholdMs, QObject* parent)
    : QObject(parent), m_onResume(std::move(onResume)),
      m_wall(wallMs ? std::move(wallMs) : MsClock(&ResumeWatch::RealWallMs)),
      m_monotonic(monotonicMs ? std::move(monotonicMs) : MsClock(&MonotonicMs)),
      m_thresholdMs(thresholdMs), m_lastWall(m_wall()), m_lastMonotonic(m_monotonic()) {}

std::int64_t ResumeWatch::RealWallMs() {
    return ReadClockMs(CLOCK_REALTIME);
}

void ResumeWatch::Tick() {
    const std::int64_t wall = m_wall();
    const std::int64_t monotonic = m_monotonic();
    const std::int64_t drift = (wall - m_lastWall) - (monotonic - m_lastMonotonic);
    m_lastWall = wall;
    m_lastMonotonic = monotonic;
    // A clock set back invalidates the offset as much as one that jumped ahead.
    if (drift > m_thresholdMs || drift < -m_thresholdMs) {
        Notice();
    }
}

bool ResumeWatch::ListenToLogind(QDBusConnection bus) {
    if (!bus.isConnected()) {
        return false;
    }
    return bus.connect(QStringLiteral("org.freedesktop.login1"),
                       QStringLiteral("/org/freedesktop/login1"),
                       QStringLiteral("org.freedesktop.login1.Manager"),
                       QStringLiteral("PrepareForSleep"), this, SLOT(OnPrepareForSleep(bool)));
}

void ResumeWatch::OnPrepareForSleep(bool start) {
    if (start) {
        return;
    }
    // The clocks' jump is already accounted for; the next tick must not report it again.
    m_lastWall = m_wall();
    m_lastMonotonic = m_monotonic();
    Notice();
}

void ResumeWatch::Notice() {
    const std::int64_t now = m_monotonic();
    if (m_lastNoticeMonotonic && now - *m_lastNoticeMonotonic < SameResumeMs) {
        return;
    }
    m_lastNoticeMonotonic = now;
    if (m_onResume) {
        m_onResume();
    }
}
