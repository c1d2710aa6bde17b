#pragma once

#include <QEvent>

class QObject;

// A posted command id, the stand-in for a posted WM_COMMAND with notification 0.
// Receivers handle it in event() and route the id through their command table.
class CommandEvent final : public QEvent {
public:
    explicit CommandEvent(int id);
    static QEvent::Type Type();
    int Id() const { return m_id; }

private:
    int m_id;
};

// Queues the command; the target handles it once control returns to the event loop.
void PostCommand(QObject* target, int id);
