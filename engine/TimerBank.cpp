// One timer per timer number, all ending in the window's tick handler.
#include "TimerBank.h"

#include <QTimer>
#include <utility>

TimerBank::TimerBank(QObject* parent, std::function<void(int)> tick)
    : m_parent(parent), m_tick(std::move(tick)) {}

void TimerBank::Start(int number, int milliseconds) {
    QTimer*& timer = m_timers[number];
    if (timer == nullptr) {
        timer = new QTimer(m_parent);
        // A coarse timer may drift by 5%; the clock tick times the snipes.
        timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer, &QTimer::timeout, m_parent,
                         [tick = m_tick, number] { tick(number); });
    }
    timer->start(milliseconds);
}

void TimerBank::Kill(int number) {
    const auto found = m_timers.find(number);
    if (found != m_timers.end()) {
        found->second->stop();
    }
}

void TimerBank::KillAll() {
    for (auto& [number, timer] : m_timers) {
        (void)number;
        timer->stop();
    }
}

bool TimerBank::Running(int number) const {
    const auto found = m_timers.find(number);
    return found != m_timers.end() && found->second->isActive();
}

int TimerBank::Interval(int number) const {
    return Running(number) ? m_timers.at(number)->interval() : -1;
}
