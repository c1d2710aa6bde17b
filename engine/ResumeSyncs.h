#pragma once

#include <functional>

class QDBusConnection;
class QObject;
class ResumeWatch;

// The clock syncs owed after the computer resumes, so that count-downs and snipes follow
// the site's clock again: one at once and one a little later. The resume watch is a
// child of the owner, made on first use.
class ResumeSyncs final {
public:
    // onResume runs first whenever the computer is found to have been asleep.
    ResumeSyncs(QObject* owner, std::function<void()> onResume);
    ResumeSyncs(const ResumeSyncs&) = delete;
    ResumeSyncs& operator=(const ResumeSyncs&) = delete;

    // The bus of logind's resume signal (the system bus unless given).
    void UseBus(const QDBusConnection& bus);
    // The resume watch's tick on every clock tick. True when one of the owed syncs is due
    // now; a busy owner postpones it to a later tick.
    bool SyncDue(bool busy);

private:
    void Resumed();

    QObject* m_owner;
    std::function<void()> m_onResume;
    ResumeWatch* m_resumeWatch = nullptr;
    int m_resyncsWanted = 0;
    int m_ticksToResync = 0;
};
