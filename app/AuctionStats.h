#pragma once

#include "AuctionRecord.h"
#include "BidReplies.h"
#include "EnteredAccount.h"
#include "NotificationMemory.h"
#include "PageRead.h"
#include "PreparedSnipe.h"
#include "ProgramIds.h"
#include "ProgramSettings.h"
#include "SchemeColors.h"
#include "SiteTime.h"
#include "TimerBank.h"
#include "WakeGuard.h"
#include "WatchList.h"
#include "WindowDrag.h"

#include <QColor>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

class DesktopNotifier;
class SnipeEngine;
class WindowSnipeHost;
class ODListBox;
class QDBusConnection;
class SleepInhibitor;
class QPalette;
class QTimer;
class TGetHtml;
class TODButton;

// The main window: a frameless 500-pixel-wide window that owns the watch list and all
// shared state. Its operations are spread over one source file per concern; this class
// only gathers them, and state that one concern alone uses is held by a small class of
// that concern (TimerBank, WindowDrag, WakeGuard, NotificationMemory). The data members
// are public because those files, the secondary windows' hand-over and the tests all
// read them.
class AuctionStats final : public QWidget {
    Q_OBJECT
    // First, so that the references below are bound to constructed members.
    SiteTime m_siteTime;
    WatchList m_watchList;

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
    bool& ClockSynced = m_siteTime.synced; // the site clock (SiteTime)
    bool SnipePending = false;
    int VisibleRows = 0;
    // The watch list (WatchList), under its described names.
    int& AuctionCount = m_watchList.AuctionCount;
    int& EndedCount = m_watchList.EndedCount;
    int& BidItemCount = m_watchList.BidItemCount;
    std::time_t& ClockOffset = m_siteTime.offset;
    int SchemeIndex = 0;
    AuctionRecord (&Auctions)[MaxWatchedAuctions] = m_watchList.Auctions;
    AuctionRecord (&EndedAuctions)[EndedEntryLimit] = m_watchList.EndedAuctions;
    char UserId[66] = {};
    char (&BidItems)[BidItemLimit][30] = m_watchList.BidItems;
    char Password[30] = {};
    char StatusText[36] = {};
    int ExpandedHeight = 200;
    SchemeColors Colors;
    ProgramSettings Settings;

    WatchList& Watched() { return m_watchList; }
    const WatchList& Watched() const { return m_watchList; }

    // ---- controls (children of the window) ----
    ODListBox* List = nullptr;
    TODButton* Button(int id) const; // nullptr for an id that is not a button

    // ---- the window: set-up and clean-up (AuctionStats.cpp) ----
    // Run once after construction, before the window is shown.
    void SetupWindow();
    // Run once while the window closes for good.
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

    // ---- the window: command table (CommandTable.cpp) ----
    // Routes a command id to its operation; notification 2 of control 200 is the list's
    // double-click. False when the table has no entry.
    bool DispatchCommand(int id, int notification = 0);

    // ---- commands: quit and About (QuitAndAbout.cpp) ----
    void ConfirmQuit();
    // An operation that stopped for a quit request (its result 7) asks now: true when the
    // user quits (the window closes once control is back in the event loop); otherwise
    // the request is dropped.
    bool QuitAfterStop();
    void ShowAboutBox();
    void RequestStop();
    // ---- commands: mail and browser (MailAndBrowser.cpp) ----
    // 1 with the member's address in address (EmailAddressSize bytes), or -1.
    int LookUpEmail(const char* member, char* address);
    // The details window's click on a member: looks the address up and opens the mail program.
    void EmailMember(const std::string& member);
    void OpenItemPage(); // Command::OpenItemPage
    // The item page of an auction in the browser, for OpenItemPage and the notifications' action.
    void OpenItemPageOf(const char* itemNumber);
    // ---- commands: the account (Account.cpp) ----
    // The settings window's "keep": checks and applies the account; asks first when another
    // user ID would drop prepared snipes (No keeps account and list), and keeps a changed
    // password in the keyring.
    void ApplyAccount(const EnteredAccount& entered);
    bool HasPreparedSnipes() const;
    // ---- commands: the secondary windows (SecondaryWindows.cpp) ----
    void ShowDetails();       // 18
    void OpenSettings();      // 1100
    void OpenAuctionViewer(); // 610
    void OpenSnipeViewer();   // 611

    // ---- snipes: the bid dialog's hand-over (BidCommands.cpp) ----
    // Command 608: the bid dialog on the selected auction, one dialog at a time; an
    // auction whose end is not known yet is updated first.
    void OpenBidDialog();
    // The bid dialog's prepared snipe goes into its auction, found again by item number.
    // Nothing is stored, and the user is told why, when that auction is no longer watched
    // or its AcceptBid request would be too long to send.
    void StoreSnipe(const PreparedSnipe& snipe);
    // The bid dialog's Bid Now was taken: the auction joins the items bid on.
    void NoteBidPlaced(const std::string& itemNumber);

    // ---- snipes: the snipe engine's side of the window (Snipes.cpp) ----
    // The snipes themselves, from the trigger to the outcome, live in SnipeEngine; the
    // window forwards to it and shows what it reports.
    SnipeEngine& Snipes() { return *m_snipes; }
    // Command 609: CancelSnipe on the selected auction.
    void CancelSelectedSnipe();
    void CancelSnipe(int index);
    // Sends the prepared bid of Auctions[index] (its snipe data are gone from the record
    // before the request leaves) and returns at once; the reply, a resend after a lost
    // reply and the item-page check come later from the event loop, and SnipeSettled
    // writes the outcome. Nothing happens while the auction's AcceptBid is in flight.
    void ExecuteSnipe(int index);
    // The one place a sent snipe's outcome arrives (settled by the item page where the
    // reply did not tell): the desktop notification and the snipe log.
    void SnipeSettled(const AuctionRecord& snipe, AcceptOutcome outcome,
                      const std::string& logPath);
    // Whether an AcceptBid (or the check of its outcome) is still under way.
    bool SnipeInFlight(const char* itemNumber) const;
    int SnipesInFlight() const;
    // The program ends with snipes on their way: each is logged with what is known, the
    // unknown reason unless its reply already told.
    void SettleSnipesInFlight();
    void RecomputeSnipePending();
    // Appends to BidItems; false when it already holds 101 entries.
    bool AddBidItem(const char* itemNumber);
    // Timer 5's fallback trigger (SnipeEngine::FireDue). True when one fired.
    bool FireDueSnipe();
    // Site clock milliseconds left before the record's end (the clock's fraction included).
    std::int64_t MsLeft(const AuctionRecord& record) const;
    // The time left at which a snipe is sent (SnipeEngine::FireMsLeft).
    std::int64_t SnipeFireMsLeft() const;
    // The precise triggers, (re)armed from the current end times, offset and clock.
    void ArmSnipeTimers();
    // The armed trigger's interval as last set, or -1 when none is armed (tests).
    int ArmedSnipeIntervalMs(const char* itemNumber) const;
    // The precise trigger of an auction went off.
    void SnipeTimerFired(const std::string& itemNumber);

    // ---- snipes: the sleep guard (SleepGuard.cpp, its state in WakeGuard) ----
    // The resume watch's tick, and the syncs still owed after a resume.
    void WatchForResume();
    // The sleep inhibitor lock while a snipe is due (or firing), released when none is.
    void GuardSleep();
    // The bus for the sleep lock and the resume signal (the system bus unless a test
    // gives another); call before the first clock tick.
    void UseSleepBus(const QDBusConnection& bus);
    SleepInhibitor* SleepGuard() const;

    // ---- snipes: desktop notifications (Notifications.cpp) ----
    // The bus for the notifications (the session bus unless a test gives another) and the
    // time a call may wait for the service; call before the first notification.
    void UseNotificationBus(const QDBusConnection& bus, int callTimeoutMs = 25000);
    DesktopNotifier* Notifier();
    // A snipe's AcceptBid outcome (1 to 7), or its reply lost while the outcome is checked.
    void NotifySnipeSent(const AuctionRecord& snipe, AcceptOutcome outcome);
    void NotifySnipeReplyLost(const AuctionRecord& snipe);
    // The bid dialog's Bid Now: its outcome, or its reply lost while the page decides.
    void NotifyBidOutcome(const AuctionRecord& auction, const std::string& amount,
                          AcceptOutcome outcome);
    void NotifyBidReplyLost(const AuctionRecord& auction, const std::string& amount);
    // Every item page read: two failures in a row put a snipe at risk.
    void NoteItemPageResult(const char* itemNumber, PageRead result);
    // A successful read written back: the first ended page of an auction the user took
    // part in says whether it was won.
    void NoteAuctionRead(const AuctionRecord& auction);
    // A snipe stored now: its bid key ages from here.
    void NoteSnipeStored(const char* itemNumber);
    // When a scheduled snipe's key was obtained, kept in ls.cfg; 0 when unknown.
    void NoteKeyObtained(const char* itemNumber, std::time_t obtained);
    std::time_t KeyObtained(const AuctionRecord& auction) const;
    // Whether the desktop has been told how the auction ended, kept in ls.cfg.
    void NoteEndTold(const char* itemNumber, bool told);
    bool EndTold(const AuctionRecord& auction) const;
    // Each clock tick: the early warnings for the scheduled snipes, once per cause.
    void WarnOfSnipeRisks();
    // The minute update that rings the doorbell: "Almost over", once per auction.
    void NotifyAlmostOver();
    // Started or woken now: a snipe whose auction ended before this was missed, not late.
    void NoteAwake();

    // ---- watch list: adding and removing (WatchList.cpp) ----
    // Command 1120: ask for a number and add that auction.
    void AddAuctionCommand();
    // Checks the number (typed when prompt is set, else the first 10 characters of text),
    // fetches the item page and appends the auction; every refusal shows its message.
    void AddAuction(const char* text, bool prompt);
    void PasteAuction();
    // Removes Auctions[index] (written to the completed-auction log when it has ended);
    // the list control is left to the caller.
    void RemoveAuction(int index);
    void DeleteSelectedAuction();
    void DeleteAllAuctions();
    void ClearWatchList();
    // Stable: auctions with equal end times keep their order.
    void SortByEndTime();
    // The watched auction with this item number, or -1.
    int FindAuction(const char* itemNumber) const;
    // The watched auction whose row is selected, or -1.
    int SelectedAuction() const;

    // ---- watch list: reading (WatchListRead.cpp) ----
    // Reads record's item page into record. Callers pass a copy and write it back only
    // when it was Read.
    PageRead FetchAuction(AuctionRecord& record);
    void UpdateSelectedAuction();

    // ---- watch list: the rows (WatchListRows.cpp) ----
    void RefreshList();
    void RefreshRow(int index);
    // The list row of a record: number, price, time left, title, then the four codes.
    static std::string BuildRowText(const AuctionRecord& record, std::time_t clockOffset);

    // ---- watch list: the update passes (UpdatePasses.cpp) ----
    // The full pass (command 1130, start-up, tracking); report shows its failures.
    void UpdateAllAuctions(bool report);
    // The quiet pass of the update timer.
    void UpdateDueAuctions();

    // ---- watch list: tracking the user's own account (Tracking.cpp) ----
    // Result codes: 1 done (or nothing to do), -1 no user ID or no usable page,
    // -2 user ID too long or rejected by the site.
    int TrackBids();
    int TrackListings();
    void CheckNewAuctions(); // 1130

    // ---- clock: the timers and their handler (Scheduler.cpp, the timers in TimerBank) ----
    // One timer per number; a running timer started again restarts with the new period.
    void StartTimer(int number, int milliseconds);
    void KillTimer(int number);
    bool TimerRunning(int number) const;
    int TimerInterval(int number) const; // -1 when not running
    // The one timer handler; tests call it directly instead of waiting.
    void TimerTick(int number);
    void StartupCheck();  // timer 4
    void UpdateTimer();   // timer 1
    void TrackingTimer(); // timer 2

    // ---- clock: the clock tick and display (ClockTick.cpp) ----
    // Timer::Clock: the sleep guard, the resume watch, the snipe trigger and, when no
    // snipe fired, the clock.
    void ClockTick();
    // The site's time of day, or "no sync".
    void DrawClock();
    QString ClockText() const { return m_clockText; }
    QColor ClockColor() const { return m_clockColor; }

    // ---- clock: synchronisation with the site (ClockSync.cpp) ----
    // TimeShow on the secondary server; on any failure flag and offset keep their values.
    void SyncClock();
    // The site clock's offset in milliseconds: ClockOffset and the fraction the last sync
    // found (kept in memory only; a ClockOffset set elsewhere drops the fraction).
    std::int64_t ClockOffsetMs() const { return m_siteTime.OffsetMs(); }
    void SetClockOffsetMs(std::int64_t offsetMs) { m_siteTime.SetOffsetMs(offsetMs); }
    const SiteTime& SiteClock() const { return m_siteTime; }
    // The last sync's round trip to the secondary server and back (request sent to the
    // reply's first byte), averaged over its readings; 0 before the first sync.
    std::int64_t SyncRoundTripMs() const { return m_syncRoundTripMs; }

    // ---- persistence: the settings file (SettingsFile.cpp) ----
    // ls.cfg in the working directory; the password lives in the Secret Service.
    void LoadSettings();
    void SaveSettings();
    // What SaveSettings stores as VisibleRows: 0 rolled up, else the list rows that fit.
    int CurrentVisibleRows() const;
    // A password came from the store or an old file at load: clearing it must also
    // clear the stored copy, or it would come back at the next start.
    bool PasswordWasStored = false;
    // After Password has changed from previous: stores it in the keyring (or erases the
    // stored one when it was cleared), without waiting for the answer.
    void KeepPassword(const char* previous);
    // LoadSettings has run (SaveSettings writes nothing before).
    bool SettingsLoaded() const { return m_settingsLoaded; }
    // The keyring has not answered the read at start yet.
    bool PasswordReadPending() const { return m_passwordReadPending; }

    // ---- persistence: the completed-auction log (EndedLog.cpp) ----
    // Appends the entry of a removed, ended auction to this month's log at once, after
    // any that still wait because the file refused them.
    void LogEndedAuction(const AuctionRecord& record);
    // Appends the waiting copies to this month's log and clears them once written; a
    // file that cannot be written keeps them waiting for the next removal or the exit.
    void WriteEndedLog();

    // ---- painting: the status line (StatusLine.cpp) ----
    void SetStatus(int code, int total, bool listsFlag);
    void ShowActivity(bool on);
    bool ActivityShown() const { return m_activityOn; }
    // The status line's text for a code; the cleared line is 35 blanks.
    static QString StatusTextFor(int code, int total, bool listsFlag);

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

private:
    // ---- the window ----
    // Rolled down, and the lowest a drag may make the window.
    static constexpr int kMinimumHeight = 69;
    void CreateControls();
    std::map<int, TODButton*> m_buttons;
    bool m_quitConfirmed = false;
    bool m_inCloseEvent = false;
    bool m_cleanedUp = false;
    WindowDrag m_drag{kMinimumHeight};

    // ---- snipes ----
    // The engine and its view of the window (Snipes.cpp).
    friend class WindowSnipeHost;
    void ConnectSnipeEngine();
    void SnipeRecordChanged(const std::string& itemNumber);
    std::unique_ptr<WindowSnipeHost> m_snipeHost;
    std::unique_ptr<SnipeEngine> m_snipes;
    // The sleep lock, the resume watch and the syncs owed after a resume (SleepGuard.cpp).
    WakeGuard m_wakeGuard{this, [this] { NoteAwake(); }};
    // Desktop notifications (Notifications.cpp): the notifier and what it remembers.
    void Announce(const AuctionRecord& auction, bool almostOverSlot, const std::string& summary,
                  const std::string& body, bool urgent = false);
    DesktopNotifier* m_notifier = nullptr;
    NotificationMemory m_notificationMemory;

    // ---- watch list ----
    // Reading (WatchListRead.cpp): FetchAuction's reading, without the notifications'
    // bookkeeping.
    PageRead ReadItemPage(AuctionRecord& record);
    // The item-page rules for UserStatus, against UserId and BidItems.
    void ApplyUserStatus(AuctionRecord& record) const;
    // Writes a successful read (taken from before) back into the watched auction with
    // its item number; keeps what changed during the wait (snipe, bid). Its index, or -1.
    int StoreFetchedRecord(const AuctionRecord& before, const AuctionRecord& fetched);
    // Adding (WatchList.cpp): whether number occurs inside a watched item number.
    bool FindAuctionContaining(const char* number) const;
    // The rows (WatchListRows.cpp): whether a watched auction ends within half an hour.
    bool AnyAuctionEndsSoon() const;
    // The update passes (UpdatePasses.cpp): read before, ended more than an hour ago, and
    // the user wants such auctions gone.
    bool IsFinished(const AuctionRecord& record) const;
    void ShowStopButton(bool shown);
    // The first watched auction (in list order) that this pass has not read yet, or -1.
    int NextUnread(const std::set<std::string>& visited) const;

    // ---- clock ----
    // Timer 1's postponement: a scheduled snipe within a minute of its end (and not
    // long past it).
    bool SnipeDueSoon() const;
    TimerBank m_timers{this, [this](int number) { TimerTick(number); }};
    QString m_clockText;
    QColor m_clockColor;
    std::int64_t m_syncRoundTripMs = 0;

    // ---- persistence ----
    bool m_settingsLoaded = false;
    // False when ls.cfg exists but is no regular file or cannot be read: left alone.
    bool m_settingsFileUsable = true;
    bool m_passwordReadPending = false;
    // What the settings window was opened with, while the keyring read was pending.
    std::optional<std::string> m_passwordOffered;

    // ---- painting ----
    void ApplySchemeToControls();
    // The status-box interior, where the status text, clock and light are drawn.
    void RepaintStatusBox();
    void PaintFrame(class QPainter& painter, int height) const;
    void PaintStatusBox(class QPainter& painter) const;
    void PaintTitles(class QPainter& painter) const;
    void PaintBottom(class QPainter& painter, int height) const;
    bool m_activityOn = false;
};
