#pragma once

#include "FaultModes.h"
#include "HttpRequest.h"
#include "RequestReader.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

// What a handler answers: the whole reply as bytes, and how to deliver it.
struct HttpReply {
    std::string bytes;
    int status = 200;
    std::optional<Fault> fault; // deliver it broken on purpose
    std::string logTarget;      // the target as the log may show it (secrets masked)
    // Waits before the delivery (a held reply) until it may go or the server stops.
    std::function<void(const std::atomic<bool>& stop)> hold;
};

class RequestHandler {
public:
    virtual ~RequestHandler() = default;
    virtual HttpReply Handle(const HttpRequest& request) = 0;
    // The reply to a request that could not be read (status 400, 408, 413, 431, 501), or
    // whose reply could not be built (500: Handle threw).
    virtual HttpReply Unreadable(int status) = 0;
};

struct ServerOptions {
    std::string ip = "127.0.0.1";
    std::uint16_t port = 0; // 0 picks a free port
    int requestTimeoutMs = 10000;
    // Open connections, idle ones included; also kept below the descriptor limit.
    int maxConnections = 8192;
    std::function<void(const std::string&)> log; // one line per request; none when empty
    FaultModes* faults = nullptr;                // for the faults that act before any request
};

// Raises this process's soft limit of open descriptors to its hard limit (at most
// wanted); returns the soft limit in force afterwards.
long RaiseDescriptorLimit(long wanted);

// The site's own HTTP server on POSIX sockets: one request per connection, closed after
// the reply. One poller thread accepts and reads every request, so an idle connection
// costs a descriptor and no thread; a complete request goes to a worker thread, and
// finished workers wait a while for the next one instead of ending, while held
// connections (fault modes) never starve the others. Slow and hostile clients meet a
// head size limit and a time limit for the whole request; when the connections run out,
// the one that has waited longest without a complete request is dropped first.
class HttpServer final {
public:
    HttpServer(ServerOptions options, RequestHandler& handler);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Binds and starts accepting; throws std::runtime_error when it cannot bind.
    void Start();
    // Stops accepting, wakes every connection that is held and waits for all of them.
    void Stop();
    std::uint16_t Port() const { return m_port; }
    // Connections dropped unread to make room; for tests and the log.
    std::uint64_t IdleDropped() const { return m_idleDropped.load(); }

private:
    // A connection whose request is still arriving: owned by the poller.
    struct Reading {
        std::uint64_t id;
        int fd;
        std::string peer;
        std::int64_t deadlineMs;
        std::unique_ptr<RequestReader> reader;
        std::int64_t acceptedMs = 0;
        bool heard = false; // a byte of the request has come
    };
    // A connection ready for a worker: the request read, or the status to answer with.
    struct Pending {
        std::uint64_t id;
        int fd;
        std::string peer;
        int status; // 0: reader holds a complete request
        std::unique_ptr<RequestReader> reader;
    };
    void PollLoop();
    bool AcceptOne(std::map<std::uint64_t, Reading>& reading);
    bool DropOldestIdle(std::map<std::uint64_t, Reading>& reading);
    // Closes what the idleclose fault wants closed; the next moment to look again.
    std::int64_t CloseIdleOnPurpose(std::map<std::uint64_t, Reading>& reading, std::int64_t now);
    void Hand(Reading&& connection, int status);
    void Worker();
    void Serve(Pending pending);
    void Deliver(int fd, const HttpReply& reply);
    int Capacity() const;

    ServerOptions m_options;
    RequestHandler& m_handler;
    int m_listenFd = -1;
    std::uint16_t m_port = 0;
    long m_descriptorLimit = 1024;
    std::thread m_pollThread;
    std::atomic<bool> m_stopping{false};
    std::atomic<std::uint64_t> m_idleDropped{0};
    std::atomic<int> m_open{0}; // reading and serving connections
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<std::uint64_t, int> m_serving; // connection number -> descriptor
    std::uint64_t m_nextId = 0;
    std::deque<Pending> m_queue;
    std::condition_variable m_work;
    int m_idle = 0;    // workers waiting for a connection
    int m_workers = 0; // workers alive
};
