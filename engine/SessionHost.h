#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// What a watch session needs from the program it runs in, beyond its signals: the
// questions that must be answered in the middle of an operation, where the password is
// kept, and how many list rows ls.cfg remembers. The main window answers with its message
// boxes and the keyring; a program without a window uses HeadlessHost or one of its own.
class SessionHost {
public:
    using PasswordLoaded = std::function<void(std::optional<std::string>)>;

    virtual ~SessionHost() = default;
    // A Yes/No question; true for Yes.
    virtual bool Ask(const QString& text, const QString& title) = 0;
    // The password kept for the user, reported later (or never) through done.
    virtual void LoadPassword(PasswordLoaded done) = 0;
    virtual void StorePassword(std::string_view password) = 0;
    virtual void ErasePassword() = 0;
    // The list rows that ls.cfg keeps; loaded is what the file said at the start.
    virtual int VisibleRows(int loaded) const = 0;
};

// Nobody to ask: every question is answered No (nothing is dropped or changed without a
// person saying so), and the password lives in memory only.
class HeadlessHost : public SessionHost {
public:
    bool Ask(const QString& text, const QString& title) override;
    void LoadPassword(PasswordLoaded done) override;
    void StorePassword(std::string_view password) override;
    void ErasePassword() override;
    int VisibleRows(int loaded) const override;
};

// Nobody to ask, as HeadlessHost, but the password in the desktop's Secret Service
// (SecretStore): what the window and a program on a desktop session use.
class KeyringHost : public HeadlessHost {
public:
    void LoadPassword(PasswordLoaded done) override;
    void StorePassword(std::string_view password) override;
    void ErasePassword() override;
};
