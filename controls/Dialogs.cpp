#include "Dialogs.h"

#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>

namespace {
DialogHandler* g_handler = nullptr;
}

void SetDialogHandler(DialogHandler* handler) { g_handler = handler; }

void ShowMessage(QWidget* owner, const QString& text, const QString& title, bool information) {
    if (g_handler != nullptr) {
        g_handler->Message(owner, title, text, information);
        return;
    }
    QMessageBox box(information ? QMessageBox::Information : QMessageBox::NoIcon, title, text,
                    QMessageBox::Ok, owner);
    box.exec();
}

bool AskYesNo(QWidget* owner, const QString& text, const QString& title) {
    if (g_handler != nullptr) {
        return g_handler->Ask(owner, title, text);
    }
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, owner);
    return box.exec() == QMessageBox::Yes;
}

std::optional<QString> AskText(QWidget* owner, const QString& caption, const QString& prompt,
                               int maxLength) {
    if (g_handler != nullptr) {
        return g_handler->Input(owner, caption, prompt, maxLength);
    }
    QInputDialog dialog(owner);
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    dialog.setTextValue(QString());
    if (auto* edit = dialog.findChild<QLineEdit*>()) {
        edit->setMaxLength(maxLength);
    }
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.textValue();
}
