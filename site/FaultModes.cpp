/*
 * Keeps a list of faults to be played on requests and connections, and spends them one use at a
 * time. Add checks and stores a fault, Take hands one to a request, and idleclose faults go
 * separately through IdleCloseMs and TakeIdleClose. HoldUntilReleased blocks its caller until
 * Release, the time limit or a stop. One mutex guards the list and the hold counters.
 */
#include "FaultModes.h"

#include <algorithm>
#include <chrono>

namespace {

struct ModeName {
    FaultMode mode;
    const char* name;
};

// Both name lookups search this table, so a mode without a row cannot be parsed and is shown as
// "unknown".
constexpr ModeName ModeNames[] = {
    {FaultMode::Refuse, "refuse"},
    {FaultMode::Silent, "silent"},
    {FaultMode::Close, "close"},
    {FaultMode::MidReply, "midreply"},
    {FaultMode::Truncate, "truncate"},
    {FaultMode::Flood, "flood"},
    {FaultMode::Garble, "garble"},
    {FaultMode::Trickle, "trickle"},
    {FaultMode::Overloaded, "overloaded"},
    {FaultMode::Drop, "drop"},
    {FaultMode::Hold, "hold"},
    {FaultMode::IdleClose, "idleclose"},
};

constexpr const char* Kinds[] = {"ViewItem",        "MakeBid",      "AcceptBid",       "TimeShow",
                                 "ViewListedItems", "ViewBidItems", "ReturnUserEmail", "any"};

} // namespace

std::optional<FaultMode> ParseFaultMode(const std::string& name) {
    for (const ModeName& m : ModeNames) {
        if (name == m.name) {
            return m.mode;
        }
    }
    return std::nullopt;
}

const char* FaultModeName(FaultMode mode) {
    for (const ModeName& m : ModeNames) {
        if (mode == m.mode) {
            return m.name;
        }
    }
    return "unknown";
}

bool ValidFaultKind(const std::string& kind) {
    return std::find(std::begin(Kinds), std::end(Kinds), kind) != std::end(Kinds);
}

// The fault is taken by value: the defaults below change the stored copy, not the caller's.
// Nothing is stored when a check fails.
bool FaultModes::Add(Fault fault, std::string& error) {
    if (!ValidFaultKind(fault.kind)) {
        error = "unknown kind";
        return false;
    }
    if (fault.mode == FaultMode::IdleClose && fault.kind != "any") {
        error = "idleclose acts before any request: kind must be any";
        return false;
    }
    if (fault.count < 1 || fault.count > 100000) {
        error = "count must be 1 to 100000";
        return false;
    }
    if (fault.holdMs < 0 || fault.holdMs > 600000 || fault.delayMs < 0 || fault.delayMs > 5000 ||
        fault.bytes < 0 || fault.bytes > 10'000'000) {
        error = "bytes, hold_ms or delay_ms out of range";
        return false;
    }
    if (fault.mode == FaultMode::Flood) {
        // A minimum, not just a default: 1000 becomes 60000, while 80000 stays. The modes below
        // replace only a zero.
        fault.bytes = std::max<std::int64_t>(fault.bytes, 60000);
    }
    if (fault.mode == FaultMode::Garble && fault.bytes == 0) {
        fault.bytes = 6000;
    }
    if (fault.mode == FaultMode::Overloaded && fault.bytes == 0) {
        fault.bytes = 2000;
    }
    if (fault.mode == FaultMode::Truncate && fault.bytes == 0) {
        fault.bytes = 100;
    }
    std::lock_guard lock(m_mutex);
    m_faults.push_back(fault);
    return true;
}

// A fault for this exact kind goes before an "any" fault, even one added earlier; among equals the
// oldest is used first.
std::optional<Fault> FaultModes::Take(const std::string& kind) {
    std::lock_guard lock(m_mutex);
    // An idle connection's fault is not a request's.
    auto hit = std::find_if(m_faults.begin(), m_faults.end(), [&](const Fault& f) {
        return f.kind == kind && f.mode != FaultMode::IdleClose;
    });
    if (hit == m_faults.end()) {
        hit = std::find_if(m_faults.begin(), m_faults.end(), [](const Fault& f) {
            return f.kind == "any" && f.mode != FaultMode::IdleClose;
        });
    }
    if (hit == m_faults.end()) {
        return std::nullopt;
    }
    // Copied before the count drops, since erasing would invalidate hit. A count of 3 therefore
    // serves three requests, the first copy showing 3.
    Fault taken = *hit;
    if (--hit->count == 0) {
        m_faults.erase(hit);
    }
    return taken;
}

// Only looks, without spending a use; TakeIdleClose does that. The lock is dropped between the two
// calls, so another thread may take the last use and TakeIdleClose then returns false.
std::optional<std::int64_t> FaultModes::IdleCloseMs() {
    std::lock_guard lock(m_mutex);
    const auto hit = std::find_if(m_faults.begin(), m_faults.end(),
                                  [](const Fault& f) { return f.mode == FaultMode::IdleClose; });
    return hit != m_faults.end() ? std::optional(hit->holdMs) : std::nullopt;
}

bool FaultModes::TakeIdleClose() {
    std::lock_guard lock(m_mutex);
    const auto hit = std::find_if(m_faults.begin(), m_faults.end(),
                                  [](const Fault& f) { return f.mode == FaultMode::IdleClose; });
    if (hit == m_faults.end()) {
        return false;
    }
    if (--hit->count == 0) {
        m_faults.erase(hit);
    }
    return true;
}

std::vector<Fault> FaultModes::Pending() {
    std::lock_guard lock(m_mutex);
    return {m_faults.begin(), m_faults.end()};
}

void FaultModes::Clear() {
    std::lock_guard lock(m_mutex);
    m_faults.clear();
}

void FaultModes::HoldUntilReleased(std::int64_t holdMs, const std::atomic<bool>& stop) {
    using Clock = std::chrono::steady_clock;
    // The steady clock keeps the limit independent of changes to the wall clock.
    const Clock::time_point until = Clock::now() + std::chrono::milliseconds(holdMs);
    std::unique_lock lock(m_mutex);
    // Waiting for the number to change lets one Release free everyone held now, while a release
    // given earlier does not count.
    const std::uint64_t releases = m_releases;
    ++m_held;
    // In slices, so that a stopping site does not wait out a long hold.
    while (m_releases == releases && !stop.load() && Clock::now() < until) {
        // The wait gives up the mutex, so Release and the other methods can run meanwhile; a stop
        // is noticed after about 50 ms.
        m_releasedChanged.wait_for(
            lock, std::min<Clock::duration>(until - Clock::now(), std::chrono::milliseconds(50)));
    }
    --m_held;
}

int FaultModes::Held() {
    std::lock_guard lock(m_mutex);
    return m_held;
}

int FaultModes::Release() {
    std::lock_guard lock(m_mutex);
    ++m_releases;
    m_releasedChanged.notify_all();
    // Those being freed need this mutex to leave, so the count still includes them.
    return m_held;
}
