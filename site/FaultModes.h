#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// Misbehaviour on purpose, for the next N requests of a kind, so that the program's
// handling of a broken site can be tested.
enum class FaultMode {
    Refuse,     // reset the connection (RST) without a reply
    Silent,     // accept, read, answer nothing; hold until the client leaves or hold_ms
    Close,      // close without sending anything
    MidReply,   // send half the reply, then reset the connection
    Truncate,   // send the first `bytes` bytes of the reply, then close normally
    Flood,      // send the reply padded to `bytes` (60,000 or more) and hold the connection
    Garble,     // send `bytes` random bytes, NUL and 8-bit bytes among them, then close
    Trickle,    // send the reply one byte at a time, `delay_ms` apart
    Overloaded, // a short "503 Service Unavailable" page (`bytes` long, default 2,000)
    Drop,       // read the request and close without handling it: the site never saw it
    Hold,       // handle the request, keep the whole reply until released or hold_ms, send it
    IdleClose,  // close (FIN) a connection that has sent nothing for `hold_ms`; kind "any"
};

struct Fault {
    FaultMode mode = FaultMode::Close;
    std::string kind; // a request kind ("ViewItem", ...) or "any"
    int count = 1;    // requests still to hit
    std::int64_t bytes = 0;
    std::int64_t holdMs = 30000;
    std::int64_t delayMs = 10;
};

std::optional<FaultMode> ParseFaultMode(const std::string& name);
const char* FaultModeName(FaultMode mode);
bool ValidFaultKind(const std::string& kind);

class FaultModes final {
public:
    // Fills in default sizes; false (and why, in error) when the fault is not valid.
    bool Add(Fault fault, std::string& error);
    // The fault for the next request of kind, counted down; the kind's own faults come
    // before those for "any".
    std::optional<Fault> Take(const std::string& kind);
    // How long a connection that has sent nothing is kept while an IdleClose fault waits.
    std::optional<std::int64_t> IdleCloseMs();
    // Counts one connection closed under it; false when none waits any more.
    bool TakeIdleClose();
    std::vector<Fault> Pending();
    void Clear();

    // A reply under Hold waits here until Release, holdMs or stop; meanwhile it counts as
    // held, so that a test can act while the client is certainly waiting for it.
    void HoldUntilReleased(std::int64_t holdMs, const std::atomic<bool>& stop);
    int Held();
    // Lets every reply held now go; how many.
    int Release();

private:
    std::mutex m_mutex;
    std::deque<Fault> m_faults;
    std::condition_variable m_releasedChanged;
    int m_held = 0;
    std::uint64_t m_releases = 0;
};
