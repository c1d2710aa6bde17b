#include "WindowFront.h"

#include <QWidget>
#include <QWindow>

void BringWindowToFront(QWidget* window) {
    if (window == nullptr) {
        return;
    }
    if (window->isMinimized()) {
        window->showNormal();
    }
    window->show();
    window->raise();
    // What activateWindow() does, asked for directly: on Wayland it also hands the
    // compositor the start's activation token, once.
    if (QWindow* handle = window->windowHandle()) {
        handle->requestActivate();
    }
}
