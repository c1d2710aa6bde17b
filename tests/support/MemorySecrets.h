#pragma once

#include "SecretStore.h"

#include <optional>
#include <string>
#include <string_view>

// A password store in memory, so that no test but the keyring test touches a real one.
// One definition for every test file of the program.
class MemorySecrets final : public SecretBackend {
public:
    std::optional<std::string> Load() override { return stored; }
    bool Save(std::string_view password) override {
        stored = std::string(password);
        ++saves;
        return true;
    }
    bool Erase() override {
        stored.reset();
        ++erases;
        return true;
    }
    std::optional<std::string> stored;
    int saves = 0;
    int erases = 0;
};
