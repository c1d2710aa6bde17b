#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

// A one-connection TCP server on 127.0.0.1, port chosen by the system. It accepts one
// client, reads its request up to the empty line, then runs the test's script on the
// connection from its own thread.
class LoopbackServer final {
public:
    class Connection;
    using Script = std::function<void(Connection&)>;

    explicit LoopbackServer(Script script);
    ~LoopbackServer(); // releases a waiting script and joins
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    std::uint16_t Port() const { return m_port; }
    // Everything the client sent; complete once the script has ended.
    std::string Received();
    // Lets the script pass its next Wait().
    void Signal();
    // Blocks until the script has called Reached() (or ten seconds passed).
    bool WaitReached();

    class Connection {
    public:
        // False once the client has gone.
        bool Send(std::string_view bytes);
        // Shuts the sending side, then reads until the client closes.
        void FinishAndDrain();
        // Waits for the client to close, reading and keeping what it sends.
        void DrainUntilClosed();
        void Wait() { m_server.WaitForSignal(); }
        void Reached() { m_server.MarkReached(); }

    private:
        friend class LoopbackServer;
        Connection(LoopbackServer& server, int fd) : m_server(server), m_fd(fd) {}
        LoopbackServer& m_server;
        int m_fd;
    };

private:
    void Serve(const Script& script);
    void Append(std::string_view bytes);
    void WaitForSignal();
    void MarkReached();

    int m_listener = -1;
    std::uint16_t m_port = 0;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::string m_received;
    int m_signals = 0;
    bool m_reached = false;
    bool m_stopping = false;
    std::thread m_thread;
};

// A listener that never accepts, its queue already filled by a client of its own, so
// that further connection requests go unanswered.
class FullListener final {
public:
    FullListener();
    ~FullListener();
    FullListener(const FullListener&) = delete;
    FullListener& operator=(const FullListener&) = delete;
    std::uint16_t Port() const { return m_port; }

private:
    int m_listener = -1;
    int m_filler = -1;
    std::uint16_t m_port = 0;
};
