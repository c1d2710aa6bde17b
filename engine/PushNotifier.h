#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;

// Tells the buyer away from the desktop: each notification goes to a push URL in the
// ntfy way, an HTTP POST with the text as its body and the title in a Title header. A
// POST that fails is sent once more; either way one log line says what became of it.
// Nothing waits for the push service. The URL may hold a private topic, so no log line
// names it.
class PushNotifier final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PushNotifier)
public:
    // An empty URL sends nothing; see UsableUrl.
    explicit PushNotifier(const QString& url, QObject* parent = nullptr);
    ~PushNotifier() override;

    // An http or https URL with a host; otherwise false, with the reason in why.
    static bool UsableUrl(const QString& url, QString* why = nullptr);
    bool Enabled() const { return m_url.isValid(); }

    // Sends title and body; returns at once.
    void Notify(const QString& title, const QString& body);
    // Notifications not settled yet (sent, or failed twice).
    int Pending() const { return m_pending; }

    // The Title header for a title: as it is when it is plain ASCII, else the RFC 2047
    // UTF-8 form that ntfy reads; line breaks become spaces.
    static QByteArray TitleHeader(const QString& title);

signals:
    // One line per notification, once it is settled.
    void LogLine(const QString& line, bool failed);

private:
    void Send(const QString& title, const QByteArray& body, bool retry);

    QUrl m_url;
    QNetworkAccessManager* m_network;
    int m_pending = 0;
};
