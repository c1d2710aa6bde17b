#pragma once

#include "SessionHost.h"

class AuctionStats;
class DesktopNotifier;
class QDBusConnection;
struct SessionNotice;

// The desktop that the main window gives its watch session: the questions as message
// boxes, the password in the keyring, the rows that fit in the window, and the desktop
// notifications the session decides on.
class WindowSessionHost final : public KeyringHost {
public:
    explicit WindowSessionHost(AuctionStats& window);
    WindowSessionHost(const WindowSessionHost&) = delete;
    WindowSessionHost& operator=(const WindowSessionHost&) = delete;

    bool Ask(const QString& text, const QString& title) override;
    int VisibleRows(int loaded) const override;

    // The bus for the notifications (the session bus unless a test gives another) and the
    // time a call may wait for the service; call before the first notification.
    void UseNotificationBus(const QDBusConnection& bus, int callTimeoutMs = 25000);
    DesktopNotifier* Notifier();
    void Show(const SessionNotice& notice);

private:
    AuctionStats& m_window;
    DesktopNotifier* m_notifier = nullptr;
};
