#pragma once

#include "AuctionRecord.h"
#include "ProgramSettings.h"
#include "SchemeColors.h"

#include <QColor>
#include <QPoint>
#include <QString>
#include <QWidget>
#include <ctime>
#include <map>

class ODListBox;
class QPalette;
class QTimer;
class TODButton;

// The main window: a frameless 500-pixel-wide window that owns the watch list and all
// shared state. Its operations are spread over one source file per concern; this class
// only gathers them. The data members are public because those files, the secondary
// windows' hand-over and the tests all read them.
class AuctionStats final : public QWidget {
    Q_OBJECT
public:
    explicit AuctionStats(const QString& caption = QStringLiteral("lotsentry"));
    ~AuctionStats() override;
    AuctionStats(const AuctionStats&) = delete;
    AuctionStats& operator=(const AuctionStats&) = delete;

    // ---- data model ----
    bool Collapsed = false;
    bool EndingSoon = false;
    bool StopRequested = false;
    bool CancelRequested = false;
    bool Busy = false;
    bool ClockSynced = false;
    bool SnipePending = false;
    int VisibleRows = 0;
    int AuctionCount = 0;
    int EndedCount = 0;
    int BidItemCount = 0;
    std::time_t ClockOffset = 0;
    int SchemeIndex = 0;
    AuctionRecord Auctions[100];
    AuctionRecord EndedAuctions[50];
    char UserId[66] = {};
    char BidItems[101][30] = {};
    char Password[30] = {};
    char StatusText[36] = {};
    int ExpandedHeight = 200;
    SchemeColors Colors;
    ProgramSettings Settings;

    // ---- controls (children of the window) ----
    ODListBox* List = nullptr;
    TODButton* Button(int id) const; // nullptr for an id that is not a button

    // ---- start-up and main window (AuctionStats.cpp, StatusLine.cpp, WindowGeometry.cpp) ----
    // Run once after construction, before the window is shown.
    void SetupWindow();
    // Run once while the window closes for good.
    void CleanupWindow();
    // Closes the window without asking, once control is back in the event loop (for
    // operations that have asked "Quit lotsentry?" themselves).
    void PostCloseMessage();
    void SetStatus(int code, int total, bool listsFlag);
    void ShowActivity(bool on);
    bool ActivityShown() const { return m_activityOn; }
    void CollapseWindow();
    void ExpandWindow();
    // Places the list at (5, 51), 490 wide and windowHeight - 56 high (0 when negative).
    void LayoutList(int windowHeight);
    // "lotsentry", or "lotsentry - " and the user ID when it is longer than one character.
    static QString CaptionFor(const char* userId);
    // The status line's text for a code; the cleared line is 35 blanks.
    static QString StatusTextFor(int code, int total, bool listsFlag);

    // ---- command table (CommandTable.cpp) ----
    // Routes a command id to its operation; notification 2 of control 200 is the list's
    // double-click. False when the table has no entry.
    bool DispatchCommand(int id, int notification = 0);

    // ---- colour schemes and painting (ColorSchemes.cpp, MainWindowPaint.cpp) ----
    void NextColorScheme();
    // Scheme 1 to 6; scheme 3 takes its system colours from the palette given.
    static SchemeColors SchemeFor(int index, const QPalette& system);

    // ---- timers (Timers.cpp) and scheduler (Scheduler.cpp) ----
    // One timer per number; a running timer started again restarts with the new period.
    void StartTimer(int number, int milliseconds);
    void KillTimer(int number);
    bool TimerRunning(int number) const;
    int TimerInterval(int number) const; // -1 when not running
    // The one timer handler; tests call it directly instead of waiting.
    void TimerTick(int number);
    // Timer 5: the site's time of day, or "no sync".
    void DrawClock();
    QString ClockText() const { return m_clockText; }
    QColor ClockColor() const { return m_clockColor; }

    // ---- account helpers (AccountHelpers.cpp) ----
    void ConfirmQuit();
    void ShowAboutBox();
    void RequestStop();
    void MinimiseWindow();

signals:
    // The window has closed for good; the application ends its loop.
    void Closed();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void CreateControls();
    void ApplySchemeToControls();
    // The status-box interior, where the status text, clock and light are drawn.
    void RepaintStatusBox();
    void PaintFrame(class QPainter& painter, int height) const;
    void PaintStatusBox(class QPainter& painter) const;
    void PaintTitles(class QPainter& painter) const;
    void PaintBottom(class QPainter& painter, int height) const;

    std::map<int, TODButton*> m_buttons;
    std::map<int, QTimer*> m_timers;
    bool m_activityOn = false;
    QString m_clockText;
    QColor m_clockColor;
    bool m_quitConfirmed = false;
    bool m_inCloseEvent = false;
    bool m_cleanedUp = false;
    // Manual move and resize where the window system does not do them.
    enum class Drag { None, Move, Resize };
    Drag m_drag = Drag::None;
    QPoint m_dragStart;
    QPoint m_dragWindowStart;
    int m_dragHeightStart = 0;
};
