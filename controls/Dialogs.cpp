/*
 * Shows message boxes, Yes/No questions and text inputs, or passes them to an installed handler
 * that answers in their place. Boxes that wait go through RunDialog, which keeps the dialog in the
 * shared list g_open while its loop runs; AskTextLater adds its own dialog and takes it out again
 * when it finishes. CancelOpenDialogs walks that list and ends the dialogs with -1, which AskYesNo
 * reads as No and AskText as cancelled. The list and the handler are plain globals without a lock,
 * so the calls belong on the GUI thread.
 */
#include "Dialogs.h"

#include "Termination.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace {

DialogHandler* g_handler = nullptr;
// In order of opening, newest last. An entry turns null when its dialog is destroyed, so readers
// must check it.
QList<QPointer<QDialog>> g_open;

// Runs a box as a counted nested wait that CancelOpenDialogs can end; a box is never
// opened once the program is terminating. -1 when it was not shown or was cancelled.
int RunDialog(QDialog& dialog) {
    if (ProgramTerminationRequested()) {
        return -1;
    }
    const ScopedNestedWait nested;
    g_open.append(QPointer<QDialog>(&dialog));
    const int result = dialog.exec();
    g_open.removeAll(QPointer<QDialog>(&dialog));
    // Also drops entries whose dialog was destroyed without being taken out.
    g_open.removeAll(QPointer<QDialog>());
    return result;
}

// Room kept between an input dialog and the screen's edges.
constexpr int kScreenMargin = 24;

// The question as it opens: a long prompt wraps, and the dialog never grows wider than
// the screen it opens on.
void SetUpInput(QInputDialog& dialog, const QWidget* owner, const QString& caption,
                const QString& prompt, int maxLength, const QString& initial) {
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    if (auto* label = dialog.findChild<QLabel*>()) {
        label->setWordWrap(true);
    }
    // Cut here as well as limited below: with maxLength 4, "abcdef" opens as "abcd".
    dialog.setTextValue(initial.left(maxLength));
    if (auto* edit = dialog.findChild<QLineEdit*>()) {
        edit->setMaxLength(maxLength);
    }
    const QScreen* screen = owner != nullptr ? owner->screen() : QGuiApplication::primaryScreen();
    if (screen != nullptr) {
        // A screen 1920 wide gives at most 1872; the floor of 1 keeps a tiny screen from giving a
        // zero or negative width.
        dialog.setMaximumWidth(
            std::max(1, screen->availableGeometry().width() - 2 * kScreenMargin));
    }
}

} // namespace

void SetDialogHandler(DialogHandler* handler) {
    g_handler = handler;
}

void CancelOpenDialogs() {
    // Newest first: an inner box's loop must end before the one it sits in.
    for (qsizetype i = g_open.size() - 1; i >= 0; --i) {
        if (QDialog* dialog = g_open.at(i).data()) {
            // For an AskTextLater dialog this runs its finished handler at once, which removes the
            // entry from g_open; counting down, that does not move the entries still to come.
            dialog->done(-1);
        }
    }
    while (QWidget* popup = QApplication::activePopupWidget()) {
        popup->close();
    }
}

void ShowMessage(QWidget* owner, const QString& text, const QString& title, bool information) {
    if (g_handler != nullptr) {
        if (!ProgramTerminationRequested()) {
            // The handler takes title before text, the reverse of this function's own order.
            g_handler->Message(owner, title, text, information);
        }
        return;
    }
    QMessageBox box(information ? QMessageBox::Information : QMessageBox::NoIcon, title, text,
                    QMessageBox::Ok, owner);
    RunDialog(box);
}

bool AskYesNo(QWidget* owner, const QString& text, const QString& title) {
    if (g_handler != nullptr) {
        return !ProgramTerminationRequested() && g_handler->Ask(owner, title, text);
    }
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, owner);
    // Compared with Yes alone, so closing the box, a cancel (-1) and a box never shown all count
    // as No.
    return RunDialog(box) == QMessageBox::Yes;
}

std::optional<QString> AskText(QWidget* owner, const QString& caption, const QString& prompt,
                               int maxLength, const QString& initial) {
    if (g_handler != nullptr) {
        if (ProgramTerminationRequested()) {
            return std::nullopt;
        }
        return g_handler->Input(owner, caption, prompt, maxLength, initial);
    }
    QInputDialog dialog(owner);
    SetUpInput(dialog, owner, caption, prompt, maxLength, initial);
    if (RunDialog(dialog) != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.textValue();
}

void AskTextLater(QWidget* owner, const QString& caption, const QString& prompt, int maxLength,
                  std::function<void(const std::optional<QString>&)> answered) {
    if (ProgramTerminationRequested()) {
        answered(std::nullopt);
        return;
    }
    if (g_handler != nullptr) {
        answered(g_handler->Input(owner, caption, prompt, maxLength, QString()));
        return;
    }
    auto* dialog = new QInputDialog(owner);
    SetUpInput(*dialog, owner, caption, prompt, maxLength, QString());
    g_open.append(QPointer<QDialog>(dialog));
    QObject::connect(dialog, &QDialog::finished, dialog,
                     [dialog, answered = std::move(answered)](int result) {
                         g_open.removeAll(QPointer<QDialog>(dialog));
                         g_open.removeAll(QPointer<QDialog>());
                         // Deferred, because the dialog is still emitting finished and its text is
                         // read just below.
                         dialog->deleteLater();
                         // A text accepted while the program is terminating is dropped and
                         // reported as cancelled.
                         if (result == QDialog::Accepted && !ProgramTerminationRequested()) {
                             answered(dialog->textValue());
                         } else {
                             answered(std::nullopt);
                         }
                     });
    dialog->open();
}
