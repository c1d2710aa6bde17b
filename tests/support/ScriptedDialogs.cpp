/*
 * Stands in for the user at the program's dialogs: each one is recorded first and only then takes
 * the next queued answer, so unscripted dialogs are recorded too.
 */
#include "ScriptedDialogs.h"

ScriptedDialogs::ScriptedDialogs() {
    SetDialogHandler(this);
}

ScriptedDialogs::~ScriptedDialogs() {
    // Clears the handler and does not bring back an earlier one, so instances must not overlap.
    SetDialogHandler(nullptr);
}

void ScriptedDialogs::Message(QWidget*, const QString& title, const QString& text, bool) {
    shown << title + QLatin1Char('|') + text;
}

bool ScriptedDialogs::Ask(QWidget*, const QString& title, const QString& text) {
    shown << title + QLatin1Char('|') + text;
    if (answers.empty()) {
        return false;
    }
    const bool answer = answers.front();
    answers.pop_front();
    return answer;
}

std::optional<QString> ScriptedDialogs::Input(QWidget*, const QString& caption,
                                              const QString& prompt, int, const QString& initial) {
    shown << caption + QLatin1Char('|') + prompt;
    initialInputs << initial;
    if (inputs.empty()) {
        return std::nullopt;
    }
    // A queued nullopt cancels this one dialog and leaves later answers in place.
    auto value = inputs.front();
    inputs.pop_front();
    return value;
}

QStringList ScriptedDialogs::textsExcept(const QString& prefix) const {
    QStringList result;
    for (const QString& text : texts()) {
        if (!text.startsWith(prefix)) {
            result << text;
        }
    }
    return result;
}

QStringList ScriptedDialogs::texts() const {
    QStringList result;
    for (const QString& entry : shown) {
        // Takes everything after the first bar, so "Title|a|b" gives "a|b".
        result << entry.section(QLatin1Char('|'), 1);
    }
    return result;
}
