#pragma once

#include "SecretStore.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A password store in memory, so that no test but the keyring test touches a real one.
// It answers at once, or, with silent set, never (a keyring that does not answer, or
// whose unlock prompt waits for the user) until AnswerLoads().
// One definition for every test file of the program.
class MemorySecrets final : public SecretBackend {
public:
    void Load(LoadDone done) override {
        if (silent) {
            m_waitingLoads.push_back(std::move(done));
            return;
        }
        done(stored);
    }
    void Save(std::string_view password, Done done) override {
        stored = std::string(password);
        ++saves;
        done(true);
    }
    void Erase(Done done) override {
        stored.reset();
        ++erases;
        done(true);
    }
    // Answers the loads held back while silent with what is stored now.
    void AnswerLoads() {
        std::vector<LoadDone> waiting;
        waiting.swap(m_waitingLoads);
        for (LoadDone& done : waiting) {
            done(stored);
        }
    }
    std::optional<std::string> stored;
    bool silent = false;
    int saves = 0;
    int erases = 0;

private:
    std::vector<LoadDone> m_waitingLoads;
};
