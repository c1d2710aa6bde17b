#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

// Records what would have gone to the mail program or the browser.
class UrlRecorder final : public QObject {
    Q_OBJECT
public:
    UrlRecorder();
    ~UrlRecorder() override;
    QList<QUrl> opened;

public slots:
    void Open(const QUrl& url) { opened.append(url); }
};
