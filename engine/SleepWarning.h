#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class LogindAwakeLock;
class QTimer;

// Tells the user before the computer sleeps with snipes due: while any is due within the
// next hours it holds a logind "delay" lock, so that logind's PrepareForSleep(true) comes
// before the suspend; then the warning goes out and the lock is let go a moment later,
// which lets the sleep proceed. After the resume the lock is taken again while wanted.
class SleepWarning final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SleepWarning)
public:
    // The warning's words when the sleep comes (nullopt: nothing to tell), and how to tell.
    using Words = std::function<std::optional<QString>()>;
    using Tell = std::function<void(const QString& words)>;
    // How long the lock stays after the warning, for the notification to leave.
    static constexpr int ReleaseAfterMs = 500;

    SleepWarning(QDBusConnection bus, Words words, Tell tell, QObject* parent = nullptr);
    ~SleepWarning() override;

    // Every clock tick: whether snipes are due within the window.
    void Update(bool snipesDue);
    bool Holding() const;
    // PrepareForSleep: the warning before (start), the lock again after the resume.
    void SleepComing(bool start);
    // The lock let go so that the sleep may proceed (the release timer's handler).
    void LetSleepGo();
    bool ReleasePending() const;

private slots:
    void OnPrepareForSleep(bool start);

private:
    void Apply();

    LogindAwakeLock* m_lock;
    QTimer* m_release;
    Words m_words;
    Tell m_tell;
    bool m_due = false;
    bool m_sleeping = false;
};
