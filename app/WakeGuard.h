#pragma once

#include <QString>
#include <functional>
#include <optional>

class QDBusConnection;
class QObject;
class ResumeWatch;
class SleepInhibitor;

// Keeps a due snipe from sleeping through its moment: the logind sleep lock, and the
// watch for a resume with the clock syncs owed after one. Lock and watch are children of
// the window.
class WakeGuard final {
public:
    // onResume runs first whenever the computer is found to have been asleep.
    WakeGuard(QObject* window, std::function<void()> onResume);
    WakeGuard(const WakeGuard&) = delete;
    WakeGuard& operator=(const WakeGuard&) = delete;

    // The bus for the lock and logind's resume signal; replaces lock and watch.
    void UseBus(const QDBusConnection& bus);
    // Holds the lock for the reason given, lets it go on nullopt; the system bus unless
    // UseBus gave another.
    void Hold(const std::optional<QString>& dueSnipeReason);
    // The resume watch's tick on every clock tick. True when one of the owed syncs is due
    // now; a busy window postpones it to a later tick.
    bool SyncDue(bool busy);
    SleepInhibitor* Inhibitor() const { return m_inhibitor; }

private:
    void Resumed();

    QObject* m_window;
    std::function<void()> m_onResume;
    SleepInhibitor* m_inhibitor = nullptr;
    ResumeWatch* m_resumeWatch = nullptr;
    int m_resyncsWanted = 0;
    int m_ticksToResync = 0;
};
