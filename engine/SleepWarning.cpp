/*
 * Turns logind's sleep signal into one warning per sleep and decides when the delay lock is
 * wanted. Update and SleepComing only set the due and sleeping flags; Apply derives the lock from
 * both, so it is requested only while snipes are due and no sleep is under way.
 */
#include "SleepWarning.h"

#include "LogindAwakeLock.h"

#include <QTimer>
#include <utility>

SleepWarning::SleepWarning(QDBusConnection bus, Words words, Tell tell, QObject* parent)
    : QObject(parent),
      m_lock(new LogindAwakeLock(bus, QStringLiteral("sleep"), this, QStringLiteral("delay"))),
      m_release(new QTimer(this)), m_words(std::move(words)), m_tell(std::move(tell)) {
    m_release->setSingleShot(true);
    m_release->setInterval(ReleaseAfterMs);
    connect(m_release, &QTimer::timeout, this, &SleepWarning::LetSleepGo);
    if (bus.isConnected()) {
        // SLOT matches by text at run time, so renaming the slot or changing its parameter still
        // compiles but loses the signal.
        bus.connect(QStringLiteral("org.freedesktop.login1"),
                    QStringLiteral("/org/freedesktop/login1"),
                    QStringLiteral("org.freedesktop.login1.Manager"),
                    QStringLiteral("PrepareForSleep"), this, SLOT(OnPrepareForSleep(bool)));
    }
}

SleepWarning::~SleepWarning() = default;

void SleepWarning::Update(bool snipesDue) {
    m_due = snipesDue;
    Apply();
}

bool SleepWarning::Holding() const {
    return m_lock->Holding();
}

bool SleepWarning::ReleasePending() const {
    return m_release->isActive();
}

void SleepWarning::Apply() {
    // While the computer goes to sleep the lock stays let go, or the suspend would wait.
    m_lock->Update(m_due && !m_sleeping ? std::optional<QString>(QStringLiteral(
                                              "Warn of snipes that will not be sent during sleep"))
                                        : std::nullopt);
}

void SleepWarning::OnPrepareForSleep(bool start) {
    SleepComing(start);
}

void SleepWarning::SleepComing(bool start) {
    if (!start) {
        // Cleared before Apply, which then retakes the lock from the last Update without waiting
        // for a tick.
        m_sleeping = false;
        m_release->stop();
        Apply();
        return;
    }
    // A repeated start neither warns again nor restarts the release timer.
    if (m_sleeping) {
        return;
    }
    m_sleeping = true;
    if (const std::optional<QString> words = m_words ? m_words() : std::nullopt; words) {
        m_tell(*words);
    }
    // A request still unanswered counts too, as its grant could yet delay the suspend.
    if (m_lock->Holding() || m_lock->RequestPending()) {
        m_release->start();
    }
}

void SleepWarning::LetSleepGo() {
    m_release->stop();
    Apply();
}
