#pragma once

#include "SessionHost.h"

#include <string>

// What the watch session asks of lotsentryd: nobody is there to answer a question (No:
// nothing is dropped without a person saying so), and the password comes from the
// daemon's sources and is never stored.
class DaemonHost final : public SessionHost {
public:
    explicit DaemonHost(std::string passwordFile) : m_passwordFile(std::move(passwordFile)) {}

    bool Ask(const QString& text, const QString& title) override;
    void LoadPassword(PasswordLoaded done) override;
    void StorePassword(std::string_view password) override;
    void ErasePassword() override;
    int VisibleRows(int loaded) const override { return loaded; }

    // Tests: the Secret Service is not asked.
    void SkipKeyring() { m_useKeyring = false; }

private:
    std::string m_passwordFile;
    bool m_useKeyring = true;
};
