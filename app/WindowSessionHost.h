#pragma once

#include "AwakeLocks.h"
#include "SessionHost.h"
#include "WakeGuard.h"

class AuctionStats;
class DesktopNotifier;
class PortalInhibitor;
class QDBusConnection;
class SleepInhibitor;
struct SessionNotice;

// The desktop that the main window gives its watch session: the questions as message
// boxes, the password in the keyring, the rows that fit in the window, logind's sleep and
// lid-switch locks with the resume watch, the portal's inhibition, and the desktop
// notifications the session decides on.
class WindowSessionHost final : public SessionHost {
public:
    explicit WindowSessionHost(AuctionStats& window);
    WindowSessionHost(const WindowSessionHost&) = delete;
    WindowSessionHost& operator=(const WindowSessionHost&) = delete;

    bool Ask(const QString& text, const QString& title) override;
    void LoadPassword(PasswordLoaded done) override;
    void StorePassword(std::string_view password) override;
    void ErasePassword() override;
    int VisibleRows(int loaded) const override;
    void KeepAwake(const std::optional<QString>& sleepReason,
                   const std::optional<QString>& lidReason) override;
    bool ResumeSyncDue(bool busy) override;

    // The bus for the sleep lock and the resume signal (the system bus unless a test
    // gives another); call before the first clock tick. It serves the lid lock too.
    void UseSleepBus(const QDBusConnection& bus);
    // logind's bus for the lid lock and the portal's bus (tests give private ones).
    void UseAwakeBuses(const QDBusConnection& system, const QDBusConnection& session);
    SleepInhibitor* SleepGuard() const;
    SleepInhibitor* LidLock() const;
    PortalInhibitor* PortalLock() const;

    // The bus for the notifications (the session bus unless a test gives another) and the
    // time a call may wait for the service; call before the first notification.
    void UseNotificationBus(const QDBusConnection& bus, int callTimeoutMs = 25000);
    DesktopNotifier* Notifier();
    void Show(const SessionNotice& notice);

private:
    AuctionStats& m_window;
    WakeGuard m_wakeGuard;
    AwakeLocks m_awakeLocks;
    DesktopNotifier* m_notifier = nullptr;
};
