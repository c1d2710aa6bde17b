// ls.cfg: the settings, the user ID and the watch list, read once at set-up and written
// once at clean-up. The password lives in the Secret Service, never in the file; a
// kind-3 line from an old file is still read, and never written again.
#include "MonthlyLogs.h"
#include "SettingsFileFormat.h"
#include "WatchSession.h"

#include <QPointer>
#include <cstring>
#include <memory>

namespace {

QString UnusableFileText(SettingsFileState state) {
    return state == SettingsFileState::NotAFile
               ? QStringLiteral("ls.cfg is not a regular file, so it was not read.\n"
                                "lotsentry starts with its default settings and will "
                                "not write ls.cfg.")
               : QStringLiteral("ls.cfg cannot be read.\nlotsentry starts with its default "
                                "settings and will not write ls.cfg.");
}

} // namespace

void WatchSession::LoadSettings() {
    auto stored = std::make_unique<StoredSettings>();
    const SettingsFileState state = LoadSettingsFile(SettingsPath(), *stored);
    m_settingsFileUsable = state == SettingsFileState::Read || state == SettingsFileState::Missing;
    VisibleRows = stored->VisibleRows;
    Settings = stored->Settings;
    ClockSynced = stored->ClockSynced;
    ClockOffset = stored->ClockOffset;
    CopyField(UserId, stored->UserId);
    CopyField(Password, "");
    PasswordWasStored = false;
    m_passwordReadPending = false;
    for (int i = 0; i < AuctionCount; ++i) {
        InitAuctionRecord(Auctions[i]);
    }
    AuctionCount = 0;
    for (int i = 0; i < stored->AuctionCount && i < MaxWatchedAuctions; ++i) {
        Auctions[AuctionCount++] = stored->Auctions[i];
        NoteKeyObtained(stored->Auctions[i].ItemNumber, stored->KeyObtained[i]); // notifications
        NoteEndTold(stored->Auctions[i].ItemNumber, stored->EndTold[i]);
    }
    SnipePending = stored->SnipePending;
    m_groups = stored->Groups;
    FollowOpenGroupMembers(); // a win while the program was closed counts once read
    m_settingsLoaded = true;

    if (!m_settingsFileUsable) {
        // From the event loop: set-up does not wait for the user.
        const QString text = UnusableFileText(state);
        QMetaObject::invokeMethod(
            this, [this, text] { Tell(text); }, Qt::QueuedConnection);
        return;
    }
    if (state != SettingsFileState::Read) {
        return;
    }
    if (const std::string damage = SettingsDamageText(stored->Damaged); !damage.empty()) {
        // Once, at start-up: the next save writes the file without what was left out.
        const QString text = QString::fromStdString(damage);
        QMetaObject::invokeMethod(
            this, [this, text] { Tell(text); }, Qt::QueuedConnection);
    }
    if (stored->HasLegacyPassword) {
        // The next save drops the kind-3 line: the keyring keeps the password from now on.
        CopyField(Password, stored->LegacyPassword);
        PasswordWasStored = Password[0] != '\0';
        if (std::strlen(Password) > 1) {
            m_host->StorePassword(Password);
        }
        return;
    }
    // The keyring may take its time (an unlock prompt waits for the user): the window
    // runs meanwhile, and a password the user enters first wins.
    m_passwordReadPending = true;
    const QPointer<WatchSession> self(this);
    m_host->LoadPassword([self](std::optional<std::string> password) {
        if (self.isNull() || !self->m_passwordReadPending) {
            return;
        }
        self->m_passwordReadPending = false;
        if (password && !password->empty()) {
            CopyField(self->Password, *password);
            self->PasswordWasStored = true;
        }
    });
}

void WatchSession::SaveSettings() {
    // Never over a file that could not be read, nor before it was read: that would
    // replace the user's list with the defaults.
    if (!m_settingsLoaded || !m_settingsFileUsable) {
        return;
    }
    auto stored = std::make_unique<StoredSettings>();
    stored->VisibleRows = m_host->VisibleRows(VisibleRows);
    stored->Settings = Settings;
    stored->ClockSynced = ClockSynced;
    stored->ClockOffset = ClockOffset;
    if (std::strlen(UserId) > 1) {
        CopyField(stored->UserId, UserId);
    }
    stored->AuctionCount = 0;
    for (int i = 0; i < AuctionCount && i < MaxWatchedAuctions; ++i) {
        stored->KeyObtained[stored->AuctionCount] = KeyObtained(Auctions[i]); // notifications
        stored->EndTold[stored->AuctionCount] = EndTold(Auctions[i]);
        stored->Auctions[stored->AuctionCount++] = Auctions[i];
    }
    stored->Groups = m_groups;
    // Written beside ls.cfg and renamed over it: a crash mid-write keeps the old file.
    WriteFileAtomically(SettingsPath(), WriteSettingsText(*stored));
}

void WatchSession::KeepPassword(const char* previous) {
    if (std::strcmp(previous, Password) == 0) {
        return;
    }
    // A password the user has set must not be overwritten by a late keyring answer.
    m_passwordReadPending = false;
    if (std::strlen(Password) > 1) {
        m_host->StorePassword(Password);
        PasswordWasStored = true;
    } else if (Password[0] == '\0' && PasswordWasStored) {
        m_host->ErasePassword();
        PasswordWasStored = false;
    }
}

std::string WatchSession::SettingsPath() const {
    return m_dataFolder.empty() ? std::string("ls.cfg") : m_dataFolder + "/ls.cfg";
}

std::string WatchSession::SnipeLogPath() const {
    return MonthlyLogPath(m_dataFolder, "snipe", true);
}
