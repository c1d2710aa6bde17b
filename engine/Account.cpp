// The account from the settings window: user ID and password, checked and applied.
#include "BusyScope.h"
#include "WatchSession.h"

#include <cstring>
#include <string.h>

namespace {

// Shorter than 2 characters or with a space: refused by the settings check.
bool IsUnusableAccountText(const char* text) {
    return std::strlen(text) < 2 || std::strchr(text, ' ') != nullptr;
}

} // namespace

void WatchSession::ApplyAccount(const EnteredAccount& entered) {
    // While another operation runs, the latest account entered waits for its turn.
    if (WaitForBusy(Command::ApplyAccount)) {
        m_waitingAccount = entered;
        return;
    }
    BusyScope busy(Busy, &m_busyReleased);
    if (!busy.Taken()) {
        return;
    }
    char enteredUserId[sizeof UserId] = {};
    char enteredPassword[sizeof Password] = {};
    CopyField(enteredUserId, entered.userId);
    CopyField(enteredPassword, entered.password);
    // The settings window opened before the keyring answered showed no password; left
    // as shown, it must not replace (or erase) the one that has arrived since.
    if (m_passwordOffered && std::strcmp(enteredPassword, m_passwordOffered->c_str()) == 0) {
        CopyField(enteredPassword, Password);
    }
    m_passwordOffered.reset();
    const bool nobody = enteredUserId[0] == '\0';
    if (!nobody && IsUnusableAccountText(enteredUserId)) {
        Tell(QStringLiteral("Invalid user ID."));
        CopyField(enteredUserId, UserId);
    }
    if (enteredPassword[0] != '\0' && IsUnusableAccountText(enteredPassword)) {
        Tell(QStringLiteral("Invalid password"));
        CopyField(enteredPassword, Password);
    }
    const bool userChanges = std::strcmp(enteredUserId, UserId) != 0;
    // Another account's auctions are not carried over: the list is emptied, and prepared
    // snipes are not dropped without asking.
    if (userChanges && std::strlen(enteredUserId) >= 2 && HasPreparedSnipes() &&
        !m_host->Ask(QStringLiteral("Changing the user ID empties the watch list and "
                                    "cancels its prepared snipes.\nChange the user ID?"),
                     QStringLiteral("lotsentry"))) {
        explicit_bzero(enteredPassword, sizeof enteredPassword);
        return;
    }
    char previous[sizeof Password] = {};
    CopyField(previous, Password);
    CopyField(Password, enteredPassword);
    KeepPassword(previous);
    // The copies of the typed and the former password are no longer needed.
    explicit_bzero(previous, sizeof previous);
    explicit_bzero(enteredPassword, sizeof enteredPassword);
    if (userChanges) {
        CopyField(UserId, enteredUserId);
        if (std::strlen(UserId) >= 2) {
            ClearWatchList();
            emit AccountChanged();
            return;
        }
    }
    if (nobody) {
        emit AccountChanged(); // the caption names nobody
    }
}

bool WatchSession::HasPreparedSnipes() const {
    return m_watchList.HasPreparedSnipes();
}
