/*
 * Ties the life of the main window to one run of the Qt event loop: Run builds and shows the
 * window, waits in exec, then destroys it and hands back the exit code.
 */
#include "TListBoxApp.h"

#include "AuctionStats.h"
#include "BitmapResources.h"

TListBoxApp::TListBoxApp(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("lotsentry"));
    setApplicationVersion(QStringLiteral("1.0.2"));
    setWindowIcon(BitmapResources::WindowIcon());
    // The secondary windows are top-level windows too; the program ends with the main one.
    setQuitOnLastWindowClosed(false);
}

TListBoxApp::~TListBoxApp() = default;

void TListBoxApp::InitMainWindow() {
    m_mainWindow = std::make_unique<AuctionStats>(QStringLiteral("lotsentry"));
    m_mainWindow->move(10, 10);
    m_mainWindow->resize(500, 200);
    // Queued, so quit runs from the event loop after the code that emitted Closed has returned.
    connect(m_mainWindow.get(), &AuctionStats::Closed, this, &QCoreApplication::quit,
            Qt::QueuedConnection);
    m_mainWindow->SetupWindow();
    m_mainWindow->show();
}

int TListBoxApp::Run() {
    InitMainWindow();
    const int code = exec();
    m_mainWindow.reset();
    return code;
}
