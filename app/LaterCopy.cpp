/*
 * Ends a start that found its folder already taken, by handing the request to whichever program
 * holds it. Both entry points first set up their callbacks or boxes and then run the application's
 * event loop. That loop lasts until a callback or a closed box calls app.exit, whose code becomes
 * the return value. So each path through the callbacks has to end in an exit or in another box
 * that leads to one.
 */
#include "LaterCopy.h"

#include "DaemonLink.h"
#include "SingleCopy.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QUrl>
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
    // Closing the box is what ends the event loop here; without this connection the process would
    // stay on with nothing to show.
    QObject::connect(box, &QMessageBox::finished, &app, [&app] { app.exit(1); });
    box->open();
}

constexpr char DaemonHoldsText[] =
    "lotsentryd, the lotsentry that runs without a window, works in this folder and sends "
    "its snipes. A second engine here would send them twice.\n\nShow lotsentryd's list "
    "in the browser?";

// The code is captured by value because the box outlives this call: open() returns at once, and
// the exit follows when the user closes it.
void EndAfterBox(QApplication& app, QMessageBox* box, int code) {
    box->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(box, &QMessageBox::finished, &app, [&app, code] { app.exit(code); });
    box->open();
}

// lotsentryd's page, signed in with a one-time code that lotsentryd gives on its socket.
void OfferDaemonPage(QApplication& app) {
    std::fprintf(stderr, "lotsentryd is running in this folder.\n");
    auto* ask =
        new QMessageBox(QMessageBox::Question, QStringLiteral("lotsentry"),
                        QString::fromLatin1(DaemonHoldsText), QMessageBox::Yes | QMessageBox::No);
    ask->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(ask, &QMessageBox::finished, &app, [&app](int answer) {
        if (answer != QMessageBox::Yes) {
            app.exit(0);
            return;
        }
        QString why;
        // Asked for only after Yes, so declining never requests a one-time code.
        const std::optional<QString> link = DaemonPageLink(DaemonSocketPath(), why);
        if (link && QDesktopServices::openUrl(QUrl(*link))) {
            app.exit(0);
            return;
        }
        // A link was given but the browser failed, so the reason has to be set here.
        if (link) {
            why = QStringLiteral("No browser could be opened.");
        }
        EndAfterBox(app,
                    new QMessageBox(QMessageBox::Warning, QStringLiteral("lotsentry"),
                                    QStringLiteral("lotsentryd's page cannot be shown: ") + why,
                                    QMessageBox::Ok),
                    1);
    });
    ask->open();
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
    // Checked first, since lotsentryd has no window that it could be asked to show.
    if (DaemonHoldsFolder(folder)) {
        OfferDaemonPage(app);
        return app.exec();
    }
    AskRunningCopyToShow(folder, [&app](bool answered) {
        if (answered) {
            app.exit(0);
        } else {
            SayAlreadyRunning(app);
        }
    });
    return app.exec();
}
