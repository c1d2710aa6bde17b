#include "AuctionStats.h"

#include "BitmapResources.h"
#include "CommandPost.h"
#include "ODListBox.h"
#include "SharedFonts.h"
#include "SnipeEngine.h"
#include "TODButton.h"
#include "Termination.h"
#include "WindowSnipeHost.h"

#include <QCloseEvent>

namespace {

struct ButtonPlace {
    int id;
    int x, y, width, height;
    int up, upMask, down, downMask, hot, hotMask;
};

// Creation order matters only for the tab order.
constexpr ButtonPlace kButtons[] = {
    {Command::OpenSettings, 10, 17, 27, 20, 100, 101, 102, 101, 104, 101},
    {Command::AddAuction, 37, 17, 27, 20, 120, 101, 122, 101, 124, 101},
    {Command::SyncClock, 64, 17, 27, 20, 140, 101, 142, 101, 144, 101},
    {Command::CheckNewAuctions, 91, 17, 27, 20, 130, 101, 132, 101, 134, 101},
    {Command::About, 118, 17, 27, 20, 190, 101, 192, 101, 194, 101},
    {Command::Quit, 145, 17, 27, 20, 170, 101, 172, 101, 174, 101},
    {Command::Stop, 172, 17, 27, 20, 180, 101, 182, 101, 184, 101},
    {Command::Collapse, 477, 17, 15, 11, 200, 201, 202, 201, 204, 201},
    {Command::Expand, 477, 28, 15, 10, 210, 211, 212, 211, 214, 211},
    {Command::CloseBox, 485, 5, 8, 8, 230, 231, 232, 231, 234, 231},
    {Command::Minimise, 463, 5, 8, 8, 220, 221, 222, 221, 224, 221},
    {Command::NextColorScheme, 474, 5, 8, 8, 250, 251, 252, 251, 254, 251},
};

constexpr int kWidth = 500;
constexpr int kStartHeight = 200;

} // namespace

AuctionStats::AuctionStats(const QString& caption)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) {
    setWindowTitle(caption);
    setWindowIcon(BitmapResources::WindowIcon());
    setFixedWidth(kWidth);
    setMinimumHeight(kMinimumHeight);
    resize(kWidth, kStartHeight);
    setAutoFillBackground(true);
    CreateControls();
    ConnectSnipeEngine();
}

AuctionStats::~AuctionStats() = default;

void AuctionStats::CreateControls() {
    for (const ButtonPlace& b : kButtons) {
        m_buttons[b.id] = new TODButton(this, b.id, b.x, b.y, b.width, b.height, b.up, b.upMask,
                                        b.down, b.downMask, b.hot, b.hotMask, false);
    }
    // The scheme is not applied yet: the list starts with the all-zero colours.
    List = new ODListBox(this, Control::AuctionList, 0, 25, 505, 0, Colors.ListBkColor,
                         Colors.ListSelBkColor, Colors.ListTextColor, Colors.ListSelTextColor);
    // Queued: the update it starts waits for the site, which must not happen inside the
    // list's own mouse handling.
    connect(
        List, &ODListBox::DoubleClicked, this,
        [this] { DispatchCommand(Control::AuctionList, Control::DoubleClick); },
        Qt::QueuedConnection);
}

TODButton* AuctionStats::Button(int id) const {
    const auto found = m_buttons.find(id);
    return found != m_buttons.end() ? found->second : nullptr;
}

void AuctionStats::SetupWindow() {
    NextColorScheme();
    // Before any row goes in: the rows are measured from the font.
    List->setFont(SharedFonts::List());
    TODButton* stop = Button(Command::Stop);
    stop->setEnabled(false);
    stop->hide();
    LoadSettings();
    setWindowTitle(CaptionFor(UserId));
    StartTimer(Timer::StartupCheck, 300);
    StartTimer(Timer::Clock, 1000);
    RefreshList();
}

void AuctionStats::CleanupWindow() {
    if (m_cleanedUp) {
        return;
    }
    m_cleanedUp = true;
    m_timers.KillAll();
    SaveSettings();
    WriteEndedLog();
    EndedCount = 0;
    SettleSnipesInFlight();
}

QString AuctionStats::CaptionFor(const char* userId) {
    const QString id = QString::fromLatin1(userId != nullptr ? userId : "");
    return id.size() > 1 ? QStringLiteral("lotsentry - ") + id : QStringLiteral("lotsentry");
}

void AuctionStats::PostCloseMessage() {
    // Gone from the screen at once; the close itself waits for the event loop.
    hide();
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_quitConfirmed = true;
            close();
        },
        Qt::QueuedConnection);
}

bool AuctionStats::event(QEvent* event) {
    if (event->type() == CommandEvent::Type()) {
        DispatchCommand(static_cast<CommandEvent*>(event)->Id());
        return true;
    }
    return QWidget::event(event);
}

void AuctionStats::closeEvent(QCloseEvent* event) {
    // The window system's close (its close button or key) is the close command: ask first.
    if (!m_quitConfirmed) {
        event->ignore();
        if (TODButton* rollDown = Button(Command::Expand)) {
            rollDown->setFocus();
        }
        m_inCloseEvent = true;
        ConfirmQuit();
        m_inCloseEvent = false;
        if (!m_quitConfirmed) {
            return;
        }
    }
    // The program ends with this window: a wait still running (an e-mail look-up, the
    // bid dialog's) stops now instead of holding the exit up.
    RequestProgramTermination();
    CleanupWindow();
    event->accept();
    emit Closed();
}

void AuctionStats::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && windowState().testFlag(Qt::WindowMaximized)) {
        // No maximise: the window keeps its size.
        if (TODButton* rollDown = Button(Command::Expand)) {
            rollDown->setFocus();
        }
        setWindowState(windowState() & ~Qt::WindowMaximized);
    } else if (event->type() == QEvent::ApplicationPaletteChange) {
        // The scheme's colours are not re-read; only the background is set again.
        QPalette own = palette();
        own.setColor(QPalette::Window, Colors.FaceColor);
        setPalette(own);
    }
}
