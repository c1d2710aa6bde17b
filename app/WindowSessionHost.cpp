#include "WindowSessionHost.h"

#include "AuctionStats.h"
#include "DesktopNotifier.h"
#include "Dialogs.h"

#include <QDBusConnection>

WindowSessionHost::WindowSessionHost(AuctionStats& window) : m_window(window) {}

bool WindowSessionHost::Ask(const QString& text, const QString& title) {
    return AskYesNo(&m_window, text, title);
}

int WindowSessionHost::VisibleRows(int /*loaded*/) const {
    return m_window.CurrentVisibleRows();
}

void WindowSessionHost::UseNotificationBus(const QDBusConnection& bus, int callTimeoutMs) {
    delete m_notifier;
    AuctionStats& window = m_window;
    m_notifier = new DesktopNotifier(
        bus, [&window](const QString& item) { window.OpenItemPageOf(item.toLatin1().constData()); },
        callTimeoutMs, &m_window);
}

DesktopNotifier* WindowSessionHost::Notifier() {
    if (m_notifier == nullptr) {
        UseNotificationBus(QDBusConnection::sessionBus());
    }
    return m_notifier;
}

void WindowSessionHost::Show(const SessionNotice& notice) {
    const DesktopNotifier::Slot slot =
        notice.slot == SessionNotice::Slot::AlmostOver ? DesktopNotifier::Slot::AlmostOver
        : notice.slot == SessionNotice::Slot::Group    ? DesktopNotifier::Slot::Group
                                                       : DesktopNotifier::Slot::Auction;
    Notifier()->Show(notice.itemNumber, slot, notice.summary, notice.body, notice.urgent);
}
