// Waiting for something that arrives through the event loop, such as a D-Bus reply.
#pragma once

#include <QCoreApplication>
#include <QThread>
#include <functional>

// Pumps events until the condition holds; the limit only keeps a broken run from hanging.
inline bool WaitUntil(const std::function<bool()>& condition, int rounds = 3000) {
    for (int i = 0; i < rounds; ++i) {
        if (condition()) {
            return true;
        }
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
    return condition();
}
