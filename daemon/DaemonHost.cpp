/*
 * Answers the watch session's questions without a person: questions get No, and passwords are
 * looked up but not kept. A lookup runs through the keyring first, if it is in use, under a time
 * limit, and its result is logged by source, handed on and then wiped from memory here.
 */
#include "DaemonHost.h"

#include "JournalLog.h"
#include "PasswordSources.h"
#include "SecretStore.h"

#include <QTimer>
#include <memory>
#include <string.h>

namespace {

// A keyring that waits for an unlock nobody will give is passed over.
constexpr int KeyringWaitMs = 5000;

// Shared by the timer and the keyring's callback: whichever comes first sets answered and calls
// done, and the other finds it set.
struct KeyringAsk {
    bool answered = false;
    std::function<void(std::optional<std::string>)> done;
};

void AskKeyring(std::function<void(std::optional<std::string>)> done) {
    auto ask = std::make_shared<KeyringAsk>();
    ask->done = std::move(done);
    // The timer is not cancelled by an early answer. It still fires after 5000 ms, finds answered
    // set and drops its share of ask.
    QTimer::singleShot(KeyringWaitMs, [ask] {
        if (!ask->answered) {
            ask->answered = true;
            ask->done(std::nullopt);
        }
    });
    LoadStoredPassword([ask](std::optional<std::string> password) {
        if (ask->answered) {
            // A password that comes after the time limit is wiped, since done has already been
            // told there is none.
            if (password) {
                explicit_bzero(password->data(), password->size());
            }
            return;
        }
        ask->answered = true;
        ask->done(std::move(password));
    });
}

} // namespace

bool DaemonHost::Ask(const QString& text, const QString&) {
    LogLine(LogLevel::Notice, "Answered No, as nobody is there to ask: " + text.toStdString());
    return false;
}

void DaemonHost::LoadPassword(PasswordLoaded done) {
    // Left empty after SkipKeyring, which tells the search that there is no keyring to ask.
    KeyringLookup keyring;
    if (m_useKeyring) {
        keyring = AskKeyring;
    }
    FindDaemonPassword(keyring, m_passwordFile, [done](PasswordFound found) {
        if (found.password) {
            LogLine(LogLevel::Info, "Site password taken from " + found.source + ".");
        } else if (!found.error.empty()) {
            LogLine(LogLevel::Error, found.error);
        } else {
            LogLine(LogLevel::Warning,
                    "No site password: neither the Secret Service, a systemd credential "
                    "(lotsentry-password) nor a password file has one, so no bid can be sent.");
        }
        // The wipe follows as soon as done returns, so the receiver must not hold on to a
        // reference into this copy.
        done(found.password);
        if (found.password) {
            explicit_bzero(found.password->data(), found.password->size());
        }
    });
}

void DaemonHost::StorePassword(std::string_view) {
    LogLine(LogLevel::Notice, "lotsentryd keeps no password: give it as a credential or a file.");
}

void DaemonHost::ErasePassword() {}
