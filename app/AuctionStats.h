#pragma once

#include "AuctionRecord.h"
#include "AwakeLocks.h"
#include "BidReplies.h"
#include "BusyScope.h"
#include "EnteredAccount.h"
#include "ItemReferences.h"
#include "NotificationMemory.h"
#include "PageRead.h"
#include "PreparedSnipe.h"
#include "ProgramIds.h"
#include "ProgramSettings.h"
#include "ResumeSyncs.h"
#include "SchemeColors.h"
#include "SiteTime.h"
#include "SnipeEngine.h"
#include "SnipeGroups.h"
#include "TimerBank.h"
#include "WatchList.h"
#include "WindowDrag.h"

#include <QColor>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class AccessibleReadout;
class DesktopNotifier;
class EndWatch;
struct EndReading;
class SnipeEngine;
class WindowSnipeHost;
class ODListBox;
class LogindAwakeLock;
class PortalAwakeLock;
class QDBusConnection;
class QMimeData;
class QPalette;
class QTimer;
class TGetHtml;
class TODButton;

// The main window: a frameless 500-pixel-wide window that owns the watch list and all
// shared state. Its operations are spread over one source file per concern; this class
// only gathers them, and state that one concern alone uses is held by a small class of
// that concern (TimerBank, WindowDrag, ResumeSyncs, NotificationMemory). The data members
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
    // The painted status line and clock as assistive tools read them.
    AccessibleReadout* StatusReadout() const { return m_statusReadout; }
    AccessibleReadout* ClockReadout() const { return m_clockReadout; }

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

    // ---- the window: commands that wait for Busy (CommandWaits.cpp) ----
    // A command that needs Busy free calls this first: while another operation holds Busy
    // (or commands given earlier still wait) it joins the waiting commands, with the
    // auction or number it acts on, and true is returned; it runs once Busy is let go.
    bool WaitForBusy(int kind, const std::string& item = {});
    // Runs the waiting commands, oldest first, while Busy is free.
    void RunWaitingCommands();
    const WaitingCommands& Waiting() const { return m_waiting; }
    // Given to the window's BusyScopes: a released hold lets the waiting commands run.
    const std::function<void()>* BusyReleased() const { return &m_busyReleased; }

    // ---- commands: quit and About (QuitAndAbout.cpp) ----
    // Asks "Quit lotsentry?" at once, also while an operation runs: that operation waits
    // below the question. Yes stops every wait and closes the window once they have
    // unwound; No lets the operation go on.
    void ConfirmQuit();
    // An operation that stopped for a quit request (its result 7) asks now, unless the quit
    // is already under way: true when the user quits (the window closes once control is
    // back in the event loop); otherwise the request is dropped.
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
    // The bid dialog on the watched auction with this number; an auction whose end is not
    // known yet is updated first.
    void OpenBidDialogOn(const std::string& itemNumber);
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

    // ---- snipes: groups, win N of several (SnipeGroupCommands.cpp, the rule in SnipeGroups) ----
    const SnipeGroups& Groups() const { return m_groups; }
    // Command::SnipeGroup: asks for the selected prepared snipe's group and the group's
    // wanted count (empty: out of its group), and says at once when members end too close
    // together for one to wait for the other.
    void AssignSnipeGroup();
    void WarnOfCloseEndings(const std::string& itemNumber);
    // The user's cancelling or the auction's removal takes it out of its group.
    void LeaveSnipeGroup(const std::string& itemNumber);
    // The group is complete: each of items loses its key unsent, with a snipe log entry,
    // and one notification names the won auction and them.
    void CancelForGroup(int group, const std::string& wonItem,
                        const std::vector<std::string>& items);
    // The group's first member read as won ("" for none), and a watched auction's record
    // or one that holds just the number.
    std::string FirstWon(int group) const;
    AuctionRecord WatchedOrNamed(const std::string& itemNumber) const;
    // The details window's group line; empty for an auction in no group.
    QString GroupLineOf(const char* itemNumber) const;
    // (SnipeGroupRule.cpp) The engine's gate, just before a snipe goes out: a member
    // fires, waits while an earlier member's win is still possible and it can be sent with
    // 2 s left, or is dropped with the snipe log's line as the reason.
    SnipeGateAnswer GroupGateFor(const AuctionRecord& snipe);
    // The engine dropped a member's snipe: logged and told.
    void GroupSnipeDropped(const AuctionRecord& snipe, const std::string& reason);
    // A member's settled AcceptBid outcome (1 to 7), and any read of a member's item page:
    // a page that shows the end counts once, and a win that completes the group cancels
    // the rest.
    void GroupSnipeSettled(const char* itemNumber, int outcome);
    // pageShowsEnd: the read right after the end found the page showing it.
    void GroupMemberRead(const AuctionRecord& auction, bool pageShowsEnd);
    // Members held back at their moment are asked again now that an outcome came in.
    void RetryHeldGroupSnipes();
    // Members whose snipe went out and whose end is not read yet have their page read
    // right after their end (at once when it has passed).
    void FollowOpenGroupMembers();
    // For a held member: the page of the member it waits for, read once as soon as that
    // one has ended (GroupEndReadAfterMs on the site clock), without the end watch's
    // grace second, which the held member may not have left.
    void ReadEndPromptly(const std::string& itemNumber);
    static constexpr std::int64_t GroupEndReadAfterMs = 100;
    int GroupEndReadsInFlight() const { return static_cast<int>(m_groupEndReads.size()); }

    // ---- snipes: the read right after the end (AuctionEnds.cpp) ----
    // An auction the user sniped or bid on in this session: its item page is read a
    // moment after its end on the site clock, and its row, its ended state and the won
    // or lost notification come from that read.
    void FollowEnd(const char* itemNumber);
    // The watch behind it, made at the first follow; the clock tick drives it.
    EndWatch* EndWatcher();

    // ---- snipes: awake for a due snipe (AwakeAndResume.cpp, engine/AwakeLocks) ----
    // The resume watch's tick, and the syncs still owed after a resume.
    void WatchForResume();
    // The awake locks while a snipe is due (or firing), released when none is.
    void GuardSleep();
    // logind's bus for the sleep and lid locks and the resume signal (the system bus
    // unless a test gives another); call before the first clock tick.
    void UseSleepBus(const QDBusConnection& bus);
    // logind's bus for the locks and the portal's bus (tests give private ones).
    void UseAwakeBuses(const QDBusConnection& system, const QDBusConnection& session);
    LogindAwakeLock* SleepLock() const;
    LogindAwakeLock* LidLock() const;
    PortalAwakeLock* PortalLock() const;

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
    // part in says whether it was won. An ended page counts as ended whatever our clock says.
    void NoteAuctionRead(const AuctionRecord& auction, bool pageShowsEnd = false);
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
    // Command 1120: ask for a number and add that auction. The question opens at once;
    // only the read of the item page waits for Busy.
    void AddAuctionCommand();
    // A number typed at the add command's question: checked, then read and added.
    void AddTypedNumber(const std::string& number);
    // Checks the number (typed when prompt is set, else the first 10 characters of text),
    // fetches the item page and appends the auction; every refusal shows its message.
    void AddAuction(const char* text, bool prompt);
    void PasteAuction();
    // Reads the auction's item page and adds it (AddAuction without the question), when
    // Busy is free.
    void AddNumber(const std::string& number);

    // ---- watch list: adding several at once (AddMany.cpp) ----
    // Adds every item found, one after another through the site; the ones watched
    // already, past the limit, unknown to the site or not items at all are told in one
    // message. Waits for a running operation instead of dropping the items.
    void AddAuctions(ItemReferences found);
    // What another start of the program handed over (--add items, or --paste).
    void AddHandedOver(const QStringList& items, bool paste);
    // Ctrl+V: every item in the clipboard's text or links.
    void PasteAuctions();
    // The items of a drop or a clipboard, of the configured site.
    static ItemReferences ReadItemReferences(const QMimeData& mime);
    // The addresses whose item pages count as the site's: the browser host and the primary.
    static std::vector<std::string> SiteHosts();
    // Batches handed over and not yet added.
    int WaitingAdds() const { return static_cast<int>(m_waitingAdds.size()); }
    // Removes Auctions[index] (written to the completed-auction log when it has ended);
    // the list control is left to the caller.
    void RemoveAuction(int index);
    void DeleteSelectedAuction();
    void DeleteAuctionAt(int index);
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
    // The update of one auction, when Busy is free.
    void UpdateAuctionAt(int index);

    // ---- watch list: the rows (WatchListRows.cpp) ----
    void RefreshList();
    void RefreshRow(int index);
    // Each clock tick: the rows of the auctions in their last hour (ended ones included)
    // get their time left anew, in place; no request, no re-sort, selection kept.
    void RedrawCountdowns();
    // The row of Auctions[index] rebuilt in place, selection and scroll kept; false (and
    // nothing drawn) while the row shows another auction, until the next RefreshList.
    bool RedrawRowInPlace(int index);
    // The list row of a record: number, price, time left, title, then the four codes.
    // The first code is the snipe group's digit, '0' for none.
    static std::string BuildRowText(const AuctionRecord& record, std::time_t clockOffset,
                                    int group = 0);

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
    // Busy is held for each reading, not for the pauses between them.
    void SyncClock();
    // Command::SyncClock: a sync already running is enough; a busy program makes it wait.
    void SyncClockCommand();
    bool SyncRunning() const { return m_syncRunning; }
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
    // A link or text dragged from the browser adds its auctions (AddMany.cpp).
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // ---- the window ----
    // Rolled down, and the lowest a drag may make the window.
    static constexpr int kMinimumHeight = 69;
    void CreateControls();
    std::map<int, TODButton*> m_buttons;
    AccessibleReadout* m_statusReadout = nullptr;
    AccessibleReadout* m_clockReadout = nullptr;
    bool m_quitConfirmed = false;
    bool m_askingQuit = false;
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
    // The snipe groups (SnipeGroupCommands.cpp), kept in ls.cfg, and the prompt end reads
    // for held members (SnipeGroupRule.cpp).
    SnipeGroups m_groups;
    std::set<std::string> m_groupEndReadsTried;
    std::map<std::string, std::shared_ptr<class AsyncFetch>> m_groupEndReads;
    // The read after the end (AuctionEnds.cpp).
    void EndPageRead(const std::string& itemNumber, const EndReading& reading);
    EndWatch* m_endWatch = nullptr;
    // The resume watch and the syncs owed after a resume (AwakeAndResume.cpp).
    ResumeSyncs m_resumeSyncs{this, [this] { NoteAwake(); }};
    // What keeps the computer awake (AwakeAndResume.cpp): a snipe firing, or one due
    // within window seconds; nullopt when none.
    std::optional<QString> AwakeReason(std::time_t window) const;
    AwakeLocks m_awakeLocks{this};
    // Desktop notifications (Notifications.cpp): the notifier and what it remembers.
    void Announce(const AuctionRecord& auction, bool almostOverSlot, const std::string& summary,
                  const std::string& body, bool urgent = false);
    // A completed snipe group, told beside the won auction's own notification.
    void AnnounceGroup(const AuctionRecord& won, const std::string& summary,
                       const std::string& body);
    DesktopNotifier* m_notifier = nullptr;
    NotificationMemory m_notificationMemory;

    // ---- commands that wait for Busy ----
    void RunWaiting(const WaitingCommands::Entry& entry);
    // Busy was let go: the waiting commands run from the event loop.
    void PostWaitingRun();
    WaitingCommands m_waiting;
    // The account entered while Busy was held, applied when its turn comes.
    std::optional<EnteredAccount> m_waitingAccount;
    std::function<void()> m_busyReleased;
    bool m_runnerPosted = false;
    bool m_runningWaiting = false;

    // ---- watch list ----
    // The add command's question is open.
    bool m_askingNumber = false;
    // Reading (WatchListRead.cpp): FetchAuction's reading, without the notifications'
    // bookkeeping.
    PageRead ReadItemPage(AuctionRecord& record);
    // The item-page rules for UserStatus, against UserId and BidItems.
    void ApplyUserStatus(AuctionRecord& record) const;
    // Writes a successful read (taken from before) back into the watched auction with
    // its item number; keeps what changed during the wait (snipe, bid). Its index, or -1.
    // tellEnd: the won or lost notice may come from this read.
    int StoreFetchedRecord(const AuctionRecord& before, const AuctionRecord& fetched,
                           bool tellEnd = true);
    // Adding several (AddMany.cpp): false when the user quit on the way.
    void AddWaitingAuctions();
    bool AddSeveral(const ItemReferences& found);
    std::vector<ItemReferences> m_waitingAdds;
    bool m_addRetryArmed = false;
    // Adding (WatchList.cpp): whether number occurs inside a watched item number.
    bool FindAuctionContaining(const char* number) const;
    // A number that is no item number or is already watched, told: true.
    bool RefuseNumber(const std::string& number);
    // The rows (WatchListRows.cpp): whether a watched auction ends within half an hour.
    bool AnyAuctionEndsSoon() const;
    // The clock offset the rows' time left was last drawn with.
    std::time_t m_rowsOffset = 0;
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
    bool m_syncRunning = false;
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
    // The last SetStatus, shown again once no command waits.
    struct StatusCall {
        int code = 0;
        int total = 0;
        bool listsFlag = false;
    };
    StatusCall m_statusCall;
    void ShowStatusAgain();
};
