#pragma once

// Holds Busy for one operation. It takes the flag only when it is free, and then clears it
// when the operation ends, however it returns. When another operation already holds it,
// the scope neither sets nor clears it (Taken() is false), so a nested or refused
// operation can never end someone else's hold.
class BusyScope {
public:
    explicit BusyScope(bool& busy) : m_busy(busy), m_taken(!busy) { m_busy = true; }
    ~BusyScope() { Release(); }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

    bool Taken() const { return m_taken; }

    // Ends the hold early (before a step that must see the program idle); safe to repeat.
    void Release() {
        if (m_taken) {
            m_busy = false;
            m_taken = false;
        }
    }

private:
    bool& m_busy;
    bool m_taken;
};
