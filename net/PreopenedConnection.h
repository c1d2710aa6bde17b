#pragma once

#include "SiteConfig.h"

#include <functional>
#include <mutex>
#include <thread>

// A connection to the site opened ahead of the one request that will use it, so that at
// the request's moment only the request's own way to the site is left to cross. A worker
// thread connects and then watches the connection; when the connect fails or the server
// closes the connection, it opens another at once, a few times at most, and then gives
// up (the request then connects at its moment as any other).
class PreopenedConnection final {
public:
    // How many connections it opens at most, the first one included.
    static constexpr int MostOpens = 3;

    enum class State {
        Opening, // a handshake is on its way (the first, or a replacement)
        Open,    // connected and idle, ready for the request
        Failed,  // none could be kept
    };

    // onChange is called on the worker thread after each change of State or a
    // replacement started.
    PreopenedConnection(const SiteAddress& server, std::function<void()> onChange = {});
    ~PreopenedConnection(); // closes what was not taken, joins the worker
    PreopenedConnection(const PreopenedConnection&) = delete;
    PreopenedConnection& operator=(const PreopenedConnection&) = delete;

    void Start();
    State GetState() const;
    // Connections opened so far, replacements included.
    int Opens() const;
    // Hands the socket to the request: connected, or with its handshake still on its way;
    // -1 when it failed. The watching ends, and the caller owns the socket from here.
    int Take();

private:
    void Run();
    // Waits until the connection is ready, gone, or the watching is to end; true while
    // the worker goes on with it.
    bool Watch(int fd);
    void SetState(State state);

    SiteAddress m_server;
    std::function<void()> m_onChange;
    mutable std::mutex m_mutex;
    State m_state = State::Opening; // guarded by m_mutex, as are the three below
    int m_fd = -1;
    int m_opens = 0;
    bool m_ending = false; // taken, or being destroyed
    int m_wake[2] = {-1, -1};
    std::thread m_worker;
};
