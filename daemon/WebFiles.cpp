/*
 * Answers a web page path from a fixed table of Qt resources; the path asked for is only compared
 * with the entries, never opened itself.
 */
#include "WebFiles.h"

#include <QFile>
#include <QString>

namespace {

struct WebFileEntry {
    const char* path;
    const char* resource;
    const char* contentType;
};

constexpr WebFileEntry Files[] = {
    {"/", ":/web/index.html", "text/html; charset=utf-8"},
    {"/index.html", ":/web/index.html", "text/html; charset=utf-8"},
    {"/app.js", ":/web/app.js", "text/javascript; charset=utf-8"},
    {"/style.css", ":/web/style.css", "text/css; charset=utf-8"},
    {"/icon.png", ":/web/icon.png", "image/png"},
};

} // namespace

std::optional<HttpResponse> WebFile(const std::string& path) {
    for (const WebFileEntry& entry : Files) {
        if (path != entry.path) {
            continue;
        }
        QFile file(QString::fromLatin1(entry.resource));
        // A listed resource that cannot be opened gives the same nullopt as an unknown path.
        if (!file.open(QIODevice::ReadOnly)) {
            return std::nullopt;
        }
        const QByteArray bytes = file.readAll();
        HttpResponse response;
        response.contentType = entry.contentType;
        // Copied by size, since the icon's bytes may include zeros.
        response.body.assign(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        // no-cache lets a browser store the file but makes it ask again before reuse.
        response.headers.emplace_back("Cache-Control", "no-cache");
        return response;
    }
    return std::nullopt;
}
