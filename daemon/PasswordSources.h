#pragma once

#include <functional>
#include <optional>
#include <string>

// The site password of lotsentryd, from the first source that has one:
//   1. the Secret Service, when one answers (the desktop program keeps it there);
//   2. systemd's credentials: $CREDENTIALS_DIRECTORY/lotsentry-password;
//   3. the file named by the "password file" setting, which must be readable by its
//      owner alone, as ssh insists for a key.
// The password is never written anywhere and never logged; the caller wipes it.
struct PasswordFound {
    std::optional<std::string> password;
    std::string source; // "Secret Service", "systemd credential", the file's path
    std::string error;  // why a source that was named could not be used
};

// Asks the keyring: done(password) or done(nullopt) when none answers or none is stored.
using KeyringLookup = std::function<void(std::function<void(std::optional<std::string>)>)>;

// Looks through the sources in order and calls done once, from the event loop when the
// keyring answers later. An empty keyring lookup skips the Secret Service.
void FindDaemonPassword(KeyringLookup keyring, const std::string& passwordFile,
                        std::function<void(PasswordFound)> done);

// One password file: nullopt with the reason when it is missing, unreadable, or may be
// read by others (group or world) or is owned by another user. The line end is dropped.
std::optional<std::string> ReadPasswordFile(const std::string& path, std::string& error);
