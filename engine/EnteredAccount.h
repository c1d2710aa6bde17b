#pragma once

#include <string.h>
#include <string>

// The user ID and password as typed in the settings window; the password is wiped with
// the value.
struct EnteredAccount {
    std::string userId;
    std::string password;

    EnteredAccount() = default;
    EnteredAccount(std::string user, std::string pass)
        : userId(std::move(user)), password(std::move(pass)) {}
    EnteredAccount(const EnteredAccount&) = default;
    EnteredAccount& operator=(const EnteredAccount&) = default;
    ~EnteredAccount() { explicit_bzero(password.data(), password.size()); }
};
