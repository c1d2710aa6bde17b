#include "TListBoxApp.h"

#include "AuctionStats.h"
#include "BitmapResources.h"
#include "SecretStore.h"
#include "SingleCopy.h"
#include "WindowOnRequest.h"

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

void TListBoxApp::InitMainWindow() {
    m_mainWindow = std::make_unique<AuctionStats>(QStringLiteral("lotsentry"));
    m_mainWindow->move(10, 10);
    m_mainWindow->resize(500, 200);
    connect(m_mainWindow.get(), &AuctionStats::Closed, this, &QCoreApplication::quit,
            Qt::QueuedConnection);
    m_mainWindow->SetupWindow();
    m_mainWindow->show();
}

int TListBoxApp::Run(SingleCopy* copy, const QStringList& items, bool paste) {
    InitMainWindow();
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
