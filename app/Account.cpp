// The account from the settings window: user ID and password, checked and applied.
#include "AuctionStats.h"
#include "BusyScope.h"
#include "Dialogs.h"
#include "HandOver.h"

#include <cstring>

namespace {

// Shorter than 2 characters or with a space: refused by the settings check.
bool IsUnusableAccountText(const char* text) {
    return std::strlen(text) < 2 || std::strchr(text, ' ') != nullptr;
}

} // namespace

void AuctionStats::ApplyAccount() {
    // The entered texts stay in the hand-over until the change runs.
    if (WaitForBusy(Command::ApplyAccount)) {
        return;
    }
    BusyScope busy(Busy, &m_busyReleased);
    if (!busy.Taken()) {
        return;
    }
    // The settings window opened before the keyring answered showed no password; left
    // as shown, it must not replace (or erase) the one that has arrived since.
    if (m_passwordOffered && std::strcmp(EnteredPassword, m_passwordOffered->c_str()) == 0) {
        CopyField(EnteredPassword, Password);
    }
    m_passwordOffered.reset();
    if (EnteredUserId[0] == '\0') {
        setWindowTitle(QStringLiteral("lotsentry"));
    } else if (IsUnusableAccountText(EnteredUserId)) {
        ShowMessage(this, QStringLiteral("Invalid user ID."));
        CopyField(EnteredUserId, UserId);
    }
    if (EnteredPassword[0] != '\0' && IsUnusableAccountText(EnteredPassword)) {
        ShowMessage(this, QStringLiteral("Invalid password"));
        CopyField(EnteredPassword, Password);
    }
    const bool userChanges = std::strcmp(EnteredUserId, UserId) != 0;
    // Another account's auctions are not carried over: the list is emptied, and prepared
    // snipes are not dropped without asking.
    if (userChanges && std::strlen(EnteredUserId) >= 2 && HasPreparedSnipes() &&
        !AskYesNo(this, QStringLiteral("Changing the user ID empties the watch list and "
                                       "cancels its prepared snipes.\nChange the user ID?"))) {
        return;
    }
    char previous[sizeof Password] = {};
    CopyField(previous, Password);
    CopyField(Password, EnteredPassword);
    KeepPassword(previous);
    if (userChanges) {
        CopyField(UserId, EnteredUserId);
        if (std::strlen(UserId) >= 2) {
            ClearWatchList();
            setWindowTitle(CaptionFor(UserId));
        }
    }
}

bool AuctionStats::HasPreparedSnipes() const {
    for (int i = 0; i < AuctionCount && i < 100; ++i) {
        if (Auctions[i].SnipeScheduled != 0) {
            return true;
        }
    }
    return false;
}
