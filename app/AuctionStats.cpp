#include "AuctionStats.h"

#include "AccessibleReadout.h"
#include "BitmapResources.h"
#include "CommandPost.h"
#include "Dialogs.h"
#include "DoorbellSound.h"
#include "ODListBox.h"
#include "SharedFonts.h"
#include "TMakeBid.h"
#include "TODButton.h"
#include "Termination.h"
#include "WindowSessionHost.h"

#include <QCloseEvent>
#include <QShortcut>

namespace {

struct ButtonPlace {
    int id;
    int x, y, width, height;
    int up, upMask, down, downMask, hot, hotMask;
    const char* name; // its tooltip and the name assistive tools read
};

// Creation order matters only for the tab order.
constexpr ButtonPlace kButtons[] = {
    {Command::OpenSettings, 10, 17, 27, 20, 100, 101, 102, 101, 104, 101, "Settings"},
    {Command::AddAuction, 37, 17, 27, 20, 120, 101, 122, 101, 124, 101, "Add an auction"},
    {Command::SyncClock, 64, 17, 27, 20, 140, 101, 142, 101, 144, 101, "Synchronise the clock"},
    {Command::CheckNewAuctions, 91, 17, 27, 20, 130, 101, 132, 101, 134, 101,
     "Check for new auctions"},
    {Command::About, 118, 17, 27, 20, 190, 101, 192, 101, 194, 101, "About"},
    {Command::Quit, 145, 17, 27, 20, 170, 101, 172, 101, 174, 101, "Quit"},
    {Command::Stop, 172, 17, 27, 20, 180, 101, 182, 101, 184, 101, "Stop"},
    {Command::Collapse, 477, 17, 15, 11, 200, 201, 202, 201, 204, 201, "Roll up"},
    {Command::Expand, 477, 28, 15, 10, 210, 211, 212, 211, 214, 211, "Roll down"},
    {Command::CloseBox, 485, 5, 8, 8, 230, 231, 232, 231, 234, 231, "Quit"},
    {Command::Minimise, 463, 5, 8, 8, 220, 221, 222, 221, 224, 221, "Minimise"},
    {Command::NextColorScheme, 474, 5, 8, 8, 250, 251, 252, 251, 254, 251, "Next colour scheme"},
};

constexpr int kWidth = 500;
constexpr int kStartHeight = 200;

} // namespace

AuctionStats::AuctionStats(const QString& caption)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint),
      m_host(std::make_unique<WindowSessionHost>(*this)),
      m_session(std::make_unique<WatchSession>()) {
    setWindowTitle(caption);
    setWindowIcon(BitmapResources::WindowIcon());
    setFixedWidth(kWidth);
    setMinimumHeight(kMinimumHeight);
    resize(kWidth, kStartHeight);
    setAutoFillBackground(true);
    setAcceptDrops(true);
    // The small window usually sits beside the browser: its tips show without a click.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    CreateControls();
    ConnectSession();
    // Anywhere in the window: the items in the clipboard's text join the list.
    auto* paste = new QShortcut(QKeySequence::Paste, this);
    paste->setContext(Qt::WindowShortcut);
    connect(paste, &QShortcut::activated, this, &AuctionStats::PasteAuctions);
}

AuctionStats::~AuctionStats() {
    // The session's timers and fetches end before the window they report to.
    m_session.reset();
}

void AuctionStats::ConnectSession() {
    WatchSession* session = m_session.get();
    session->SetHost(m_host.get());
    connect(session, &WatchSession::ListChanged, this, &AuctionStats::DrawRows);
    connect(session, &WatchSession::RowChanged, this, &AuctionStats::DrawRow);
    connect(session, &WatchSession::RowRedrawDue, this, &AuctionStats::RedrawRowInPlace);
    connect(session, &WatchSession::RowRemoved, this,
            [this](int index) { List->DeleteRow(index); });
    connect(session, &WatchSession::AuctionDeleted, this, &AuctionStats::SelectAfterDelete);
    connect(session, &WatchSession::StatusChanged, this, &AuctionStats::ShowStatus);
    connect(session, &WatchSession::ActivityChanged, this, &AuctionStats::ShowActivityLight);
    connect(session, &WatchSession::StopAvailable, this, &AuctionStats::ShowStopButton);
    connect(session, &WatchSession::ClockTicked, this, [this](bool snipeFired) {
        if (!snipeFired) {
            DrawClock();
        }
        RedrawCountdowns();
    });
    connect(session, &WatchSession::ProblemToTell, this,
            [this](const QString& text, const QString& title, bool information) {
                ShowMessage(this, text, title, information);
            });
    connect(session, &WatchSession::NotificationDue, this,
            [this](const SessionNotice& notice) { m_host->Show(notice); });
    connect(session, &WatchSession::DoorbellDue, this, [] { PlayDoorbell(); });
    connect(session, &WatchSession::AccountChanged, this,
            [this] { setWindowTitle(CaptionFor(m_session->UserId)); });
    connect(session, &WatchSession::QuitWanted, this, &AuctionStats::PostCloseMessage);
    connect(
        session, &WatchSession::WaitingCommandDue, this, [this](int kind, const std::string& item) {
            // The bid dialog opened at once; closed meanwhile, nothing is left to do.
            if (kind == Command::OpenBidDialog && ActiveBidDialog &&
                ActiveBidDialog->AwaitingRead() && item == ActiveBidDialog->Auction().ItemNumber) {
                OpenBidDialogOn(item);
            }
        });
}

void AuctionStats::CreateControls() {
    for (const ButtonPlace& b : kButtons) {
        m_buttons[b.id] = new TODButton(this, b.id, b.x, b.y, b.width, b.height, b.up, b.upMask,
                                        b.down, b.downMask, b.hot, b.hotMask, false);
        m_buttons[b.id]->setToolTip(QString::fromLatin1(b.name));
        m_buttons[b.id]->setAccessibleName(QString::fromLatin1(b.name));
    }
    m_statusReadout = new AccessibleReadout(this, QStringLiteral("Status"), QRect(324, 20, 88, 14));
    m_clockReadout = new AccessibleReadout(this, QStringLiteral("Clock"), QRect(415, 20, 42, 14));
    // The scheme is not applied yet: the list starts with the all-zero colours.
    List = new ODListBox(this, Control::AuctionList, 0, 25, 505, 0, Colors.ListBkColor,
                         Colors.ListSelBkColor, Colors.ListTextColor, Colors.ListSelTextColor);
    List->setAccessibleName(QStringLiteral("Auctions"));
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
    m_session->Start();
    // The keyboard starts in the list, where the auctions are; Tab reaches the buttons.
    List->setFocus(Qt::OtherFocusReason);
    setWindowTitle(CaptionFor(m_session->UserId));
    m_session->RefreshList();
}

void AuctionStats::CleanupWindow() {
    m_session->Shutdown();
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
            m_session->NoteQuitConfirmed();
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
    if (!m_session->QuitConfirmed()) {
        event->ignore();
        if (TODButton* rollDown = Button(Command::Expand)) {
            rollDown->setFocus();
        }
        m_inCloseEvent = true;
        ConfirmQuit();
        m_inCloseEvent = false;
        if (!m_session->QuitConfirmed()) {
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
