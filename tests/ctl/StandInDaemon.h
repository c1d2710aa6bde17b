#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A stand-in for lotsentryd's control interface, on a UNIX socket or a loopback TCP port
// of its own: it records each request and answers it as the test's handler says, one
// request per connection.
class StandInDaemon final {
public:
    struct Request {
        std::string method;
        std::string target;                         // path and query
        std::map<std::string, std::string> headers; // names in lower case
        std::string body;
    };
    struct Reply {
        int status = 200;
        std::string body;
    };
    using Handler = std::function<Reply(const Request&)>;

    // On a TCP port bound on 127.0.0.1:0.
    explicit StandInDaemon(Handler handler);
    // On a UNIX socket at socketPath.
    StandInDaemon(Handler handler, const std::string& socketPath);
    ~StandInDaemon();
    StandInDaemon(const StandInDaemon&) = delete;
    StandInDaemon& operator=(const StandInDaemon&) = delete;

    std::string Url() const { return "http://127.0.0.1:" + std::to_string(m_port); }
    std::vector<Request> Requests();

private:
    void Serve();
    void Answer(int connection);

    Handler m_handler;
    int m_listener = -1;
    std::uint16_t m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::mutex m_mutex;
    std::vector<Request> m_requests;
    std::thread m_thread;
};
