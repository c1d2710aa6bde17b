#pragma once

// The line format of ls.cfg and its safe replacement on disk. Plain C++ and POSIX, no Qt,
// so that the fuzzer links it alone.
//
// Each line is "<kind> <fields>":
//   1  VisibleRows, the six program-wide settings, ClockSynced, ClockOffset
//   2  the user ID (written only when longer than 1 character)
//   3  a password with every byte shifted up by LegacyPasswordShift (read, never written)
//   4  skipped, but for "4 notifications 0|1" (DesktopNotifications, written only when
//      off), "4 keytime SECONDS" (after a 7: when that snipe's key was obtained) and
//      "4 endtold" (after an auction's lines: its end has been notified),
//      "4 group G N" (right after a 7: the snipe is in group G, which wants N wins),
//      "4 group G N SNIPE END [leading] [known]" (after the 6 of a member whose snipe is
//      no longer prepared: sent, cancelled or dropped; open, won or lost) and
//      "4 groupwins G W" (the group's tally), "4 lead S" (after a 7: the snipe goes out S
//      seconds before the end instead of at SnipeOffset) and "4 outcome REASON FACTS"
//      (after an auction's lines: why it ended as it did, OutcomeLine.h), which older
//      readers skip and older files lack
//   5  ItemNumber <tab> Title
//   6  UserStatus EndTime SnipeScheduled
//   7  SnipeQuantity <tab> SnipeMaxBid <tab> BidKey (only after a 6 with SnipeScheduled 1)
// Any other kind ends the reading; what was read before it stays.
//
// LoadSettings: LoadSettingsFile("ls.cfg", s); when the file was read the password comes
// from the keyring (SecretStore.h), replaced by s.LegacyPassword when s.HasLegacyPassword.
// SaveSettings: fill a StoredSettings and WriteFileAtomically("ls.cfg",
// WriteSettingsText(s)); never over a file that LoadSettings could not use.

#include "AuctionRecord.h"
#include "ProgramSettings.h"
#include "SnipeGroups.h"
#include "WatchList.h"

#include <cstddef>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

constexpr std::size_t UserIdSize = 66;         // 65 characters and the terminator
constexpr std::size_t StoredPasswordSize = 30; // 29 characters and the terminator

// Files written by earlier versions kept the password on a kind-3 line with every byte
// raised by this amount (modulo 256); the reader lowers each byte by it again.
constexpr unsigned char LegacyPasswordShift = 3;

// A line of ls.cfg that could not be used as it stood: left out, or for a snipe, the
// auction kept without it.
struct SettingsDamage {
    int Line = 0;           // counted from 1
    std::string ItemNumber; // the auction it touched; empty when none
    const char* What = "";  // for tests and logs
};

// Everything ls.cfg holds, plus the legacy password when the file still had one.
struct StoredSettings {
    int VisibleRows = 0;
    ProgramSettings Settings;
    bool ClockSynced = false;
    std::time_t ClockOffset = 0;
    char UserId[UserIdSize] = {};
    bool HasLegacyPassword = false; // a kind-3 line was read
    char LegacyPassword[StoredPasswordSize] = {};
    AuctionRecord Auctions[MaxWatchedAuctions] = {};
    // When each scheduled snipe's bid key was obtained (this computer's clock); 0 unknown.
    std::time_t KeyObtained[MaxWatchedAuctions] = {};
    // The desktop has been told how the auction ended.
    bool EndTold[MaxWatchedAuctions] = {};
    // The snipe groups of the watched auctions, with their tallies.
    SnipeGroups Groups;
    int AuctionCount = 0;
    bool SnipePending = false; // some record read has SnipeScheduled set
    // What the reading left out, in the order of the file.
    std::vector<SettingsDamage> Damaged;
};

// The values the main window starts with before the file is read.
StoredSettings StartValues();
// What LoadSettings leaves when ls.cfg cannot be opened: the start values with
// VisibleRows 4 and NotifyAlmostOver on.
StoredSettings MissingFileValues();

// Reads the text of a settings file into settings, overriding what the file holds and
// leaving the rest as it was (pass StartValues()). Accepts LF and CRLF line ends. Stops at
// the first unreadable number or boolean, at an unknown kind and at the 101st auction,
// keeping what was read before. Returns true when the whole text was read.
//
// What is read is what WriteSettingsText writes back, so that a file read, written and
// read again stays the same: a text ends at a NUL, and a lone CR in it is a blank. What
// cannot be a record is left out and noted in settings.Damaged: an auction without its
// kind-6 line or item number, or repeating one; a snipe cut short (an empty quantity,
// amount or key) is kept unscheduled; a group line out of range, before an auction, for an
// auction that is a member already or for a group without members. A repeated or
// contradictory group line never lowers a tally nor raises a wanted count. An unknown kind
// (the end of the reading) is noted with the items of the kind-5 lines after it.
bool ReadSettingsText(std::string_view text, StoredSettings& settings);

// What the user is told once at start-up about settings.Damaged; empty when nothing was.
std::string SettingsDamageText(const std::vector<SettingsDamage>& damaged);

// The file text for settings: kinds 1, 4 (notifications off), 2, 5, 6 and 7 with CRLF line
// ends; never kind 3.
// Line breaks inside a text field are written as blanks so that a line stays a line.
std::string WriteSettingsText(const StoredSettings& settings);

// Reads the file at path (at most MaxSettingsFileBytes of it) on top of StartValues().
// Anything but Read leaves settings at MissingFileValues(). Only a regular file is read:
// a FIFO, a device or a directory in its place is NotAFile, and is never opened in a
// way that could block; a file that exists but cannot be read is Unreadable. Neither
// of those two may be replaced, or the user's file would be lost.
enum class SettingsFileState { Read, Missing, NotAFile, Unreadable };
constexpr std::size_t MaxSettingsFileBytes = 4 * 1024 * 1024;
SettingsFileState LoadSettingsFile(const std::string& path, StoredSettings& settings);

// Replaces the file at path with text: writes path + ".tmp" in the same directory,
// flushes it to disk and renames it over path. On any failure the old file stays as it
// was, the temporary file is removed and false is returned. The file is private (0600).
bool WriteFileAtomically(const std::string& path, std::string_view text);

// Tests: replaces write(2) inside WriteFileAtomically; nullptr restores it.
using WriteCall = long (*)(int fd, const void* data, std::size_t size);
void SetWriteCallForTests(WriteCall call);
