#pragma once

#include "SecretStore.h"

#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A password store in memory, so that no test but the keyring test touches a real one.
// It answers at once, or, with silent set, never (a keyring that does not answer, or
// whose unlock prompt waits for the user) until AnswerLoads(). Writes fail with
// failWrites set (a locked or broken keyring: nothing changes), and with writeDelayMs
// they are answered that much later from the event loop, as a slow keyring answers.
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
        ++saves;
        Answer(std::move(done), [this, kept = std::string(password)] { stored = kept; });
    }
    void Erase(Done done) override {
        ++erases;
        Answer(std::move(done), [this] { stored.reset(); });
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
    bool failWrites = false;
    int writeDelayMs = 0;
    int saves = 0;
    int erases = 0;

private:
    void Answer(Done done, std::function<void()> write) {
        const bool ok = !failWrites;
        // A late answer after this store has gone still reports, but writes nothing.
        auto finish = [ok, alive = std::weak_ptr<int>(m_alive), done = std::move(done),
                       write = std::move(write)] {
            const bool written = ok && !alive.expired();
            if (written) {
                write();
            }
            done(written);
        };
        if (writeDelayMs > 0) {
            QTimer::singleShot(writeDelayMs, std::move(finish));
        } else {
            finish();
        }
    }

    std::vector<LoadDone> m_waitingLoads;
    std::shared_ptr<int> m_alive = std::make_shared<int>();
};
