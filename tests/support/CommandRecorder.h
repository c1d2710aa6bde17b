#pragma once

#include "CommandPost.h"

#include <QCoreApplication>
#include <QPoint>
#include <QSize>
#include <QWidget>
#include <vector>

// Stands in for the main window: a top-level widget that records the commands posted
// to it.
class CommandRecorder : public QWidget {
public:
    CommandRecorder() = default;
    explicit CommandRecorder(QSize size) { resize(size); }
    explicit CommandRecorder(QPoint position) { move(position); }

    // Delivers what is queued for this widget, then returns every id seen so far.
    std::vector<int> Ids() {
        QCoreApplication::sendPostedEvents(this, CommandEvent::Type());
        return m_ids;
    }
    // The ids delivered so far, without delivering what is still queued.
    const std::vector<int>& Delivered() const { return m_ids; }
    // Forgets the ids seen so far.
    void Clear() {
        Ids();
        m_ids.clear();
    }

protected:
    bool event(QEvent* event) override {
        if (event->type() == CommandEvent::Type()) {
            m_ids.push_back(static_cast<CommandEvent*>(event)->Id());
            return true;
        }
        return QWidget::event(event);
    }

private:
    std::vector<int> m_ids;
};

// Runs the posted commands and deferred deletes a closed window leaves behind.
inline void DrainEvents() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
