/*
 * Posts a notice as plain text to the user's push URL, with the title in a header. Notify starts
 * the first try and Send's finished handler starts the second, so a notice is posted at most
 * twice. The result goes out through LogLine once the last try is over, and m_pending counts the
 * requests still under way.
 */
#include "PushNotifier.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {

// A push service that has not answered by then will not; the retry gets as long again.
constexpr int TransferTimeoutMs = 15000;

// Why a POST failed, without the URL that the reply's own error text would name.
QString FailureReason(const QNetworkReply& reply) {
    // A status exists once the server has answered, and says more than Qt's error code: a 404
    // gives "HTTP 404".
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid()) {
        return QStringLiteral("HTTP %1").arg(status.toInt());
    }
    switch (reply.error()) {
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("connection refused");
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("host not found");
    // Qt reports a transfer time-out as a cancelled operation, so both codes get the same words.
    case QNetworkReply::OperationCanceledError:
    case QNetworkReply::TimeoutError:
        return QStringLiteral("no answer in time");
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("connection closed");
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("TLS handshake failed");
    default:
        return QStringLiteral("network error %1").arg(static_cast<int>(reply.error()));
    }
}

} // namespace

PushNotifier::PushNotifier(const QString& url, QObject* parent)
    : QObject(parent), m_network(new QNetworkAccessManager(this)) {
    if (UsableUrl(url)) {
        m_url = QUrl(url, QUrl::StrictMode);
    }
}

PushNotifier::~PushNotifier() = default;

// why may be null; otherwise it is written in either case, and is empty for a usable URL.
bool PushNotifier::UsableUrl(const QString& url, QString* why) {
    const QUrl parsed(url, QUrl::StrictMode);
    const QString scheme = parsed.scheme();
    QString problem;
    if (url.isEmpty()) {
        problem = QStringLiteral("no push URL is set");
    } else if (!parsed.isValid() || parsed.host().isEmpty()) {
        problem = QStringLiteral("the push URL is not a valid address");
    } else if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        problem = QStringLiteral("the push URL must begin with http:// or https://");
    }
    if (why != nullptr) {
        *why = problem;
    }
    return problem.isEmpty();
}

QByteArray PushNotifier::TitleHeader(const QString& title) {
    // A header value is a single line, so a line break in the title must not reach it.
    QString oneLine = title;
    oneLine.replace(QLatin1Char('\r'), QLatin1Char(' '))
        .replace(QLatin1Char('\n'), QLatin1Char(' '));
    bool ascii = true;
    for (const QChar c : oneLine) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7e) {
            ascii = false;
            break;
        }
    }
    if (ascii) {
        return oneLine.toLatin1();
    }
    // The encoded-word form of RFC 2047 carries other characters in plain ASCII: "é" becomes
    // "=?UTF-8?B?w6k=?=".
    return "=?UTF-8?B?" + oneLine.toUtf8().toBase64() + "?=";
}

void PushNotifier::Notify(const QString& title, const QString& body) {
    if (!Enabled()) {
        return;
    }
    Send(title, body.toUtf8(), true);
}

void PushNotifier::Send(const QString& title, const QByteArray& body, bool retry) {
    QNetworkRequest request(m_url);
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArrayLiteral("text/plain; charset=utf-8"));
    request.setRawHeader("Title", TitleHeader(title));
    request.setTransferTimeout(TransferTimeoutMs);
    QNetworkReply* reply = m_network->post(request, body);
    ++m_pending;
    // With this as the context, the handler does not run once the notifier is gone. Title and body
    // are captured by value for the second try.
    connect(reply, &QNetworkReply::finished, this, [this, reply, title, body, retry] {
        // The reply is still emitting its signal, so it is deleted later, which also keeps it
        // readable for the code below.
        reply->deleteLater();
        --m_pending;
        if (reply->error() == QNetworkReply::NoError) {
            emit LogLine(QStringLiteral("Push notification sent: %1").arg(title), false);
            return;
        }
        // Any error leads to the second try, at once and without a log line; passing false makes
        // that try the last.
        if (retry) {
            Send(title, body, false);
            return;
        }
        emit LogLine(QStringLiteral("Push notification not sent, also on the second try (%1): %2")
                         .arg(FailureReason(*reply), title),
                     true);
    });
}
