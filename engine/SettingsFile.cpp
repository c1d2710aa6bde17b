// ls.cfg: the settings, the user ID and the watch list, read once at set-up and written
// once at clean-up. The password lives in the Secret Service, never in the file; a
// kind-3 line from an old file is still read, and never written again.
#include "AuctionStats.h"
#include "SecretStore.h"
#include "SettingsFileFormat.h"

#include <cstring>
#include <memory>

namespace {

const char* const kSettingsFile = "ls.cfg";
// The banner, tool-bar and status box above the list and the border below it.
constexpr int kFixedHeight = 56;
constexpr int kRowHeight = 13;

} // namespace

void AuctionStats::LoadSettings() {
    auto stored = std::make_unique<StoredSettings>();
    const bool opened = LoadSettingsFile(kSettingsFile, *stored);
    std::string password;
    if (opened) {
        password = LoadStoredPassword();
        if (stored->HasLegacyPassword) {
            password = stored->LegacyPassword;
        }
    }
    VisibleRows = stored->VisibleRows;
    Settings = stored->Settings;
    ClockSynced = stored->ClockSynced;
    ClockOffset = stored->ClockOffset;
    CopyField(UserId, stored->UserId);
    CopyField(Password, password);
    PasswordWasStored = !password.empty();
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
}

void AuctionStats::SaveSettings() {
    auto stored = std::make_unique<StoredSettings>();
    stored->VisibleRows = CurrentVisibleRows();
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
    // Written beside ls.cfg and renamed over it: a crash mid-write keeps the old file.
    WriteFileAtomically(kSettingsFile, WriteSettingsText(*stored));
    if (std::strlen(Password) > 1) {
        StorePassword(Password);
    } else if (Password[0] == '\0' && PasswordWasStored) {
        EraseStoredPassword();
    }
}

int AuctionStats::CurrentVisibleRows() const {
    if (Collapsed) {
        return 0;
    }
    const int rows = (height() - kFixedHeight) / kRowHeight;
    return rows > 0 ? rows : 0;
}
