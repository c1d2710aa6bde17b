// The commands that found Busy held: they wait, with what they act on, and run in the
// order they were given once the running operation lets go. Two operations never talk
// to the site over the watch list at once, and no click is dropped for it.
#include "Termination.h"
#include "WatchSession.h"

#include <QMetaObject>

bool WatchSession::WaitForBusy(int kind, const std::string& item) {
    // A waiting command that is running now goes ahead of those still behind it.
    const bool queueAhead = !m_waiting.Empty() && !m_runningWaiting;
    if (!Busy && !queueAhead) {
        return false;
    }
    if (m_waiting.Add(kind, item)) {
        ShowStatusAgain();
    }
    if (!Busy) {
        PostWaitingRun(); // the ones ahead have not had their turn yet
    }
    return true;
}

void WatchSession::PostWaitingRun() {
    if (m_waiting.Empty() || m_runnerPosted) {
        return;
    }
    m_runnerPosted = true;
    // From the event loop: the operation that let go must have returned first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_runnerPosted = false;
            RunWaitingCommands();
        },
        Qt::QueuedConnection);
}

void WatchSession::RunWaitingCommands() {
    if (m_runningWaiting) {
        return; // the loop below goes on once the command in hand has run
    }
    m_runningWaiting = true;
    while (!Busy && !m_shutDown && !ProgramTerminationRequested()) {
        const std::optional<WaitingCommands::Entry> next = m_waiting.TakeNext();
        if (!next) {
            break;
        }
        ShowStatusAgain();
        RunWaiting(*next);
    }
    m_runningWaiting = false;
}

void WatchSession::RunWaiting(const WaitingCommands::Entry& entry) {
    switch (entry.kind) {
    case Command::AddAuction:
    case Command::PasteAuction:
        AddNumber(entry.item);
        break;
    case Command::UpdateAuction:
        UpdateAuctionAt(FindAuction(entry.item.c_str()));
        break;
    case Command::DeleteAuction:
        DeleteAuctionAt(FindAuction(entry.item.c_str()));
        break;
    case Command::DeleteAllAuctions:
        DeleteAllAuctions();
        break;
    case Command::CheckNewAuctions:
        CheckNewAuctions();
        break;
    case Command::SyncClock:
        SyncClock();
        break;
    case Command::ApplyAccount:
        if (m_waitingAccount) {
            const EnteredAccount account = *m_waitingAccount;
            m_waitingAccount.reset();
            ApplyAccount(account);
        }
        break;
    default:
        // The program's own (the bid dialog opened at once and waits for its page).
        emit WaitingCommandDue(entry.kind, entry.item);
        break;
    }
}
