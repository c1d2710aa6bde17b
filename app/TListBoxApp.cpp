#include "TListBoxApp.h"

#include "AuctionStats.h"
#include "BitmapResources.h"
#include "SecretStore.h"
#include "SingleCopy.h"
#include "WindowCascade.h"
#include "WindowOnRequest.h"

#include <QDBusConnection>
#include <QScreen>

namespace {
// Within the two seconds a quit may take.
constexpr int kSecretWriteGraceMs = 1000;
} // namespace

TListBoxApp::TListBoxApp(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("lotsentry"));
    setApplicationVersion(QStringLiteral(LOTSENTRY_VERSION));
    setWindowIcon(BitmapResources::WindowIcon());
    // Wayland matches the windows to the menu entry (its icon, its name) by this.
    setDesktopFileName(QStringLiteral("lotsentry"));
    // The program ends with the main window, whatever else is open.
    setQuitOnLastWindowClosed(false);
}

TListBoxApp::~TListBoxApp() = default;

void TListBoxApp::InitMainWindow(int cascadeStep) {
    m_mainWindow = std::make_unique<AuctionStats>(QStringLiteral("lotsentry"));
    const QSize size(500, 200);
    const QScreen* screen = primaryScreen();
    m_mainWindow->move(CascadedPosition(
        cascadeStep, screen != nullptr ? screen->availableGeometry() : QRect(), size));
    m_mainWindow->resize(size);
    connect(m_mainWindow.get(), &AuctionStats::Closed, this, &QCoreApplication::quit,
            Qt::QueuedConnection);
    m_mainWindow->SetupWindow();
    m_mainWindow->show();
}

int TListBoxApp::Run(SingleCopy* copy, const QStringList& items, bool paste) {
    InitMainWindow(
        copy != nullptr ? OtherRunningCopies(QDBusConnection::sessionBus(), copy->Folder()) : 0);
    AuctionStats* window = m_mainWindow.get();
    if (copy != nullptr) {
        copy->Serve(BringForwardOnRequest(window),
                    [window](const QStringList& handed, bool fromClipboard) {
                        window->AddHandedOver(handed, fromClipboard);
                    });
    }
    if (!items.isEmpty() || paste) {
        // Queued: the adding waits for the start-up's check by itself.
        QMetaObject::invokeMethod(
            window, [window, items, paste] { window->AddHandedOver(items, paste); },
            Qt::QueuedConnection);
    }
    const int code = exec();
    m_mainWindow.reset();
    // A password kept just before the quit still reaches the keyring.
    FinishSecretWrites(kSecretWriteGraceMs);
    return code;
}
