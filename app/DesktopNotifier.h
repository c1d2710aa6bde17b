#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <utility>

class QDBusPendingCallWatcher;

// Speaks org.freedesktop.Notifications on the session bus. Each auction has one
// notification that its later news replace (the id the service returned last time goes
// back as replaces_id), and "Almost over" has a second one of its own. Every call is
// asynchronous: without a service, or with one that errors or never answers, nothing is
// shown and nothing waits. The default action and the "Open" button open the item page.
class DesktopNotifier final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopNotifier)
public:
    // Which of an auction's notifications a message replaces.
    // Group: a snipe group completed with this auction's win, beside its "Won:".
    enum class Slot { Auction, AlmostOver, Group };
    using OpenItemPage = std::function<void(const QString& itemNumber)>;

    explicit DesktopNotifier(QDBusConnection bus, OpenItemPage openItemPage,
                             int callTimeoutMs = 25000, QObject* parent = nullptr);

    // Shows the message, replacing the auction's earlier one in that slot. An urgent
    // message asks the service to keep it until the user has seen it.
    void Show(const QString& itemNumber, Slot slot, const QString& summary, const QString& body,
              bool urgent = false);

    // The id the service gave the slot's last notification.
    std::optional<uint> IdOf(const QString& itemNumber, Slot slot) const;
    // No call is waiting for the service.
    bool Idle() const;

private slots:
    void OnActionInvoked(uint id, const QString& actionKey);

private:
    using Key = std::pair<QString, Slot>;
    struct Message {
        QString summary;
        QString body;
        bool urgent = false;
    };

    void AskCapabilities();
    void OnCapabilities(QDBusPendingCallWatcher* watcher);
    void Send(const Key& key, const Message& message);
    void OnNotified(const Key& key, QDBusPendingCallWatcher* watcher);
    void SendWaiting();

    QDBusConnection m_bus;
    OpenItemPage m_openItemPage;
    int m_callTimeoutMs;
    enum class Capabilities { Unknown, Asking, Known };
    Capabilities m_capabilities = Capabilities::Unknown;
    bool m_actions = false;
    bool m_bodyMarkup = false;
    std::map<Key, uint> m_ids;
    std::map<uint, QString> m_itemOfId;
    std::set<Key> m_inFlight;
    // The newest message of a slot, held while its earlier one still waits for an id, so
    // that it replaces that one instead of standing beside it.
    std::map<Key, Message> m_waiting;
};
