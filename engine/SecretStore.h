#pragma once

// The user's site password lives in the desktop's Secret Service, under the service
// "lotsentry" and the fixed key "password" (one account per user; the password is taken
// before ls.cfg names the user ID). It is never written anywhere else: when no keyring
// can be reached, saving fails and the password stays in the main window's memory for
// this session only.
//
// Every call is asynchronous: it returns at once and reports through its callback from
// the event loop, however long the keyring takes (an unlock prompt may wait for the user
// without limit) or never, when it never answers. Nothing waits for it.

#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// Where passwords are kept; tests put a fake in place with SetSecretBackend. Passwords
// are the bytes the program sends to the site (PasswordText.h).
class SecretBackend {
public:
    using LoadDone = std::function<void(std::optional<std::string>)>;
    using Done = std::function<void(bool)>;
    virtual ~SecretBackend() = default;
    // The stored password; nullopt when none is stored or the keyring cannot be reached.
    virtual void Load(LoadDone done) = 0;
    virtual void Save(std::string_view password, Done done) = 0;
    // True when no password is stored afterwards.
    virtual void Erase(Done done) = 0;
};

// The Secret Service through QtKeychain; needs a QCoreApplication, without one every
// call fails at once.
class KeychainSecretBackend final : public SecretBackend {
public:
    explicit KeychainSecretBackend(QString service = QStringLiteral("lotsentry"),
                                   QString key = QStringLiteral("password"));

    void Load(LoadDone done) override;
    void Save(std::string_view password, Done done) override;
    void Erase(Done done) override;

private:
    QString m_service;
    QString m_key;
};

// What the main window uses. LoadSettings reads the password with LoadStoredPassword;
// the settings window's "keep" stores or erases it. A false result needs no message:
// the password is simply not kept.
void LoadStoredPassword(SecretBackend::LoadDone done);
void StorePassword(std::string_view password, SecretBackend::Done done = {});
void EraseStoredPassword(SecretBackend::Done done = {});
// Stores and erases not answered yet.
int PendingSecretWrites();
// At exit: lets the event loop run until the writes have been answered, at most
// timeoutMs, so that a password kept just before quitting is not lost.
void FinishSecretWrites(int timeoutMs);

// Tests: replaces the Secret Service (not owned); nullptr restores it.
void SetSecretBackend(SecretBackend* backend);
