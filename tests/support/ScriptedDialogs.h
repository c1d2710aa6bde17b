#pragma once

#include "Dialogs.h"

#include <QStringList>
#include <deque>

// Answers message boxes and input dialogs for a test and records what was shown.
// Installs itself for its lifetime.
class ScriptedDialogs final : public DialogHandler {
public:
    ScriptedDialogs();
    ~ScriptedDialogs() override;

    void Message(QWidget* owner, const QString& title, const QString& text,
                 bool information) override;
    bool Ask(QWidget* owner, const QString& title, const QString& text) override;
    std::optional<QString> Input(QWidget* owner, const QString& caption, const QString& prompt,
                                 int maxLength, const QString& initial) override;

    // Queued answers; an unscripted question answers No, an unscripted input cancels.
    std::deque<bool> answers;
    std::deque<std::optional<QString>> inputs;

    QStringList shown;         // "title|text" of every message and question, in order
    QStringList texts() const; // just the texts
    // The texts, less those that start with prefix (an input's own prompt).
    QStringList textsExcept(const QString& prefix) const;
    QStringList initialInputs; // what each input dialog started with, in order
};
