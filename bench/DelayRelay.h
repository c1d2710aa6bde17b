#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

// A TCP relay on a loopback port of its own that forwards every connection to a target
// port, holding each chunk of bytes (and each close) for a delay with jitter in both
// directions: a long network path for a benchmark, without network namespaces. Bytes keep
// their order; a chunk never overtakes the one before it.
class DelayRelay final {
public:
    DelayRelay(std::uint16_t targetPort, int delayMs, int jitterMs);
    ~DelayRelay();
    DelayRelay(const DelayRelay&) = delete;
    DelayRelay& operator=(const DelayRelay&) = delete;

    bool Started() const { return m_port != 0; }
    std::uint16_t Port() const { return m_port; }

private:
    void Run();

    std::uint16_t m_target;
    int m_delayMs;
    int m_jitterMs;
    int m_listen = -1;
    int m_wake[2] = {-1, -1};
    std::uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
