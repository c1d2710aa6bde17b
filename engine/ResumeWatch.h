#pragma once

#include <QDBusConnection>
#include <QObject>
#include <cstdint>
#include <functional>
#include <optional>

// Notices that the computer has been asleep (or that its clock was set): the wall clock
// then moves by more than the monotonic clock, which stands still during suspend. The
// owner answers by synchronising its clock with the site again at once, so that
// count-downs and snipes follow the site's clock after a resume.
class ResumeWatch final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ResumeWatch)
public:
    using MsClock = std::function<std::int64_t()>;

    // Empty clocks mean the real ones (CLOCK_REALTIME and CLOCK_MONOTONIC).
    explicit ResumeWatch(std::function<void()> onResume, MsClock wallMs = {},
                         MsClock monotonicMs = {}, std::int64_t thresholdMs = 10000,
                         QObject* parent = nullptr);

    // Called on every clock tick; compares the two clocks' progress since the last one.
    void Tick();

    // Also reacts to logind's PrepareForSleep(false). False when the bus cannot deliver it.
    bool ListenToLogind(QDBusConnection bus = QDBusConnection::systemBus());

    static std::int64_t RealWallMs();

private slots:
    void OnPrepareForSleep(bool start);

private:
    void Notice();

    std::function<void()> m_onResume;
    MsClock m_wall;
    MsClock m_monotonic;
    std::int64_t m_thresholdMs;
    std::int64_t m_lastWall;
    std::int64_t m_lastMonotonic;
    // One resume shows up twice (the signal and the clock jump): the second is dropped.
    std::optional<std::int64_t> m_lastNoticeMonotonic;
};
