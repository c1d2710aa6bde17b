#pragma once

#include <functional>
#include <map>

class QObject;
class QTimer;

// The main window's numbered timers: one timer per number, every one ending in the same
// tick handler with its number. The timers are children of the window.
class TimerBank final {
public:
    TimerBank(QObject* parent, std::function<void(int)> tick);
    TimerBank(const TimerBank&) = delete;
    TimerBank& operator=(const TimerBank&) = delete;

    // A running timer started again restarts with the new period.
    void Start(int number, int milliseconds);
    void Kill(int number);
    // Every timer stops (the window closes for good).
    void KillAll();
    bool Running(int number) const;
    int Interval(int number) const; // -1 when not running

private:
    QObject* m_parent;
    std::function<void(int)> m_tick;
    std::map<int, QTimer*> m_timers;
};
