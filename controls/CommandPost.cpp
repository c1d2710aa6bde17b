/*
 * Carries a command id through Qt's event queue, which owns the posted event; a null target drops
 * the command.
 */
#include "CommandPost.h"

#include <QCoreApplication>

CommandEvent::CommandEvent(int id) : QEvent(Type()), m_id(id) {}

QEvent::Type CommandEvent::Type() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

void PostCommand(QObject* target, int id) {
    if (target != nullptr) {
        QCoreApplication::postEvent(target, new CommandEvent(id));
    }
}
