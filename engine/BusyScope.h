#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

// Holds Busy for one operation. It takes the flag only when it is free, and then clears it
// when the operation ends, however it returns. When another operation already holds it,
// the scope neither sets nor clears it (Taken() is false), so a nested or refused
// operation can never end someone else's hold. The window's scopes are given its
// released callback, which lets the commands that waited for Busy run.
class BusyScope {
public:
    explicit BusyScope(bool& busy, const std::function<void()>* released = nullptr)
        : m_busy(busy), m_taken(!busy), m_released(released) {
        m_busy = true;
    }
    ~BusyScope() { Release(); }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

    bool Taken() const { return m_taken; }

    // Ends the hold early (before a step that must see the program idle); safe to repeat.
    void Release() {
        if (m_taken) {
            m_busy = false;
            m_taken = false;
            if (m_released != nullptr && *m_released) {
                (*m_released)();
            }
        }
    }

private:
    bool& m_busy;
    bool m_taken;
    const std::function<void()>* m_released;
};

// The commands that found Busy held: each runs once the running operation has let go, in
// the order they were given. At most one of each kind waits; a second of the same kind
// changes nothing. What a command acts on (the number typed, the auction selected) is
// taken when it is given and kept with it.
class WaitingCommands {
public:
    struct Entry {
        int kind = 0; // the command id
        std::string item;
    };

    // False when a command of this kind already waits.
    bool Add(int kind, std::string item = {});
    bool Waiting(int kind) const;
    bool Empty() const { return m_entries.empty(); }
    int Count() const { return static_cast<int>(m_entries.size()); }
    // The oldest, taken off the queue.
    std::optional<Entry> TakeNext();
    void Clear() { m_entries.clear(); }

private:
    std::vector<Entry> m_entries;
};
