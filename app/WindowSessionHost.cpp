#include "WindowSessionHost.h"

#include "AuctionStats.h"
#include "DesktopNotifier.h"
#include "Dialogs.h"
#include "SecretStore.h"
#include "SleepInhibitor.h"

#include <QDBusConnection>

WindowSessionHost::WindowSessionHost(AuctionStats& window)
    : m_window(window), m_wakeGuard(&window, [&window] { window.Session().NoteAwake(); }),
      m_awakeLocks(&window) {}

bool WindowSessionHost::Ask(const QString& text, const QString& title) {
    return AskYesNo(&m_window, text, title);
}

void WindowSessionHost::LoadPassword(PasswordLoaded done) {
    LoadStoredPassword(std::move(done));
}

void WindowSessionHost::StorePassword(std::string_view password) {
    ::StorePassword(password);
}

void WindowSessionHost::ErasePassword() {
    EraseStoredPassword();
}

int WindowSessionHost::VisibleRows(int /*loaded*/) const {
    return m_window.CurrentVisibleRows();
}

void WindowSessionHost::KeepAwake(const std::optional<QString>& sleepReason,
                                  const std::optional<QString>& lidReason) {
    m_awakeLocks.Hold(lidReason, sleepReason);
    m_wakeGuard.Hold(sleepReason);
}

bool WindowSessionHost::ResumeSyncDue(bool busy) {
    return m_wakeGuard.SyncDue(busy);
}

void WindowSessionHost::UseSleepBus(const QDBusConnection& bus) {
    m_wakeGuard.UseBus(bus);
    m_awakeLocks.UseSystemBus(bus);
}

void WindowSessionHost::UseAwakeBuses(const QDBusConnection& system,
                                      const QDBusConnection& session) {
    m_awakeLocks.UseSystemBus(system);
    m_awakeLocks.UseSessionBus(session);
}

SleepInhibitor* WindowSessionHost::SleepGuard() const {
    return m_wakeGuard.Inhibitor();
}

SleepInhibitor* WindowSessionHost::LidLock() const {
    return m_awakeLocks.Lid();
}

PortalInhibitor* WindowSessionHost::PortalLock() const {
    return m_awakeLocks.Portal();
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
    const DesktopNotifier::Slot slot = notice.slot == SessionNotice::Slot::AlmostOver
                                           ? DesktopNotifier::Slot::AlmostOver
                                       : notice.slot == SessionNotice::Slot::Group
                                           ? DesktopNotifier::Slot::Group
                                           : DesktopNotifier::Slot::Auction;
    Notifier()->Show(notice.itemNumber, slot, notice.summary, notice.body, notice.urgent);
}
