#pragma once

#include <QString>
#include <functional>
#include <optional>

class QWidget;

// Every message box and input dialog goes through here, so tests can answer them and a
// termination request can cancel them. Once the program is terminating none is shown: a
// message is dropped, a question is answered No, an input is cancelled.
class DialogHandler {
public:
    virtual ~DialogHandler() = default;
    virtual void Message(QWidget* owner, const QString& title, const QString& text,
                         bool information) = 0;
    virtual bool Ask(QWidget* owner, const QString& title, const QString& text) = 0;
    // initial: the text the input starts with.
    virtual std::optional<QString> Input(QWidget* owner, const QString& caption,
                                         const QString& prompt, int maxLength,
                                         const QString& initial) = 0;
};

// Replaces the real dialogs (nullptr restores them). The handler is not owned.
void SetDialogHandler(DialogHandler* handler);

// Ends every box and input dialog that is up (a question gets No, an input is
// cancelled) and closes any open popup menu; for the termination request.
void CancelOpenDialogs();

// An OK box; title "lotsentry" unless given.
void ShowMessage(QWidget* owner, const QString& text,
                 const QString& title = QStringLiteral("lotsentry"), bool information = false);
// A Yes/No question; true for Yes.
bool AskYesNo(QWidget* owner, const QString& text,
              const QString& title = QStringLiteral("lotsentry"));
// The input dialog, starting with initial; nullopt when cancelled.
std::optional<QString> AskText(QWidget* owner, const QString& caption, const QString& prompt,
                               int maxLength, const QString& initial = QString());
// The input dialog without a loop of its own: it opens and this returns at once, so that
// what runs meanwhile goes on; answered gets the text, or nullopt when cancelled. A test's
// handler answers before this returns.
void AskTextLater(QWidget* owner, const QString& caption, const QString& prompt, int maxLength,
                  std::function<void(const std::optional<QString>&)> answered);
