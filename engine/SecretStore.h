#pragma once

// The user's site password lives in the desktop's Secret Service, under the service
// "lotsentry" and the fixed key "password" (one account per user; the password is taken
// before ls.cfg names the user ID). It is never written anywhere else: when no keyring
// can be reached, saving fails and the password stays in the main window's memory for
// this session only.

#include <QString>
#include <optional>
#include <string>
#include <string_view>

// Where passwords are kept; tests put a fake in place with SetSecretBackend.
class SecretBackend {
public:
    virtual ~SecretBackend() = default;
    // The stored password; nullopt when none is stored or the keyring cannot be reached.
    virtual std::optional<std::string> Load() = 0;
    virtual bool Save(std::string_view password) = 0;
    // True when no password is stored afterwards.
    virtual bool Erase() = 0;
};

// The Secret Service through QtKeychain. Each call runs its job to the end in a local
// event loop, at most timeoutMs, and needs a QCoreApplication; without one it fails.
class KeychainSecretBackend final : public SecretBackend {
public:
    static constexpr int DefaultTimeoutMs = 10000;

    explicit KeychainSecretBackend(QString service = QStringLiteral("lotsentry"),
                                   QString key = QStringLiteral("password"),
                                   int timeoutMs = DefaultTimeoutMs);

    std::optional<std::string> Load() override;
    bool Save(std::string_view password) override;
    bool Erase() override;

private:
    QString m_service;
    QString m_key;
    int m_timeoutMs;
};

// What the main window uses: LoadSettings takes the password with LoadStoredPassword
// (empty when none), SaveSettings hands it to StorePassword when it is longer than one
// character. A false result needs no message: the password is simply not kept.
std::string LoadStoredPassword();
bool StorePassword(std::string_view password);
bool EraseStoredPassword();

// Tests: replaces the Secret Service (not owned); nullptr restores it.
void SetSecretBackend(SecretBackend* backend);
