#include "WindowOnRequest.h"

#include "WindowFront.h"

#include <QGuiApplication>
#include <QPointer>
#include <QWidget>

SingleCopy::Show BringForwardOnRequest(QWidget* window) {
    return [target = QPointer<QWidget>(window)](const QString& activationToken) {
        // On Wayland the compositor lets a window take the focus only with the token of
        // the start the user just made, which the later copy received.
        if (!activationToken.isEmpty() &&
            QGuiApplication::platformName().startsWith(QStringLiteral("wayland"))) {
            qputenv("XDG_ACTIVATION_TOKEN", activationToken.toUtf8());
        }
        BringWindowToFront(target.data());
    };
}
