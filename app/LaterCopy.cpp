/*
 * Both entry points hand a callback to the single-copy code and then run the event loop, and that
 * callback decides the exit code. An answer ends the loop with 0; no answer opens a warning box,
 * and closing it ends the loop with 1.
 */
#include "LaterCopy.h"

#include "SingleCopy.h"

#include <QApplication>
#include <QMessageBox>
#include <cstdio>

namespace {

constexpr char AlreadyRunningText[] = "lotsentry is already running in this folder.";

void SayAlreadyRunning(QApplication& app) {
    // For a start from a terminal, and for a desktop without any window to show.
    std::fprintf(stderr, "%s\n", AlreadyRunningText);
    std::fflush(stderr);
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("lotsentry"),
                                QString::fromLatin1(AlreadyRunningText), QMessageBox::Ok);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // open() returns at once, so the exit code 1 is set here, when the box closes, and not after
    // the call.
    QObject::connect(box, &QMessageBox::finished, &app, [&app] { app.exit(1); });
    box->open();
}

} // namespace

int HandOverAsLaterCopy(QApplication& app, const QString& folder, const QStringList& items,
                        bool paste) {
    HandOverToRunningCopy(folder, items, paste, [&app](bool answered) {
        if (answered) {
            app.exit(0);
        } else {
            SayAlreadyRunning(app);
        }
    });
    return app.exec();
}

int RunAsLaterCopy(QApplication& app, const QString& folder) {
    AskRunningCopyToShow(folder, [&app](bool answered) {
        if (answered) {
            app.exit(0);
        } else {
            SayAlreadyRunning(app);
        }
    });
    return app.exec();
}
