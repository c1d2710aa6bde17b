#pragma once

#include "SiteConfig.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>

// How a fetch ended. The readers above the fetcher turn it into results of their own
// (an item-page read that was aborted is PageRead::Stopped, not 10).
enum class FetchResult {
    Done = 1,
    Failed = 2, // refused, reset, or no connection at all
    TimedOut = 4,
    Aborted = 10, // a termination request ended it
};
constexpr FetchResult FetchDone = FetchResult::Done;
constexpr FetchResult FetchFailed = FetchResult::Failed;
constexpr FetchResult FetchTimedOut = FetchResult::TimedOut;
constexpr FetchResult FetchAborted = FetchResult::Aborted;

constexpr std::size_t ReplySize = 50000;
constexpr std::size_t RequestPathSize = 400;
constexpr int PrimaryServer = 1;
constexpr int SecondaryServer = 3;

// One HTTP/1.0 GET on a worker thread of its own. Used for exactly one request; the
// caller reads Reply, BytesReceived and FetchStatus only after the thread finished.
class TGetHtml final {
public:
    TGetHtml(const char* path, int serverChoice);
    ~TGetHtml(); // joins the worker
    TGetHtml(const TGetHtml&) = delete;
    TGetHtml& operator=(const TGetHtml&) = delete;

    // Takes the server address from CurrentSiteConfig() and starts the worker; call it
    // once, on the thread that owns the object.
    void Start();
    // Before Start: send on this connection to the same server, opened ahead of the
    // request (connected, or its handshake still on its way); the fetch owns it from here.
    // Should it have failed or been closed by the server meanwhile, the fetch connects
    // anew.
    void UseConnection(int fd);
    // Safe from any thread: a worker blocked in connect or receive wakes at once and the
    // fetch ends with FetchAborted.
    void TerminateRequest();
    // The same, and onFinished is called on the worker thread once the reply is complete
    // (after IsRunning turned false), for callers that wait without polling.
    void Start(std::function<void()> onFinished);
    bool TerminationRequested() const { return m_terminate.load(); }
    // Clears RequestPath, which may hold the password, once the fetch has finished.
    void WipeRequestPath();
    bool IsRunning() const { return !m_finished.load(); }

    // Receive and connect time-out of every fetch; tests shorten it.
    static void SetReceiveTimeoutMs(int ms);
    static int ReceiveTimeoutMs();
    // The limit for a whole fetch, connect to last byte, however steadily the bytes
    // trickle in (FetchTimedOut when it passes); tests shorten it.
    static constexpr int DefaultOverallLimitMs = 60000;
    static void SetOverallLimitMs(int ms);
    static int OverallLimitMs();

    char Reply[ReplySize];
    int BytesReceived = 0;
    char RequestPath[RequestPathSize];
    FetchResult FetchStatus = FetchFailed;
    int ServerChoice;
    // Milliseconds from Start until the request was sent (connect included); -1 when it
    // was not sent.
    int SendMs = -1;
    // The request went on the connection given to UseConnection, not on one of its own.
    bool UsedOpenConnection = false;
    // Milliseconds from Start until the first byte of the reply came; -1 when none did.
    int FirstByteMs = -1;
    // Milliseconds from Start until the reply was complete (or the fetch gave up).
    int TotalMs = -1;

private:
    void Run(int handed);
    int Connect(int timeoutMs);
    int AdoptConnection(int fd, int timeoutMs);
    bool Register(int fd);
    int FinishConnect(int fd, int timeoutMs);
    int MakeBlocking(int fd);
    void Receive(int fd);
    // Milliseconds left before the overall limit; at least 0.
    int MsLeft() const;
    void ReleaseSocket(int fd);

    SiteAddress m_server;
    std::chrono::steady_clock::time_point m_deadline;
    std::atomic<bool> m_terminate{false};
    std::atomic<bool> m_finished{true};
    // Set by the destructor only, to cut short a fetch nobody will read any more.
    std::atomic<bool> m_closing{false};
    std::mutex m_socketMutex;
    int m_socket = -1; // guarded by m_socketMutex
    int m_handed = -1; // UseConnection's, until the worker takes it
    std::thread m_worker;
    std::function<void()> m_onFinished;
    std::chrono::steady_clock::time_point m_started;
};
