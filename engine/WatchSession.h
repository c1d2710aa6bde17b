#pragma once

// The watch session: everything lotsentry does, without a window. It owns the watch list,
// the account, the settings and the site clock, and runs the clock sync, the update
// passes, tracking, the snipes (through SnipeEngine), the snipe groups, the reads after
// an end, ls.cfg, the monthly logs and the decisions behind the desktop notifications.
// The main window (app/AuctionStats) is one view of it; lotsentryd runs it alone.
//
// Using it:
//   WatchSession session(dataFolder);      // ls.cfg and the logs live in dataFolder
//   session.SetHost(&host);                // questions, the password, ls.cfg's rows
//                                          // (optional: HeadlessHost answers No and keeps
//                                          // the password in memory; KeyringHost keeps it
//                                          // in the Secret Service)
//   session.UseSleepBus(...);              // optional: the awake locks' buses
//   connect(...signals below...);
//   session.Start();                       // reads ls.cfg, starts Timer::StartupCheck
//                                          // (sync, then the account's check) and
//                                          // Timer::Clock (every second)
//   ... commands: AddAuctions, AddItemTexts, AddNumber, DeleteAuctionCommand,
//       UpdateAuctionCommand, UpdateAllAuctions, CheckNewAuctions, SyncClockCommand,
//       PrepareSnipe (MakeBid, then StoreSnipe), StoreSnipe, CancelSnipeCommand,
//       SetSnipeGroup, ApplyAccount, NoteBidPlaced, LookUpEmail, RequestStop, Quit ...
//   State is read under the described names (Auctions, AuctionCount, ClockOffset,
//   ClockSynced, StatusText, Settings, ...), on the session's thread only.
//   session.Shutdown();                    // ls.cfg and the ended log written, snipes on
//                                          // their way logged; Quit() does it for a
//                                          // program without a window
//
// A command that talks to the site holds Busy; given while Busy is held it waits
// (WaitForBusy) and runs, in the order given, once Busy is free. Questions go to the host;
// what the user must be told comes out as ProblemToTell, in the order it happens.
//
// The clock offset comes from SyncClock alone (TimeShow on the secondary server, a few
// readings aimed at the site's change of second), lives in SiteClock() (core/SiteTime),
// is saved in ls.cfg, and every time left (rows, snipes, end reads) is SiteTime's.
#include "AuctionRecord.h"
#include "AwakeLocks.h"
#include "BusyScope.h"
#include "EnteredAccount.h"
#include "ItemReferences.h"
#include "NotificationMemory.h"
#include "PageRead.h"
#include "PreparedSnipe.h"
#include "ProgramIds.h"
#include "ProgramSettings.h"
#include "ResumeSyncs.h"
#include "SessionHost.h"
#include "SiteTime.h"
#include "SnipeEngine.h"
#include "SnipeGroups.h"
#include "TimerBank.h"
#include "WatchList.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class AsyncFetch;
class EndWatch;
class LogindAwakeLock;
class PortalAwakeLock;
class QDBusConnection;
class SleepWarning;
class SnipePreparation;
struct EndReading;
class SessionSnipeHost;

// A desktop notification the session has decided on; the program shows it (or not).
struct SessionNotice {
    enum class Slot { Auction, AlmostOver, Group };
    QString itemNumber;
    Slot slot = Slot::Auction;
    QString summary;
    QString body;
    bool urgent = false;
};

class WatchSession final : public QObject {
    Q_OBJECT
    // First, so that the references below are bound to constructed members.
    SiteTime m_siteTime;
    WatchList m_watchList;

public:
    // dataFolder holds ls.cfg and the monthly logs; empty: the working directory.
    explicit WatchSession(std::string dataFolder = {}, QObject* parent = nullptr);
    ~WatchSession() override;
    WatchSession(const WatchSession&) = delete;
    WatchSession& operator=(const WatchSession&) = delete;

    // ---- the program around it ----
    // Not owned; nullptr (the default) answers by itself (HeadlessHost).
    void SetHost(SessionHost* host);
    SessionHost& Host() const { return *m_host; }
    const std::string& DataFolder() const { return m_dataFolder; }
    // ls.cfg read, the start-up check (Timer::StartupCheck) and the clock tick
    // (Timer::Clock) started.
    void Start();
    // Timers stopped, ls.cfg and the ended log written, snipes on their way logged; once.
    void Shutdown();
    bool IsShutDown() const { return m_shutDown; }
    // For a program without a window: a quit the user has confirmed. Every wait stops;
    // once they have unwound the session shuts down and Finished is emitted.
    void Quit();
    // The window's quit has been confirmed (or a program is ending): an operation stopped
    // by it asks nothing more.
    void NoteQuitConfirmed() { m_quitConfirmed = true; }
    bool QuitConfirmed() const { return m_quitConfirmed; }

    // ---- the state, under its described names ----
    bool EndingSoon = false;
    bool StopRequested = false;
    bool CancelRequested = false;
    bool Busy = false;
    bool& ClockSynced = m_siteTime.synced;
    bool SnipePending = false;
    int VisibleRows = 0;
    int& AuctionCount = m_watchList.AuctionCount;
    int& EndedCount = m_watchList.EndedCount;
    int& BidItemCount = m_watchList.BidItemCount;
    std::time_t& ClockOffset = m_siteTime.offset;
    AuctionRecord (&Auctions)[MaxWatchedAuctions] = m_watchList.Auctions;
    AuctionRecord (&EndedAuctions)[EndedEntryLimit] = m_watchList.EndedAuctions;
    char UserId[66] = {};
    char (&BidItems)[BidItemLimit][30] = m_watchList.BidItems;
    char Password[30] = {};
    char StatusText[36] = {};
    ProgramSettings Settings;
    // A password came from the store or an old file at load: clearing it must also
    // clear the stored copy, or it would come back at the next start.
    bool PasswordWasStored = false;

    // ---- commands that wait for Busy (CommandWaits.cpp) ----
    // A command that needs Busy free calls this first: while another operation holds Busy
    // (or commands given earlier still wait) it joins the waiting commands, with the
    // auction or number it acts on, and true is returned; it runs once Busy is let go.
    bool WaitForBusy(int kind, const std::string& item = {});
    // Runs the waiting commands, oldest first, while Busy is free.
    void RunWaitingCommands();
    const WaitingCommands& Waiting() const { return m_waiting; }
    // Given to every BusyScope: a released hold lets the waiting commands run.
    const std::function<void()>* BusyReleased() const { return &m_busyReleased; }
    // A quit under way drops what still waits.
    void DropWaitingCommands() { m_waiting.Clear(); }

    // ---- the watch list: adding and removing (WatchListEdits.cpp) ----
    // A number typed at the add command's question: checked, then read and added.
    void AddTypedNumber(const std::string& number);
    // A number pasted (Command::PasteAuction): read and added when Busy is free.
    void AddPastedNumber(const std::string& number);
    // Checks the number (the first 10 characters of text), fetches the item page and
    // appends the auction; every refusal is told.
    void AddAuction(const char* text);
    // Reads the auction's item page and adds it, when Busy is free.
    void AddNumber(const std::string& number);
    // A number that is no item number or is already watched, told: true.
    bool RefuseNumber(const std::string& number);
    // Removes Auctions[index] (written to the completed-auction log when it has ended);
    // RowRemoved is the caller's to emit.
    void RemoveAuction(int index);
    // Command::DeleteAuction on the auction with this number, when Busy is free.
    void DeleteAuctionCommand(const std::string& itemNumber);
    void DeleteAuctionAt(int index);
    void DeleteAllAuctions();
    void ClearWatchList();
    // The watched auction with this item number, or -1.
    int FindAuction(const char* itemNumber) const;
    bool HasPreparedSnipes() const;

    // ---- the watch list: adding several at once (AddMany.cpp) ----
    // Adds every item found, one after another through the site; the ones watched
    // already, past the limit, unknown to the site or not items at all are told in one
    // message. Waits for a running operation instead of dropping the items.
    void AddAuctions(ItemReferences found);
    // Item numbers or links handed over from outside (--add, the bus, the daemon's API).
    void AddItemTexts(const QStringList& items);
    // The addresses whose item pages count as the site's: the browser host and the primary.
    static std::vector<std::string> SiteHosts();
    int WaitingAdds() const { return static_cast<int>(m_waitingAdds.size()); }

    // ---- the watch list: reading (WatchListRead.cpp) ----
    // Reads record's item page into record. Callers pass a copy and write it back only
    // when it was Read.
    PageRead FetchAuction(AuctionRecord& record);
    // Command::UpdateAuction on the auction with this number, when Busy is free.
    void UpdateAuctionCommand(const std::string& itemNumber);
    void UpdateAuctionAt(int index);

    // ---- the watch list: rows and order (ListRows.cpp) ----
    // Sorted by end time, EndingSoon taken again, ListChanged emitted.
    void RefreshList();
    // The row of Auctions[index] changed: RowChanged.
    void RefreshRow(int index);
    // Stable: auctions with equal end times keep their order.
    void SortByEndTime();
    // The auction's row has a new time left (or page) that nobody asked for: RowRedrawDue.
    void RedrawRowInPlace(int index);

    // ---- the watch list: the update passes (UpdatePasses.cpp) ----
    // The full pass (Command::CheckNewAuctions, start-up, tracking); report tells its failures.
    void UpdateAllAuctions(bool report);
    // The quiet pass of the update timer.
    void UpdateDueAuctions();
    void RequestStop() { StopRequested = true; }

    // ---- the watch list: tracking the user's own account (Tracking.cpp) ----
    // Result codes: 1 done (or nothing to do), -1 no user ID or no usable page,
    // -2 user ID too long or rejected by the site.
    int TrackBids();
    int TrackListings();
    void CheckNewAuctions();

    // ---- the timers and their one handler (Scheduler.cpp) ----
    // One timer per number; a running timer started again restarts with the new period.
    void StartTimer(int number, int milliseconds);
    void KillTimer(int number);
    bool TimerRunning(int number) const;
    int TimerInterval(int number) const; // -1 when not running
    // The one timer handler; tests call it directly instead of waiting.
    void TimerTick(int number);
    void StartupCheck();
    void UpdateTimer();
    void TrackingTimer();
    // Timer::Clock: the awake locks, the resume syncs, the early warnings, the snipe
    // trigger and the reads after an end (ClockTick.cpp); ClockTicked follows.
    void ClockTick();

    // ---- the site clock (ClockSync.cpp) ----
    // TimeShow on the secondary server; on any failure flag and offset keep their values.
    // Busy is held for each reading, not for the pauses between them.
    void SyncClock();
    // Command::SyncClock: a sync already running is enough; a busy program makes it wait.
    void SyncClockCommand();
    bool SyncRunning() const { return m_syncRunning; }
    std::int64_t ClockOffsetMs() const { return m_siteTime.OffsetMs(); }
    void SetClockOffsetMs(std::int64_t offsetMs) { m_siteTime.SetOffsetMs(offsetMs); }
    const SiteTime& SiteClock() const { return m_siteTime; }
    // The last sync's round trip to the secondary server and back, averaged over its
    // readings; 0 before the first sync.
    std::int64_t SyncRoundTripMs() const { return m_syncRoundTripMs; }
    // How wide the last sync's range for the offset was (0 before one).
    std::int64_t SyncWidthMs() const { return m_syncWidthMs; }
    // Site clock milliseconds left before the record's end (the clock's fraction included).
    std::int64_t MsLeft(const AuctionRecord& record) const;

    // ---- the status line (StatusText.cpp) ----
    // Stored in StatusText and reported with StatusChanged; while commands wait, the line
    // says so.
    void SetStatus(int code, int total, bool listsFlag);
    // The status line's text for a code; the cleared line is 35 blanks.
    static QString StatusTextFor(int code, int total, bool listsFlag);
    void ShowActivity(bool on);
    bool ActivityShown() const { return m_activityOn; }

    // ---- the account (Account.cpp) ----
    // The settings window's "keep": checks and applies the account; asks first when another
    // user ID would drop prepared snipes (No keeps account and list), and keeps a changed
    // password.
    void ApplyAccount(const EnteredAccount& entered);
    // What the settings window was opened with while the keyring read was pending.
    void NotePasswordOffered(const std::string& shown) { m_passwordOffered = shown; }
    // After Password has changed from previous: stores it (or erases the stored one when
    // it was cleared), without waiting for the answer.
    void KeepPassword(const char* previous);
    bool PasswordReadPending() const { return m_passwordReadPending; }
    // 1 with the member's address in address (EmailAddressSize bytes), or -1 (told why).
    int LookUpEmail(const char* member, char* address);

    // ---- snipes (Snipes.cpp, SnipeStore.cpp; the engine is SnipeEngine) ----
    SnipeEngine& Engine() { return *m_snipes; }
    // The bid dialog's prepared snipe goes into its auction, found again by item number.
    // Nothing is stored, and the user is told why, when that auction is no longer watched
    // or its AcceptBid request would be too long to send.
    void StoreSnipe(const PreparedSnipe& snipe);
    // For a program without the bid dialog: asks the site for the bid key (MakeBid) of
    // the amount and quantity, and stores the snipe once it is in. done gets nullopt once
    // the snipe is stored, or the words of the refusal; it never waits.
    using SnipePrepared = std::function<void(const std::optional<QString>& refusal)>;
    void PrepareSnipe(const std::string& itemNumber, const std::string& amount,
                      const std::string& quantity, SnipePrepared done);
    // A bid needs the auction's page read first while its end is not known yet. True
    // when that read has to wait for Busy (Command::OpenBidDialog waits, with the item).
    bool ReadForBidWaits(int index);
    // That read, when it is needed: the auction's index then, or -1 when it has left the
    // list or its end is still not known (the read has told why).
    int ReadForBid(const std::string& itemNumber);
    // Bid Now was taken: the auction joins the items bid on.
    void NoteBidPlaced(const std::string& itemNumber);
    // Command::CancelSnipe: a prepared snipe also leaves its group.
    void CancelSnipeCommand(const std::string& itemNumber);
    void CancelSnipe(int index);
    // Sends the prepared bid of Auctions[index] and returns at once; SnipeSettled writes
    // the outcome. Nothing happens while the auction's AcceptBid is in flight.
    void ExecuteSnipe(int index);
    // The one place a sent snipe's outcome arrives: the notification and the snipe log.
    void SnipeSettled(const AuctionRecord& snipe, AcceptOutcome outcome,
                      const std::string& logPath);
    bool SnipeInFlight(const char* itemNumber) const;
    int SnipesInFlight() const;
    void SettleSnipesInFlight();
    void RecomputeSnipePending();
    // Appends to BidItems; false when it already holds 101 entries.
    bool AddBidItem(const char* itemNumber);
    // The time left at which a snipe is sent (SnipeEngine::FireMsLeft).
    std::int64_t SnipeFireMsLeft() const;
    void ArmSnipeTimers();
    int ArmedSnipeIntervalMs(const char* itemNumber) const;
    void SnipeTimerFired(const std::string& itemNumber);

    // ---- snipe groups (SnipeGroupMembers.cpp, SnipeGroupRule.cpp; the rule in SnipeGroups) ----
    const SnipeGroups& Groups() const { return m_groups; }
    // The group (1 to 9, 0 leaves it) and its wanted count (0: as the group has it) for
    // the auction's snipe; refusals told. True when it joined or left.
    bool SetSnipeGroup(const std::string& itemNumber, int group, int wanted);
    void WarnOfCloseEndings(const std::string& itemNumber);
    void LeaveSnipeGroup(const std::string& itemNumber);
    void CancelForGroup(int group, const std::string& wonItem,
                        const std::vector<std::string>& items);
    std::string FirstWon(int group) const;
    AuctionRecord WatchedOrNamed(const std::string& itemNumber) const;
    QString GroupLineOf(const char* itemNumber) const;
    SnipeGateAnswer GroupGateFor(const AuctionRecord& snipe);
    void GroupSnipeDropped(const AuctionRecord& snipe, const std::string& reason);
    void GroupSnipeSettled(const char* itemNumber, int outcome);
    void GroupMemberRead(const AuctionRecord& auction, bool pageShowsEnd);
    void RetryHeldGroupSnipes();
    void FollowOpenGroupMembers();
    void ReadEndPromptly(const std::string& itemNumber);
    static constexpr std::int64_t GroupEndReadAfterMs = 100;
    int GroupEndReadsInFlight() const { return static_cast<int>(m_groupEndReads.size()); }

    // ---- the read right after the end (AuctionEnds.cpp) ----
    void FollowEnd(const char* itemNumber);
    EndWatch* EndWatcher();

    // ---- keeping awake (AwakeReasons.cpp; the locks in AwakeLocks) ----
    // What keeps the computer awake: a snipe firing, or one due within window seconds.
    std::optional<QString> AwakeReason(std::time_t window) const;
    // The awake locks held for the reasons of now, let go when there are none.
    void GuardSleep();
    // logind's bus for the sleep and lid locks and the resume signal (the system bus
    // unless given; tests give private ones), and the portal's bus (the session bus).
    void UseSleepBus(const QDBusConnection& bus);
    void UseAwakeBuses(const QDBusConnection& system, const QDBusConnection& session);
    LogindAwakeLock* SleepLock() const;
    LogindAwakeLock* LidLock() const;
    PortalAwakeLock* PortalLock() const;

    // ---- desktop notifications: what to tell, and when (Notifications.cpp) ----
    void NotifySnipeSent(const AuctionRecord& snipe, AcceptOutcome outcome);
    void NotifySnipeReplyLost(const AuctionRecord& snipe);
    void NotifyBidOutcome(const AuctionRecord& auction, const std::string& amount,
                          AcceptOutcome outcome);
    void NotifyBidReplyLost(const AuctionRecord& auction, const std::string& amount);
    void NoteItemPageResult(const char* itemNumber, PageRead result);
    void NoteAuctionRead(const AuctionRecord& auction, bool pageShowsEnd = false);
    void NoteSnipeStored(const char* itemNumber);
    void NoteKeyObtained(const char* itemNumber, std::time_t obtained);
    std::time_t KeyObtained(const AuctionRecord& auction) const;
    void NoteEndTold(const char* itemNumber, bool told);
    bool EndTold(const AuctionRecord& auction) const;
    void WarnOfSnipeRisks();
    void NotifyAlmostOver();
    // Started or woken now: a snipe whose auction ended before this was missed, not late.
    void NoteAwake();

    // ---- outcomes told (Outcomes.cpp) ----
    // Each clock tick with the clock synchronised: a prepared snipe whose end passed while
    // lotsentry was not running, the computer slept or the clock was not synchronised is
    // marked with its reason (once) and logged, and all of them told in one notification.
    void TellMissedSnipes();
    // The reason of a watched auction, its row redrawn.
    void SetOutcome(const char* itemNumber, const ::SnipeOutcome& outcome);
    // The snipe log's entry for the auction's reason.
    void LogOutcome(const AuctionRecord& auction);
    // The warning before a sleep with snipes due (the delay lock on the sleep bus).
    SleepWarning* SleepWarner();

    // ---- ls.cfg and the monthly logs (SettingsFile.cpp, EndedLog.cpp) ----
    void LoadSettings();
    void SaveSettings();
    bool SettingsLoaded() const { return m_settingsLoaded; }
    // ls.cfg's path, and a monthly log's ("snipe" or "ended", this month).
    std::string SettingsPath() const;
    std::string SnipeLogPath() const;
    void LogEndedAuction(const AuctionRecord& record);
    void WriteEndedLog();

    // ---- stopping for the user ----
    // An operation that stopped for a quit request (its result 7) asks now, unless the
    // quit is already under way: true when the user quits (QuitWanted follows).
    bool QuitAfterStop();

signals:
    // The list was re-sorted or changed in length: draw every row anew.
    void ListChanged();
    // The row of Auctions[index] changed: draw it anew (a command's own result).
    void RowChanged(int index);
    // The row's time left or page changed on its own: redraw it in place, selection kept.
    void RowRedrawDue(int index);
    // Auctions[index] left the list (the rows below moved up).
    void RowRemoved(int index);
    // The user's delete took Auctions[index] out (after RowRemoved): where to select now.
    void AuctionDeleted(int index);
    void StatusChanged(const QString& text);
    void ActivityChanged(bool on);
    // A pass or batch that the Stop command can end has begun (true) or ended.
    void StopAvailable(bool available);
    // After each clock tick; snipeFired: a snipe went out in it.
    void ClockTicked(bool snipeFired);
    // What the user must be told, in the order it happens (a message box in the window).
    void ProblemToTell(const QString& text, const QString& title, bool information);
    void SnipeOutcome(const AuctionRecord& snipe, AcceptOutcome outcome);
    void NotificationDue(const SessionNotice& notice);
    // The minute update found an auction almost over and the doorbell is wanted.
    void DoorbellDue();
    // The user ID changed (the window's caption).
    void AccountChanged();
    // The user asked to quit when an operation stopped.
    void QuitWanted();
    // A command the program itself owns (the bid dialog) had waited for Busy: its turn.
    void WaitingCommandDue(int kind, const std::string& item);
    // Quit has shut the session down.
    void Finished();

private:
    void Tell(const QString& text, const QString& title = QStringLiteral("lotsentry"),
              bool information = false);
    void Announce(const AuctionRecord& auction, bool almostOverSlot, const std::string& summary,
                  const std::string& body, bool urgent = false);
    void AnnounceGroup(const AuctionRecord& won, const std::string& summary,
                       const std::string& body);
    void ConnectSnipeEngine();
    void SnipeRecordChanged(const std::string& itemNumber);
    void EndPageRead(const std::string& itemNumber, const EndReading& reading);
    void RunWaiting(const WaitingCommands::Entry& entry);
    void PostWaitingRun();
    void ShowStatusAgain();
    PageRead ReadItemPage(AuctionRecord& record);
    void ApplyUserStatus(AuctionRecord& record) const;
    int StoreFetchedRecord(const AuctionRecord& before, const AuctionRecord& fetched,
                           bool tellEnd = true);
    void AddWaitingAuctions();
    bool AddSeveral(const ItemReferences& found);
    bool FindAuctionContaining(const char* number) const;
    bool AnyAuctionEndsSoon() const;
    bool IsFinished(const AuctionRecord& record) const;
    int NextUnread(const std::set<std::string>& visited) const;
    bool SnipeDueSoon() const;
    void FinishQuit();
    friend class SessionSnipeHost;

    std::string m_dataFolder;
    HeadlessHost m_headless;
    SessionHost* m_host = &m_headless;
    bool m_shutDown = false;
    bool m_quitConfirmed = false;

    std::unique_ptr<SessionSnipeHost> m_snipeHost;
    std::unique_ptr<SnipeEngine> m_snipes;
    std::map<std::string, std::shared_ptr<SnipePreparation>> m_preparations;
    SnipeGroups m_groups;
    std::set<std::string> m_groupEndReadsTried;
    std::map<std::string, std::shared_ptr<AsyncFetch>> m_groupEndReads;
    EndWatch* m_endWatch = nullptr;
    NotificationMemory m_notificationMemory;
    // The resume watch and the syncs owed after a resume; the awake locks.
    ResumeSyncs m_resumeSyncs{this, [this] { NoteAwake(); }};
    AwakeLocks m_awakeLocks{this};
    // The delay lock and the words before a sleep with snipes due (Outcomes.cpp).
    SleepWarning* m_sleepWarning = nullptr;
    void MakeSleepWarning(const QDBusConnection& bus);

    WaitingCommands m_waiting;
    std::optional<EnteredAccount> m_waitingAccount;
    std::function<void()> m_busyReleased;
    bool m_runnerPosted = false;
    bool m_runningWaiting = false;

    std::vector<ItemReferences> m_waitingAdds;
    bool m_addRetryArmed = false;

    TimerBank m_timers{this, [this](int number) { TimerTick(number); }};
    bool m_syncRunning = false;
    std::int64_t m_syncRoundTripMs = 0;
    std::int64_t m_syncWidthMs = 0;

    bool m_settingsLoaded = false;
    bool m_settingsFileUsable = true;
    bool m_passwordReadPending = false;
    std::optional<std::string> m_passwordOffered;

    bool m_activityOn = false;
    struct StatusCall {
        int code = 0;
        int total = 0;
        bool listsFlag = false;
    };
    StatusCall m_statusCall;
};
