#pragma once

#include "FaultModes.h"
#include "HttpRequest.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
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
};

class RequestHandler {
public:
    virtual ~RequestHandler() = default;
    virtual HttpReply Handle(const HttpRequest& request) = 0;
    // The reply to a request that could not be read (status 400, 408, 413, 431, 501).
    virtual HttpReply Unreadable(int status) = 0;
};

struct ServerOptions {
    std::string ip = "127.0.0.1";
    std::uint16_t port = 0; // 0 picks a free port
    int requestTimeoutMs = 10000;
    int maxConnections = 512;
    std::function<void(const std::string&)> log; // one line per request; none when empty
};

// The site's own HTTP server on POSIX sockets: one request per connection, closed after
// the reply, each connection served by a thread of its own; finished threads wait a while
// for the next connection instead of ending, so that a busy site does not pay for a
// new thread per request, while held connections (fault modes) never starve the others. Slow and
// hostile clients meet a head size limit and a time limit for the whole request.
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

private:
    struct Pending {
        std::uint64_t id;
        int fd;
        std::string peer;
    };
    void AcceptLoop();
    void Worker();
    void Serve(std::uint64_t id, int fd, std::string peer);
    void Deliver(int fd, const HttpReply& reply);

    ServerOptions m_options;
    RequestHandler& m_handler;
    int m_listenFd = -1;
    std::uint16_t m_port = 0;
    std::thread m_acceptThread;
    std::atomic<bool> m_stopping{false};
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<std::uint64_t, int> m_active; // connection number -> descriptor
    std::uint64_t m_nextId = 0;
    std::deque<Pending> m_queue;
    std::condition_variable m_work;
    int m_idle = 0;    // workers waiting for a connection
    int m_workers = 0; // workers alive
};
