/*
 * Lets another program find out whether lotsentryd holds a data folder and ask it for a link to
 * its page. The first is read from the lock file alone; the second is a blocking HTTP POST over
 * the UNIX socket, with each failure turned into words for the user.
 */
#include "DaemonLink.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <curl/curl.h>
#include <string>

namespace {

constexpr long CallTimeoutMs = 5000;

// libcurl takes any count other than the one it passed in as a write error and aborts the
// transfer.
size_t Collect(char* data, size_t size, size_t count, void* into) {
    static_cast<std::string*>(into)->append(data, size * count);
    return size * count;
}

} // namespace

bool DaemonHoldsFolder(const QString& folder) {
    // The lock object only reads the file here; tryLock is not called, so asking does not take the
    // folder.
    QLockFile lock(QDir(folder).filePath(QStringLiteral("lotsentry.lock")));
    qint64 pid = 0;
    QString host;
    QString program;
    return lock.getLockInfo(&pid, &host, &program) && program == QStringLiteral("lotsentryd");
}

QString DaemonSocketPath() {
    return qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/lotsentry/lotsentryd.sock");
}

std::optional<QString> DaemonPageLink(const QString& socketPath, QString& why) {
    CURL* curl = curl_easy_init();
    if (curl == nullptr) {
        why = QStringLiteral("No HTTP client.");
        return std::nullopt;
    }
    std::string reply;
    const QByteArray path = socketPath.toLocal8Bit();
    curl_easy_setopt(curl, CURLOPT_UNIX_SOCKET_PATH, path.constData());
    // The connection goes to the socket path; the host in the URL only fills the Host header.
    curl_easy_setopt(curl, CURLOPT_URL, "http://localhost/api/session/code");
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, "");
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, CallTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply);
    const CURLcode done = curl_easy_perform(curl);
    long status = 0;
    // Read before the cleanup frees the handle. It stays 0 when no response came.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    if (done != CURLE_OK) {
        why = QStringLiteral("lotsentryd does not answer on ") + socketPath + QStringLiteral(": ") +
              QString::fromUtf8(curl_easy_strerror(done));
        return std::nullopt;
    }
    // A body that is not JSON becomes an empty object. So a 403 with {"error":"no"} gives "no",
    // while a 500 with plain text gives "lotsentryd refused (HTTP 500)."
    const QJsonObject answer = QJsonDocument::fromJson(QByteArray::fromStdString(reply)).object();
    if (status != 200 || !answer.value(QStringLiteral("url")).isString()) {
        why = answer.value(QStringLiteral("error")).toString();
        if (why.isEmpty()) {
            why = QStringLiteral("lotsentryd refused (HTTP %1).").arg(status);
        }
        return std::nullopt;
    }
    return answer.value(QStringLiteral("url")).toString();
}
