/*
 * Sends desktop notifications over D-Bus without blocking. A message first goes into m_waiting;
 * once the service's capabilities have been asked for, SendWaiting passes it to Send unless an
 * earlier one for the same key is still in flight. The reply brings the id, which OnNotified
 * records in two maps: m_ids lets the next message replace this one, and m_itemOfId leads from a
 * clicked action back to the item. Both reply handlers end in SendWaiting, which keeps the queue
 * moving after success and failure alike.
 */
#include "DesktopNotifier.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

namespace {
const QString Service = QStringLiteral("org.freedesktop.Notifications");
const QString Path = QStringLiteral("/org/freedesktop/Notifications");
const QString Interface = QStringLiteral("org.freedesktop.Notifications");
const QString AppName = QStringLiteral("lotsentry");
const QString AppIcon = QStringLiteral("lotsentry"); // the installed hicolor icon
constexpr uchar CriticalUrgency = 2;

QString EscapeMarkup(const QString& text) {
    return text.toHtmlEscaped();
}
} // namespace

DesktopNotifier::DesktopNotifier(QDBusConnection bus, OpenItemPage openItemPage, int callTimeoutMs,
                                 QObject* parent)
    : QObject(parent), m_bus(std::move(bus)), m_openItemPage(std::move(openItemPage)),
      m_callTimeoutMs(callTimeoutMs) {
    // Tests the member, as the parameter bus has been moved from. QDBusConnection::connect takes
    // its slot as a string, so the SLOT text must match the declaration of OnActionInvoked.
    if (m_bus.isConnected()) {
        m_bus.connect(Service, Path, Interface, QStringLiteral("ActionInvoked"), this,
                      SLOT(OnActionInvoked(uint, QString)));
    }
}

void DesktopNotifier::Show(const QString& itemNumber, Slot slot, const QString& summary,
                           const QString& body, bool urgent) {
    if (!m_bus.isConnected()) {
        return;
    }
    const Key key{itemNumber, slot};
    // Overwrites a message still waiting for the same key: of several shown in quick succession,
    // only the newest goes out.
    m_waiting[key] = Message{summary, body, urgent};
    // While the question is open, messages just collect here; OnCapabilities sends them all.
    if (m_capabilities != Capabilities::Known) {
        AskCapabilities();
        return;
    }
    SendWaiting();
}

std::optional<uint> DesktopNotifier::IdOf(const QString& itemNumber, Slot slot) const {
    const auto found = m_ids.find(Key{itemNumber, slot});
    if (found == m_ids.end()) {
        return std::nullopt;
    }
    return found->second;
}

bool DesktopNotifier::Idle() const {
    // An open capabilities call counts as well, although it is not in m_inFlight.
    return m_inFlight.empty() && m_waiting.empty() && m_capabilities != Capabilities::Asking;
}

void DesktopNotifier::AskCapabilities() {
    if (m_capabilities == Capabilities::Asking) {
        return;
    }
    m_capabilities = Capabilities::Asking;
    const QDBusMessage call =
        QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("GetCapabilities"));
    // With this object as parent, a watcher still pending is deleted along with it, so no reply
    // reaches a destroyed notifier.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, m_callTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, &DesktopNotifier::OnCapabilities);
}

void DesktopNotifier::OnCapabilities(QDBusPendingCallWatcher* watcher) {
    watcher->deleteLater();
    const QDBusPendingReply<QStringList> reply = *watcher;
    if (reply.isError()) {
        // Asked again with the next message: a service may start later.
        m_capabilities = Capabilities::Unknown;
        m_actions = false;
        m_bodyMarkup = false;
    } else {
        m_capabilities = Capabilities::Known;
        m_actions = reply.value().contains(QStringLiteral("actions"));
        m_bodyMarkup = reply.value().contains(QStringLiteral("body-markup"));
    }
    // Runs after an error too: what waited is then sent without the extra button and with its body
    // unescaped.
    SendWaiting();
}

void DesktopNotifier::SendWaiting() {
    for (auto it = m_waiting.begin(); it != m_waiting.end();) {
        if (m_inFlight.count(it->first) != 0) {
            ++it; // goes out once the earlier one has its id
            continue;
        }
        // Key and message are copied because the erase destroys the map node they live in.
        const Key key = it->first;
        const Message message = it->second;
        it = m_waiting.erase(it);
        Send(key, message);
    }
}

void DesktopNotifier::Send(const Key& key, const Message& message) {
    // The list alternates action keys and labels, so entries must be added in pairs.
    QStringList actions{QStringLiteral("default"), QStringLiteral("Open")};
    if (m_actions) {
        actions << QStringLiteral("open") << QStringLiteral("Open");
    }
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), AppName);
    if (message.urgent) {
        // The value must stay a uchar: it travels as a D-Bus byte, whereas an int would go out as
        // another type.
        hints.insert(QStringLiteral("urgency"), QVariant::fromValue(CriticalUrgency));
    }
    const auto known = m_ids.find(key);
    // 0 asks for a new notification. If this key got id 7 last time, 7 is sent and that one is
    // replaced.
    const uint replacesId = known == m_ids.end() ? 0U : known->second;
    QDBusMessage call =
        QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("Notify"));
    // Notify checks argument types, so order and types matter here: replacesId is unsigned and the
    // final -1, a signed int, leaves the display time to the service.
    call << AppName << replacesId << AppIcon << message.summary
         << (m_bodyMarkup ? EscapeMarkup(message.body) : message.body) << actions << hints << -1;
    // Marked before the reply can arrive; until OnNotified clears it, SendWaiting holds back newer
    // messages for this key.
    m_inFlight.insert(key);
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, m_callTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, key](QDBusPendingCallWatcher* done) { OnNotified(key, done); });
}

void DesktopNotifier::OnNotified(const Key& key, QDBusPendingCallWatcher* watcher) {
    watcher->deleteLater();
    m_inFlight.erase(key);
    const QDBusPendingReply<uint> reply = *watcher;
    // After an error the earlier id stays, so the next message still tries to replace that
    // notification.
    if (!reply.isError() && reply.value() != 0) {
        const uint id = reply.value();
        const auto old = m_ids.find(key);
        if (old != m_ids.end() && old->second != id) {
            // If the service answers 9 where 7 was known, 7 is forgotten and an action on it no
            // longer opens an item.
            m_itemOfId.erase(old->second);
        }
        m_ids[key] = id;
        m_itemOfId[id] = key.first;
    }
    SendWaiting();
}

void DesktopNotifier::OnActionInvoked(uint id, const QString& actionKey) {
    if (actionKey != QLatin1String("default") && actionKey != QLatin1String("open")) {
        return;
    }
    // An id without an entry in the map is ignored.
    const auto found = m_itemOfId.find(id);
    if (found != m_itemOfId.end() && m_openItemPage) {
        m_openItemPage(found->second);
    }
}
