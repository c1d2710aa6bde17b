/*
 * Routes mailto and http links opened through QDesktopServices to the recorder's Open slot while
 * the recorder lives.
 */
#include "UrlRecorder.h"

#include <QDesktopServices>

UrlRecorder::UrlRecorder() {
    for (const char* scheme : {"mailto", "http"}) {
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "Open");
    }
}

UrlRecorder::~UrlRecorder() {
    for (const char* scheme : {"mailto", "http"}) {
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
}
