// One timer per timer number, all ending in TimerTick.
#include "AuctionStats.h"

#include <QTimer>

void AuctionStats::StartTimer(int number, int milliseconds) {
    QTimer*& timer = m_timers[number];
    if (timer == nullptr) {
        timer = new QTimer(this);
        // A coarse timer may drift by 5%; the clock tick times the snipes.
        timer->setTimerType(Qt::PreciseTimer);
        connect(timer, &QTimer::timeout, this, [this, number] { TimerTick(number); });
    }
    timer->start(milliseconds);
}

void AuctionStats::KillTimer(int number) {
    const auto found = m_timers.find(number);
    if (found != m_timers.end()) {
        found->second->stop();
    }
}

bool AuctionStats::TimerRunning(int number) const {
    const auto found = m_timers.find(number);
    return found != m_timers.end() && found->second->isActive();
}

int AuctionStats::TimerInterval(int number) const {
    return TimerRunning(number) ? m_timers.at(number)->interval() : -1;
}
