#pragma once

#include "CommandPost.h"

#include <QCoreApplication>
#include <QWidget>
#include <vector>

namespace {

// Stands in for the main window: a shown top-level widget that records the commands
// posted to it.
class CommandRecorder : public QWidget {
public:
    CommandRecorder() { resize(520, 240); }

    // Delivers what is queued for this widget, then returns every id seen so far.
    std::vector<int> Ids() {
        QCoreApplication::sendPostedEvents(this, CommandEvent::Type());
        return m_ids;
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

} // namespace
