#pragma once

#include "AuctionRecord.h"
#include "ItemReferences.h"
#include "SchemeColors.h"
#include "WatchSession.h"
#include "WindowDrag.h"
#include "WindowSessionHost.h"

#include <QColor>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

class AccessibleReadout;
class ODListBox;
class QMimeData;
class QPalette;
class TODButton;

// The main window: a frameless 500-pixel-wide window, one view of the watch session
// (engine/WatchSession), which owns the watch list, the clock, the passes, the snipes,
// ls.cfg and the logs. The window draws what the session reports, holds the message
// boxes and the secondary windows, and routes the commands (CommandTable.cpp) to the
// session or to its own operations; the desktop around it (keyring, awake locks,
// notifications) is WindowSessionHost's. Its operations are spread over one source file
// per concern.
class AuctionStats final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AuctionStats)

public:
    explicit AuctionStats(const QString& caption = QStringLiteral("lotsentry"));
    ~AuctionStats() override;

    // ---- the session it shows, and the desktop the session is given ----
    WatchSession& Session() { return *m_session; }
    const WatchSession& Session() const { return *m_session; }
    WindowSessionHost& Desktop() { return *m_host; }

    // ---- what the window itself keeps ----
    bool Collapsed = false;
    int SchemeIndex = 0;
    int ExpandedHeight = 200;
    SchemeColors Colors;
    ODListBox* List = nullptr;
    TODButton* Button(int id) const; // nullptr for an id that is not a button
    // The painted status line and clock as assistive tools read them.
    AccessibleReadout* StatusReadout() const { return m_statusReadout; }
    AccessibleReadout* ClockReadout() const { return m_clockReadout; }

    // ---- the window: set-up and clean-up (AuctionStats.cpp) ----
    // Run once after construction, before the window is shown: the session starts.
    void SetupWindow();
    // Run once while the window closes for good: the session shuts down.
    void CleanupWindow();
    // Closes the window without asking, once control is back in the event loop (for
    // operations that have asked "Quit lotsentry?" themselves).
    void PostCloseMessage();
    // "lotsentry", or "lotsentry - " and the user ID when it is longer than one character.
    static QString CaptionFor(const char* userId);

    // ---- the window: size and place (WindowGeometry.cpp) ----
    void CollapseWindow();
    void ExpandWindow();
    // Places the list at (5, 51), 490 wide and windowHeight - 56 high (0 when negative).
    void LayoutList(int windowHeight);
    void MinimiseWindow();
    // What ls.cfg keeps as VisibleRows: 0 rolled up, else the list rows that fit.
    int CurrentVisibleRows() const;

    // ---- the window: command table (CommandTable.cpp) ----
    // Routes a command id to its operation, the window's or the session's; notification
    // Control::DoubleClick of Control::AuctionList is the list's double-click. False when
    // the table has no entry.
    bool DispatchCommand(int id, int notification = 0);

    // ---- commands on the selected auction, handed to the session by item number ----
    // (ListCommands.cpp) The watched auction whose row is selected, or -1.
    int SelectedAuction() const;
    void UpdateSelectedAuction();
    void DeleteSelectedAuction();
    void CancelSelectedSnipe();
    // Command::AddAuction: the question opens at once; only the read waits for Busy.
    void AddAuctionCommand();
    // Command::PasteAuction: the clipboard's number (at most 20 characters, digits kept).
    void PasteAuction();
    // (DropAndPaste.cpp) Ctrl+V: every item in the clipboard's text or links.
    void PasteAuctions();
    // What another start of the program handed over (--add items, or --paste).
    void AddHandedOver(const QStringList& items, bool paste);
    // The items of a drop or a clipboard, of the configured site.
    static ItemReferences ReadItemReferences(const QMimeData& mime);

    // ---- commands: quit and About (QuitAndAbout.cpp) ----
    // Asks "Quit lotsentry?" at once, also while an operation runs: that operation waits
    // below the question. Yes stops every wait and closes the window once they have
    // unwound; No lets the operation go on.
    void ConfirmQuit();
    void ShowAboutBox();
    // ---- commands: mail and browser (MailAndBrowser.cpp) ----
    // The details window's click on a member: the session looks the address up, the mail
    // program opens.
    void EmailMember(const std::string& member);
    void OpenItemPage();
    // The item page of an auction in the browser, for OpenItemPage and the notifications' action.
    void OpenItemPageOf(const char* itemNumber);
    // ---- commands: the secondary windows (SecondaryWindows.cpp) ----
    void ShowDetails();
    void OpenSettings();
    void OpenAuctionViewer();
    void OpenSnipeViewer();
    // ---- commands: the bid dialog (BidCommands.cpp) ----
    // The bid dialog on the selected auction, one dialog at a time; an auction whose end
    // is not known yet is updated first.
    void OpenBidDialog();
    void OpenBidDialogOn(const std::string& itemNumber);
    // ---- commands: snipe groups (SnipeGroupCommands.cpp) ----
    // Asks for the selected prepared snipe's group and wanted count; the session applies it.
    void AssignSnipeGroup();

    // ---- drawing the rows (WatchListRows.cpp) ----
    // Each clock tick: the rows of the auctions in their last hour (ended ones included)
    // get their time left anew, in place; no request, no re-sort, selection kept.
    void RedrawCountdowns();
    // The row of Auctions[index] rebuilt in place, selection and scroll kept; false (and
    // nothing drawn) while the row shows another auction, until the next list redraw.
    bool RedrawRowInPlace(int index);
    // The list row of a record: number, price, time left, title, then the four codes.
    // The first code is the snipe group's digit, '0' for none.
    static std::string BuildRowText(const AuctionRecord& record, std::time_t clockOffset,
                                    int group = 0);

    // ---- drawing the clock (ClockTick.cpp) ----
    // The site's time of day, or "no sync".
    void DrawClock();
    QString ClockText() const { return m_clockText; }
    QColor ClockColor() const { return m_clockColor; }

    // ---- painting: colour schemes (ColorSchemes.cpp) ----
    void NextColorScheme();
    // Scheme 1 to 6; scheme 3 takes its system colours from the palette given.
    static SchemeColors SchemeFor(int index, const QPalette& system);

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
    // A link or text dragged from the browser adds its auctions (DropAndPaste.cpp).
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Rolled down, and the lowest a drag may make the window.
    static constexpr int kMinimumHeight = 69;
    void CreateControls();
    // The session's signals turned into drawing, boxes and the desktop (AuctionStats.cpp).
    void ConnectSession();
    // The rows (WatchListRows.cpp): every row anew, or one; the selection stays on its
    // auction (by item number) wherever it sorts now, and is cleared when it has left.
    void DrawRows();
    void DrawRow(int index);
    void SelectAfterDelete(int index);
    // The status box (StatusLine.cpp).
    void ShowStatus(const QString& text);
    void ShowActivityLight();
    void ShowStopButton(bool shown);
    void RepaintStatusBox();
    // Painting (MainWindowPaint.cpp, ColorSchemes.cpp).
    void ApplySchemeToControls();
    void PaintFrame(class QPainter& painter, int height) const;
    void PaintStatusBox(class QPainter& painter) const;
    void PaintTitles(class QPainter& painter) const;
    void PaintBottom(class QPainter& painter, int height) const;

    std::unique_ptr<WindowSessionHost> m_host;
    std::unique_ptr<WatchSession> m_session;
    std::map<int, TODButton*> m_buttons;
    AccessibleReadout* m_statusReadout = nullptr;
    AccessibleReadout* m_clockReadout = nullptr;
    bool m_askingQuit = false;
    bool m_inCloseEvent = false;
    // The add command's question is open.
    bool m_askingNumber = false;
    WindowDrag m_drag{kMinimumHeight};
    QString m_clockText;
    QColor m_clockColor;
    // The clock offset the rows' time left was last drawn with.
    std::time_t m_rowsOffset = 0;
};
